/*
 * Builds the text of a caption in two independent steps. CaptionLine joins the parts that are
 * switched on into one line, and ExpandTemplate puts current values in place of the brace tokens
 * of such a line. The order matters: tokens inside the caption are still unexpanded when
 * CaptionLine returns. Neither function keeps state between calls.
 */
#include "control/CaptionTemplate.h"

#include "DelphiFormat.h"
#include "util/FilesUtils.h"
#include "util/StringUtils.h"

#include <functional>
#include <optional>

QString ExpandTemplate(const QString &text, const CaptionValues &v, const QLocale &locale)
{
    // Every token begins with a brace: most captions hold none, and are painted with every frame.
    if (!text.contains(QLatin1Char('{')))
        return text;
    // Filled by the first token that needs it and then shared by the rest, so a text with only
    // {HOST} never builds the locale's settings.
    std::optional<FormatSettings> formats;
    const auto settings = [&]() -> const FormatSettings & {
        if (!formats)
            formats = FormatSettings::fromLocale(locale);
        return *formats;
    };
    const auto time = [&](const QDateTime &moment) { return TimeToStr(moment.time(), settings()); };
    // A value is made only when its token is in the text as it stands by then.
    const std::pair<const char *, std::function<QString()>> tokens[] = {
        {"{HOST}", [&] { return v.host; }},
        {"{PORT}", [&] { return QString::number(v.port); }},
        {"{FPS}", [&] { return FloatToStrGeneral(v.fps, settings().decimalSeparator); }},
        {"{DATE}", [&] { return DateToStr(v.now.date(), settings()); }},
        {"{TIME}", [&] { return time(v.now); }},
        {"{NOW}", [&] { return FormatDateTime(QStringLiteral("c"), v.now, locale); }},
        {"{FRAMESIZE}", [&] { return QString::number(v.frameWidth) + QLatin1Char('x') + QString::number(v.frameHeight); }},
        {"{MOTIONTIME}", [&] { return QString::number(v.analysisTimeUs) + QStringLiteral(" µS"); }},
        {"{LASTMOTIONTIME}", [&] { return time(v.lastMotionTime); }},
        {"{USERNAME}", [&] { return v.userName; }},
        {"{PASSWORD}", [&] { return QString::fromLatin1(kPasswordMask); }},
        {"{PATH}", [&] { return v.path; }},
        {"{FRAMELEN}", [&] { return FormatByteSize(v.lastFrameSize); }},
        {"{MODE}", [&] { return v.multipart ? QStringLiteral("MJPEG") : QStringLiteral("JPEG"); }},
        {"{FRAMESCOUNT}", [&] { return QString::number(v.framesCount); }},
        {"{TRAF}", [&] { return FormatByteSize(v.trafCount); }},
        {"{LASTERR}", [&] { return v.lastErrorText; }},
    };
    QString out = text;
    // The table order decides what nested tokens do: a host holding "{PORT}" is expanded
    // afterwards, while a path holding "{HOST}" stays as it is, because that token's turn has
    // passed.
    for (const auto &[token, value] : tokens) {
        if (out.contains(QLatin1String(token)))
            out = ReplaceAll(out, QString::fromLatin1(token), value());
    }
    return out;
}

QString CaptionLine(const CaptionParts &parts, double fps, const QDateTime &now, const QLocale &locale)
{
    QString line;
    if (parts.showCaption)
        line += parts.caption + QLatin1Char(' ');
    if (parts.showDateTime)
        line += FormatDateTime(parts.dateTimeFormat, now, locale) + QLatin1Char(' ');
    // The text brings its own leading blank, so after a caption or a date there are two blanks
    // before the bracket.
    if (parts.showFps)
        line += QStringLiteral(" (") + FloatToStrGeneral(fps, locale) + QStringLiteral(" fps) ");
    return line;
}
