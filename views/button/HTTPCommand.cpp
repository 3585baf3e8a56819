#include "button/HTTPCommand.h"

#include "Sockets.h"
#include "util/NetUtils.h"

#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>

namespace {

using SteadyClock = std::chrono::steady_clock;

int msUntil(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return int(std::clamp<qint64>(left, 0, INT_MAX));
}

// How a wait that did not find the socket ready ends the send.
TCommandEnd endOfWait(Sockets::Wait wait, TCommandEnd timedOut, TCommandEnd failed)
{
    switch (wait) {
    case Sockets::Wait::TimedOut:
        return timedOut;
    case Sockets::Wait::Stopped:
        return TCommandEnd::Stopped;
    default:
        return failed;
    }
}

} // namespace

TCommandThread::TCommandThread(TCommandSet set, TCommandLimits limits)
    : m_limits(std::move(limits)), m_set(std::move(set))
{
}

TCommandThread::~TCommandThread()
{
    Stop();
    Wait();
}

bool TCommandThread::Start()
{
    // Without the stop event its waits could not be ended at exit.
    if (m_thread.joinable() || !m_stop.isValid())
        return false;
    try {
        m_thread = std::thread([this] { Execute(); });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void TCommandThread::Stop()
{
    m_stop.set();
    QMutexLocker lock(&m_lock);
    Sockets::shutdownBoth(m_socket);
}

void TCommandThread::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

TCommandSet TCommandThread::Settings() const
{
    QMutexLocker lock(&m_lock);
    return m_set;
}

TCommandOutcome TCommandThread::Outcome() const
{
    QMutexLocker lock(&m_lock);
    return m_outcome;
}

void TCommandThread::SetSocket(int fd)
{
    QMutexLocker lock(&m_lock);
    m_socket = fd;
    // A stop that came before the socket existed must still end its waits.
    if (m_stop.isSet())
        Sockets::shutdownBoth(fd);
}

void TCommandThread::Disconnect()
{
    int fd = -1;
    {
        QMutexLocker lock(&m_lock);
        std::swap(fd, m_socket);
    }
    Sockets::shutdownBoth(fd);
    Sockets::closeSocket(fd);
}

void TCommandThread::Execute()
{
    TCommandOutcome outcome;
    try {
        outcome.end = Send(&outcome.answerBytes);
    } catch (...) {
        // Nothing may escape the thread function; the command is simply lost.
        outcome.end = TCommandEnd::SendFailed;
    }
    Disconnect();
    {
        QMutexLocker lock(&m_lock);
        m_outcome = outcome;
    }
    m_finished.store(true, std::memory_order_release);
}

TCommandEnd TCommandThread::Send(qint64 *answerBytes)
{
    const TCommandRequest request = BuildCommandRequest(Settings());
    if (request.bytes.isEmpty() || request.port < 1 || request.port > 65535)
        return TCommandEnd::NoTarget;
    const quint32 address = m_limits.resolve ? m_limits.resolve(request.host, m_stop)
                                             : ResolveHost(request.host, m_stop);
    if (m_stop.isSet())
        return TCommandEnd::Stopped;
    if (address == kInAddrNone)
        return TCommandEnd::NoTarget;

    int error = 0;
    const int fd = Sockets::openTcp(&error);
    if (fd < 0)
        return TCommandEnd::ConnectFailed;
    SetSocket(fd);
    const Sockets::Wait connected =
        Sockets::connectIPv4(fd, address, quint16(request.port), m_stop, m_limits.connectLimitMs, &error);
    if (connected != Sockets::Wait::Ready)
        return endOfWait(connected, TCommandEnd::ConnectTimedOut, TCommandEnd::ConnectFailed);

    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(qMax(0, m_limits.answerWaitMs));
    if (!Sockets::sendAll(fd, request.bytes.constData(), request.bytes.size(), m_stop, &error,
                          m_limits.answerWaitMs))
        return m_stop.isSet() ? TCommandEnd::Stopped : TCommandEnd::SendFailed;
    return Receive(fd, deadline, answerBytes);
}

TCommandEnd TCommandThread::Receive(int fd, SteadyClock::time_point deadline, qint64 *answerBytes)
{
    const qsizetype chunkBytes = qMax<qsizetype>(1, m_limits.chunkBytes);
    std::unique_ptr<char[]> chunk;
    qint64 &total = *answerBytes;
    for (;;) {
        if (total >= m_limits.maxAnswerBytes)
            return TCommandEnd::AnswerCut;
        int error = 0;
        const Sockets::Wait readable = Sockets::waitReadable(fd, m_stop, msUntil(deadline), &error);
        if (readable != Sockets::Wait::Ready)
            return endOfWait(readable, TCommandEnd::AnswerTimedOut, TCommandEnd::ReceiveFailed);
        qsizetype waiting = 0;
        if (!Sockets::availableBytes(fd, &waiting, &error))
            return TCommandEnd::ReceiveFailed;
        // Readable with nothing waiting: the device has closed (or reset) the connection.
        waiting = qMax<qsizetype>(waiting, 1);
        while (waiting > 0 && total < m_limits.maxAnswerBytes) {
            if (m_stop.isSet())
                return TCommandEnd::Stopped;
            if (!chunk)
                chunk.reset(new char[size_t(chunkBytes)]);
            const qsizetype wanted = std::min({waiting, chunkBytes, qsizetype(m_limits.maxAnswerBytes - total)});
            const qsizetype got = Sockets::receive(fd, chunk.get(), wanted, &error);
            if (got == 0)
                return TCommandEnd::ServerClosed;
            if (got < 0) {
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                return error == ECONNRESET ? TCommandEnd::ServerClosed : TCommandEnd::ReceiveFailed;
            }
            total += got;
            waiting -= got;
        }
    }
}
