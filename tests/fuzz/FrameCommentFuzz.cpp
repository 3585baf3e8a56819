// Fuzz target for the comment block every recorded frame carries: whatever the titles text, the block
// must read back as one <FrameData> element with the caption, orientation and time elements in place,
// the caption must not open or close any of the block's elements, it must keep the titles text (bar the
// characters Windows-1251 lacks and the neutralised "<"), the segment's length must match, and the time
// must read back whatever locale the reader tries first.
//
// Input: flags (bit 0 titles recorded, bit 1 text as UTF-16), 4 bytes orientation, 6 bytes time, text.
#include "archive/SceneFrame.h"
#include "Cp1251.h"

#include <QDateTime>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const char *const kTags[] = {"framedata", "caption", "orientation", "datetime"};

// Where "<tag" or "</tag" of one of the block's elements starts in the bytes, ASCII case ignored.
qsizetype findTag(const QByteArray &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const qsizetype name = i + 1 < text.size() && text[i + 1] == '/' ? i + 2 : i + 1;
        for (const char *tag : kTags) {
            const auto length = qsizetype(std::strlen(tag));
            if (text.mid(name, length).toLower() == QByteArray(tag))
                return i;
        }
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 11)
        return 0;
    FrameComment comment;
    comment.recordTitles = (data[0] & 1) != 0;
    const bool utf16 = (data[0] & 2) != 0;
    qint32 orientation = 0;
    std::memcpy(&orientation, data + 1, sizeof orientation);
    comment.orientation = orientation;
    qint64 ms = 0;
    std::memcpy(&ms, data + 5, 6);
    // Years 1 to 9999, where the date texts are defined.
    const qint64 first = QDateTime(QDate(1, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(9999, 12, 31), QTime(0, 0)).toMSecsSinceEpoch();
    comment.time = QDateTime::fromMSecsSinceEpoch(first + ms % (last - first));
    const auto *text = reinterpret_cast<const char *>(data + 11);
    const auto textSize = qsizetype(size - 11);
    comment.caption = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text), textSize / 2)
                            : QString::fromUtf8(text, textSize);

    const QByteArray block = FrameCommentText(comment, QLocale(QLocale::Russian, QLocale::Russia));
    if (block.size() > kMaxFrameCommentBytes)
        __builtin_trap();
    const QByteArray segment = FrameCommentSegment(block);
    if (segment.size() != block.size() + 4 || uchar(segment[0]) != 0xFF || uchar(segment[1]) != 0xFE
        || ((uchar(segment[2]) << 8) | uchar(segment[3])) != block.size() + 2)
        __builtin_trap();

    if (!block.startsWith("<FrameData>"))
        __builtin_trap();
    qsizetype at = 11;
    if (comment.recordTitles) {
        if (block.mid(at, 9) != "<Caption>")
            __builtin_trap();
        at += 9;
        const qsizetype end = findTag(block, at);
        if (end < 0 || block.mid(end, 10) != "</Caption>")
            __builtin_trap();
        const QString caption = fromCp1251(block.mid(at, end - at));
        const QString stored = fromCp1251(toCp1251(comment.caption));
        // Only cut, never lengthened; every character kept or "<" turned into its stand-in.
        if (caption.size() > stored.size())
            __builtin_trap();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] != stored[i] && !(stored[i] == QLatin1Char('<') && caption[i] == QChar(0x2039)))
                __builtin_trap();
        }
        // Cut only when the whole caption could not fit.
        if (caption.size() < stored.size() && block.size() + 16 < kMaxFrameCommentBytes)
            __builtin_trap();
        at = end + 10;
    }
    const QByteArray orientationElement = "<Orientation>" + QByteArray::number(orientation) + "</Orientation><DateTime>";
    if (block.mid(at, orientationElement.size()) != orientationElement)
        __builtin_trap();
    at += orientationElement.size();
    const qsizetype close = findTag(block, at);
    if (close < 0 || block.mid(close) != "</DateTime></FrameData>" || close == at)
        __builtin_trap();

    // The time reads back to the second, also where another locale's form is tried first; any other
    // text reads as nothing or as a valid time.
    FrameTimeReader times(QLocale::c());
    QDateTime read;
    if (!times.Read(fromCp1251(block.mid(at, close - at)), &read) || read.date() != comment.time.date()
        || read.time() != QTime(comment.time.time().hour(), comment.time.time().minute(), comment.time.time().second()))
        __builtin_trap();
    // One reader for every other text, so that every locale's form is made once.
    static FrameTimeReader anyText;
    if (anyText.Read(comment.caption, &read) && !read.isValid())
        __builtin_trap();
    return 0;
}
