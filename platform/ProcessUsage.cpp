/*
 * Reads processor time and resident memory, partly from system calls and partly from text files
 * under /proc. Both forms of Threads share one walk over a task folder, which takes each thread's
 * time from schedstat when that parses and otherwise from stat. The stat parser serves whole
 * processes as well as threads, and its nanoseconds are scaled down for the process figure.
 */
#include "ProcessUsage.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file, so callers need
    // only handle text that does not parse.
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// A "Name:   1234 kB" line of /proc/self/status.
qint64 statusKilobytes(const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The colon keeps the name from matching a longer field name that begins with it.
        if (!line.startsWith(name + ':'))
            continue;
        bool ok = false;
        // For "VmRSS:     1234 kB" the rest trims to "1234 kB", its first word gives 1234, and the
        // result is 1234 * 1024 = 1263616 bytes.
        const qint64 kilobytes = line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong(&ok);
        return ok ? kilobytes * 1024 : -1;
    }
    return -1;
}

// User plus system time of a stat file (a process's or a thread's), in nanoseconds; -1 when unreadable.
qint64 statNanoseconds(const QString &statPath)
{
    const QByteArray stat = readSmallFile(statPath);
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    // The name in parentheses may hold blanks; the fields after it are plain: state first, utime and
    // stime the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    bool userOk = false, systemOk = false;
    const qint64 ticks = fields[11].toLongLong(&userOk) + fields[12].toLongLong(&systemOk);
    if (!userOk || !systemOk)
        return -1;
    // At 100 ticks a second, 250 ticks give 2,500,000,000 ns. Multiplying first keeps the fraction
    // of a second, and qMax keeps a failed sysconf (-1) from becoming the divisor.
    return ticks * 1'000'000'000LL / qMax(1L, sysconf(_SC_CLK_TCK));
}

// Run time of a thread: schedstat counts nanoseconds on the processor; stat only clock ticks.
qint64 threadNanoseconds(const QString &taskDir)
{
    const QByteArray schedstat = readSmallFile(taskDir + QStringLiteral("/schedstat"));
    bool ok = false;
    const qint64 ns = schedstat.split(' ').first().toLongLong(&ok);
    if (ok)
        return ns;
    // A thread that ended after the folder was listed gives -1 here, which is raised to 0 so that
    // no negative time reaches the caller.
    return qMax<qint64>(0, statNanoseconds(taskDir + QStringLiteral("/stat")));
}

} // namespace

namespace ProcessUsage {

qint64 ProcessCpuMicroseconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec
           + usage.ru_stime.tv_usec;
}

qint64 ProcessCpuMicroseconds(qint64 pid)
{
    if (pid <= 0)
        return -1;
    const qint64 ns = statNanoseconds(QStringLiteral("/proc/%1/stat").arg(pid));
    // The failure is tested before scaling, because -1 / 1000 is 0 and would look like a process
    // that has used no time.
    return ns < 0 ? -1 : ns / 1000;
}

qint64 ThreadCpuNanoseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

namespace {

QList<ThreadCpu> threadsIn(const QString &taskFolder)
{
    QList<ThreadCpu> threads;
    const QDir tasks(taskFolder);
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int id = entry.toInt(&ok);
        if (!ok)
            continue;
        const QString dir = tasks.filePath(entry);
        ThreadCpu thread;
        thread.threadId = id;
        // The kernel ends comm with a line break, which trimmed takes off.
        thread.name = QString::fromUtf8(readSmallFile(dir + QStringLiteral("/comm")).trimmed());
        thread.cpuNanoseconds = threadNanoseconds(dir);
        threads.append(thread);
    }
    return threads;
}

} // namespace

QList<ThreadCpu> Threads()
{
    return threadsIn(QStringLiteral("/proc/self/task"));
}

QList<ThreadCpu> Threads(qint64 pid)
{
    return threadsIn(QStringLiteral("/proc/%1/task").arg(pid));
}

qint64 ResidentBytes()
{
    return statusKilobytes("VmRSS");
}

qint64 PeakResidentBytes()
{
    return statusKilobytes("VmHWM");
}

} // namespace ProcessUsage
