/*
 * Checks a named lock that excludes threads of one process and, through flock() on a file, other
 * processes. The lock's name is hashed into a file name inside a private folder, and
 * isGuardedAcrossProcesses() tells whether that file could be used; without it, locking still
 * works inside the process. The tests build locks in temporary folders, inspect the paths and
 * modes that result, and let freeForOthers() play the part of another process.
 */
#include "NamedFileLock.h"
#include "Printers.h"
#include "RuntimeFolder.h"
#include "ScopedEnv.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether another open of the lock file (as another process would have) can take the lock now.
bool freeForOthers(const QString &lockFile)
{
    // An flock() lock belongs to the open file description, so this separate open competes with
    // the lock's own descriptor even within one process.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    // A missing file also counts as not free, so a test should see true once before it takes false
    // to mean "held".
    if (fd < 0)
        return false;
    // LOCK_NB makes the probe return at once instead of waiting; closing the descriptor then gives
    // up a lock it obtained.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A path that
// cannot be examined gives 0, which matches none of the expected modes.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class NamedFileLockTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Only names the path; the folder does not exist until a lock or the test makes it.
    QString folder() const { return dir.filePath(QStringLiteral("locks")); }
};

} // namespace

TEST_F(NamedFileLockTest, MakesAPrivateFolderAndFileNamedByHash)
{
    NamedFileLock lock(QStringLiteral("ini file lock mutex_home_cam_door.cam"), folder());
    ASSERT_TRUE(lock.isGuardedAcrossProcesses());
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(lock.lockFilePath()), mode_t(0600));
    EXPECT_EQ(QFileInfo(lock.lockFilePath()).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(lock.lockFilePath()).fileName().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.lock$"))));

    // Processes meet only if equal names lead to the same file, while names that differ in a
    // single word must not share one.
    NamedFileLock same(QStringLiteral("ini file lock mutex_home_cam_door.cam"), folder());
    NamedFileLock other(QStringLiteral("ini file lock mutex_home_cam_gate.cam"), folder());
    EXPECT_EQ(same.lockFilePath(), lock.lockFilePath());
    EXPECT_NE(other.lockFilePath(), lock.lockFilePath());
}

TEST_F(NamedFileLockTest, DefaultFolderIsInTheUsersRuntimeFolder)
{
    // The test main gives this process a runtime folder of its own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_EQ(NamedFileLock::defaultLockFolder(), runtime + QStringLiteral("/orbsen-ini-locks"));
    NamedFileLock lock(QStringLiteral("named file lock test default folder"));
    ASSERT_TRUE(lock.isGuardedAcrossProcesses());
    EXPECT_TRUE(lock.lockFilePath().startsWith(runtime + QStringLiteral("/orbsen-ini-locks/")));
    // The constructor alone creates the file; lock() has not been called.
    EXPECT_TRUE(QFileInfo::exists(lock.lockFilePath()));
}

TEST_F(NamedFileLockTest, WithoutAUsableRuntimeVariableTheSystemsRuntimeFolderOrAPrivateTemporaryOneServes)
{
    // The temporary folder is the test's own, so nothing is left in /tmp.
    const ScopedEnv tmpdir("TMPDIR", QFile::encodeName(dir.path()));
    // The expected folder follows from the machine the test runs on. For user id 1000 it is
    // /run/user/1000/orbsen-ini-locks if that runtime folder exists and belongs to the user,
    // otherwise orbsen-ini-locks-1000 in the temporary folder.
    const QString userRuntime = QStringLiteral("/run/user/%1").arg(::geteuid());
    struct stat st {};
    const bool hasUserRuntime = ::stat(QFile::encodeName(userRuntime).constData(), &st) == 0 && S_ISDIR(st.st_mode)
                                && st.st_uid == ::geteuid();
    const QString fallback = hasUserRuntime ? userRuntime + QStringLiteral("/orbsen-ini-locks")
                                            : dir.filePath(QStringLiteral("orbsen-ini-locks-%1").arg(::geteuid()));
    // Three unusable settings: no value, a relative path, and an absolute path to a folder that
    // does not exist.
    for (const QByteArray &value : {QByteArray(), QByteArray("relative/run"), QFile::encodeName(dir.filePath("missing"))}) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(NamedFileLock::defaultLockFolder(), fallback) << value.constData();
    }
    // Going on would create a lock file in the user's real runtime folder, so only the temporary
    // fallback is tried out in full.
    if (hasUserRuntime)
        return;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    NamedFileLock lock(QStringLiteral("named file lock test fallback"));
    ASSERT_TRUE(lock.isGuardedAcrossProcesses());
    EXPECT_EQ(QFileInfo(lock.lockFilePath()).absolutePath(), fallback);
    EXPECT_EQ(modeOf(fallback), mode_t(0700));
    EXPECT_EQ(modeOf(lock.lockFilePath()), mode_t(0600));
}

TEST_F(NamedFileLockTest, TheTemporaryFallbackIsRefusedWhenItIsNotTheUsersOwnPrivateFolder)
{
    const ScopedEnv tmpdir("TMPDIR", QFile::encodeName(dir.path()));
    const QString fallback = dir.filePath(QStringLiteral("orbsen-ini-locks-%1").arg(::geteuid()));
    const QByteArray encoded = QFile::encodeName(fallback);

    // A folder others may enter, or a link planted in its place, is not used.
    ASSERT_EQ(::mkdir(encoded.constData(), 0755), 0);
    EXPECT_EQ(PrivateTempFolder(QStringLiteral("orbsen-ini-locks")), QString());
    ASSERT_EQ(::rmdir(encoded.constData()), 0);
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), fallback));
    EXPECT_EQ(PrivateTempFolder(QStringLiteral("orbsen-ini-locks")), QString());
    NamedFileLock throughLink(QStringLiteral("planted"), fallback);
    EXPECT_FALSE(throughLink.isGuardedAcrossProcesses());
    // Still empty: no lock file was created through the link.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
    // Removes the link itself, not the folder it points to, and frees the name for the next case.
    ASSERT_TRUE(QFile::remove(fallback));

    // Another account's folder is not used either.
    if (::geteuid() == 0) {
        // Only a privileged process can give a folder away, hence the check for root. The mode is
        // the accepted 0700, so ownership alone is the reason for refusal.
        ASSERT_EQ(::mkdir(encoded.constData(), 0700), 0);
        ASSERT_EQ(::chown(encoded.constData(), 4321, 4321), 0);
        EXPECT_EQ(PrivateTempFolder(QStringLiteral("orbsen-ini-locks")), QString());
        NamedFileLock foreign(QStringLiteral("foreign"), fallback);
        EXPECT_FALSE(foreign.isGuardedAcrossProcesses());
        ASSERT_EQ(::rmdir(encoded.constData()), 0);
    }
}

TEST_F(NamedFileLockTest, AFolderAndLockFileOpenToAllAreClosedToOthers)
{
    // As an older version left them: a folder everyone may add to, lock files everyone may write.
    const QByteArray encoded = QFile::encodeName(folder());
    ASSERT_EQ(::mkdir(encoded.constData(), 0700), 0);
    // mkdir() filters its mode through the umask; chmod() sets exactly these bits.
    ASSERT_EQ(::chmod(encoded.constData(), 01777), 0);
    const QString name = QStringLiteral("left open");
    // A temporary lock creates the file and is gone at the end of the statement. It also closes
    // the folder to others, so the folder is opened up again below.
    const QString file = NamedFileLock(name, folder()).lockFilePath();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(::chmod(encoded.constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);

    NamedFileLock lock(name, folder());
    ASSERT_TRUE(lock.isGuardedAcrossProcesses());
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(file), mode_t(0600));
}

TEST_F(NamedFileLockTest, ReentrantForTheHoldingThreadAndVisibleToOtherOpens)
{
    NamedFileLock first(QStringLiteral("reentrant"), folder());
    NamedFileLock second(QStringLiteral("reentrant"), folder());
    const QString file = first.lockFilePath();
    ASSERT_TRUE(freeForOthers(file));

    first.lock();
    // If each object locked through its own descriptor without shared bookkeeping, this call would
    // wait for ever on the lock its own thread holds.
    second.lock(); // the same thread takes it again through another object
    EXPECT_FALSE(freeForOthers(file));
    // The holds count 2, 1, 0, and the file is released only at the last step.
    second.unlock();
    EXPECT_FALSE(freeForOthers(file)) << "still held once";
    first.unlock();
    EXPECT_TRUE(freeForOthers(file));
}

TEST_F(NamedFileLockTest, ThreadsOfOneProcessTakeTurns)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own object, so exclusion has to come from the shared name.
            NamedFileLock lock(QStringLiteral("turns"), folder());
            for (int i = 0; i < kRounds; ++i) {
                NamedFileLockGuard outer(lock);
                // The counter must be 0 on entry; any other value means that another thread is
                // inside at the same time.
                if (inside.fetch_add(1) != 0)
                    overlaps.fetch_add(1);
                {
                    // Taking and releasing the lock again must not end the outer hold; the yield
                    // gives another thread the chance to slip in if it did.
                    NamedFileLockGuard inner(lock);
                    std::this_thread::yield();
                }
                // Has to come before the outer guard's release at the end of the round, or the
                // next thread could count an overlap that never happened.
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(NamedFileLockTest, WithoutALockFileItStillSerialisesThisProcess)
{
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A path below a plain file can never become a folder, so creation fails even for root.
    NamedFileLock lock(QStringLiteral("unguarded"), blocker.fileName() + QStringLiteral("/locks"));
    EXPECT_FALSE(lock.isGuardedAcrossProcesses());
    EXPECT_TRUE(lock.lockFilePath().isEmpty());
    // The second call returns only if the lock is re-entrant without a file as well.
    lock.lock();
    lock.lock();
    lock.unlock();
    lock.unlock();
}

TEST_F(NamedFileLockTest, RefusesALinkPlantedAsTheLockFile)
{
    // The file name depends on the lock's name and not on the folder, so this lock reveals which
    // name to plant elsewhere.
    NamedFileLock probe(QStringLiteral("planted"), folder());
    const QString file = probe.lockFilePath();
    ASSERT_FALSE(file.isEmpty());
    const QString otherFolder = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    // A fresh folder whose lock file is a link to somewhere else.
    const QString plantedFolder = dir.filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QDir().mkpath(plantedFolder));
    const QString target = otherFolder + QStringLiteral("/victim");
    // The target does not exist, so an open that followed the link with O_CREAT would create it;
    // its absence at the end shows that the link was not followed.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(plantedFolder + QLatin1Char('/') + QFileInfo(file).fileName()).constData()),
              0);
    NamedFileLock lock(QStringLiteral("planted"), plantedFolder);
    EXPECT_FALSE(lock.isGuardedAcrossProcesses());
    EXPECT_FALSE(QFile::exists(target));
}
