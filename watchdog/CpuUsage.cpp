#include "CpuUsage.h"

#include <QList>

#include <algorithm>

namespace {

struct CpuTimes
{
    quint64 idle = 0;
    quint64 total = 0;
};

// "cpu user nice system idle iowait irq softirq steal guest guest_nice": idle and iowait are time the
// processors had nothing to run; guest times are already part of user and nice and are not added again.
bool parseCpuLine(const QByteArray &line, CpuTimes *times)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return false;
    constexpr int kCounted = 8;
    quint64 values[kCounted] = {};
    const int present = std::min<int>(int(fields.size()) - 1, kCounted);
    for (int i = 0; i < present; ++i) {
        bool ok = false;
        values[i] = fields[i + 1].toULongLong(&ok);
        if (!ok)
            return false;
    }
    quint64 total = 0;
    for (const quint64 value : values) {
        if (__builtin_add_overflow(total, value, &total))
            return false;
    }
    quint64 idle = 0;
    if (__builtin_add_overflow(values[3], values[4], &idle))
        return false;
    times->idle = idle;
    times->total = total;
    return true;
}

} // namespace

TCpuUsage::TCpuUsage(CpuStatSource &source) : m_source(source)
{
    sample();
}

double TCpuUsage::GetUsage()
{
    sample();
    return m_usage;
}

void TCpuUsage::sample()
{
    CpuTimes now;
    if (!parseCpuLine(m_source.ReadCpuLine(), &now))
        return;
    if (!m_firstSample) {
        if (now.total < m_previousTotal || now.idle < m_previousIdle) {
            // Counters that run backwards give no load; the new ones are the base for the next sample.
        } else if (now.total == m_previousTotal) {
            return;
        } else {
            // 100 × (1 − Δidle / Δtotal) + 0.5, computed from the busy ticks so that a load of exactly
            // 97 % gives 97.5 and not a hair below it before the check rounds it.
            const quint64 total = now.total - m_previousTotal;
            const quint64 idle = std::min(now.idle - m_previousIdle, total);
            m_usage = 100.0 * double(total - idle) / double(total) + 0.5;
        }
    }
    m_firstSample = false;
    m_previousIdle = now.idle;
    m_previousTotal = now.total;
}
