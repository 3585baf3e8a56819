// Fuzz target for dotted IPv4 text: the address check, the decimal reading the VKTP client uses and the
// classic conversion the camera's host lookup uses. The check must agree with the rules written out
// here step by step, the reading must give the address the text spells, and for an address written
// plainly (no leading zeros, no blanks) the classic conversion must give the same one.
#include "Sockets.h"
#include "util/NetUtils.h"

#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool blank(QChar c)
{
    return c.unicode() <= u' ';
}

bool digit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The check's rules, one step after the other.
bool referenceCheck(const QString &text, quint32 *address, bool *plain)
{
    qsizetype i = 0;
    while (i < text.size() && blank(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'.')
        return false;
    int dots = 0;
    quint64 number = 0;
    quint32 value = 0;
    bool leadingZero = false;
    qsizetype numberLength = 0;
    for (; i < text.size(); ++i) {
        if (digit(text[i])) {
            number = qMin<quint64>(number * 10 + (text[i].unicode() - u'0'), 1000000);
            if (numberLength == 1 && text[i - 1] == u'0')
                leadingZero = true;
            ++numberLength;
        } else if (text[i] == u'.') {
            ++dots;
            if (dots > 3 || number > 255 || i + 1 == text.size() || !digit(text[i + 1]))
                return false;
            value = (value << 8) | quint32(number);
            number = 0;
            numberLength = 0;
        } else {
            while (i < text.size() && blank(text[i]))
                ++i;
            if (i == text.size())
                break;
            return false;
        }
    }
    if (dots != 3 || number > 255)
        return false;
    *address = (value << 8) | quint32(number);
    *plain = !leadingZero;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    quint32 expected = 0;
    bool plain = false;
    const bool valid = referenceCheck(text, &expected, &plain);
    if (IsValidIPv4(text) != valid)
        __builtin_trap();
    quint32 read = 0;
    if (ParseDottedIPv4(text, &read) != valid || (valid && read != qToBigEndian(expected)))
        __builtin_trap();
    // The classic conversion takes no blanks around the address, as a host from a file has none.
    if (valid && plain && expected != 0xFFFFFFFFu && std::none_of(text.cbegin(), text.cend(), blank)) {
        quint32 classic = 0;
        if (!Sockets::parseDottedIPv4(text.toLatin1(), &classic) || classic != read)
            __builtin_trap();
    }
    return 0;
}
