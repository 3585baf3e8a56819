/*
 * Checks how the watchdog's settings pass between watchdog.ini, the WatchdogSettings record, the
 * checking rules and the values of the dialog. The file tests work in a temporary folder: they
 * write ini text and load it, or save a record and look at the raw bytes. A TempExeDir has to
 * exist before a call without a path, because the default file is then looked for in its folder.
 * The later tests touch no file: they compare two ways of limiting numbers, then turn a record
 * into form values and back. The way back also needs the record that was read, since the form
 * cannot express everything in it.
 */
#include "WatchdogFormValues.h"
#include "WatchdogSettings.h"

#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Opened without text mode, so CR LF reaches the comparisons unchanged. A file that cannot be
// opened gives an empty array, the same as an empty file; a comparison with expected content then
// fails by itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file a fresh save of the defaults writes: every key, in this order, CR LF after each line.
const QByteArray kDefaultFile =
    "[setup]\r\n"
    "Log=1\r\n"
    "path=\r\n"
    "WindowName=\r\n"
    "ProcName=\r\n"
    "CheckInterval=10000\r\n"
    "RestartProgramIfNotResponding=0\r\n"
    "ProgramNotRespondingCount=20\r\n"
    "RestartCompIfNotResponding=0\r\n"
    "ComputerNotRespondingCount=20\r\n"
    "RestartProgramIfMaxCpuUsage=0\r\n"
    "RestartCompIfMaxCpuUsage=0\r\n"
    "MaxCpuUsage=98\r\n"
    "MaxCpuUsageCount=20\r\n"
    "PeriodicalRestartProgram=0\r\n"
    "PeriodicalRestartComp=0\r\n"
    "PeriodicalRestartType=1\r\n"
    "EveryHour=24\r\n"
    "EveryDay=1\r\n"
    "EveryDayOfWeek=1\r\n"
    "EveryDayOfMonth=1\r\n";

TEST(WatchdogSettingsFile, MissingOrEmptyFileGivesTheDefaults)
{
    TempExeDir dir;
    EXPECT_EQ(WatchdogSettingsFile(), dir.filePath(QStringLiteral("watchdog.ini")));
    EXPECT_EQ(LoadSettings(), WatchdogSettings());
    // Log=0 stands in a foreign section here. If sections were ignored, Log would load as off,
    // while the default is on, and the comparison below would fail.
    dir.write(QStringLiteral("watchdog.ini"), "[other]\r\nLog=0\r\n");
    EXPECT_EQ(LoadSettings(), WatchdogSettings());
    // A folder in the file's place reads as no file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
    EXPECT_EQ(LoadSettings(dir.filePath(QStringLiteral("folder.ini"))), WatchdogSettings());
}

// Compares the whole file, so a renamed key, a changed default, another key order or a bare LF
// fails here. It also shows that values equal to their defaults are written out and not left out.
TEST(WatchdogSettingsFile, SavedDefaultsAreTheReferenceFileByteForByte)
{
    TempExeDir dir;
    ASSERT_TRUE(SaveSettings(WatchdogSettings()));
    EXPECT_EQ(readAll(WatchdogSettingsFile()), kDefaultFile);
}

// Each field gets a value other than its default. A key forgotten on saving or loading would come
// back as the default, for example 20 in place of 5 for ProgramNotRespondingCount, and break the
// equality. A new setting needs a line here for the same reason.
TEST(WatchdogSettingsFile, EveryValueSurvivesSaveAndLoad)
{
    TempExeDir dir;
    WatchdogSettings s;
    s.Log = false;
    s.path = QStringLiteral("/opt/Наблюдение/orbsen");
    s.WindowName = QStringLiteral("KestrolVane Orbisentry");
    s.ProcName = QStringLiteral("orbsen");
    s.CheckInterval = 600000;
    s.RestartProgramIfNotResponding = true;
    s.ProgramNotRespondingCount = 5;
    s.RestartCompIfNotResponding = true;
    s.ComputerNotRespondingCount = 7;
    s.RestartProgramIfMaxCpuUsage = true;
    s.RestartCompIfMaxCpuUsage = true;
    s.MaxCpuUsage = 90;
    s.MaxCpuUsageCount = 3;
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartComp = true;
    s.PeriodicalRestartType = 4;
    s.EveryHour = 12;
    s.EveryDay = 3;
    s.EveryDayOfWeek = 6;
    s.EveryDayOfMonth = 31;
    ASSERT_TRUE(SaveSettings(s));
    EXPECT_EQ(LoadSettings(), s);
    // Texts go out in the files' code page.
    EXPECT_TRUE(readAll(WatchdogSettingsFile()).contains("path=/opt/\xcd\xe0\xe1\xeb\xfe\xe4\xe5\xed\xe8\xe5/orbsen\r\n"));
}

TEST(WatchdogSettingsFile, ValuesAreReadByTheirKindsRules)
{
    // One line of the ini file and a condition on the record loaded from it. The condition looks
    // at one field, and the line doubles as the failure message.
    struct Case
    {
        const char *line;
        std::function<bool(const WatchdogSettings &)> holds;
    };
    // 99999999999 is above 2147483647, so CheckInterval falls back to 10000, while -5 fits and is
    // kept although it makes no sense as an interval; limiting is left to later steps. "abc" gives
    // the default as well, which is on for Log and off for the other switches. The last two cases
    // show that outer blanks are cut, inner blanks and semicolons stay, and key names match in any
    // case.
    const Case cases[] = {
        // A switch is on only for exactly 1; Log for any integer but 0.
        {"RestartProgramIfNotResponding=2", [](auto &s) { return !s.RestartProgramIfNotResponding; }},
        {"RestartProgramIfNotResponding=1", [](auto &s) { return s.RestartProgramIfNotResponding; }},
        {"RestartCompIfNotResponding=2", [](auto &s) { return !s.RestartCompIfNotResponding; }},
        {"RestartProgramIfMaxCpuUsage=-1", [](auto &s) { return !s.RestartProgramIfMaxCpuUsage; }},
        {"RestartCompIfMaxCpuUsage=2", [](auto &s) { return !s.RestartCompIfMaxCpuUsage; }},
        {"PeriodicalRestartProgram=2", [](auto &s) { return !s.PeriodicalRestartProgram; }},
        {"PeriodicalRestartComp=2", [](auto &s) { return !s.PeriodicalRestartComp; }},
        {"PeriodicalRestartComp=abc", [](auto &s) { return !s.PeriodicalRestartComp; }},
        {"Log=2", [](auto &s) { return s.Log; }},
        {"Log=-7", [](auto &s) { return s.Log; }},
        {"Log=0", [](auto &s) { return !s.Log; }},
        {"Log=abc", [](auto &s) { return s.Log; }},
        // Not an integer, or not a 32-bit one: the key's default. Others are taken as they stand.
        {"CheckInterval=abc", [](auto &s) { return s.CheckInterval == 10000; }},
        {"CheckInterval=99999999999", [](auto &s) { return s.CheckInterval == 10000; }},
        {"CheckInterval=-5", [](auto &s) { return s.CheckInterval == -5; }},
        {"CheckInterval=2500", [](auto &s) { return s.CheckInterval == 2500; }},
        {"ProgramNotRespondingCount=0", [](auto &s) { return s.ProgramNotRespondingCount == 0; }},
        {"MaxCpuUsage=", [](auto &s) { return s.MaxCpuUsage == 98; }},
        {"EveryDayOfMonth=99999999999", [](auto &s) { return s.EveryDayOfMonth == 1; }},
        {"PeriodicalRestartType=7", [](auto &s) { return s.PeriodicalRestartType == 7; }},
        {"path=  /opt/a b;c/orbsen  ", [](auto &s) { return s.path == QLatin1String("/opt/a b;c/orbsen"); }},
        {"procname=Orbsen", [](auto &s) { return s.ProcName == QLatin1String("Orbsen"); }},
    };
    TempExeDir dir;
    for (const Case &c : cases) {
        dir.write(QStringLiteral("watchdog.ini"), QByteArray("[setup]\r\n") + c.line + "\r\n");
        EXPECT_TRUE(c.holds(LoadSettings())) << c.line;
    }
}

// Keys already in the file are changed where they stand, so ProcName stays ahead of Log. The
// missing ones follow at the end of [setup], in the default order starting with path, and not at
// the end of the file, where they would land in [extra]. Log turns from 0 to 1 because the
// record's value wins over the stored one.
TEST(WatchdogSettingsFile, SaveKeepsOtherContentAndTheKeysPlaces)
{
    TempExeDir dir;
    dir.write(QStringLiteral("watchdog.ini"), "; by hand\r\n[setup]\r\nProcName=old\r\nLog=0\r\n[extra]\r\na=1\r\n");
    WatchdogSettings s;
    s.ProcName = QStringLiteral("orbsen");
    ASSERT_TRUE(SaveSettings(s));
    const QByteArray file = readAll(WatchdogSettingsFile());
    EXPECT_TRUE(file.startsWith("; by hand\r\n[setup]\r\nProcName=orbsen\r\nLog=1\r\npath=\r\n")) << file.constData();
    EXPECT_TRUE(file.endsWith("EveryDayOfMonth=1\r\n[extra]\r\na=1\r\n")) << file.constData();
}

TEST(WatchdogSettingsFile, AFailedSaveReportsTheErrorAndLeavesTheFileAsItWas)
{
    TempExeDir dir;
    const QString file = dir.write(QStringLiteral("watchdog.ini"), "[setup]\r\nLog=0\r\n");
    // Only the file loses its write permission; the folder stays writable. A save that put a new
    // file in its place without regard to the old one's permissions would succeed and fail this
    // test.
    QFile::setPermissions(file, QFile::ReadOwner);
    WatchdogSettings s;
    QString error;
    EXPECT_FALSE(SaveSettings(s, file, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to write to ") + file);
    // The record has Log on, so even a partly written save would differ from the old Log=0.
    EXPECT_EQ(readAll(file), QByteArray("[setup]\r\nLog=0\r\n"));

    const QString missingFolder = dir.filePath(QStringLiteral("missing/watchdog.ini"));
    // The same error string is passed again: the new message must replace the earlier one, not be
    // added to it. The save does not create the missing folder either.
    EXPECT_FALSE(SaveSettings(s, missingFolder, &error));
    EXPECT_EQ(error, QStringLiteral("Unable to write to ") + missingFolder);
    EXPECT_FALSE(QFile::exists(missingFolder));
}

// Limits at both ends: 5000 becomes 1000, weekday 9 becomes 6, and zero or negative counts become
// 1. INT_MIN is there to show that the extreme value is handled like any other low one.
TEST(WatchdogSettingsRanges, ValuesOutsideTheDialogsRangesAreUsedAtTheNearestBound)
{
    WatchdogSettings s;
    s.ProgramNotRespondingCount = 0;
    s.ComputerNotRespondingCount = 5000;
    s.MaxCpuUsage = 0;
    s.MaxCpuUsageCount = -5;
    s.EveryHour = 0;
    s.EveryDay = INT_MIN;
    s.EveryDayOfWeek = 9;
    s.EveryDayOfMonth = 0;
    s.CheckInterval = -5;
    s.PeriodicalRestartType = 7;
    const WatchdogSettings r = WithinDialogRanges(s);
    EXPECT_EQ(r.ProgramNotRespondingCount, 1);
    EXPECT_EQ(r.ComputerNotRespondingCount, 1000);
    EXPECT_EQ(r.MaxCpuUsage, 1);
    EXPECT_EQ(r.MaxCpuUsageCount, 1);
    EXPECT_EQ(r.EveryHour, 1);
    EXPECT_EQ(r.EveryDay, 1);
    EXPECT_EQ(r.EveryDayOfWeek, 6);
    EXPECT_EQ(r.EveryDayOfMonth, 1);
    // The interval and the type keep their own rules.
    EXPECT_EQ(r.CheckInterval, -5);
    EXPECT_EQ(r.PeriodicalRestartType, 7);
    EXPECT_EQ(WithinDialogRanges(WatchdogSettings()), WatchdogSettings());
}

// Unlike WithinDialogRanges, this raises counts, the load threshold and the hour and day periods
// to at least 1 but sets no upper bound: a computer count of 1001 stays 1001, where the dialog's
// range ends at 1000. Weekday, day of the month, interval and type pass unchanged even when they
// name nothing valid.
TEST(WatchdogSettingsRanges, TheRulesTakeValuesAsReadButThoseThatWouldActAtEveryCheckOrTick)
{
    struct Case
    {
        const char *what;
        // A pointer to member, so that one loop can set and check a different field in each case.
        int WatchdogSettings::*field;
        int stored;
        int used;
    };
    const Case cases[] = {
        {"program count 0", &WatchdogSettings::ProgramNotRespondingCount, 0, 1},
        {"program count -3", &WatchdogSettings::ProgramNotRespondingCount, -3, 1},
        {"program count 5000", &WatchdogSettings::ProgramNotRespondingCount, 5000, 5000},
        {"computer count 0", &WatchdogSettings::ComputerNotRespondingCount, 0, 1},
        {"computer count 1001", &WatchdogSettings::ComputerNotRespondingCount, 1001, 1001},
        {"threshold 0 %", &WatchdogSettings::MaxCpuUsage, 0, 1},
        {"threshold 150 %", &WatchdogSettings::MaxCpuUsage, 150, 150},
        {"load count INT_MIN", &WatchdogSettings::MaxCpuUsageCount, INT_MIN, 1},
        {"load count 2000", &WatchdogSettings::MaxCpuUsageCount, 2000, 2000},
        {"every 0 hours", &WatchdogSettings::EveryHour, 0, 1},
        {"every 5000 hours", &WatchdogSettings::EveryHour, 5000, 5000},
        {"every -1 days", &WatchdogSettings::EveryDay, -1, 1},
        {"every 9999 days", &WatchdogSettings::EveryDay, 9999, 9999},
        {"weekday 9", &WatchdogSettings::EveryDayOfWeek, 9, 9},
        {"weekday -1", &WatchdogSettings::EveryDayOfWeek, -1, -1},
        {"day of the month 0", &WatchdogSettings::EveryDayOfMonth, 0, 0},
        {"day of the month 32", &WatchdogSettings::EveryDayOfMonth, 32, 32},
        {"interval -5", &WatchdogSettings::CheckInterval, -5, -5},
        {"type 7", &WatchdogSettings::PeriodicalRestartType, 7, 7},
    };
    for (const Case &c : cases) {
        WatchdogSettings s;
        s.*c.field = c.stored;
        // Copied after the stored value is set, then changed in the one field. Comparing whole
        // records thus also shows that no other field was touched.
        WatchdogSettings expected = s;
        expected.*c.field = c.used;
        EXPECT_EQ(RuleSettings(s), expected) << c.what;
    }
    EXPECT_EQ(RuleSettings(WatchdogSettings()), WatchdogSettings());
}

TEST(WatchdogFormValues, ShownWithinTheFieldsAndTheTypeOnlyWhenItNamesAButton)
{
    EXPECT_EQ(FormValues(WatchdogSettings()), WatchdogFormValues());
    WatchdogSettings s;
    s.Log = false;
    s.CheckInterval = 25500;
    s.RestartCompIfNotResponding = true;
    s.ProgramNotRespondingCount = 0;
    s.RestartCompIfMaxCpuUsage = true;
    s.MaxCpuUsage = 500;
    // Both switches can be on in a file, but the form has a single list for the target, so one of
    // them must win.
    s.PeriodicalRestartProgram = true;
    s.PeriodicalRestartComp = true;
    s.PeriodicalRestartType = 7;
    s.EveryDayOfWeek = 7;
    s.EveryDayOfMonth = -1;
    const WatchdogFormValues v = FormValues(s);
    EXPECT_FALSE(v.log);
    EXPECT_EQ(v.intervalSeconds, 25);
    EXPECT_TRUE(v.restartComp);
    EXPECT_EQ(v.programCount, 1);
    EXPECT_TRUE(v.cpuRule);
    EXPECT_FALSE(v.cpuRestartsProgram);  // "Компьютер"
    EXPECT_EQ(v.maxCpuUsage, 100);
    EXPECT_TRUE(v.periodical);
    EXPECT_TRUE(v.periodicalRestartsProgram);  // the program's switch wins the list
    // 0 stands for no button chosen; type 7 is not moved to the nearest button, unlike the numbers
    // around it.
    EXPECT_EQ(v.periodicalType, 0);
    EXPECT_EQ(v.everyDayOfWeek, 6);
    EXPECT_EQ(v.everyDayOfMonth, 1);
    // Milliseconds are cut to whole seconds and then limited to 1 to 600: 2500 gives 2, 999 gives
    // 0 and is raised to 1, and 999999 gives 999 and is lowered to 600.
    const struct { int stored, shown; } intervals[] = {{0, 1}, {999, 1}, {-5000, 1}, {2500, 2}, {999999, 600}};
    for (const auto &i : intervals) {
        s.CheckInterval = i.stored;
        EXPECT_EQ(FormValues(s).intervalSeconds, i.shown) << i.stored;
    }
}

// StoreFormValues starts from the record that was read and takes over what the form decides.
// Out-of-range numbers in that record are kept as they are when the form has no say over them.
TEST(WatchdogFormValues, StoredByTheRulesOfTheChecksAndRestarts)
{
    WatchdogSettings read;
    read.path = QStringLiteral("/x");
    read.MaxCpuUsage = 0;  // as the file had it
    read.MaxCpuUsageCount = 3000;
    read.PeriodicalRestartType = 7;
    WatchdogFormValues v;
    v.intervalSeconds = 25;
    v.cpuRule = false;
    // These two differ from the record on purpose: with the load rule cleared they must not reach
    // it.
    v.maxCpuUsage = 50;
    v.maxCpuUsageCount = 5;
    v.periodical = true;
    v.periodicalRestartsProgram = false;
    v.periodicalType = 0;
    WatchdogSettings s = StoreFormValues(read, v);
    EXPECT_EQ(s.path, QStringLiteral("/x"));
    EXPECT_EQ(s.CheckInterval, 25000);
    // A cleared load rule: both off, the numbers as they were read.
    EXPECT_FALSE(s.RestartProgramIfMaxCpuUsage || s.RestartCompIfMaxCpuUsage);
    EXPECT_EQ(s.MaxCpuUsage, 0);
    EXPECT_EQ(s.MaxCpuUsageCount, 3000);
    EXPECT_FALSE(s.PeriodicalRestartProgram);
    EXPECT_TRUE(s.PeriodicalRestartComp);
    EXPECT_EQ(s.PeriodicalRestartType, 7);  // no button: unchanged

    v.cpuRule = true;
    v.cpuRestartsProgram = true;
    v.periodical = false;
    v.periodicalRestartsProgram = true;
    // The type is stored even though the periodic rule is cleared, whereas the load numbers are
    // stored only with their rule ticked.
    v.periodicalType = 3;
    s = StoreFormValues(read, v);
    EXPECT_TRUE(s.RestartProgramIfMaxCpuUsage);
    EXPECT_FALSE(s.RestartCompIfMaxCpuUsage);
    EXPECT_EQ(s.MaxCpuUsage, 50);
    EXPECT_EQ(s.MaxCpuUsageCount, 5);
    EXPECT_FALSE(s.PeriodicalRestartProgram || s.PeriodicalRestartComp);
    EXPECT_EQ(s.PeriodicalRestartType, 3);
    // A cleared rule's list shows "Компьютер" again; what a ticked one shows is stored unchanged.
    EXPECT_FALSE(FormValues(s).periodicalRestartsProgram);
    v.periodical = true;
    // The full round trip holds only with both rules ticked. With the load rule cleared, the 0
    // from the record would be shown as 1 instead of 50.
    EXPECT_EQ(FormValues(StoreFormValues(read, v)), v);
}

} // namespace
