#pragma once

#include "CpuStat.h"

#include <QtGlobal>

// The processor load of the whole machine between two samples of its time counters.
class TCpuUsage
{
public:
    // Takes the first sample.
    explicit TCpuUsage(CpuStatSource &source = CpuStatSource::system());

    // Takes one new sample and returns the load since the previous one in percent with a half added
    // (0.5 to 100.5), so that the check's rounding takes a load of 97.4 % as 98; 0 before the first
    // load. A sample that cannot be read, or whose counters did not move, is dropped and the load keeps
    // its value; counters that went backwards are taken as a new start without a load.
    double GetUsage();

private:
    void sample();

    CpuStatSource &m_source;
    bool m_firstSample = true;
    double m_usage = 0;
    quint64 m_previousIdle = 0;
    quint64 m_previousTotal = 0;
};
