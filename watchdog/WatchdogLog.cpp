/*
 * Appends timed event lines, converted to CP1251, to one file per day; Write and FilePath both
 * take the name from filePathFor, so they agree on the file for a given date.
 */
#include "WatchdogLog.h"

#include "AppendFile.h"
#include "Cp1251.h"
#include "util/FilesUtils.h"

#include <QDir>

WatchdogLog::WatchdogLog(QString folder, Clock &clock, FormatSettings format)
    : m_folder(std::move(folder)), m_clock(clock), m_format(std::move(format))
{
}

QString WatchdogLog::FilePath() const
{
    return filePathFor(m_clock.now().date());
}

QString WatchdogLog::filePathFor(const QDate &date) const
{
    QString name = DateToStr(date, m_format);
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return QDir(m_folder).filePath(name + QStringLiteral(".log"));
}

void WatchdogLog::Write(const QString &text)
{
    // One clock reading gives both the line's time and the file's date, so a line stamped 23:59:59
    // cannot land in the next day's file.
    const QDateTime now = m_clock.now();
    const QString line = TimeToStr(now.time(), m_format) + QStringLiteral(" - ") + text
        + QStringLiteral("\r\n");
    if (!QDir(m_folder).exists() && !CreateDirectoryTree(m_folder))
        return;
    AppendToFile(filePathFor(now.date()), toCp1251(line));
}
