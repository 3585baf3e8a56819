#pragma once

#include <atomic>

// A one-way "stop now" flag for a worker thread. The worker sleeps on it and polls it beside its
// sockets, so a stop request ends any wait at once instead of at the next time-out.
class StopEvent
{
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent &) = delete;
    StopEvent &operator=(const StopEvent &) = delete;

    // False when the kernel object behind the event could not be made (out of descriptors); the
    // worker must not start then, because its waits could not be interrupted.
    bool isValid() const { return m_fd >= 0; }

    // Any thread; idempotent.
    void set();
    bool isSet() const { return m_set.load(std::memory_order_acquire); }

    // Readable once set; for poll() beside a socket.
    int fd() const { return m_fd; }

    // Waits up to ms milliseconds; returns false when the event is (or becomes) set.
    bool sleepMs(int ms) const;

    // The errno of a failed creation, 0 otherwise.
    int creationError() const { return m_creationError; }

private:
    std::atomic<bool> m_set{false};
    int m_fd = -1;
    int m_creationError = 0;
};
