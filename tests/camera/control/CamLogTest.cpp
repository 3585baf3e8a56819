/*
 * Checks how a camera name, a time and a text become a line in a per-day log file, and how
 * repeated errors are condensed into fewer lines. Tests that write do so below a TempExeDir,
 * created before the first CamLog call, and compare the raw bytes of the file with text in
 * Windows-1251. One test runs the append helper twice, in separate processes, against the same
 * file.
 */
#include "control/CamLog.h"
#include "Cp1251.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing log fails the comparison with its
// expected lines. Without text mode the \r\n line ends arrive unchanged.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hour, minute and second are single digits, so the expected 09:05:07 also checks the leading
// zeros.
const QDateTime kMorning(QDate(2024, 3, 11), QTime(9, 5, 7));

} // namespace

TEST(CamLog, FileBelowTheLogRootByDay)
{
    TempExeDir exeDir;
    // In "../../etc" the first dot and both slashes turn into underscores, which leaves
    // "_._.._etc" as one folder level.
    const struct { const char *name; const char *relative; } cases[] = {
        {"Door", "Log/Door/2024-03-11.log"},
        {"../../etc", "Log/_._.._etc/2024-03-11.log"},
        {"yard.gate.1", "Log/yard_gate.1/2024-03-11.log"},
        {"", "Log/Camera/2024-03-11.log"},
        {"a/b", "Log/a_b/2024-03-11.log"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CamLog::FilePath(QString::fromUtf8(c.name), kMorning.date()), exeDir.filePath(QString::fromUtf8(c.relative))) << c.name;
}

TEST(CamLog, LineIsLongTimeDashTextInWindows1251)
{
    EXPECT_EQ(CamLog::Line(kMorning, QStringLiteral("Соединение установлено")),
              toCp1251(QStringLiteral("09:05:07 - Соединение установлено\r\n")));
    // A trailing blank of the text is part of the line.
    EXPECT_EQ(CamLog::Line(kMorning, QStringLiteral("Сцена закрыта ")), toCp1251(QStringLiteral("09:05:07 - Сцена закрыта \r\n")));
}

TEST(CamLog, AppendsAndCreatesFolders)
{
    TempExeDir exeDir;
    ASSERT_TRUE(CamLog::Append(QStringLiteral("Въезд"), QStringLiteral("Соединение..."), kMorning));
    ASSERT_TRUE(CamLog::Append(QStringLiteral("Въезд"), QStringLiteral("Соединение разорвано"), kMorning.addSecs(1)));
    // The next day goes to the next file.
    ASSERT_TRUE(CamLog::Append(QStringLiteral("Въезд"), QStringLiteral("Соединение..."), kMorning.addDays(1)));
    const QString today = exeDir.filePath(QStringLiteral("Log/Въезд/2024-03-11.log"));
    EXPECT_EQ(readAll(today), toCp1251(QStringLiteral("09:05:07 - Соединение...\r\n09:05:08 - Соединение разорвано\r\n")));
    EXPECT_EQ(readAll(exeDir.filePath(QStringLiteral("Log/Въезд/2024-03-12.log"))), toCp1251(QStringLiteral("09:05:07 - Соединение...\r\n")));
}

TEST(CamLog, UnwritableLogIsReportedNotRaised)
{
    TempExeDir exeDir;
    // A file where the camera's folder should be: the line cannot be written.
    exeDir.write(QStringLiteral("Log/Blocked"), "not a folder");
    EXPECT_FALSE(CamLog::Append(QStringLiteral("Blocked"), QStringLiteral("Соединение..."), kMorning));
}

TEST(CamLog, AppendsFromTwoProcessesNeverOverwriteEachOther)
{
    // Declared before the processes, so it is destroyed after them; the QProcess destructor kills
    // a process that still runs and waits for it, also when an ASSERT returns early.
    TempExeDir exeDir;
    constexpr int kLines = 400;
    QProcess writers[2];
    const char *tags[2] = {"first", "second"};
    // Both start before either is waited for, so that their appends can overlap.
    for (int w = 0; w < 2; ++w) {
        writers[w].start(QStringLiteral(CAM_LOG_APPEND_HELPER),
                         {exeDir.path(), QStringLiteral("Shared"), QString::number(kLines), QString::fromLatin1(tags[w])});
    }
    for (QProcess &p : writers) {
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0);
    }
    const QString content = fromCp1251(readAll(exeDir.filePath(QStringLiteral("Log/Shared/2024-03-11.log"))));
    // The last \r\n leaves an empty piece after the split, which takeLast removes before the 800
    // lines are counted.
    QStringList lines = content.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString()) << "the file ends with a whole line";
    ASSERT_EQ(lines.size(), 2 * kLines);
    const QRegularExpression shape(QStringLiteral("^12:00:00 - (first|second) (\\d+) x{300}$"));
    // 800 lines with 800 distinct pairs of tag and index mean that none was lost or written twice.
    QSet<QString> seen;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.left(80).toStdString();
        seen.insert(m.captured(1) + QLatin1Char(' ') + m.captured(2));
    }
    EXPECT_EQ(seen.size(), 2 * kLines);
}

// Each call returns the lines to write now. Calls 2 to 500 with code 100 return none; code 109
// then yields the closing line with the count 500, followed by its own first line.
TEST(CamLogErrorRuns, ARunIsLoggedWhenItStartsAndWithItsCountWhenItEnds)
{
    const QString wrongPassword = QStringLiteral("Неправильное имя пользователя или пароль");
    const QString badAnswer = QStringLiteral("Неверный ответ HTTP сервера");
    CamLog::ErrorRuns runs;
    EXPECT_EQ(runs.End(), QStringList()) << "no run, nothing to end";

    EXPECT_EQ(runs.Error(100), QStringList{wrongPassword});
    for (int attempt = 2; attempt <= 500; ++attempt)
        ASSERT_EQ(runs.Error(100), QStringList()) << attempt;
    // Another error ends the run and starts its own.
    EXPECT_EQ(runs.Error(109), (QStringList{wrongPassword + QStringLiteral(" (всего подряд: 500)"), badAnswer}));
    EXPECT_EQ(runs.Error(109), QStringList());
    EXPECT_EQ(runs.End(), QStringList{badAnswer + QStringLiteral(" (всего подряд: 2)")});
    EXPECT_EQ(runs.End(), QStringList()) << "ended once";

    // A single error has said all with its own line.
    EXPECT_EQ(runs.Error(114), QStringList{QStringLiteral("Повережденный JPEG")});
    EXPECT_EQ(runs.End(), QStringList());
    // After an end the same error starts a new run.
    EXPECT_EQ(runs.Error(114), QStringList{QStringLiteral("Повережденный JPEG")});
}
