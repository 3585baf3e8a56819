#include "StopEvent.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

StopEvent::StopEvent()
{
    m_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0)
        m_creationError = errno;
}

StopEvent::~StopEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StopEvent::set()
{
    if (m_set.exchange(true, std::memory_order_acq_rel))
        return;
    if (m_fd >= 0) {
        const std::uint64_t one = 1;
        // The counter cannot overflow from a single increment, so the write cannot fail in a way
        // that matters: the flag above is what waiters check after waking.
        [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    }
}

bool StopEvent::sleepMs(int ms) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    for (;;) {
        if (isSet())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd entry{m_fd, POLLIN, 0};
        // Without a kernel event the flag is still honoured, only checked in short slices.
        const int timeout = m_fd >= 0 ? int(left) : int(left < 10 ? left : 10);
        ::poll(&entry, m_fd >= 0 ? 1 : 0, timeout);
    }
}
