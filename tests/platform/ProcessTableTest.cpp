/*
 * Runs real processes to check how ProcessTable lists, finds and kills them, and how Launcher
 * starts a program. Sleepers supplies long-running children with a unique name, and entryOf picks
 * one PID out of a fresh snapshot. Tests that need a zombie or another user fork directly and reap
 * the child themselves. Since processes start and end on their own time, such changes are awaited
 * with waitFor before anything that depends on them is checked.
 */
#include "Launcher.h"
#include "ProcessTable.h"

#include "Printers.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A copy of the system's sleep under a name no other process on the machine has, so that searches by
// name find only what the test started.
class Sleepers
{
public:
    // Id128 gives 32 hex digits without braces or hyphens, and 12 of them are kept. The prefix is
    // lower case, so toUpper() yields a different spelling for the tests that ignore case.
    Sleepers() : m_name(QStringLiteral("wd-sleeper-") + QUuid::createUuid().toString(QUuid::Id128).left(12)) {}
    // The children are killed and reaped here, in the body, because m_dir is destroyed after it
    // and removes the folder their program files lie in.
    ~Sleepers()
    {
        for (QProcess *process : m_processes) {
            process->kill();
            process->waitForFinished(30000);
            delete process;
        }
    }

    const QString &Name() const { return m_name; }

    // The copy in a folder of its own below the test's temporary folder.
    QString Copy(const QString &folder)
    {
        const QString dir = m_dir.filePath(folder);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + m_name;
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral("/usr/bin/sleep"), path);
        return path;
    }

    // Returns once the child has started, so processId() is valid for the caller. The pointer
    // stays owned by Sleepers and must not be deleted. The argument 60 makes a child end by itself
    // after a minute if the destructor never runs.
    QProcess *Run(const QString &program)
    {
        auto *process = new QProcess;
        process->start(program, {QStringLiteral("60")});
        process->waitForStarted(30000);
        m_processes.append(process);
        return process;
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QList<QProcess *> m_processes;
};

// Takes a new snapshot on each call. A PID that is not listed gives a default entry, so callers
// compare a field with the expected value to notice that.
ProcessEntry entryOf(qint64 pid)
{
    for (const ProcessEntry &entry : ProcessTable::system().Snapshot()) {
        if (entry.pid == pid)
            return entry;
    }
    return {};
}

TEST(ProcessTable, TheSnapshotShowsThisProcessWithItsProgramUserAndStart)
{
    ProcessTable &table = ProcessTable::system();
    EXPECT_EQ(table.OwnPid(), QCoreApplication::applicationPid());
    EXPECT_EQ(table.OwnRealUserId(), qint64(getuid()));
    const ProcessEntry self = entryOf(table.OwnPid());
    // Both sides are canonical: the table reports the file itself, so a test program started
    // through a link still compares equal.
    EXPECT_EQ(self.executable, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(self.realUserId, qint64(getuid()));
    EXPECT_GT(self.startTime, 0u);
    EXPECT_TRUE(table.IsAlive(self));
    for (const ProcessEntry &entry : table.Snapshot())
        EXPECT_TRUE(QDir::isAbsolutePath(entry.executable)) << entry.pid;
}

TEST(ProcessTable, SearchesByNameIgnoreCaseAndNeverFindThisProcess)
{
    Sleepers sleepers;
    const QString path = sleepers.Copy(QStringLiteral("a"));
    // The copy exists on disk but has not been started, so a file alone must not count as running.
    EXPECT_FALSE(IsProcessRunning(sleepers.Name()));
    const qint64 pid = sleepers.Run(path)->processId();
    EXPECT_TRUE(IsProcessRunning(sleepers.Name()));
    EXPECT_TRUE(IsProcessRunning(sleepers.Name().toUpper()));
    // An empty name must match nothing rather than every process, and a name with a folder in
    // front is not a file name.
    EXPECT_FALSE(IsProcessRunning(QString()));
    EXPECT_FALSE(IsProcessRunning(QStringLiteral("a/") + sleepers.Name()));
    ProcessQuery query;
    query.fileName = sleepers.Name();
    const QList<ProcessEntry> found = FindProcesses(query);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pid, pid);

    // Other copies of this test program may run beside it; this process itself is never found.
    const auto pids = [](const QList<ProcessEntry> &entries) {
        QList<qint64> list;
        for (const ProcessEntry &entry : entries)
            list.append(entry.pid);
        return list;
    };
    const qint64 self = QCoreApplication::applicationPid();
    query.fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_FALSE(pids(FindProcesses(query)).contains(self));
    ProcessQuery byPath;
    byPath.fullPath = QCoreApplication::applicationFilePath();
    EXPECT_FALSE(pids(FindProcesses(byPath)).contains(self));
    // Only this flag differs from the search above that left this process out, which shows that
    // excludeSelf is on by default.
    query.excludeSelf = false;
    EXPECT_TRUE(pids(FindProcesses(query)).contains(self));
}

TEST(ProcessTable, SearchesByPathFindOnlyThatFileAlsoAfterItWasReplaced)
{
    Sleepers sleepers;
    const QString first = sleepers.Copy(QStringLiteral("first"));
    const QString second = sleepers.Copy(QStringLiteral("second folder"));
    const qint64 firstPid = sleepers.Run(first)->processId();
    EXPECT_TRUE(IsProcessRunningAt(first));
    EXPECT_FALSE(IsProcessRunningAt(second));
    const qint64 secondPid = sleepers.Run(second)->processId();

    ProcessQuery query;
    // The path runs through "second folder/../first/", so it must be resolved before comparing.
    // Matched as text it would find neither process.
    query.fullPath = QFileInfo(second).path() + QStringLiteral("/../first/") + sleepers.Name();
    const QList<ProcessEntry> found = FindProcesses(query);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pid, firstPid);

    // Spelt in other letters the path names no file here; compared without regard to case, it counts.
    query.fullPath = QFileInfo(first).canonicalFilePath().toUpper();
    EXPECT_TRUE(FindProcesses(query).isEmpty());
    query.pathCase = Qt::CaseInsensitive;
    ASSERT_EQ(FindProcesses(query).size(), 1);
    EXPECT_EQ(FindProcesses(query)[0].pid, firstPid);
    query.pathCase = Qt::CaseSensitive;

    // A link to the file names the same file.
    const QString link = QFileInfo(first).path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(second, link));
    // The link lies in the folder of the first copy but points to the second. Finding secondPid
    // shows that the link's target decides, not the place where the link lies.
    query.fullPath = link;
    ASSERT_EQ(FindProcesses(query).size(), 1);
    EXPECT_EQ(FindProcesses(query)[0].pid, secondPid);

    // Replaced on disk (an update), the running program still is the one at that path.
    const QString firstFile = QFileInfo(first).canonicalFilePath();
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_TRUE(IsProcessRunningAt(first));
    // Linux appends " (deleted)" to the /proc/PID/exe target of a removed file, and the entry must
    // still hold the plain path.
    EXPECT_EQ(entryOf(firstPid).executable, firstFile);
    EXPECT_TRUE(IsProcessRunning(sleepers.Name()));
}

TEST(ProcessTable, KillEndsTheProcessAndLeavesAReusedPidAlone)
{
    Sleepers sleepers;
    QProcess *process = sleepers.Run(sleepers.Copy(QStringLiteral("k")));
    const ProcessEntry entry = entryOf(process->processId());
    // Stops here if the PID was not in the snapshot, since the kills below need a real entry.
    ASSERT_EQ(entry.pid, process->processId());

    ProcessEntry other = entry;
    other.startTime += 1;  // what a later process with the same PID would look like
    EXPECT_FALSE(ProcessTable::system().IsAlive(other));
    EXPECT_FALSE(ProcessTable::system().Kill(other));
    // Kill must have refused before sending a signal, so the real process is still running.
    EXPECT_TRUE(ProcessTable::system().IsAlive(entry));

    EXPECT_TRUE(ProcessTable::system().Kill(entry));
    // A signal takes effect some time after Kill returns, so the end is awaited. QProcess then has
    // to notice the exit itself before its state changes.
    EXPECT_TRUE(waitFor([&] { return !ProcessTable::system().IsAlive(entry); }));
    EXPECT_TRUE(waitFor([&] { return process->state() == QProcess::NotRunning; }));
    // QProcess reports death by a signal as CrashExit, which tells the kill apart from sleep
    // ending normally.
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(ProcessTable::system().Kill(entry));
}

TEST(ProcessTable, AZombieRunsNoProgramAndIsNotAlive)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit leaves the forked copy at once, without running the exit handlers or the remaining
    // tests of the parent.
    if (child == 0)
        _exit(0);
    // Not reaped yet: the process ended but waits for its parent.
    ProcessEntry entry;
    entry.pid = child;
    EXPECT_TRUE(waitFor([&] { return !ProcessTable::system().IsAlive(entry); }));
    for (const ProcessEntry &e : ProcessTable::system().Snapshot())
        EXPECT_NE(e.pid, child);
    // Reaping comes last. Until then the PID stays taken by the zombie and cannot pass to a new
    // process, so the checks above really concern this child.
    EXPECT_EQ(waitpid(child, nullptr, 0), child);
}

TEST(ProcessTable, AnotherUsersProcessesAreLeftOut)
{
    // Switching to another user ID needs root, so for an ordinary user the test is skipped instead
    // of failing.
    if (getuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    Sleepers sleepers;
    const QString path = sleepers.Copy(QStringLiteral("u"));
    // The other user must reach the program: its folder and the temporary folder above it.
    const QFileInfo folder(QFileInfo(path).path());
    // QTemporaryDir creates its folder for the owner alone. The loop opens the copy's folder and
    // the one above it, as a path can be followed only if each folder on it may be entered.
    for (const QString &dir : {folder.filePath(), folder.path()})
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                       | QFile::ExeOther);
    // Encoded before the fork, so the child has nothing left to do but change its IDs and call
    // execl.
    const QByteArray program = QFile::encodeName(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: after setuid the process no longer has the right to
        // change it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        execl(program.constData(), program.constData(), "60", static_cast<char *>(nullptr));
        _exit(1);
    }
    ProcessQuery query;
    query.fileName = sleepers.Name();
    query.ownUserOnly = false;
    // Until execl succeeds the child still runs the test program, so its new name is awaited. Only
    // after this search has found it do the two negative checks below mean that the user was the
    // reason.
    EXPECT_TRUE(waitFor([&] { return !FindProcesses(query).isEmpty(); }));
    EXPECT_FALSE(IsProcessRunning(sleepers.Name()));
    EXPECT_FALSE(IsProcessRunningAt(path));
    // This child was not started by Sleepers, so it is killed and reaped by hand.
    kill(child, SIGKILL);
    EXPECT_EQ(waitpid(child, nullptr, 0), child);
}

TEST(Launcher, StartsTheFileAtThePathAsOneNameWithArgumentsAsTheyStand)
{
    QTemporaryDir dir;
    // Spaces, quotes, a semicolon and $( ) would be split or expanded by a shell. The file can
    // only start if the path is passed on whole.
    const QString folder = dir.filePath(QStringLiteral("a b \"q\";c $(x)"));
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/touch me; rm");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/touch"), program));
    const QString target = dir.filePath(QStringLiteral("x; y $(z) *"));
    qint64 pid = 0;
    ASSERT_TRUE(Launcher::system().Start(program, {target}, &pid));
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(target); }));
    // The two entries are the program's folder and the target. A further one would mean that the
    // argument had been taken apart.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
    // Not a child of this process: nothing to reap.
    EXPECT_EQ(waitpid(pid_t(pid), nullptr, WNOHANG), -1);
}

TEST(Launcher, RefusesWhatIsNoAbsolutePathToAProgram)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program\n");
    file.close();
    // Covers an empty path, a bare name that a PATH search would find, relative paths, a folder, a
    // file without execute permission and a missing file.
    for (const QString &program : {QString(), QStringLiteral("touch"), QStringLiteral("./touch"),
                                   QStringLiteral("bin/touch"), dir.path(), text,
                                   dir.filePath(QStringLiteral("missing"))}) {
        // The odd start value shows that a failed Start leaves the caller's pid untouched.
        qint64 pid = -7;
        EXPECT_FALSE(Launcher::system().Start(program, {}, &pid)) << program.toStdString();
        EXPECT_EQ(pid, -7);
    }
}

} // namespace
