// Fuzz target for the locked INI file's long values. Even first byte: the rest is a file, and every key
// of it is read as a long value (joining chunks by whatever count and hash the file claims) and then has
// its companions removed. Odd first byte: the rest, repeated up to four times so values run over several
// chunks, is a value that is split, stored, written out, parsed again and read back; it must come back
// as the file can hold it (Windows-1251, line breaks as CR LF).
#include "Cp1251.h"
#include "ini/IniLongValue.h"
#include "IniDocument.h"

#include <cstddef>
#include <cstdint>

namespace {

void readEveryKey(const QByteArray &bytes)
{
    IniDocument document = IniDocument::fromBytes(bytes);
    for (const QString &section : document.sections()) {
        const QStringList keys = document.keys(section);
        for (const QString &key : keys)
            (void)ReadIniValue(document, section, key, QStringLiteral("default"));
        if (!keys.isEmpty())
            RemoveIniValueCompanions(document, section, keys.first(), CompanionRemoval::AlsoKey);
    }
}

void roundTrip(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const int repeat = 1 + (data[0] >> 2) % 4;
    const bool utf16 = (data[0] & 2) != 0;
    const auto *text = reinterpret_cast<const char *>(data + 1);
    const auto textSize = qsizetype(size - 1);
    const QString once = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text), textSize / 2)
                               : QString::fromUtf8(text, textSize);
    const QString value = once.repeated(repeat);

    const IniValueChunks chunks = SplitIniValue(value);
    for (const QString &chunk : chunks.chunks) {
        if (chunk.size() > kIniChunkLimit + 2)
            __builtin_trap();
    }
    IniDocument document = IniDocument::fromBytes("[Other]\r\nK=1\r\n[S]\r\nBefore=x\r\n");
    StoreIniValue(document, QStringLiteral("S"), QStringLiteral("K"), chunks);
    document.writeString(QStringLiteral("S"), QStringLiteral("After"), QStringLiteral("y"));
    const IniDocument again = IniDocument::fromBytes(document.toBytes());
    const QString read = ReadIniValue(again, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("default"));

    QString expected = fromCp1251(toCp1251(value));
    expected.remove(QLatin1Char('\r'));
    // The marker typed into the text itself reads back as a line break too, unless it fell across two
    // chunks; that ambiguity is the format's.
    const bool typedMarker = expected.contains(IniLineBreakMarker());
    expected.replace(QLatin1Char('\n'), IniLineBreakMarker());
    expected.replace(IniLineBreakMarker(), QStringLiteral("\r\n"));
    if (read != expected && !(typedMarker && chunks.chunks.size() > 1))
        __builtin_trap();
    if (again.readString(QStringLiteral("S"), QStringLiteral("After"), QString()) != QLatin1String("y")
        || again.readString(QStringLiteral("Other"), QStringLiteral("K"), QString()) != QLatin1String("1"))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        roundTrip(data, size);
    else
        readEveryKey(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    return 0;
}
