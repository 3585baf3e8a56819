#pragma once

#include <QByteArray>

// The machine's processor time counters: the summary "cpu" line of /proc/stat, with the time every
// processor together spent in each state since boot.
class CpuStatSource
{
public:
    virtual ~CpuStatSource() = default;

    // The line as the kernel writes it ("cpu  4705 150 1120 16250 520 0 12 0 0 0"); empty when it
    // cannot be read.
    virtual QByteArray ReadCpuLine() = 0;

    // The machine's own counters; tests pass a fake source of lines instead.
    static CpuStatSource &system();
};
