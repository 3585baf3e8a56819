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
        outcome = Send();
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

TCommandOutcome TCommandThread::Send()
{
    TCommandOutcome outcome;
    const TCommandRequest request = BuildCommandRequest(Settings());
    if (request.bytes.isEmpty() || request.port < 1 || request.port > 65535) {
        outcome.end = TCommandEnd::NoTarget;
        return outcome;
    }
    const quint32 address = m_limits.resolve ? m_limits.resolve(request.host, m_stop)
                                             : ResolveHost(request.host, m_stop);
    if (m_stop.isSet()) {
        outcome.end = TCommandEnd::Stopped;
        return outcome;
    }
    if (address == kInAddrNone) {
        outcome.end = TCommandEnd::NoTarget;
        return outcome;
    }

    int error = 0;
    const int fd = Sockets::openTcp(&error);
    if (fd < 0) {
        outcome.end = TCommandEnd::ConnectFailed;
        return outcome;
    }
    SetSocket(fd);
    switch (Sockets::connectIPv4(fd, address, quint16(request.port), m_stop, m_limits.connectLimitMs, &error)) {
    case Sockets::Wait::Ready:
        break;
    case Sockets::Wait::TimedOut:
        outcome.end = TCommandEnd::ConnectTimedOut;
        return outcome;
    case Sockets::Wait::Stopped:
        outcome.end = TCommandEnd::Stopped;
        return outcome;
    case Sockets::Wait::Failed:
        outcome.end = TCommandEnd::ConnectFailed;
        return outcome;
    }

    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(qMax(0, m_limits.answerWaitMs));
    if (!Sockets::sendAll(fd, request.bytes.constData(), request.bytes.size(), m_stop, &error,
                          m_limits.answerWaitMs)) {
        outcome.end = m_stop.isSet() ? TCommandEnd::Stopped : TCommandEnd::SendFailed;
        return outcome;
    }
    return Receive(fd, deadline);
}

TCommandOutcome TCommandThread::Receive(int fd, SteadyClock::time_point deadline)
{
    TCommandOutcome outcome;
    const qsizetype chunkBytes = qMax<qsizetype>(1, m_limits.chunkBytes);
    std::unique_ptr<char[]> chunk;
    for (;;) {
        if (outcome.answerBytes >= m_limits.maxAnswerBytes) {
            outcome.end = TCommandEnd::AnswerCut;
            return outcome;
        }
        int error = 0;
        switch (Sockets::waitReadable(fd, m_stop, msUntil(deadline), &error)) {
        case Sockets::Wait::Ready:
            break;
        case Sockets::Wait::TimedOut:
            outcome.end = TCommandEnd::AnswerTimedOut;
            return outcome;
        case Sockets::Wait::Stopped:
            outcome.end = TCommandEnd::Stopped;
            return outcome;
        case Sockets::Wait::Failed:
            outcome.end = TCommandEnd::ReceiveFailed;
            return outcome;
        }
        qsizetype waiting = 0;
        if (!Sockets::availableBytes(fd, &waiting, &error)) {
            outcome.end = TCommandEnd::ReceiveFailed;
            return outcome;
        }
        // Readable with nothing waiting: the device has closed (or reset) the connection.
        if (waiting == 0)
            waiting = 1;
        while (waiting > 0 && outcome.answerBytes < m_limits.maxAnswerBytes) {
            if (m_stop.isSet()) {
                outcome.end = TCommandEnd::Stopped;
                return outcome;
            }
            if (!chunk)
                chunk.reset(new char[size_t(chunkBytes)]);
            const qsizetype wanted =
                std::min({waiting, chunkBytes, qsizetype(m_limits.maxAnswerBytes - outcome.answerBytes)});
            const qsizetype got = Sockets::receive(fd, chunk.get(), wanted, &error);
            if (got == 0) {
                outcome.end = TCommandEnd::ServerClosed;
                return outcome;
            }
            if (got < 0) {
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                outcome.end = error == ECONNRESET ? TCommandEnd::ServerClosed : TCommandEnd::ReceiveFailed;
                return outcome;
            }
            outcome.answerBytes += got;
            waiting -= got;
        }
    }
}
