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
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// A "Name:   1234 kB" line of /proc/self/status.
qint64 statusKilobytes(const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        bool ok = false;
        const qint64 kilobytes = line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong(&ok);
        return ok ? kilobytes * 1024 : -1;
    }
    return -1;
}

// Run time of a thread: schedstat counts nanoseconds on the processor; stat only clock ticks.
qint64 threadNanoseconds(const QString &taskDir)
{
    const QByteArray schedstat = readSmallFile(taskDir + QStringLiteral("/schedstat"));
    bool ok = false;
    const qint64 ns = schedstat.split(' ').first().toLongLong(&ok);
    if (ok)
        return ns;
    const QByteArray stat = readSmallFile(taskDir + QStringLiteral("/stat"));
    // The name in parentheses may hold blanks; the fields after it are plain.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return ticks * 1'000'000'000LL / qMax(1L, sysconf(_SC_CLK_TCK));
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

qint64 ThreadCpuNanoseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

QList<ThreadCpu> Threads()
{
    QList<ThreadCpu> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int id = entry.toInt(&ok);
        if (!ok)
            continue;
        const QString dir = tasks.filePath(entry);
        ThreadCpu thread;
        thread.threadId = id;
        thread.name = QString::fromUtf8(readSmallFile(dir + QStringLiteral("/comm")).trimmed());
        thread.cpuNanoseconds = threadNanoseconds(dir);
        threads.append(thread);
    }
    return threads;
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
