/*
 * Tests the locked INI file between real processes, since neither a lock held by another process
 * nor a death in the middle of a save can be shown within one. Each test starts copies of a helper
 * program in a chosen mode on a file in its own temporary directory, waits for them with a time
 * limit, and then examines the file through TIniFileEx or as raw bytes. The helper reports through
 * its exit code and printed lines. The lock is probed separately with flock, without going through
 * the class under test.
 */
#include "ini/IniFileEx.h"
#include "ini/IniTestValues.h"
#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Bounds for waiting on a child; generous so that a slow (sanitized) build never trips them.
constexpr int kChildStartMs = 30000;
constexpr int kChildRunMs = 120000;

const QString kData = QStringLiteral("Data");
const QString kValue = QStringLiteral("Value");

std::unique_ptr<QProcess> startChild(const QStringList &arguments, const QString &workingDirectory = QString())
{
    auto child = std::make_unique<QProcess>();
    // Error output is merged into standard output so that a failed check can print everything the
    // child said with one readAll.
    child->setProcessChannelMode(QProcess::MergedChannels);
    // An empty directory leaves the child in the test's own; a given one is what relative file
    // names are resolved against.
    child->setWorkingDirectory(workingDirectory);
    child->start(QStringLiteral(INI_FILE_EX_CHILD), arguments);
    return child;
}

bool finishedCleanly(QProcess &child)
{
    return child.waitForFinished(kChildRunMs) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

bool freeForOthers(const QString &lockFile)
{
    // The lock file is not created here, so a missing one counts as not free. Opening it anew
    // gives a separate lock owner, so even a lock held by this same process would be noticed.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call return at once instead of waiting for the holder. If the lock is
    // obtained, closing the descriptor gives it up again, so the probe leaves nothing locked.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class IniFileExProcessTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("shared.cam")); }
};

} // namespace

TEST_F(IniFileExProcessTest, ProcessesRewritingOneFileLoseNothingAndReadersSeeWholeValues)
{
    constexpr int kWriters = 3;
    constexpr int kRounds = 6;
    // The reader starts before the writers so that its reads overlap their saves. It keeps reading
    // until Done is stored below, and a torn value makes it exit with 1.
    auto reader = startChild({QStringLiteral("read"), path()});
    ASSERT_TRUE(reader->waitForStarted(kChildStartMs));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 1; w <= kWriters; ++w)
        writers.push_back(startChild({QStringLiteral("write"), path(), QString::number(w), QString::number(kRounds)}));
    for (auto &writer : writers)
        EXPECT_TRUE(finishedCleanly(*writer)) << writer->readAll().toStdString();

    // Done is set only after all writers have ended. In its last pass the reader sees Done first
    // and then still reads Value, which is stored by then, so it must have met at least one whole
    // value and "distinct=0" would be an error.
    TIniFileEx ini(path());
    ini.WriteString(QStringLiteral("Control"), QStringLiteral("Done"), QStringLiteral("1"));
    ASSERT_TRUE(finishedCleanly(*reader)) << reader->readAll().toStdString();
    const QString report = QString::fromUtf8(reader->readAll());
    EXPECT_TRUE(report.startsWith(QStringLiteral("reads="))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("distinct=0"))) << report.toStdString();

    // Each round of each writer left a key of its own, 3 * 6 = 18 in all. A save based on an
    // outdated copy of the file would drop one, and the default of 0 would then differ from r.
    for (int w = 1; w <= kWriters; ++w)
        for (int r = 1; r <= kRounds; ++r)
            EXPECT_EQ(ini.ReadInteger(kData, QStringLiteral("Writer%1Round%2").arg(w).arg(r), 0), r) << "lost update " << w << "/" << r;

    int writer = 0, round = 0;
    EXPECT_TRUE(IsWholeWriterValue(ini.ReadString(kData, kValue, {}), &writer, &round));
    EXPECT_EQ(round, kRounds) << "the last value stored is some writer's last round";
}

TEST_F(IniFileExProcessTest, ScheduleAndIniWritersExcludeEachOtherOnRelativePaths)
{
    // The station saving a camera's schedule and the configurator saving its keys, each naming the
    // file in its own way: the schedule's read-modify-write must never undo a key, nor a key's the
    // schedule.
    constexpr int kRounds = 50;
    // The directory has to exist because the system follows "sub" before stepping back with "..",
    // so the writer's path would not open without it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    auto sheduler = startChild({QStringLiteral("schedule"), QStringLiteral("shared.cam"), QString::number(kRounds)}, dir.path());
    auto writer = startChild({QStringLiteral("write"), QStringLiteral("sub/../shared.cam"), QStringLiteral("1"), QString::number(kRounds)},
                             dir.path());
    EXPECT_TRUE(finishedCleanly(*sheduler)) << sheduler->readAll().toStdString();
    EXPECT_TRUE(finishedCleanly(*writer)) << writer->readAll().toStdString();

    TIniFileEx ini(path());
    for (int r = 1; r <= kRounds; ++r)
        EXPECT_EQ(ini.ReadInteger(kData, QStringLiteral("Writer1Round%1").arg(r), 0), r) << "lost update " << r;
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sheduler"), QStringLiteral("Active"), {}), QStringLiteral("1"));
    // The section holds the Active key and one entry for each item. A different count would mean
    // that items of an earlier round remained or that some were lost.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Sheduler")).size(), 1 + ScheduleItems(kRounds))
        << "the schedule of the last round";
}

TEST_F(IniFileExProcessTest, AHolderKilledWithTheLockDoesNotBlockOthers)
{
    TIniFileEx ini(path());
    const QString lockFile = ini.FileLock().lockFilePath();
    ASSERT_FALSE(lockFile.isEmpty());

    auto holder = startChild({QStringLiteral("hold"), path()});
    ASSERT_TRUE(holder->waitForStarted(kChildStartMs));
    // Output may arrive in pieces, so the loop waits for a whole line. The child prints it only
    // after taking the lock, so from here on the lock is known to be held.
    while (!holder->canReadLine())
        ASSERT_TRUE(holder->waitForReadyRead(kChildStartMs)) << "the holder never took the lock";
    ASSERT_EQ(holder->readLine(), QByteArray("locked\n"));
    // This shows that the probe can see a held lock; without it, the free result after the kill
    // would prove little.
    EXPECT_FALSE(freeForOthers(lockFile));

    // kill() gives the child no chance to release anything itself. The system drops the flock when
    // it closes the dead process's descriptors.
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(kChildRunMs));
    EXPECT_EQ(holder->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(freeForOthers(lockFile));
    ini.WriteString(kData, kValue, QStringLiteral("after the holder died"));
    EXPECT_EQ(ini.ReadString(kData, kValue, {}), QStringLiteral("after the holder died"));
}

TEST_F(IniFileExProcessTest, ACrashInTheMiddleOfASaveLeavesThePreviousFileWhole)
{
    TIniFileEx ini(path());
    ini.WriteString(QStringLiteral("General"), QStringLiteral("CamName"), QStringLiteral("Door"));
    ini.WriteString(kData, kValue, QString(70000, QLatin1Char('p')));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The old file, a little over 70000 bytes, fits below the limit, while the child saves a value
    // of 200000 characters. The new save therefore has to fail part way, and the size checks below
    // confirm the first half of that.
    constexpr long kLimitBytes = 100000;
    ASSERT_GT(before.size(), 0);
    ASSERT_LT(before.size(), kLimitBytes);
    auto saver = startChild({QStringLiteral("crash-save"), path(), QString::number(kLimitBytes)});
    ASSERT_TRUE(saver->waitForFinished(kChildRunMs));
    // The child must die from the signal for exceeding the size limit. Had the save returned, it
    // would have exited normally with code 4.
    ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit) << "exit code " << saver->exitCode();

    // The half-written temporary file stays behind: the save really died in the middle.
    const QStringList leftovers = QDir(dir.path()).entryList({QStringLiteral("shared.cam.*")}, QDir::Files);
    ASSERT_EQ(leftovers.size(), 1);
    // The size equals the limit exactly, so the save had written 100000 bytes of the new contents
    // when it was stopped, and all of them went to the temporary file.
    EXPECT_EQ(QFileInfo(dir.filePath(leftovers.front())).size(), kLimitBytes);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(ini.ReadString(kData, kValue, {}), QString(70000, QLatin1Char('p')));
    EXPECT_TRUE(freeForOthers(ini.FileLock().lockFilePath()));
}
