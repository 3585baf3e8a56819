#include "util/PerfTimer.h"

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The monotonic clock needs no pinning to one processor: its readings agree across processors.
thread_local SteadyClock::time_point t_start = SteadyClock::now();

}  // namespace

void PerfTimerStart()
{
    t_start = SteadyClock::now();
}

qint32 PerfTimerElapsedUs()
{
    const SteadyClock::time_point now = SteadyClock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - t_start).count();
    t_start = now;
    return qint32(elapsed);
}
