#include "ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel marks the link of a program file that was replaced or deleted since the start this way.
const QLatin1String kDeletedSuffix(" (deleted)");

// A small file of /proc read whole; its size is bounded, its content is the kernel's.
QByteArray readProcFile(const QByteArray &path, qsizetype limit = 16384)
{
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {};
    QByteArray data;
    char buffer[4096];
    while (data.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        data.append(buffer, got);
    }
    ::close(fd);
    return data;
}

QByteArray procPath(qint64 pid, const char *entry)
{
    return "/proc/" + QByteArray::number(pid) + '/' + entry;
}

// The program file a process runs; empty for kernel threads, zombies and processes we may not look at.
QString executableOf(qint64 pid)
{
    char target[4096];
    const ssize_t length = ::readlink(procPath(pid, "exe").constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    QString path = QFile::decodeName(QByteArray(target, length));
    if (path.endsWith(kDeletedSuffix))
        path.chop(kDeletedSuffix.size());
    return path;
}

qint64 realUserIdOf(qint64 pid)
{
    const QByteArray status = readProcFile(procPath(pid, "status"));
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

struct ProcState
{
    char state = 0;
    quint64 startTime = 0;
};

// State and start time from /proc/PID/stat. The command name in parentheses may hold anything,
// blanks and parentheses too, so the fields are counted after its last ")".
bool statOf(qint64 pid, ProcState *out)
{
    const QByteArray stat = readProcFile(procPath(pid, "stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is the state (the third field of the line), fields[19] the start time (the 22nd).
    if (fields.size() < 20 || fields[0].isEmpty())
        return false;
    bool ok = false;
    out->state = fields[0].at(0);
    out->startTime = fields[19].toULongLong(&ok);
    return ok;
}

bool sameProcessRuns(const ProcessEntry &process)
{
    ProcState state;
    if (!statOf(process.pid, &state))
        return false;
    if (state.state == 'Z' || state.state == 'X' || state.state == 'x')
        return false;
    return process.startTime == 0 || state.startTime == process.startTime;
}

class ProcTable final : public ProcessTable
{
public:
    QList<ProcessEntry> Snapshot() override
    {
        QList<ProcessEntry> entries;
        const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            bool ok = false;
            const qint64 pid = name.toLongLong(&ok);
            if (!ok || pid <= 0)
                continue;
            ProcessEntry entry;
            entry.pid = pid;
            entry.executable = executableOf(pid);
            if (entry.executable.isEmpty())
                continue;
            entry.realUserId = realUserIdOf(pid);
            ProcState state;
            if (!statOf(pid, &state) || state.state == 'Z')
                continue;
            entry.startTime = state.startTime;
            entries.append(entry);
        }
        return entries;
    }

    bool Kill(const ProcessEntry &process) override
    {
        if (process.pid <= 0)
            return false;
#ifdef SYS_pidfd_open
        // A process handle keeps the PID from being given to another process between the check and the
        // signal.
        const long fd = ::syscall(SYS_pidfd_open, pid_t(process.pid), 0);
        if (fd >= 0) {
            bool sent = false;
            if (sameProcessRuns(process))
                sent = ::syscall(SYS_pidfd_send_signal, int(fd), SIGKILL, nullptr, 0) == 0;
            ::close(int(fd));
            return sent;
        }
        if (errno != ENOSYS)
            return false;
#endif
        return sameProcessRuns(process) && ::kill(pid_t(process.pid), SIGKILL) == 0;
    }

    bool IsAlive(const ProcessEntry &process) override
    {
        return process.pid > 0 && sameProcessRuns(process);
    }

    qint64 OwnPid() const override { return ::getpid(); }
    qint64 OwnRealUserId() const override { return ::getuid(); }
};

// The path a query's program file has once links are resolved; a file that is gone keeps its clean path.
QString resolvedProgramPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

ProcessTable &ProcessTable::system()
{
    static ProcTable table;
    return table;
}

QList<ProcessEntry> FindProcesses(const ProcessQuery &query, ProcessTable &table)
{
    const bool byPath = !query.fullPath.isEmpty();
    if (!byPath && query.fileName.isEmpty())
        return {};
    const QString wantedPath = byPath ? resolvedProgramPath(query.fullPath) : QString();
    const qint64 ownPid = table.OwnPid();
    const qint64 ownUid = table.OwnRealUserId();
    QList<ProcessEntry> found;
    for (const ProcessEntry &entry : table.Snapshot()) {
        if (entry.executable.isEmpty())
            continue;
        if (query.excludeSelf && entry.pid == ownPid)
            continue;
        if (query.ownUserOnly && entry.realUserId != ownUid)
            continue;
        const bool matches = byPath
            ? entry.executable.compare(wantedPath, query.pathCase) == 0
            : QFileInfo(entry.executable).fileName().compare(query.fileName, Qt::CaseInsensitive) == 0;
        if (matches)
            found.append(entry);
    }
    return found;
}

bool IsProcessRunning(const QString &fileName, ProcessTable &table)
{
    ProcessQuery query;
    query.fileName = fileName;
    return !FindProcesses(query, table).isEmpty();
}

bool IsProcessRunningAt(const QString &fullPath, ProcessTable &table)
{
    if (fullPath.isEmpty())
        return false;
    ProcessQuery query;
    query.fullPath = fullPath;
    return !FindProcesses(query, table).isEmpty();
}
