#include "control/CaptionTemplate.h"

#include "DelphiFormat.h"
#include "util/FilesUtils.h"
#include "util/StringUtils.h"

QString ExpandTemplate(const QString &text, const CaptionValues &v, const QLocale &locale)
{
    const FormatSettings settings = FormatSettings::fromLocale(locale);
    const auto time = [&](const QDateTime &moment) { return TimeToStr(moment.time(), settings); };
    const std::pair<const char *, QString> tokens[] = {
        {"{HOST}", v.host},
        {"{PORT}", QString::number(v.port)},
        {"{FPS}", FloatToStrGeneral(v.fps, settings.decimalSeparator)},
        {"{DATE}", DateToStr(v.now.date(), settings)},
        {"{TIME}", time(v.now)},
        {"{NOW}", FormatDateTime(QStringLiteral("c"), v.now, locale)},
        {"{FRAMESIZE}", QString::number(v.frameWidth) + QLatin1Char('x') + QString::number(v.frameHeight)},
        {"{MOTIONTIME}", QString::number(v.analysisTimeUs) + QStringLiteral(" µS")},
        {"{LASTMOTIONTIME}", time(v.lastMotionTime)},
        {"{USERNAME}", v.userName},
        {"{PASSWORD}", QString::fromLatin1(kPasswordMask)},
        {"{PATH}", v.path},
        {"{FRAMELEN}", FormatByteSize(v.lastFrameSize)},
        {"{MODE}", v.multipart ? QStringLiteral("MJPEG") : QStringLiteral("JPEG")},
        {"{FRAMESCOUNT}", QString::number(v.framesCount)},
        {"{TRAF}", FormatByteSize(v.trafCount)},
        {"{LASTERR}", v.lastErrorText},
    };
    QString out = text;
    for (const auto &[token, value] : tokens) {
        if (out.contains(QLatin1String(token)))
            out = ReplaceAll(out, QString::fromLatin1(token), value);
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
    if (parts.showFps)
        line += QStringLiteral(" (") + FloatToStrGeneral(fps, locale) + QStringLiteral(" fps) ");
    return line;
}
