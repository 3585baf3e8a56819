/*
 * Converts stored watchdog settings into what the controls show, and back. FormValues bounds the
 * numbers through WithinDialogRanges, then folds each pair of program and computer switches into
 * one tick and one list choice. StoreFormValues unfolds them over a copy of the earlier settings,
 * so the fields without a control survive. The round trip is not exact: a number outside its range
 * comes back at the bound.
 */
#include "WatchdogFormValues.h"

#include <algorithm>

WatchdogFormValues FormValues(const WatchdogSettings &settings)
{
    using namespace WatchdogRanges;
    const WatchdogSettings s = WithinDialogRanges(settings);
    WatchdogFormValues v;
    v.log = s.Log;
    // WithinDialogRanges leaves the interval alone, so it is bounded here. The division drops the
    // remainder: 1500 ms shows as 1, while 999 ms gives 0 and is raised to 1.
    v.intervalSeconds = std::clamp(s.CheckInterval / 1000, kMinIntervalSeconds, kMaxIntervalSeconds);
    v.restartProgram = s.RestartProgramIfNotResponding;
    v.programCount = s.ProgramNotRespondingCount;
    v.restartComp = s.RestartCompIfNotResponding;
    v.compCount = s.ComputerNotRespondingCount;
    v.cpuRule = s.RestartProgramIfMaxCpuUsage || s.RestartCompIfMaxCpuUsage;
    // With both switches on the program wins, and storing these values then turns the computer's
    // switch off.
    v.cpuRestartsProgram = s.RestartProgramIfMaxCpuUsage;
    v.maxCpuUsage = s.MaxCpuUsage;
    v.maxCpuUsageCount = s.MaxCpuUsageCount;
    v.periodical = s.PeriodicalRestartProgram || s.PeriodicalRestartComp;
    v.periodicalRestartsProgram = s.PeriodicalRestartProgram;
    // A stored 7 becomes 0 here, and StoreFormValues then leaves the 7 in place.
    v.periodicalType = s.PeriodicalRestartType >= 1 && s.PeriodicalRestartType <= 4 ? s.PeriodicalRestartType : 0;
    v.everyHour = s.EveryHour;
    v.everyDay = s.EveryDay;
    v.everyDayOfWeek = s.EveryDayOfWeek;
    v.everyDayOfMonth = s.EveryDayOfMonth;
    return v;
}

WatchdogSettings StoreFormValues(const WatchdogSettings &settings, const WatchdogFormValues &v)
{
    WatchdogSettings s = settings;
    s.Log = v.log;
    s.CheckInterval = v.intervalSeconds * 1000;
    s.RestartProgramIfNotResponding = v.restartProgram;
    s.ProgramNotRespondingCount = v.programCount;
    s.RestartCompIfNotResponding = v.restartComp;
    s.ComputerNotRespondingCount = v.compCount;
    s.RestartProgramIfMaxCpuUsage = v.cpuRule && v.cpuRestartsProgram;
    s.RestartCompIfMaxCpuUsage = v.cpuRule && !v.cpuRestartsProgram;
    if (v.cpuRule) {
        s.MaxCpuUsage = v.maxCpuUsage;
        s.MaxCpuUsageCount = v.maxCpuUsageCount;
    }
    s.PeriodicalRestartProgram = v.periodical && v.periodicalRestartsProgram;
    s.PeriodicalRestartComp = v.periodical && !v.periodicalRestartsProgram;
    if (v.periodicalType != 0)
        s.PeriodicalRestartType = v.periodicalType;
    s.EveryHour = v.everyHour;
    s.EveryDay = v.everyDay;
    s.EveryDayOfWeek = v.everyDayOfWeek;
    s.EveryDayOfMonth = v.everyDayOfMonth;
    return s;
}
