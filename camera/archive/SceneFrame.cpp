#include "archive/SceneFrame.h"

#include "Cp1251.h"
#include "DelphiFormat.h"

#include <QSet>

#include <algorithm>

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

namespace {

// The trimmed text between the first opening tag and the next closing tag; false without both.
bool elementText(const QByteArray &text, const QByteArray &open, const QByteArray &close, QByteArray *value)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return false;
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0)
        return false;
    // Trimmed as the class library trims: every control character and blank at either end.
    qsizetype first = from, last = end;
    while (first < last && uchar(text[first]) <= 0x20)
        ++first;
    while (last > first && uchar(text[last - 1]) <= 0x20)
        --last;
    *value = text.mid(first, last - first);
    return true;
}

} // namespace

FrameCommentFields ReadFrameComment(const uchar *frame, qsizetype size)
{
    FrameCommentFields fields;
    if (!frame || size < 6 || frame[2] != 0xFF || frame[3] != 0xFE)
        return fields;
    const qsizetype length = (qsizetype(frame[4]) << 8) | frame[5];
    if (length < 2 || length + 4 > size)
        return fields;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(frame) + 6, length - 2);
    QByteArray value;
    if (elementText(text, "<Caption>", "</Caption>", &value))
        fields.caption = fromCp1251(value);
    if (elementText(text, "<Orientation>", "</Orientation>", &value))
        fields.orientation = quint8(StrToIntDef(QString::fromLatin1(value), 1) & 0xFF);
    if (elementText(text, "<DateTime>", "</DateTime>", &value))
        fields.dateTime = fromCp1251(value);
    return fields;
}

namespace {

// What reading a locale's "c" form depends on: its patterns, and the separators, names and markers they
// write, seen in a time of every month (of every weekday, before and after noon).
QString formKey(const QString &pattern, const QLocale &locale)
{
    QStringList parts = {pattern};
    for (int month = 1; month <= 12; ++month)
        parts << FormatDateTime(pattern, QDateTime(QDate(2001, month, month + 2), QTime(month * 2 - 1, 0)), locale);
    return parts.join(QChar(0x1F));
}

// A pattern of the formatter's language as literal text.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

FrameTimeReader::Form FrameTimeReader::formOf(const QLocale &locale)
{
    // The date and the time spelled out once, so that a reading does not ask the locale for them again;
    // "c" writes the blank between them as it stands.
    const QString date = ShortDatePattern(locale);
    return {locale, date + quoted(QStringLiteral(" ")) + LongTimePattern(locale), date};
}

bool FrameTimeReader::read(const Form &form, const QString &text, QDateTime *time)
{
    return TryParseDateTime(text, form.withTime, form.locale, time)
        || TryParseDateTime(text, form.dateOnly, form.locale, time);
}

FrameTimeReader::FrameTimeReader(const QLocale &preferred)
{
    // The station's usual locales come before the rest, whose forms may read a text in another way
    // (the day taken for the month).
    for (const QLocale &locale : {preferred, QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        if (std::none_of(m_first.begin(), m_first.end(), [&](const Form &form) { return form.locale == locale; }))
            m_first.push_back(formOf(locale));
    }
}

bool FrameTimeReader::Read(const QString &text, QDateTime *time)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (m_last && read(*m_last, t, time))
        return true;
    for (const Form &form : m_first) {
        if (read(form, t, time)) {
            m_last = form;
            return true;
        }
    }
    if (!m_othersMade) {
        m_othersMade = true;
        QSet<QString> forms;
        for (const Form &form : m_first)
            forms.insert(formKey(form.withTime, form.locale));
        const QList<QLocale> all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : all) {
            Form form = formOf(locale);
            const QString key = formKey(form.withTime, locale);
            if (!forms.contains(key)) {
                forms.insert(key);
                m_others.push_back(std::move(form));
            }
        }
    }
    for (const Form &form : m_others) {
        if (read(form, t, time)) {
            m_last = form;
            return true;
        }
    }
    return false;
}
