#include "WatchdogCore.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr qint64 kHourMs = 3600000;
constexpr qint64 kDayMs = 24 * kHourMs;
// The mean length of a month over the leap-year cycle of the Julian calendar.
constexpr double kDaysPerMonth = 30.4375;

const QString kProgramRestarting = QStringLiteral("Program restarting...");
const QString kWindowsRestarting = QStringLiteral("Windows restarting...");

} // namespace

WatchdogCore::WatchdogCore(const WatchdogSettings &settings, WatchdogServices services, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_rules(RuleSettings(settings)),
      m_services(std::move(services)),
      m_log(m_services.logFolder, m_services.clock, m_services.logFormat),
      m_cpuUsage(m_services.cpu)
{
    m_restartPoll.setInterval(kRestartPollMs);
    connect(&m_restartPoll, &QTimer::timeout, this, [this] {
        if (!ContinueRestart())
            m_restartPoll.stop();
    });
}

WatchdogCore::~WatchdogCore()
{
    if (m_probeWaiting)
        m_services.windows.Cancel();
}

void WatchdogCore::Start()
{
    WriteLog(QStringLiteral("Watchdog started"));
    resetCounters();
    m_lastRestart = m_services.clock.now();
}

void WatchdogCore::Stop()
{
    WriteLog(QStringLiteral("Watchdog stopped"));
}

void WatchdogCore::WriteLog(const QString &text)
{
    if (m_settings.Log)
        m_log.Write(text);
}

int WatchdogCore::CheckIntervalMs() const
{
    const qint64 interval = qAbs(qint64(m_settings.CheckInterval));
    return int(qMin<qint64>(interval, INT_MAX));
}

void WatchdogCore::resetCounters()
{
    m_failures = 0;
    m_loadCount = 0;
}

void WatchdogCore::ApplySettings(const WatchdogSettings &settings)
{
    if (m_probeWaiting) {
        // Its answer was about the program the old settings named.
        m_services.windows.Cancel();
        m_probeWaiting = false;
    }
    m_checkDue = false;
    m_settings = settings;
    m_rules = RuleSettings(settings);
    m_programSeen = false;
    WriteLog(QStringLiteral("Settings changed"));
    resetCounters();
    m_lastRestart = m_services.clock.now();
}

ProcessQuery WatchdogCore::programQuery() const
{
    ProcessQuery query;
    query.fileName = m_settings.ProcName;
    // When the configured program file is itself the process, only processes of that very file count:
    // a program of the same name in another folder is none of the watchdog's business. Otherwise the
    // path starts something that runs the process, and the name is all there is to go by.
    if (!query.fileName.isEmpty() && QDir::isAbsolutePath(m_settings.path)
        && QFileInfo(m_settings.path).fileName().compare(query.fileName, Qt::CaseInsensitive) == 0) {
        query.fullPath = m_settings.path;
    }
    return query;
}

void WatchdogCore::CheckTick()
{
    if (m_restartWaiting)
        return;
    if (m_probeWaiting) {
        // Taken when the waiting test ends; however many fall due meanwhile, one is taken.
        m_checkDue = true;
        return;
    }
    if (FindProcesses(programQuery(), m_services.processes).isEmpty()) {
        ++m_failures;
        WriteLog(QStringLiteral("Process ") + m_settings.ProcName + QStringLiteral(" not found!"));
        finishCheck();
        return;
    }
    if (m_settings.WindowName.isEmpty()) {
        windowTested(false);
        return;
    }
    m_probeWaiting = true;
    m_services.windows.Probe(m_settings.WindowName, [this](bool answering) {
        m_probeWaiting = false;
        windowTested(answering);
        if (std::exchange(m_checkDue, false))
            CheckTick();
    });
}

void WatchdogCore::windowTested(bool answering)
{
    if (answering) {
        m_failures = 0;
        m_programSeen = true;
    } else {
        ++m_failures;
        WriteLog(QStringLiteral("Program not responding!"));
    }
    finishCheck();
}

void WatchdogCore::finishCheck()
{
    if (m_rules.RestartProgramIfNotResponding && m_failures >= m_rules.ProgramNotRespondingCount) {
        WriteLog(kProgramRestarting);
        RestartProgram();
        m_failures = 0;
    }
    if (m_rules.RestartCompIfNotResponding && m_failures >= m_rules.ComputerNotRespondingCount
        && m_programSeen) {
        WriteLog(kWindowsRestarting);
        RebootComputer();
    }

    const qint64 load = RoundHalfEven(m_cpuUsage.GetUsage());
    if (load < m_rules.MaxCpuUsage)
        m_loadCount = 0;
    else
        ++m_loadCount;

    if (m_loadCount >= m_rules.MaxCpuUsageCount) {
        if (m_rules.RestartProgramIfMaxCpuUsage) {
            WriteLog(kProgramRestarting);
            resetCounters();
            RestartProgram();
        }
        if (m_rules.RestartCompIfMaxCpuUsage) {
            resetCounters();
            WriteLog(kWindowsRestarting);
            RebootComputer();
        }
    }
}

bool WatchdogCore::periodicDue(const QDateTime &now) const
{
    const qint64 elapsedMs = MillisecondsBetween(now, m_lastRestart);
    switch (m_rules.PeriodicalRestartType) {
    case 1:
        return elapsedMs / kHourMs >= m_rules.EveryHour;
    case 2:
        return elapsedMs / kDayMs >= m_rules.EveryDay;
    case 3:
        return now.date().dayOfWeek() - 1 == m_rules.EveryDayOfWeek && elapsedMs / kDayMs >= 1;
    case 4: {
        // Whole months of 30.4375 days over the whole days between: from the 10th of a 30-day month the
        // 10th of the next is 30 days on, no whole month yet, and the restart waits for the month after.
        const qint64 wholeDays = elapsedMs / kDayMs;
        const auto wholeMonths = qint64(std::floor(double(wholeDays) / kDaysPerMonth));
        return now.date().day() == m_rules.EveryDayOfMonth && wholeMonths >= 1;
    }
    default:
        return false;
    }
}

void WatchdogCore::PeriodicTick()
{
    if (!m_settings.PeriodicalRestartProgram && !m_settings.PeriodicalRestartComp)
        return;
    if (m_restartWaiting)
        return;
    const QDateTime now = m_services.clock.now();
    if (!periodicDue(now))
        return;
    m_lastRestart = now;
    if (m_settings.PeriodicalRestartProgram) {
        WriteLog(kProgramRestarting);
        RestartProgram();
    } else {
        WriteLog(kWindowsRestarting);
        RebootComputer();
    }
}

void WatchdogCore::RestartProgram()
{
    if (m_restartWaiting)
        return;
    m_killed.clear();
    for (const ProcessEntry &process : FindProcesses(programQuery(), m_services.processes)) {
        if (m_services.processes.Kill(process))
            m_killed.append(process);
    }
    // A new program started beside its old self, still ending, would meet its single-instance guard and
    // leave at once; so the start waits until the killed processes are gone.
    m_restartWaiting = true;
    m_restartDeadline = m_services.clock.tickMs() + kRestartWaitMs;
    if (ContinueRestart())
        m_restartPoll.start();
}

bool WatchdogCore::ContinueRestart()
{
    if (!m_restartWaiting)
        return false;
    m_killed.removeIf([this](const ProcessEntry &process) { return !m_services.processes.IsAlive(process); });
    if (!m_killed.isEmpty()) {
        if (m_services.clock.tickMs() < m_restartDeadline)
            return true;
        WriteLog(QStringLiteral("Process ") + m_settings.ProcName + QStringLiteral(" did not end!"));
        m_killed.clear();
    }
    m_restartWaiting = false;
    startProgram();
    return false;
}

void WatchdogCore::startProgram()
{
    // A start that fails is not reported, as the rest of the restart is not.
    m_services.launcher.Start(m_settings.path);
}

void WatchdogCore::RebootComputer()
{
    if (m_services.rebooter.Reboot())
        emit QuitRequested();
}
