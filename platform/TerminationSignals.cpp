/*
 * Passes chosen signals from a handler to Qt receivers through a pipe whose ends are process-wide
 * atomics. The constructor publishes the ends before it installs handlers; writeSignalNumber
 * writes one byte per signal, and readPipe turns the bytes back into Received emissions. The
 * object that made the pipe owns it, and restore undoes the setup both after a failed installation
 * and on destruction.
 */
#include "TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

struct TerminationSignals::Previous
{
    int signalNumber = 0;
    struct sigaction action {};
};

namespace {

// The pipe's ends, shared with the handler. Atomic and lock-free, so the handler may read them.
std::atomic<int> g_readEnd{-1};
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        // Linux signal numbers go up to 64, so each fits in one byte.
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds requests enough; the byte may be dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : TerminationSignals({SIGTERM, SIGINT}, parent) {}

TerminationSignals::TerminationSignals(std::initializer_list<int> signalNumbers, QObject *parent) : QObject(parent)
{
    int ends[2];
    // A write end already in place belongs to another object; this one then stays unwatching and,
    // with m_ownsPipe false, its destructor leaves that pipe open.
    if (g_writeEnd.load() >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_readEnd.store(ends[0]);
    g_writeEnd.store(ends[1]);
    m_ownsPipe = true;
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // Calls the handler interrupts go on; the program reads the request from its event loop.
    action.sa_flags = SA_RESTART;
    m_watching = true;
    for (const int signalNumber : signalNumbers) {
        Previous previous;
        previous.signalNumber = signalNumber;
        if (::sigaction(signalNumber, &action, &previous.action) != 0) {
            m_watching = false;
            break;
        }
        // Only handlers that were replaced are recorded, so a failure at the second signal puts
        // back just the first.
        m_previous.push_back(previous);
    }
    if (!m_watching)
        restore();
}

TerminationSignals::~TerminationSignals()
{
    restore();
}

void TerminationSignals::restore()
{
    // The saved actions go back first, while the handler still has an open pipe to write to.
    for (const Previous &previous : m_previous)
        ::sigaction(previous.signalNumber, &previous.action, nullptr);
    m_previous.clear();
    delete m_notifier;
    m_notifier = nullptr;
    m_watching = false;
    if (!m_ownsPipe)
        return;
    m_ownsPipe = false;
    const int readEnd = g_readEnd.exchange(-1);
    const int writeEnd = g_writeEnd.exchange(-1);
    if (readEnd >= 0)
        ::close(readEnd);
    if (writeEnd >= 0)
        ::close(writeEnd);
}

void TerminationSignals::readPipe()
{
    const int fd = g_readEnd.load();
    std::vector<int> received;
    unsigned char bytes[64];
    ssize_t count;
    while ((count = ::read(fd, bytes, sizeof bytes)) > 0)
        received.insert(received.end(), bytes, bytes + count);
    // A receiver may end the program's loop or drop this object.
    const QPointer<TerminationSignals> alive(this);
    // Numbers are emitted in pipe order and repeats are kept: SIGINT read twice gives two
    // emissions.
    for (const int signalNumber : received) {
        if (!alive)
            return;
        emit Received(signalNumber);
    }
}
