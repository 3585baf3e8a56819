#include "archive/SceneFrame.h"

#include "Cp1251.h"
#include "DelphiFormat.h"

namespace {

// Looks like "<", written in its place wherever a caption would otherwise open a tag of the block.
constexpr char16_t kTagOpenerStandIn = u'\u2039';

bool opensBlockTag(const QString &text, qsizetype at)
{
    static const QLatin1String tags[] = {
        QLatin1String("FrameData"), QLatin1String("Caption"), QLatin1String("Orientation"), QLatin1String("DateTime"),
    };
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == QLatin1Char('/'))
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    for (const QLatin1String &tag : tags) {
        if (rest.startsWith(tag, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString neutralizeTags(QString caption)
{
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('<') && opensBlockTag(caption, i))
            caption[i] = QChar(kTagOpenerStandIn);
    }
    return caption;
}

} // namespace

QByteArray FrameCommentText(const FrameComment &comment, const QLocale &locale)
{
    const QByteArray tail = "<Orientation>" + QByteArray::number(comment.orientation) + "</Orientation><DateTime>"
        + toCp1251(FormatDateTime(QStringLiteral("c"), comment.time, locale)) + "</DateTime></FrameData>";
    QByteArray text = "<FrameData>";
    if (comment.recordTitles) {
        static const QByteArray open = "<Caption>", close = "</Caption>";
        QByteArray caption = toCp1251(neutralizeTags(comment.caption));
        const qsizetype room = kMaxFrameCommentBytes - text.size() - open.size() - close.size() - tail.size();
        if (caption.size() > room)
            caption.truncate(qMax<qsizetype>(room, 0));
        text += open + caption + close;
    }
    text += tail;
    // Only a pathological date text could still be too long; the length field must match the text.
    if (text.size() > kMaxFrameCommentBytes)
        text.truncate(kMaxFrameCommentBytes);
    return text;
}

QByteArray FrameCommentSegment(const QByteArray &text)
{
    const qsizetype length = text.size() + 2;
    QByteArray segment;
    segment.reserve(4 + text.size());
    segment.append(char(0xFF)).append(char(0xFE));
    segment.append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
    segment.append(text);
    return segment;
}
