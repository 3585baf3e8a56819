/*
 * Moves the watchdog's settings between the INI file and a plain struct, and derives two adjusted
 * copies of them. LoadSettings takes the numbers without range checks and SaveSettings writes them
 * equally unchecked, so a value outside the dialog's ranges survives a load and save. Bounding is
 * a separate step on a copy: WithinDialogRanges limits values on both sides for display,
 * RuleSettings mostly raises the low ones for the running checks. Neither changes the struct
 * passed in.
 */
#include "WatchdogSettings.h"

#include "ExeDir.h"
#include "IniFiles.h"
#include "util/utils.h"

#include <algorithm>

namespace {

// Reading and writing share this section name; a change here makes existing files read as all
// defaults.
const QString kSection = QStringLiteral("setup");

} // namespace

WatchdogSettings WithinDialogRanges(const WatchdogSettings &settings)
{
    using namespace WatchdogRanges;
    // Both ends are enforced: a count of 0 becomes 1 and one of 5000 becomes 1000. FormValues
    // relies on this for every number but the interval and the periodic type, which it handles
    // itself.
    WatchdogSettings s = settings;
    s.ProgramNotRespondingCount = std::clamp(s.ProgramNotRespondingCount, kMinCount, kMaxCount);
    s.ComputerNotRespondingCount = std::clamp(s.ComputerNotRespondingCount, kMinCount, kMaxCount);
    s.MaxCpuUsage = std::clamp(s.MaxCpuUsage, kMinCpuUsage, kMaxCpuUsage);
    s.MaxCpuUsageCount = std::clamp(s.MaxCpuUsageCount, kMinCount, kMaxCount);
    s.EveryHour = std::clamp(s.EveryHour, kMinEvery, kMaxEvery);
    s.EveryDay = std::clamp(s.EveryDay, kMinEvery, kMaxEvery);
    s.EveryDayOfWeek = std::clamp(s.EveryDayOfWeek, kMinDayOfWeek, kMaxDayOfWeek);
    s.EveryDayOfMonth = std::clamp(s.EveryDayOfMonth, kMinDayOfMonth, kMaxDayOfMonth);
    return s;
}

WatchdogSettings RuleSettings(const WatchdogSettings &settings)
{
    using namespace WatchdogRanges;
    // Only lower bounds apply, so a count of 5000 stays 5000 here although the dialog would show
    // 1000. A count of 0 or -3 becomes 1. The weekday and the day of the month are left out on
    // purpose: raising them would turn a day that never comes into a real one.
    WatchdogSettings s = settings;
    s.ProgramNotRespondingCount = std::max(s.ProgramNotRespondingCount, kMinCount);
    s.ComputerNotRespondingCount = std::max(s.ComputerNotRespondingCount, kMinCount);
    s.MaxCpuUsage = std::max(s.MaxCpuUsage, kMinCpuUsage);
    s.MaxCpuUsageCount = std::max(s.MaxCpuUsageCount, kMinCount);
    s.EveryHour = std::max(s.EveryHour, kMinEvery);
    s.EveryDay = std::max(s.EveryDay, kMinEvery);
    return s;
}

QString WatchdogSettingsFile()
{
    return ExePath(QStringLiteral("watchdog.ini"));
}

WatchdogSettings LoadSettings(const QString &fileName)
{
    MemIniFile ini(fileName);
    // A default-built struct supplies the fallback for each key, so the defaults are kept in one
    // place, the struct's member initializers.
    const WatchdogSettings d;
    WatchdogSettings s;
    // Switches are stored as integers, so the default is turned into one for the read and the
    // result back into a bool. A stored 2 therefore reads as off.
    const auto readSwitch = [&](const char *key, bool defaultValue) {
        return IntToBool(ini.ReadInteger(kSection, QLatin1String(key), BoolToInt(defaultValue)));
    };
    const auto readInteger = [&](const char *key, int defaultValue) {
        return ini.ReadInteger(kSection, QLatin1String(key), defaultValue);
    };
    // Log goes through ReadBool and not readSwitch, so here a stored 2 reads as on.
    s.Log = ini.ReadBool(kSection, QStringLiteral("Log"), d.Log);
    s.path = ini.ReadString(kSection, QStringLiteral("path"), d.path);
    s.WindowName = ini.ReadString(kSection, QStringLiteral("WindowName"), d.WindowName);
    s.ProcName = ini.ReadString(kSection, QStringLiteral("ProcName"), d.ProcName);
    // In milliseconds and unbounded at this point; FormValues turns it into seconds within the
    // dialog's range.
    s.CheckInterval = readInteger("CheckInterval", d.CheckInterval);
    s.RestartProgramIfNotResponding = readSwitch("RestartProgramIfNotResponding", d.RestartProgramIfNotResponding);
    s.ProgramNotRespondingCount = readInteger("ProgramNotRespondingCount", d.ProgramNotRespondingCount);
    s.RestartCompIfNotResponding = readSwitch("RestartCompIfNotResponding", d.RestartCompIfNotResponding);
    s.ComputerNotRespondingCount = readInteger("ComputerNotRespondingCount", d.ComputerNotRespondingCount);
    s.RestartProgramIfMaxCpuUsage = readSwitch("RestartProgramIfMaxCpuUsage", d.RestartProgramIfMaxCpuUsage);
    s.RestartCompIfMaxCpuUsage = readSwitch("RestartCompIfMaxCpuUsage", d.RestartCompIfMaxCpuUsage);
    s.MaxCpuUsage = readInteger("MaxCpuUsage", d.MaxCpuUsage);
    s.MaxCpuUsageCount = readInteger("MaxCpuUsageCount", d.MaxCpuUsageCount);
    s.PeriodicalRestartProgram = readSwitch("PeriodicalRestartProgram", d.PeriodicalRestartProgram);
    s.PeriodicalRestartComp = readSwitch("PeriodicalRestartComp", d.PeriodicalRestartComp);
    s.PeriodicalRestartType = readInteger("PeriodicalRestartType", d.PeriodicalRestartType);
    s.EveryHour = readInteger("EveryHour", d.EveryHour);
    s.EveryDay = readInteger("EveryDay", d.EveryDay);
    s.EveryDayOfWeek = readInteger("EveryDayOfWeek", d.EveryDayOfWeek);
    s.EveryDayOfMonth = readInteger("EveryDayOfMonth", d.EveryDayOfMonth);
    return s;
}

bool SaveSettings(const WatchdogSettings &s, const QString &fileName, QString *error)
{
    // All keys are set in memory and the file replaced once, so a failure leaves the old file whole.
    MemIniFile ini(fileName);
    // The counterpart of readSwitch in LoadSettings: the two must use the same integer form, or a
    // saved switch would not read back as it was.
    const auto writeSwitch = [&](const char *key, bool value) {
        ini.WriteInteger(kSection, QLatin1String(key), BoolToInt(value));
    };
    const auto writeInteger = [&](const char *key, int value) {
        ini.WriteInteger(kSection, QLatin1String(key), value);
    };
    // WriteBool pairs with the ReadBool that LoadSettings uses for this key.
    ini.WriteBool(kSection, QStringLiteral("Log"), s.Log);
    ini.WriteString(kSection, QStringLiteral("path"), s.path);
    ini.WriteString(kSection, QStringLiteral("WindowName"), s.WindowName);
    ini.WriteString(kSection, QStringLiteral("ProcName"), s.ProcName);
    writeInteger("CheckInterval", s.CheckInterval);
    writeSwitch("RestartProgramIfNotResponding", s.RestartProgramIfNotResponding);
    writeInteger("ProgramNotRespondingCount", s.ProgramNotRespondingCount);
    writeSwitch("RestartCompIfNotResponding", s.RestartCompIfNotResponding);
    writeInteger("ComputerNotRespondingCount", s.ComputerNotRespondingCount);
    writeSwitch("RestartProgramIfMaxCpuUsage", s.RestartProgramIfMaxCpuUsage);
    writeSwitch("RestartCompIfMaxCpuUsage", s.RestartCompIfMaxCpuUsage);
    writeInteger("MaxCpuUsage", s.MaxCpuUsage);
    writeInteger("MaxCpuUsageCount", s.MaxCpuUsageCount);
    writeSwitch("PeriodicalRestartProgram", s.PeriodicalRestartProgram);
    writeSwitch("PeriodicalRestartComp", s.PeriodicalRestartComp);
    writeInteger("PeriodicalRestartType", s.PeriodicalRestartType);
    writeInteger("EveryHour", s.EveryHour);
    writeInteger("EveryDay", s.EveryDay);
    writeInteger("EveryDayOfWeek", s.EveryDayOfWeek);
    writeInteger("EveryDayOfMonth", s.EveryDayOfMonth);
    try {
        // Nothing reaches the disk before this call; the writes above only change the copy in
        // memory.
        ini.UpdateFile();
    } catch (const EIniFileException &e) {
        // The caller may pass null when only the result matters. Exceptions of other types are not
        // caught here and pass on to the caller.
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
