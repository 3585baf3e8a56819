// The watchdog start: orbsen.ini's setting crossed with what the process table shows, over a fake table
// and launcher; then over the machine's own table, with a real process running a copy named watchdog.
#include "FakeLauncher.h"
#include "FakeMessageBox.h"
#include "FakeProcessTable.h"
#include "LaunchWatchdog.h"
#include "Launcher.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

TEST(LaunchWatchdogTest, TheSettingCrossedWithTheRunningProcesses)
{
    const struct
    {
        const char *what;
        std::optional<QByteArray> ini;  // nothing: no orbsen.ini
        bool on;
    } settings[] = {
        {"on", QByteArray("[General]\r\nStartWatchdog=1\r\n"), true},
        {"2", QByteArray("[General]\r\nStartWatchdog=2\r\n"), true},
        {"-1", QByteArray("[General]\r\nStartWatchdog=-1\r\n"), true},
        {"off", QByteArray("[General]\r\nStartWatchdog=0\r\n"), false},
        {"abc", QByteArray("[General]\r\nStartWatchdog=abc\r\n"), false},
        {"no key", QByteArray("[General]\r\n"), false},
        {"no file", std::nullopt, false},
    };
    const struct
    {
        const char *what;
        // Adds the running processes; the watchdog's path and the installation folder are given.
        std::function<void(FakeProcessTable &, const QString &watchdog, const TempExeDir &)> run;
        bool running;
    } tables[] = {
        {"nothing runs", [](FakeProcessTable &, const QString &, const TempExeDir &) {}, false},
        {"the watchdog at that path",
         [](FakeProcessTable &table, const QString &watchdog, const TempExeDir &dir) {
             dir.write(QStringLiteral("watchdog"), "#!/bin/true\n");
             table.Add(watchdog);
         },
         true},
        {"the path in capitals", [](FakeProcessTable &table, const QString &watchdog, const TempExeDir &) { table.Add(watchdog.toUpper()); },
         true},
        // The kernel marks a program file replaced or deleted since the start; the table reads the path
        // without the mark, and the file is no longer there.
        {"a deleted binary", [](FakeProcessTable &table, const QString &watchdog, const TempExeDir &) { table.Add(watchdog); }, true},
        {"only Debian's watchdog daemon",
         [](FakeProcessTable &table, const QString &, const TempExeDir &) { table.Add(QStringLiteral("/usr/sbin/watchdog"), 0); },
         false},
        {"another user's at that path",
         [](FakeProcessTable &table, const QString &watchdog, const TempExeDir &) { table.Add(watchdog, 4242); }, false},
        {"one of the same name elsewhere",
         [](FakeProcessTable &table, const QString &watchdog, const TempExeDir &) {
             table.Add(QFileInfo(watchdog).path() + QStringLiteral("/other/watchdog"));
         },
         false},
    };
    for (const auto &setting : settings) {
        for (const auto &table : tables) {
            const std::string what = std::string(setting.what) + ", " + table.what;
            TempExeDir exeDir;
            if (setting.ini)
                exeDir.write(QStringLiteral("orbsen.ini"), *setting.ini);
            const QString watchdog = exeDir.filePath(QStringLiteral("watchdog"));
            EXPECT_EQ(WatchdogPath(), watchdog) << what;
            FakeProcessTable processes;
            table.run(processes, watchdog, exeDir);
            FakeLauncher launcher;
            LaunchWatchdog(processes, launcher);
            if (setting.on && !table.running) {
                ASSERT_EQ(launcher.starts.size(), 1) << what;
                EXPECT_EQ(launcher.starts[0].program, watchdog) << what;
                EXPECT_TRUE(launcher.starts[0].arguments.isEmpty()) << what;
            } else {
                EXPECT_TRUE(launcher.starts.isEmpty()) << what;
            }
        }
    }
}

TEST(LaunchWatchdogTest, AStartThatFailsIsNotReported)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=1\r\n");
    FakeMessageBox boxes;  // any box fails the test
    FakeProcessTable processes;
    FakeLauncher refusing;
    refusing.succeed = false;
    LaunchWatchdog(processes, refusing);
    EXPECT_EQ(refusing.starts.size(), 1);

    // The machine's own launcher: no watchdog file, and one that may not be run.
    LaunchWatchdog(processes, Launcher::system());
    exeDir.write(QStringLiteral("watchdog"), "not a program");
    QFile::setPermissions(exeDir.filePath(QStringLiteral("watchdog")), QFile::ReadOwner | QFile::WriteOwner);
    LaunchWatchdog(processes, Launcher::system());
    EXPECT_EQ(boxes.Count(), 0);
}

// Over the machine's process table: a copy of sleep named watchdog runs in the installation folder.
TEST(LaunchWatchdogTest, AWatchdogRunningFromTheFolderAlsoAfterItsFileWasReplaced)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=1\r\n");
    const QString watchdog = exeDir.filePath(QStringLiteral("watchdog"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), watchdog));
    QProcess running;
    running.start(watchdog, {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted(30000));

    FakeLauncher launcher;
    LaunchWatchdog(ProcessTable::system(), launcher);
    EXPECT_TRUE(launcher.starts.isEmpty()) << "it runs already";

    // Deleted on disk (an update in progress): the process still runs that file.
    ASSERT_TRUE(QFile::remove(watchdog));
    LaunchWatchdog(ProcessTable::system(), launcher);
    EXPECT_TRUE(launcher.starts.isEmpty()) << "a deleted binary still counts";

    running.kill();
    ASSERT_TRUE(running.waitForFinished(30000));
    LaunchWatchdog(ProcessTable::system(), launcher);
    EXPECT_EQ(launcher.Programs(), QStringList{watchdog});
}

} // namespace
