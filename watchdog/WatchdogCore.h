#pragma once

#include "Clock.h"
#include "CpuUsage.h"
#include "DelphiFormat.h"
#include "Launcher.h"
#include "ProcessTable.h"
#include "Rebooter.h"
#include "WatchdogLog.h"
#include "WatchdogSettings.h"
#include "WindowProbe.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

// What the watchdog works through: the machine's processes, program start, window test, processor
// counters, reboot and clock, and where its log goes. Tests give fakes of each.
struct WatchdogServices
{
    Clock &clock;
    ProcessTable &processes;
    Launcher &launcher;
    WindowProbe &windows;
    CpuStatSource &cpu;
    Rebooter &rebooter;
    QString logFolder;
    FormatSettings logFormat = FormatSettings::fromLocale();
};

// The watchdog's supervision without a window: the check with its counters, the restart of the
// program, the reboot, the periodic restarts and the log. The main form's timers drive it.
class WatchdogCore : public QObject
{
    Q_OBJECT
public:
    // How long a restart waits for the killed processes to end before it starts the program anyway.
    static constexpr qint64 kRestartWaitMs = 10000;
    // How often a waiting restart looks whether they ended.
    static constexpr int kRestartPollMs = 50;

    WatchdogCore(const WatchdogSettings &settings, WatchdogServices services, QObject *parent = nullptr);
    ~WatchdogCore() override;

    // The start: "Watchdog started", both counters 0, the last restart time now.
    void Start();
    // The end through the exit command or the system's request: "Watchdog stopped".
    void Stop();

    // One check: process, window, the not-responding rules, one load sample and the load rules. One that
    // falls due while the previous check waits for its window test is taken as soon as that test ends
    // (one for all that fell due meanwhile); one that falls due while a restart waits for the old
    // program to end is skipped.
    void CheckTick();
    // The periodic restart, every 500 ms. Waits while a restart waits.
    void PeriodicTick();
    // New settings from the dialog: "Settings changed", both counters 0, the last restart time now.
    void ApplySettings(const WatchdogSettings &settings);

    // Ends every process of the program and starts it again once they are gone.
    void RestartProgram();
    // Asks for the reboot; when the system takes it, QuitRequested.
    void RebootComputer();
    void WriteLog(const QString &text);

    // Looks whether the killed processes ended and starts the program when they did or the wait is
    // over; false once nothing waits any more. A timer of its own calls it while a restart waits.
    bool ContinueRestart();

    // The check timer's interval: the setting's absolute value in milliseconds, 0 when checks are off.
    int CheckIntervalMs() const;

    const WatchdogSettings &Settings() const { return m_settings; }
    int FailureCount() const { return m_failures; }
    int LoadCount() const { return m_loadCount; }
    QDateTime LastRestartTime() const { return m_lastRestart; }
    bool ProbeWaiting() const { return m_probeWaiting; }
    // A check fell due while the window test waits.
    bool CheckDue() const { return m_checkDue; }
    bool RestartWaiting() const { return m_restartWaiting; }
    const WatchdogLog &Log() const { return m_log; }

signals:
    // A reboot was taken by the system: the watchdog ends.
    void QuitRequested();

private:
    void windowTested(bool answering);
    void finishCheck();
    bool periodicDue(const QDateTime &now) const;
    ProcessQuery programQuery() const;
    void startProgram();
    void resetCounters();

    WatchdogSettings m_settings;
    // The settings as the rules use them (RuleSettings).
    WatchdogSettings m_rules;
    WatchdogServices m_services;
    WatchdogLog m_log;
    TCpuUsage m_cpuUsage;
    int m_failures = 0;
    int m_loadCount = 0;
    QDateTime m_lastRestart;
    // Whether the program has been found running and answering since the start or the last settings
    // change. Until then the not-responding reboot rule waits: a wrong process name or window title
    // would otherwise reboot the computer every few checks, from autostart, for ever.
    bool m_programSeen = false;
    bool m_probeWaiting = false;
    bool m_checkDue = false;
    bool m_restartWaiting = false;
    QList<ProcessEntry> m_killed;
    qint64 m_restartDeadline = 0;
    QTimer m_restartPoll;
};
