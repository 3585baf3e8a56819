#include "WakeEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

WakeEvent::WakeEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WakeEvent::~WakeEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeEvent::raise()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // Only an overflow of the counter could make the write fail, and a raised event stays raised then.
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
}

void WakeEvent::clear()
{
    if (m_fd < 0)
        return;
    std::uint64_t count = 0;
    // Non-blocking: nothing to read simply means it was not raised.
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
}
