#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What this process costs the machine, for benchmarks and soak runs: processor time of the whole process
// and of each of its threads, and resident memory. Read from the kernel's per-process accounting.
namespace ProcessUsage {

// User plus system processor time of the whole process, every thread included, in microseconds.
qint64 ProcessCpuMicroseconds();
// User plus system processor time of another process (any of the user's), every thread included, in
// microseconds, from its /proc/PID/stat (the kernel counts it in clock ticks, so the reading moves in
// steps of 1/CLK_TCK seconds); -1 when the process is gone or its record cannot be read.
qint64 ProcessCpuMicroseconds(qint64 pid);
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
// The same of another process (any of the user's); empty when it is gone.
QList<ThreadCpu> Threads(qint64 pid);

// Resident memory now and its peak since the process started, in bytes; -1 when unknown.
qint64 ResidentBytes();
qint64 PeakResidentBytes();

} // namespace ProcessUsage
