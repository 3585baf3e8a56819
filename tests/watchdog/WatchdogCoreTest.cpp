/*
 * Drives a WatchdogCore by hand through fake processes, windows, launcher, rebooter, processor
 * counters and clock, then compares starts, kills, reboots, counters and log lines with what the
 * rules demand. Settings are filled in first and handed to the core, Start() runs next, and
 * CheckTick() or PeriodicTick() stands in for a timer, with time moving only as the fake clock is
 * advanced. Start() writes the first log line when logging is on, which is why many expectations
 * skip entry 0. Tests that vary the settings per case build a fresh world and core for each. The
 * last tests examine the log file itself, on disk.
 */
#include "WatchdogTestSupport.h"

#include "Printers.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const QString kNotFound = QStringLiteral("Process orbsen not found!");
const QString kNotResponding = QStringLiteral("Program not responding!");
const QString kProgramRestarting = QStringLiteral("Program restarting...");
const QString kWindowsRestarting = QStringLiteral("Windows restarting...");

class WatchdogCoreTest : public ::testing::Test
{
protected:
    WatchdogWorld world;
    // Declared after world so that it is destroyed first, while the fakes handed over by
    // Services() still exist.
    std::unique_ptr<WatchdogCore> core;

    // Starts the core at the fake clock's present moment, from which periodic restarts are
    // measured. A test that needs another date must therefore set the clock before calling this.
    WatchdogCore &Make(const WatchdogSettings &settings)
    {
        core = std::make_unique<WatchdogCore>(settings, world.Services());
        core->Start();
        return *core;
    }
    // Needs a core from Make(). The ticks follow each other without moving the clock, so only
    // counters advance here, not waits or periods.
    void Checks(int count)
    {
        for (int i = 0; i < count; ++i)
            core->CheckTick();
    }
    int Starts() const { return int(world.launcher.starts.size()); }
    // A watchdog over a station that runs but does not answer.
    WatchdogCore &MakeOverAHungStation(const WatchdogSettings &settings)
    {
        // The process appears only after the start and its window never answers, so the core has
        // not seen the station answering. The reboot rule for a silent station stays unarmed in
        // tests built on this.
        Make(settings);
        world.processes.Add(kStationPath);
        world.windows.SetAnswering(kStationTitle, false);
        return *core;
    }

    // A hung station, restarted at the first check; the killed process takes its time to go. Its PID.
    qint64 KillHungStationSlowly()
    {
        // With a count of 1 the first failed check already kills. KeepKilledAlive must be on
        // before that check, or the process would be gone at once and the new station started
        // without any wait to observe.
        WatchdogSettings s = StationSettings();
        s.RestartProgramIfNotResponding = true;
        s.ProgramNotRespondingCount = 1;
        Make(s);
        const qint64 old = world.processes.Add(kStationPath);
        world.windows.SetAnswering(kStationTitle, false);
        world.processes.KeepKilledAlive(true);
        Checks(1);
        return old;
    }
};

TEST_F(WatchdogCoreTest, AnsweringStationKeepsTheCountersAtZeroAndLogsNothingButTheStart)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 1;
    Make(s);
    world.processes.Add(kStationPath);
    Checks(5);
    EXPECT_EQ(core->FailureCount(), 0);
    EXPECT_EQ(Starts(), 0);
    // One probe per check, each with the configured title: a restart count of 1 would turn a
    // single missed answer into a start.
    EXPECT_EQ(world.windows.titles, QStringList(5, kStationTitle));
    EXPECT_EQ(world.LogTexts(), QStringList{QStringLiteral("Watchdog started")});
}

TEST_F(WatchdogCoreTest, HungStationIsRestartedEveryFifthCheckAndTheComputerNeverWithCounts5And20)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 5;
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 20;
    Make(s);
    world.processes.Add(kStationPath);
    Checks(1);  // seen answering once
    // The hang stays set for the title, not for a process, so stations started later hang as well.
    // That keeps all 40 checks failing.
    world.windows.SetAnswering(kStationTitle, false);
    for (int check = 1; check <= 40; ++check) {
        core->CheckTick();
        // Integer division gives the expected starts: 0 up to check 4, 1 from check 5 to 9, 8 at
        // check 40. The loop runs to twice the reboot count; if failures added up across restarts,
        // checks 20 and 40 would reach it.
        EXPECT_EQ(Starts(), check / 5) << check;
    }
    EXPECT_EQ(world.rebooter.reboots, 0);
    EXPECT_EQ(world.processes.Killed().size(), 8);
    EXPECT_EQ(world.launcher.Programs(), QStringList(8, kStationPath));
    const QStringList log = world.LogTexts();
    EXPECT_EQ(log.count(kNotResponding), 40);
    EXPECT_EQ(log.count(kProgramRestarting), 8);
    // Skips the start line; the answering check before the hang wrote nothing. The fifth failure
    // is logged before the restart it causes.
    EXPECT_EQ(log.mid(1, 6), (QStringList{kNotResponding, kNotResponding, kNotResponding, kNotResponding,
                                          kNotResponding, kProgramRestarting}));
}

TEST_F(WatchdogCoreTest, WithCounts20And5TheComputerIsRebootedAtTheFifthCheckOnceTheStationWasSeen)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 20;
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 5;
    world.rebooter.succeed = false;  // a refused reboot is asked again at the next check
    Make(s);
    world.processes.Add(kStationPath);
    Checks(1);
    world.windows.SetAnswering(kStationTitle, false);
    // Failures 1 to 4 stay below the reboot count of 5, and the next one reaches it. Because the
    // request is refused, the count is not begun again and the sixth failure asks once more.
    Checks(4);
    EXPECT_EQ(world.rebooter.reboots, 0);
    Checks(1);
    EXPECT_EQ(world.rebooter.reboots, 1);
    EXPECT_EQ(world.LogTexts().last(), kWindowsRestarting);
    Checks(1);
    EXPECT_EQ(world.rebooter.reboots, 2);

    world.rebooter.succeed = true;
    bool quit = false;
    // A lambda connected without a context object runs directly in the emitting call, so the flag
    // is already set when CheckTick() returns and no event loop is needed.
    QObject::connect(core.get(), &WatchdogCore::QuitRequested, [&] { quit = true; });
    Checks(1);
    EXPECT_TRUE(quit);
}

TEST_F(WatchdogCoreTest, StationNeverSeenIsOnlyRestartedAndNeverCausesAReboot)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 3;
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 1;
    Make(s);
    // The station's process name is wrong, say: it never runs as far as the watchdog can tell.
    world.launcher.onStart = nullptr;
    // Nine failures at a program count of 3 give three starts. The computer count is 1, so without
    // the condition that the station was once seen answering, the very first check would reboot.
    Checks(9);
    EXPECT_EQ(world.rebooter.reboots, 0);
    EXPECT_EQ(Starts(), 3);
    const QStringList log = world.LogTexts();
    EXPECT_EQ(log.count(kNotFound), 9);
    EXPECT_EQ(log.mid(1, 4), (QStringList{kNotFound, kNotFound, kNotFound, kProgramRestarting}));
    EXPECT_EQ(log.count(kWindowsRestarting), 0);
}

TEST_F(WatchdogCoreTest, StationThatIsNotRunningIsStartedWhenTheCountIsReached)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 2;
    Make(s);
    Checks(1);
    EXPECT_EQ(Starts(), 0);
    Checks(1);
    ASSERT_EQ(Starts(), 1);
    // With no matching process there is nothing to kill and nothing to wait for, so the start
    // happens within the second check itself.
    EXPECT_TRUE(world.processes.Killed().isEmpty());
    EXPECT_EQ(world.launcher.starts[0].program, kStationPath);
    EXPECT_TRUE(world.launcher.starts[0].arguments.isEmpty());
    // The started station answers from then on.
    Checks(3);
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(world.LogTexts(), (QStringList{QStringLiteral("Watchdog started"), kNotFound, kNotFound,
                                             kProgramRestarting}));
}

TEST_F(WatchdogCoreTest, TheNewStationStartsOnlyAfterTheKilledOneEnded)
{
    const qint64 old = KillHungStationSlowly();
    EXPECT_EQ(world.processes.Killed(), QList<qint64>{old});
    EXPECT_TRUE(core->RestartWaiting());
    EXPECT_EQ(Starts(), 0);
    world.clock.advanceMs(3000);
    EXPECT_TRUE(core->ContinueRestart());
    // Checks and periodic ticks wait while the old station goes.
    Checks(3);
    // The one probe is from the check that killed the station. The three checks since then tested
    // no window, so a dying station cannot add failures or cause a second restart.
    EXPECT_EQ(world.windows.probes, 1);
    EXPECT_EQ(Starts(), 0);
    world.processes.End(old);
    // ContinueRestart() returns true while the old process is still awaited and false once the new
    // one has been started.
    EXPECT_FALSE(core->ContinueRestart());
    EXPECT_EQ(Starts(), 1);
    EXPECT_FALSE(core->RestartWaiting());
}

TEST_F(WatchdogCoreTest, TheRestartWaitsAtMostTenSecondsAndThenStartsAnywayWithALogLine)
{
    KillHungStationSlowly();
    // Pins the limit to the millisecond: one short of kRestartWaitMs still waits, exactly
    // kRestartWaitMs starts the new station although the old one is still there.
    world.clock.advanceMs(WatchdogCore::kRestartWaitMs - 1);
    EXPECT_TRUE(core->ContinueRestart());
    EXPECT_EQ(Starts(), 0);
    world.clock.advanceMs(1);
    EXPECT_FALSE(core->ContinueRestart());
    EXPECT_EQ(Starts(), 1);
    // Skips the start line and the single failed check. The restart is logged when the kill is
    // made, the failed wait only when the limit is reached.
    EXPECT_EQ(world.LogTexts().mid(2), (QStringList{kProgramRestarting, QStringLiteral("Process orbsen did not end!")}));
}

TEST_F(WatchdogCoreTest, TheWaitForTheOldStationRunsOnTheEventLoop)
{
    const qint64 old = KillHungStationSlowly();
    ASSERT_TRUE(core->RestartWaiting());
    // The fake clock stands still in this test, so the time limit cannot end the wait. Only the
    // end of the old process can, and the core has to notice it by itself because
    // ContinueRestart() is not called here.
    world.processes.End(old);
    ASSERT_TRUE(waitFor([&] { return !core->RestartWaiting(); }));
    EXPECT_EQ(Starts(), 1);
}

TEST_F(WatchdogCoreTest, MatchingIsSafe)
{
    struct Case
    {
        const char *name;
        QString path;
        QString procName;
        std::function<void(FakeProcessTable &)> setUp;
        bool found;
    };
    // The rows fix the matching rule. When the path's file name is the process name, only that
    // very file counts; when the path names something else, such as a launcher script, a process
    // of that name in any folder counts. Letter case is ignored. An empty name, a name with a
    // slash and a process of another user match nothing.
    const Case cases[] = {
        {"same name elsewhere, path names the process", kStationPath, QStringLiteral("orbsen"),
         [](FakeProcessTable &t) { t.Add(QStringLiteral("/home/u/orbsen")); }, false},
        {"the configured file", kStationPath, QStringLiteral("ORBSEN"),
         [](FakeProcessTable &t) { t.Add(kStationPath); }, true},
        {"path starts a launcher: by name anywhere", QStringLiteral("/opt/suite/start-station"), QStringLiteral("Orbsen"),
         [](FakeProcessTable &t) { t.Add(QStringLiteral("/usr/lib/suite/orbsen")); }, true},
        {"empty name matches nothing", kStationPath, QString(),
         [](FakeProcessTable &t) { t.Add(kStationPath); t.Add(QStringLiteral("/usr/bin/bash")); }, false},
        {"another user's process", QStringLiteral("/usr/bin/bash"), QStringLiteral("bash"),
         [](FakeProcessTable &t) { t.Add(QStringLiteral("/usr/bin/bash"), 0); }, false},
        {"a name with a slash", kStationPath, QStringLiteral("suite/orbsen"),
         [](FakeProcessTable &t) { t.Add(kStationPath); }, false},
    };
    for (const Case &c : cases) {
        WatchdogWorld w;
        WatchdogSettings s = StationSettings();
        s.path = c.path;
        s.ProcName = c.procName;
        s.RestartProgramIfNotResponding = true;
        s.ProgramNotRespondingCount = 1;
        // A silent window and a count of 1 make a match visible twice: the found process gets its
        // window tested and is killed within the same check. A process that is not matched gets
        // neither.
        w.windows.SetAnswering(kStationTitle, false);
        c.setUp(w.processes);
        WatchdogCore core(s, w.Services());
        core.Start();
        core.CheckTick();
        EXPECT_EQ(w.windows.probes, c.found ? 1 : 0) << c.name;
        EXPECT_EQ(w.processes.Killed().size(), c.found ? 1 : 0) << c.name;
    }
}

TEST_F(WatchdogCoreTest, TheWatchdogNeverMatchesItself)
{
    WatchdogSettings s = StationSettings();
    s.ProcName = QStringLiteral("watchdog");
    s.path = QStringLiteral("/opt/suite/watchdog");
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 1;
    // The table now holds a process with exactly the configured path and name, which would match
    // by the ordinary rule. Only its PID being the watchdog's own keeps it out; otherwise the
    // restart would kill the watchdog. The check then goes on as for a missing station and still
    // starts the program.
    world.processes.SetOwnPid(world.processes.Add(s.path));
    Make(s);
    Checks(1);
    EXPECT_TRUE(world.processes.Killed().isEmpty());
    EXPECT_EQ(world.LogTexts().mid(1, 2), (QStringList{QStringLiteral("Process watchdog not found!"), kProgramRestarting}));
}

TEST_F(WatchdogCoreTest, EmptyWindowTitleNeverAnswers)
{
    WatchdogSettings s = StationSettings();
    s.WindowName.clear();
    // The fake would answer yes for an empty title, so the failures below can only come from the
    // core refusing to probe without a title.
    world.windows.SetAnswering(QString(), true);
    Make(s);
    world.processes.Add(kStationPath);
    Checks(2);
    EXPECT_EQ(world.windows.probes, 0);
    EXPECT_EQ(core->FailureCount(), 2);
    EXPECT_EQ(world.LogTexts().last(), kNotResponding);
}

TEST_F(WatchdogCoreTest, ChecksThatFallDueWhileTheWindowTestWaitsAreTakenOnceWhenItEnds)
{
    WatchdogSettings s = StationSettings();
    MakeOverAHungStation(s);
    world.windows.HoldAnswers(true);
    Checks(1);
    EXPECT_FALSE(core->CheckDue());
    // Three checks fall due during one open window test, but they are remembered as a single due
    // check. No second probe starts and nothing is counted until the answer arrives.
    Checks(3);
    EXPECT_EQ(world.windows.probes, 1);
    EXPECT_TRUE(core->ProbeWaiting());
    EXPECT_TRUE(core->CheckDue());
    EXPECT_EQ(core->FailureCount(), 0);
    // The test ends: its check counts, and the one that fell due meanwhile starts its own test at once.
    world.windows.Answer();
    // Answer() calls back into the core, which counts the failure and starts the due check's probe
    // before the call returns. Answers are still held, so that second probe stays open and the
    // count is 1, not 2.
    EXPECT_EQ(core->FailureCount(), 1);
    EXPECT_EQ(world.windows.probes, 2);
    EXPECT_FALSE(core->CheckDue());
    world.windows.Answer();
    EXPECT_EQ(core->FailureCount(), 2);
    // No check fell due during the second test, so its answer starts no third one.
    EXPECT_EQ(world.windows.probes, 2);
    EXPECT_EQ(world.LogTexts().count(kNotResponding), 2);

    // New settings drop the waiting test and the check due after it: their answer was about the old
    // program.
    Checks(2);
    // Of the two checks just made, the first opened probe 3 and the second became due. The change
    // of settings has both to drop, and the probe count staying at 3 shows that the due check was
    // not run after all.
    ASSERT_TRUE(core->CheckDue());
    core->ApplySettings(s);
    EXPECT_EQ(world.windows.cancels, 1);
    EXPECT_FALSE(world.windows.Waiting());
    EXPECT_FALSE(core->ProbeWaiting());
    EXPECT_FALSE(core->CheckDue());
    EXPECT_EQ(world.windows.probes, 3);
}

TEST_F(WatchdogCoreTest, AHungStationIsRestartedAfterTheFirstWaitAndACheckASecondAfterIt)
{
    // Checks every second, four failures in a row restart. The station stops answering: the first
    // test waits its 5 seconds; by then the window has been silent that long, so every later test
    // knows at once (as the window test does).
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 4;
    MakeOverAHungStation(s);
    world.windows.HoldAnswers(true);
    int restartedAt = 0;
    for (int second = 1; second <= 30 && !restartedAt; ++second) {
        world.clock.advanceMs(1000);
        core->CheckTick();
        // Second 1 opens the test and seconds 2 to 6 leave one check due. The answer at second 6
        // is failure 1, and the due check, no longer held back, is failure 2 at once. Seconds 7
        // and 8 bring failures 3 and 4, so the restart comes at second 8. Holding must end before
        // Answer(), or the due check's test would stay open.
        if (second == 6) {
            // The first test's 5 seconds are over.
            world.windows.HoldAnswers(false);
            world.windows.Answer();
        }
        if (Starts() > 0)
            restartedAt = second;
    }
    EXPECT_EQ(restartedAt, 8);
    EXPECT_EQ(world.LogTexts().mid(1), (QStringList{kNotResponding, kNotResponding, kNotResponding, kNotResponding,
                                                     kProgramRestarting}));
}

TEST_F(WatchdogCoreTest, LoadRuleCountsLoadsWithAHalfAddedAndRoundedAtOrAboveTheThreshold)
{
    struct Case
    {
        double load;
        int threshold;
        bool counts;
    };
    // The load with its half, rounded half to even: 97 % is 97.5 and so 98; 96.5 % is 97; 96 % is 96.5
    // and so 96; 97.4 % is 97.9 and so 98; 98.5 % is 99; 99 % is 99.5 and so 100; 100 % is 100.5 and
    // so 100.
    const Case cases[] = {{98, 98, true},   {97, 98, true},    {96.9, 98, false}, {96.5, 98, false}, {97.4, 98, true},
                          {97.5, 98, true}, {98.5, 98, true},  {100, 98, true},   {0, 98, false},    {96, 97, false},
                          {96.1, 97, true}, {99, 100, true},   {98.9, 100, false}, {0, 1, false},    {0.5, 1, true}};
    for (const Case &c : cases) {
        WatchdogWorld w;
        WatchdogSettings s = StationSettings();
        s.MaxCpuUsage = c.threshold;
        // Two checks stay below this count, so a load that counts shows as 2 and is not cleared by
        // a rule that fires.
        s.MaxCpuUsageCount = 3;
        w.processes.Add(kStationPath);
        w.cpu.SetLoad(c.load);
        WatchdogCore core(s, w.Services());
        core.Start();
        core.CheckTick();
        core.CheckTick();
        EXPECT_EQ(core.LoadCount(), c.counts ? 2 : 0) << c.load << " % at " << c.threshold;
    }
}

TEST_F(WatchdogCoreTest, LoadOf98FiresTheRuleAndOf97ResetsTheCount)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfMaxCpuUsage = true;
    s.MaxCpuUsage = 98;
    s.MaxCpuUsageCount = 3;
    Make(s);
    world.processes.Add(kStationPath);
    // Loads of 97.6 % and 96.6 % are 98 and 97 once the half is added and the sum rounded.
    for (const double load : {97.6, 97.6, 96.6, 97.6, 97.6}) {
        world.cpu.SetLoad(load);
        Checks(1);
    }
    // The count went 1, 2, 0, 1, 2. Without the reset at the third load the fourth check would
    // already have reached 3 and restarted the station.
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(core->LoadCount(), 2);
    world.cpu.SetLoad(99);
    Checks(1);
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(world.processes.Killed().size(), 1);
    EXPECT_EQ(core->LoadCount(), 0);
    EXPECT_EQ(world.LogTexts().last(), kProgramRestarting);
    EXPECT_EQ(world.rebooter.reboots, 0);
}

TEST_F(WatchdogCoreTest, LoadRuleRebootsWhenTheComputerIsChosen)
{
    WatchdogSettings s = StationSettings();
    s.RestartCompIfMaxCpuUsage = true;
    s.MaxCpuUsageCount = 2;
    Make(s);
    world.cpu.SetLoad(100);
    // No station is in the process table, so this rule, unlike the one for a silent station,
    // reboots without ever having seen it answer.
    Checks(2);
    EXPECT_EQ(world.rebooter.reboots, 1);
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(core->FailureCount(), 0);
    EXPECT_EQ(world.LogTexts().last(), kWindowsRestarting);
}

TEST_F(WatchdogCoreTest, CountsAndThresholdsReadAsZeroActAtTheNearestBound)
{
    WatchdogSettings s = StationSettings();
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 0;
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 0;
    s.RestartProgramIfMaxCpuUsage = true;
    s.MaxCpuUsage = 0;
    s.MaxCpuUsageCount = 0;
    Make(s);
    world.processes.Add(kStationPath);
    // Taken literally, a count of 0 is reached with no failure and a threshold of 0 by an idle
    // machine, so the first check would already act. Used as 1, neither is met: a load of 0
    // becomes 0.5 with its half and rounds to 0.
    world.cpu.SetLoad(0);
    Checks(10);
    // An answering station on an idle machine: nothing happens, at no check.
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(world.rebooter.reboots, 0);
    EXPECT_EQ(core->Settings().ProgramNotRespondingCount, 0);  // the settings stay as read
}

TEST_F(WatchdogCoreTest, CountsAndThresholdsBeyondTheDialogsRangesActAsRead)
{
    WatchdogSettings s = StationSettings();
    s.Log = false;
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 1500;
    s.RestartProgramIfMaxCpuUsage = true;
    s.MaxCpuUsage = 150;
    // One counted load would restart the station at once, so a threshold cut down to 100 would
    // show as an early start.
    s.MaxCpuUsageCount = 1;
    MakeOverAHungStation(s);
    world.cpu.SetLoad(100);
    // A hung station at full load: no load ever reaches 150 %, and the station is restarted at the
    // 1500th failed check, not at the 1000th.
    Checks(1499);
    EXPECT_EQ(Starts(), 0);
    EXPECT_EQ(core->LoadCount(), 0);
    Checks(1);
    EXPECT_EQ(Starts(), 1);
}

TEST_F(WatchdogCoreTest, CheckIntervalIsTheAbsoluteValueAndZeroStopsTheChecks)
{
    // INT_MIN has no positive counterpart in an int, so its absolute value is held at INT_MAX
    // instead of overflowing.
    const std::pair<int, int> cases[] = {{10000, 10000}, {0, 0}, {-5000, 5000}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto &[stored, used] : cases) {
        WatchdogSettings s;
        s.CheckInterval = stored;
        WatchdogCore core(s, world.Services());
        EXPECT_EQ(core.CheckIntervalMs(), used) << stored;
    }
}

TEST_F(WatchdogCoreTest, SettingsChangeLogsResetsTheCountersAndRestartsTheClocks)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartType = 1;
    s.EveryHour = 24;
    Make(s);
    world.processes.Add(kStationPath);
    world.windows.SetAnswering(kStationTitle, false);
    world.cpu.SetLoad(100);
    Checks(3);
    EXPECT_EQ(core->FailureCount(), 3);
    EXPECT_EQ(core->LoadCount(), 3);

    world.clock.advanceMs(10 * 3600000);
    core->ApplySettings(s);
    EXPECT_EQ(core->FailureCount(), 0);
    EXPECT_EQ(core->LoadCount(), 0);
    // The change counts as a restart for the periodic rule, although nothing was started.
    EXPECT_EQ(core->LastRestartTime(), world.clock.now());
    EXPECT_EQ(world.LogTexts().last(), QStringLiteral("Settings changed"));

    // 24 hours after the change, not after the start.
    world.clock.advanceMs(14 * 3600000);
    // Now 24 hours after the start but only 14 after the change. Ten more hours less a millisecond
    // is still too early, and the last millisecond completes the 24.
    core->PeriodicTick();
    EXPECT_EQ(Starts(), 0);
    world.clock.advanceMs(10 * 3600000 - 1);
    core->PeriodicTick();
    EXPECT_EQ(Starts(), 0);
    world.clock.advanceMs(1);
    core->PeriodicTick();
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(world.LogTexts().last(), kProgramRestarting);
    EXPECT_EQ(core->LastRestartTime(), world.clock.now());
}

TEST_F(WatchdogCoreTest, SettingsChangeWaitsForTheStationToBeSeenAgainBeforeTheRebootRule)
{
    WatchdogSettings s = StationSettings();
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 2;
    Make(s);
    world.processes.Add(kStationPath);
    Checks(1);
    WatchdogSettings other = s;
    other.WindowName = QStringLiteral("Wrong title");
    core->ApplySettings(other);
    // The process still runs, but the new title never answers. Five failures exceed the count of
    // 2, yet no reboot follows, because having been seen under the old settings no longer counts.
    Checks(5);
    EXPECT_EQ(world.rebooter.reboots, 0);
}

// Periodic restarts: one 500 ms tick at each moment given.
class PeriodicTest : public WatchdogCoreTest
{
protected:
    // Ticks every minute from now until the end and notes the moments of the restarts.
    QList<QDateTime> RunUntil(const QDateTime &end)
    {
        QList<QDateTime> restarts;
        // Starts and reboots are added together so that one loop serves both kinds of periodic
        // restart. A tick is noted once, by comparing the sum before and after it.
        int before = Starts() + world.rebooter.reboots;
        while (world.clock.now() < end) {
            // The clock moves before the tick, so the first tick is a minute from now and the last
            // falls on the end itself when that is a whole number of minutes away.
            world.clock.advanceMs(60000);
            core->PeriodicTick();
            const int after = Starts() + world.rebooter.reboots;
            if (after != before)
                restarts.append(world.clock.now());
            before = after;
        }
        return restarts;
    }
};

TEST_F(PeriodicTest, NothingHappensWithoutEitherSwitch)
{
    WatchdogSettings s = StationSettings();
    s.EveryHour = 1;
    Make(s);
    EXPECT_TRUE(RunUntil(world.clock.now().addDays(3)).isEmpty());
}

TEST_F(PeriodicTest, EveryHourAndEveryDay)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartType = 1;
    s.EveryHour = 5;
    Make(s);
    const QDateTime start = world.clock.now();
    // The second period runs from the first restart, and a third at 15 hours would lie past the
    // end.
    EXPECT_EQ(RunUntil(start.addSecs(11 * 3600)), (QList<QDateTime>{start.addSecs(5 * 3600), start.addSecs(10 * 3600)}));

    s.PeriodicalRestartType = 2;
    s.EveryDay = 2;
    core->ApplySettings(s);
    const QDateTime changed = world.clock.now();
    EXPECT_EQ(RunUntil(changed.addDays(5)), (QList<QDateTime>{changed.addDays(2), changed.addDays(4)}));
}

TEST_F(PeriodicTest, EveryHourOfZeroIsUsedAsOneHourNotEveryTick)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartProgram = true;
    s.EveryHour = 0;
    Make(s);
    // A period of zero taken as it stands would be over at each of the 120 ticks; as one hour it
    // ends twice.
    EXPECT_EQ(RunUntil(world.clock.now().addSecs(2 * 3600)).size(), 2);
}

TEST_F(PeriodicTest, WeeklyOnMondayAndTheRestartedWatchdogDoesNotFireAgainThatDay)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartComp = true;
    s.PeriodicalRestartType = 3;
    s.EveryDayOfWeek = 0;
    // A refused periodic reboot is not asked again that day: RunUntil would otherwise list every
    // further minute of 11 March. The rule for a silent station does repeat its request.
    world.rebooter.succeed = false;
    // Started on a Monday: not that Monday, the next one from its first minute.
    world.clock.setNow(QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
    Make(s);
    const QList<QDateTime> reboots = RunUntil(QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    EXPECT_EQ(reboots, QList<QDateTime>{QDateTime(QDate(2024, 3, 11), QTime(0, 0))});
    EXPECT_EQ(world.LogTexts().last(), kWindowsRestarting);

    // The computer came back the same Monday and the watchdog started again.
    WatchdogWorld after;
    after.clock.setNow(QDateTime(QDate(2024, 3, 11), QTime(0, 5)));
    WatchdogCore restarted(s, after.Services());
    restarted.Start();
    // From 00:05 these 23 hours end at 23:05, so every tick falls on the Monday on which the
    // reboot was due. The new core knows nothing of that reboot; its own start on that day is what
    // holds it back.
    for (int minute = 0; minute < 23 * 60; ++minute) {
        after.clock.advanceMs(60000);
        restarted.PeriodicTick();
    }
    EXPECT_EQ(after.rebooter.reboots, 0);
}

TEST_F(PeriodicTest, MonthlyOnTheDayOnceAWholeMonthOf30Point4375DaysHasPassed)
{
    struct Case
    {
        int day;
        QDate start;
        QDate end;
        QList<QDate> restarts;
    };
    const Case cases[] = {
        // Not 10 March (5 days after the start), but 10 April (36 days); not 10 May (30 days after 10
        // April), but 10 June (61); likewise not 10 July but 10 August; 10 September, 31 days after 10
        // August; not 10 October but 10 November; not 10 December.
        {10, QDate(2024, 3, 5), QDate(2024, 12, 31),
         {QDate(2024, 4, 10), QDate(2024, 6, 10), QDate(2024, 8, 10), QDate(2024, 9, 10), QDate(2024, 11, 10)}},
        // Day 31 only in months that have one, and only a whole month after the last restart.
        {31, QDate(2024, 1, 20), QDate(2024, 12, 31),
         {QDate(2024, 3, 31), QDate(2024, 5, 31), QDate(2024, 7, 31), QDate(2024, 8, 31), QDate(2024, 10, 31),
          QDate(2024, 12, 31)}},
        // Started at 9 o'clock on 1 February of a leap year: 1 March is only 28 whole days on.
        {1, QDate(2024, 2, 1), QDate(2024, 8, 2), {QDate(2024, 4, 1), QDate(2024, 6, 1), QDate(2024, 8, 1)}},
        // 31 whole days are a whole month: 10 December to 10 January, 10 January to 10 February.
        {10, QDate(2024, 12, 9), QDate(2025, 2, 11), {QDate(2025, 1, 10), QDate(2025, 2, 10)}},
        // A day outside the calendar is never due.
        {32, QDate(2024, 1, 1), QDate(2025, 1, 1), {}},
        {0, QDate(2024, 1, 1), QDate(2025, 1, 1), {}},
    };
    for (const Case &c : cases) {
        WatchdogWorld w;
        WatchdogSettings s = StationSettings();
        s.PeriodicalRestartProgram = true;
        s.PeriodicalRestartType = 4;
        s.EveryDayOfMonth = c.day;
        // Set before the core starts, because the first whole month is measured from that moment.
        w.clock.setNow(QDateTime(c.start, QTime(9, 0)));
        WatchdogCore core(s, w.Services());
        core.Start();
        QList<QDate> restarts;
        // A tick every half hour: one falls on every midnight, the first moment of each day.
        while (w.clock.now().date() < c.end) {
            // The step comes before the tick, so the last pass ticks at midnight at the beginning
            // of c.end. That is how 31 December can be among the restarts of a case that ends on
            // that date.
            w.clock.advanceMs(30 * 60000);
            const qsizetype before = w.launcher.starts.size();
            core.PeriodicTick();
            if (w.launcher.starts.size() != before)
                restarts.append(w.clock.now().date());
        }
        EXPECT_EQ(restarts, c.restarts) << c.day;
    }
}

TEST_F(PeriodicTest, PeriodsBeyondTheDialogsRangesActAsReadAndAWeekdayOutsideTheWeekIsNeverDue)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartType = 1;
    s.EveryHour = 1500;
    Make(s);
    const QDateTime start = world.clock.now();
    EXPECT_EQ(RunUntil(start.addSecs(1600 * 3600)), QList<QDateTime>{start.addSecs(1500 * 3600)});

    // The valid weekdays run from 0 for Monday to 6, and these values lie just outside on either
    // side. Fifteen days bring each weekday round at least twice, so a value wrapped into the week
    // would be caught.
    for (const int weekday : {7, -1}) {
        s.PeriodicalRestartType = 3;
        s.EveryDayOfWeek = weekday;
        core->ApplySettings(s);
        EXPECT_TRUE(RunUntil(world.clock.now().addDays(15)).isEmpty()) << weekday;
    }
}

TEST_F(PeriodicTest, AnUnknownTypeIsNeverDue)
{
    WatchdogSettings s = StationSettings();
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartType = 7;
    Make(s);
    // Forty days are longer than the hourly, daily, weekly or monthly defaults would need to show
    // up at least once if an unknown type fell back to one of them.
    EXPECT_TRUE(RunUntil(world.clock.now().addDays(40)).isEmpty());
}

TEST(WatchdogLogTest, LinesGoToTodaysFileWithTheLongTimeAndCrLf)
{
    QTemporaryDir root;
    FakeClock clock(QDateTime(QDate(2011, 12, 16), QTime(9, 5, 7)));
    // Neither the folder nor its parent exists yet, so the first write has to create both.
    const QString folder = root.filePath(QStringLiteral("a/WatchdogLog"));
    WatchdogLog log(folder, clock, FormatSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia)));
    log.Write(QStringLiteral("Watchdog started"));
    clock.advanceMs(1000);
    log.Write(QStringLiteral("Process Наблюдение not found!"));
    QFile file(folder + QStringLiteral("/16.12.2011.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each of the ten Cyrillic letters takes one byte, as in Windows-1251; UTF-8 would need
    // twenty. The file is opened without text mode, so the carriage returns are compared as well.
    EXPECT_EQ(file.readAll(), QByteArray("09:05:07 - Watchdog started\r\n"
                                         "09:05:08 - Process \xcd\xe0\xe1\xeb\xfe\xe4\xe5\xed\xe8\xe5 not found!\r\n"));
}

TEST(WatchdogLogTest, ADateFormWithSlashesNamesAFileInTheFolder)
{
    QTemporaryDir root;
    FakeClock clock(QDateTime(QDate(2011, 12, 16), QTime(21, 5, 7)));
    const QString folder = root.filePath(QStringLiteral("WatchdogLog"));
    FormatSettings format = FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    WatchdogLog log(folder, clock, format);
    log.Write(QStringLiteral("Watchdog started"));
    EXPECT_EQ(QFileInfo(log.FilePath()).path(), folder);
    EXPECT_FALSE(QFileInfo(log.FilePath()).fileName().contains(QLatin1Char('/')));
    // A slash left in the date would be taken as a path separator and lead into subfolders. One
    // plain file and no directory show that it was replaced.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(log.FilePath()).fileName()});
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // Both kinds of slash become hyphens. Between day and year, mm gives the month, 12, and not
    // the minutes, which are 05 here.
    format.shortDateFormat = QStringLiteral("dd\\mm/yyyy");
    WatchdogLog backslash(folder, clock, format);
    EXPECT_EQ(QFileInfo(backslash.FilePath()).fileName(), QStringLiteral("16-12-2011.log"));
}

TEST(WatchdogLogTest, NothingIsLoggedWhenLoggingIsOff)
{
    WatchdogWorld world;
    WatchdogSettings s = StationSettings();
    s.Log = false;
    WatchdogCore core(s, world.Services());
    core.Start();
    // No station is running, so with logging on this check would write a failure line, besides the
    // line of the start. With it off, not even the folder is created.
    core.CheckTick();
    core.Stop();
    EXPECT_FALSE(QFileInfo::exists(world.LogFolder()));
}

} // namespace
