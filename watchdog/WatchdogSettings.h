#pragma once

#include <QString>

// What the watchdog supervises and how: `watchdog.ini` [setup] beside the programs. The watchdog reads
// it at its start and writes it from its settings dialog; the configurator reads and writes the same
// keys with these same routines.
struct WatchdogSettings
{
    bool Log = true;
    QString path;
    QString WindowName;
    QString ProcName;
    int CheckInterval = 10000;  // milliseconds
    bool RestartProgramIfNotResponding = false;
    int ProgramNotRespondingCount = 20;
    bool RestartCompIfNotResponding = false;
    int ComputerNotRespondingCount = 20;
    bool RestartProgramIfMaxCpuUsage = false;
    bool RestartCompIfMaxCpuUsage = false;
    int MaxCpuUsage = 98;  // percent
    int MaxCpuUsageCount = 20;
    bool PeriodicalRestartProgram = false;
    bool PeriodicalRestartComp = false;
    int PeriodicalRestartType = 1;  // 1 hours, 2 days, 3 weekday, 4 day of the month
    int EveryHour = 24;
    int EveryDay = 1;
    int EveryDayOfWeek = 1;  // 0 = Monday ... 6 = Sunday
    int EveryDayOfMonth = 1;

    bool operator==(const WatchdogSettings &) const = default;
};

// The ranges the settings dialog edits; it shows a value read from the file within them (nearest bound).
namespace WatchdogRanges {
constexpr int kMinIntervalSeconds = 1, kMaxIntervalSeconds = 600;
constexpr int kMinCount = 1, kMaxCount = 1000;
constexpr int kMinCpuUsage = 1, kMaxCpuUsage = 100;
constexpr int kMinEvery = 1, kMaxEvery = 1000;
constexpr int kMinDayOfWeek = 0, kMaxDayOfWeek = 6;
constexpr int kMinDayOfMonth = 1, kMaxDayOfMonth = 31;
} // namespace WatchdogRanges

// The settings with every count, threshold and periodic value brought into the dialog's range; the
// texts, the switches, the interval and the periodic type stay as they are.
WatchdogSettings WithinDialogRanges(const WatchdogSettings &settings);

// The settings as the watchdog's rules use them: the values as read, whatever the dialog's ranges,
// except those that would make a rule act at every check or tick, which act at the dialog's lower
// bound: a count, a load threshold or a period in hours or days of 0 or less. (A weekday or a day of
// the month outside the calendar is simply never due.)
WatchdogSettings RuleSettings(const WatchdogSettings &settings);

// `<exe dir>/watchdog.ini`.
QString WatchdogSettingsFile();

// Reads the file: a missing file or key, or a value that is no integer, gives the key's default; a
// switch is on only for exactly 1, `Log` for any integer but 0. Values are taken as they stand.
WatchdogSettings LoadSettings(const QString &fileName = WatchdogSettingsFile());

// Writes every key, in the file's order, replacing the file whole. On failure the file stays as it was,
// *error gets the INI file's message and the result is false.
bool SaveSettings(const WatchdogSettings &settings, const QString &fileName = WatchdogSettingsFile(),
                  QString *error = nullptr);
