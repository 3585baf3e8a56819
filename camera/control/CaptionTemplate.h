#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The caption line that the camera control writes over its picture: its parts and the tokens that a
// caption may hold ("{HOST}:{PORT} {MODE}" and the like).

// What the tokens stand for at the moment of painting.
struct CaptionValues
{
    QString host;
    int port = 80;
    double fps = 0;
    QDateTime now;
    int frameWidth = 320;
    int frameHeight = 240;
    qint64 analysisTimeUs = 0;
    QDateTime lastMotionTime;
    QString userName;
    QString path;
    qint64 lastFrameSize = 0;
    bool multipart = false;
    qint64 framesCount = 0;
    qint64 trafCount = 0;
    QString lastErrorText;
};

// "{PASSWORD}" shows this mask, never the password.
inline constexpr const char *kPasswordMask = "********";

// The tokens replaced one after the other, each everywhere in the text as it stands by then.
QString ExpandTemplate(const QString &text, const CaptionValues &values, const QLocale &locale = QLocale());

// The caption, the date and time in the control's pattern and the frame rate, as switched on, each
// followed by a blank, before the tokens are expanded.
struct CaptionParts
{
    bool showCaption = true;
    QString caption;
    bool showDateTime = true;
    QString dateTimeFormat = QStringLiteral("c");
    bool showFps = true;
};
QString CaptionLine(const CaptionParts &parts, double fps, const QDateTime &now, const QLocale &locale = QLocale());
