#pragma once

#include "Clock.h"
#include "DelphiFormat.h"

#include <QString>

// The watchdog's daily log: `<folder>/<date>.log`, the date in the regional short form, one line per
// event ("<long time> - <text>" and CR LF).
class WatchdogLog
{
public:
    explicit WatchdogLog(QString folder, Clock &clock = Clock::system(),
                         FormatSettings format = FormatSettings::fromLocale());

    // Appends the line, creating the folder and today's file when missing. A line that cannot be
    // written is lost without a word.
    void Write(const QString &text);

    // Today's file. Slashes of a date form become "-", so a date such as 12/16/2011 names a file in the
    // folder and not a path below it.
    QString FilePath() const;

    const QString &Folder() const { return m_folder; }

private:
    QString filePathFor(const QDate &date) const;

    QString m_folder;
    Clock &m_clock;
    FormatSettings m_format;
};
