/*
 * Builds the path and the bytes of a camera's log line, appends it, and folds repeated errors into
 * a count. ErrorRuns writes nothing itself: its caller has to log the lines it returns.
 */
#include "control/CamLog.h"

#include "AppendFile.h"
#include "control/CamErrors.h"
#include "control/CamSettings.h"
#include "Cp1251.h"
#include "DelphiFormat.h"
#include "ExeDir.h"
#include "util/FilesUtils.h"

#include <QFileInfo>

namespace CamLog {

QString FilePath(const QString &camName, const QDate &day)
{
    const QString dayText = FormatDateTime(QStringLiteral("yyyy-mm-dd"), QDateTime(day, QTime(0, 0)));
    return ExePath(QStringLiteral("Log")) + QLatin1Char('/') + CamRules::CamName(camName) + QLatin1Char('/')
        + dayText + QLatin1String(".log");
}

QByteArray Line(const QDateTime &now, const QString &text)
{
    return toCp1251(FormatDateTime(LongTimePattern(), now) + QLatin1String(" - ") + text + QLatin1String("\r\n"));
}

bool Append(const QString &camName, const QString &text, const QDateTime &now)
{
    // The folder's day and the line's time come from the same moment, so a line made just before
    // midnight stays in its own day's file.
    const QString path = FilePath(camName, now.date());
    CreateDirectoryTree(QFileInfo(path).path());
    return AppendToFile(path, Line(now, text));
}

QStringList ErrorRuns::Error(int code)
{
    // The count check tells a first error with code 0 from the initial state, where m_code is 0
    // too.
    if (code == m_code && m_count > 0) {
        ++m_count;
        return {};
    }
    // The old run has to end before m_code changes, since End builds its text from it. Codes 5, 5,
    // 5, 7 give the text of 5, nothing, nothing, then the text of 5 with count 3 and the text of
    // 7.
    QStringList lines = End();
    m_code = code;
    m_count = 1;
    lines.append(CamErrorLogText(code));
    return lines;
}

QStringList ErrorRuns::End()
{
    QStringList lines;
    // A single error was already logged when its run started, so it needs no closing line.
    if (m_count > 1)
        lines.append(QStringLiteral("%1 (всего подряд: %2)").arg(CamErrorLogText(m_code)).arg(m_count));
    m_code = 0;
    m_count = 0;
    return lines;
}

} // namespace CamLog
