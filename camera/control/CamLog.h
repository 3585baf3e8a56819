#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The per-camera log: `<exe dir>/Log/<camera name>/<yyyy-mm-dd>.log`, Windows-1251 lines appended.
namespace CamLog {

// The day's log file of a camera. The name goes through the camera-name rule again, so that whatever
// the caller holds, the file stays below the log root.
QString FilePath(const QString &camName, const QDate &day);

// One line as stored: the time of day in the long time format of the regional settings, " - ", the
// text, CR LF.
QByteArray Line(const QDateTime &now, const QString &text);

// Appends one line to the camera's log of that day, creating the folders. A line that cannot be
// written is lost; false tells so.
bool Append(const QString &camName, const QString &text, const QDateTime &now);

} // namespace CamLog
