#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What this process costs the machine, for benchmarks and soak runs: processor time of the whole process
// and of each of its threads, and resident memory. Read from the kernel's per-process accounting.
namespace ProcessUsage {

// User plus system processor time of the whole process, every thread included, in microseconds.
qint64 ProcessCpuMicroseconds();
// Processor time of the calling thread, in nanoseconds.
qint64 ThreadCpuNanoseconds();

struct ThreadCpu
{
    int threadId = 0;
    QString name;
    qint64 cpuNanoseconds = 0;
};
// Every thread of the process with the processor time it has used so far.
QList<ThreadCpu> Threads();

// Resident memory now and its peak since the process started, in bytes; -1 when unknown.
qint64 ResidentBytes();
qint64 PeakResidentBytes();

} // namespace ProcessUsage
