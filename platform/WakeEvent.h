#pragma once

// A signal one thread raises for another that waits beside its sockets: unlike StopEvent it is cleared
// again by the waiter, so it can say "look again" any number of times. A waiter clears it before it looks
// at what it waits for, then waits on fd(): a raise in between is never lost.
class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent &) = delete;
    WakeEvent &operator=(const WakeEvent &) = delete;

    // False when the kernel object could not be made (out of descriptors): a waiter then has to look
    // again in short slices.
    bool isValid() const { return m_fd >= 0; }

    // Any thread.
    void raise();
    // The waiting thread.
    void clear();

    // Readable while raised; for poll() beside a socket.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};
