/*
 * Makes non-blocking IPv4 socket calls and, where one would block, waits in waitFor, which polls
 * the socket beside the stop event and, for waitReadableOrWoken, a wake event. connectIPv4,
 * sendAll and acceptConnection try the system call first and wait only when it cannot finish. A
 * client goes from openTcp through optional buffer sizes to connectIPv4, then pairs waitReadable
 * with receive. Nothing is kept between calls, so the caller owns each descriptor returned.
 * lookupIPv4 stands apart: it blocks in the resolver and does not watch for a stop.
 */
#include "Sockets.h"

#include "StopEvent.h"
#include "WakeEvent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Sockets {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits for the given events on fd while watching the stop event (and the wake event, when given);
// timeoutMs < 0 waits without limit. A negative fd is not watched.
Wait waitFor(int fd, short events, const StopEvent &stop, int timeoutMs, int *error, const WakeEvent *wake = nullptr)
{
    // Taken once, so interrupted polls and short slices do not extend the limit; a steady clock
    // ignores changes to the system time.
    const auto start = SteadyClock::now();
    for (;;) {
        if (stop.isSet())
            return Wait::Stopped;
        int slice = -1;
        if (timeoutMs >= 0) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
            // Comes before the poll, so a limit of 0 gives TimedOut without looking at the socket.
            if (spent >= timeoutMs)
                return Wait::TimedOut;
            // With a limit of 250 ms and 180 spent, the next poll gets 70.
            slice = int(timeoutMs - spent);
        }
        // Without a kernel stop event the flag is checked in short slices; without a kernel wake event
        // the waiter is woken in such slices to look again itself.
        const bool wakeInSlices = wake && !wake->isValid();
        // Only shortens the wait: no limit or 70 ms becomes 10, while a remaining 4 ms stays 4.
        if ((stop.fd() < 0 || wakeInSlices) && (slice < 0 || slice > 10))
            slice = 10;
        // poll skips entries with a negative descriptor, so absent events need no separate case.
        pollfd entries[3] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(entries, 3, slice);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errno;
            return Wait::Failed;
        }
        // Looked at again after the poll, so a stop wins over data that arrived at the same time.
        if (stop.isSet())
            return Wait::Stopped;
        // POLLERR and POLLHUP count as ready too: the caller's next call on the socket then brings
        // out the error or the end of the stream.
        if (ready > 0 && entries[0].revents != 0)
            return Wait::Ready;
        // A slice that ends with no wake event to look after falls through, and the loop works out
        // the remaining time anew.
        if ((ready > 0 && entries[2].revents != 0) || (ready == 0 && wakeInSlices))
            return Wait::Woken;
    }
}

} // namespace

int pendingError(int fd)
{
    int value = 0;
    socklen_t length = sizeof value;
    // Reading SO_ERROR also clears it, so a second call does not report the same failure again.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &length) < 0)
        return errno;
    return value;
}

int openTcp(int *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && error)
        *error = errno;
    return fd;
}

bool startConnectIPv4(int fd, quint32 address, quint16 port, bool *done, int *error)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Only the port is converted; the address already comes in network order.
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    *done = ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0;
    // An interrupted connect carries on in the background, so EINTR is treated like EINPROGRESS.
    // Calling connect again would give EALREADY instead of a fresh start.
    if (*done || errno == EINPROGRESS || errno == EINTR)
        return true;
    if (error)
        *error = errno;
    return false;
}

Wait connectIPv4(int fd, quint32 address, quint16 port, const StopEvent &stop, int timeoutMs, int *error)
{
    bool done = false;
    if (!startConnectIPv4(fd, address, port, &done, error))
        return Wait::Failed;
    if (done)
        return Wait::Ready;
    const Wait waited = waitFor(fd, POLLOUT, stop, timeoutMs, error);
    if (waited != Wait::Ready)
        return waited;
    // Writable also means "failed": the verdict is in SO_ERROR.
    const int failure = pendingError(fd);
    if (failure != 0) {
        if (error)
            *error = failure;
        return Wait::Failed;
    }
    return Wait::Ready;
}

Wait waitReadable(int fd, const StopEvent &stop, int timeoutMs, int *error)
{
    return waitFor(fd, POLLIN, stop, timeoutMs, error);
}

Wait waitReadableOrWoken(int fd, const StopEvent &stop, const WakeEvent &wake, int *error)
{
    return waitFor(fd, POLLIN, stop, -1, error, &wake);
}

bool setReceiveBuffer(int fd, int bytes)
{
    return fd >= 0 && bytes > 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool setSendBuffer(int fd, int bytes)
{
    return fd >= 0 && bytes > 0 && ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool availableBytes(int fd, qsizetype *count, int *error)
{
    // FIONREAD stores an int, which is narrower than qsizetype on 64-bit systems, so it needs a
    // variable of its own.
    int available = 0;
    if (::ioctl(fd, FIONREAD, &available) < 0) {
        if (error)
            *error = errno;
        return false;
    }
    *count = available;
    return true;
}

// maxSize must be above 0: a read of no bytes returns 0, which callers take for a closed peer.
qsizetype receive(int fd, char *data, qsizetype maxSize, int *error)
{
    for (;;) {
        const ssize_t got = ::recv(fd, data, size_t(maxSize), MSG_DONTWAIT);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (error)
            *error = errno;
        return -1;
    }
}

// After a failure some bytes may already be on their way, and their number is not reported, so the
// stream cannot simply be resumed. A size of 0 succeeds at once.
bool sendAll(int fd, const char *data, qsizetype size, const StopEvent &stop, int *error, int timeoutMs)
{
    const auto start = SteadyClock::now();
    qsizetype sent = 0;
    while (sent < size) {
        const ssize_t done = ::send(fd, data + sent, size_t(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (done >= 0) {
            sent += done;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            if (error)
                *error = errno;
            return false;
        }
        int left = -1;
        if (timeoutMs >= 0) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
            // Clamped because waitFor takes a negative limit as none: with 1000 ms allowed and
            // 1200 spent, -200 would wait for ever, while 0 times out at once.
            left = int(qMax<qint64>(0, timeoutMs - spent));
        }
        const Wait waited = waitFor(fd, POLLOUT, stop, left, error);
        // waitFor leaves *error alone for these two outcomes, so they get their codes here. For
        // Failed it has already stored errno.
        if (waited == Wait::Stopped || waited == Wait::TimedOut) {
            if (error)
                *error = waited == Wait::Stopped ? ECANCELED : ETIMEDOUT;
            return false;
        }
        if (waited != Wait::Ready)
            return false;
    }
    return true;
}

void shutdownBoth(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void closeSocket(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool resetOnClose(int fd)
{
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    const linger immediately{1, 0};
    return fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately) == 0;
}

int listenIPv4(quint32 address, quint16 port, int backlog, int *error)
{
    const int fd = openTcp(error);
    if (fd < 0)
        return -1;
    // Lets a restarted listener bind while old connections on the port are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the system pick a free one, which localPort then tells.
    local.sin_port = htons(port);
    local.sin_addr.s_addr = address;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) < 0
        || ::listen(fd, backlog) < 0) {
        // Saved before close can change it; listen runs only after a successful bind, so errno
        // belongs to the one that failed.
        if (error)
            *error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

quint16 localPort(int fd)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) < 0)
        return 0;
    return ntohs(local.sin_port);
}

int acceptConnection(int listenFd, const StopEvent &stop, int timeoutMs, int *error)
{
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's flags, so they are given
        // again. The listener itself must be non-blocking, or this call would wait without
        // watching the stop event.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            return fd;
        // ECONNABORTED means a peer gave up while queued; the next connection may be fine.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            if (error)
                *error = errno;
            return -1;
        }
        // On a stop or time-out *error stays as the caller left it; only a failed poll sets it.
        if (waitFor(listenFd, POLLIN, stop, timeoutMs, error) != Wait::Ready)
            return -1;
    }
}

bool parseDottedIPv4(const QByteArray &text, quint32 *address)
{
    // The result is already in network order, and short forms are filled out: "127.1" gives
    // 127.0.0.1.
    const in_addr_t value = ::inet_addr(text.constData());
    if (value == INADDR_NONE)
        return false;
    *address = value;
    return true;
}

bool lookupIPv4(const QByteArray &name, quint32 *address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr;
            // The address has been copied out by now, so the list can be freed after the loop
            // whether or not an entry matched.
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace Sockets
