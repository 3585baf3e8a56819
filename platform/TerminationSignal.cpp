/*
 * Carries SIGTERM from the handler to the event loop through a non-blocking pipe. The handler
 * writes a byte, a socket notifier wakes the loop, and readPending empties the pipe and emits
 * Requested. The pipe and the saved action are process-wide, shared by the constructor, the
 * handler and the destructor.
 */
#include "TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a pipe; the event loop reads the other end.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous;

void onTerminate(int)
{
    // The interrupted code may be about to read errno, which the write can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    Q_ASSERT(g_pipe[0] < 0);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readPending);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previous);
}

TerminationSignal::~TerminationSignal()
{
    if (g_pipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &g_previous, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignal::readPending()
{
    char buffer[64];
    bool received = false;
    // Empties the pipe, so three signals waiting together give one Requested.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
        received = true;
    if (received)
        emit Requested();
}
