#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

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

// Runs of the same stream error. A camera that keeps failing the same way (a wrong password, an error
// status) fails at every attempt of its stream thread; the log tells it once when the run starts and once,
// with the count, when it ends, instead of a line per attempt.
class ErrorRuns
{
public:
    // The lines to log for one more error: the end of the run before when the code differs, and the
    // error's own long text when it starts a run.
    QStringList Error(int code);
    // The lines to log when the errors stop (a frame came, the connection was closed): the count of the
    // run, when the error came more than once.
    QStringList End();

private:
    int m_code = 0;
    qint64 m_count = 0;
};

} // namespace CamLog
