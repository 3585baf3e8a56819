#include "button/HTTPCommand.h"

#include "Sockets.h"
#include "util/NetUtils.h"

#include <QByteArrayList>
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

// The length a head line announces, or -1: the first Content-Length line counts, and a value that is no
// plain decimal number announces nothing.
qint64 announcedLength(const QByteArray &head)
{
    static const QByteArray name = QByteArrayLiteral("content-length:");
    for (const QByteArray &rawLine : head.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.size() < name.size() || qstrnicmp(line.constData(), name.constData(), name.size()) != 0)
            continue;
        const QByteArray value = line.mid(name.size()).trimmed();
        const bool digits = !value.isEmpty() && value.size() <= 18
                            && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? value.toLongLong() : -1;
    }
    return -1;
}

} // namespace

void TAnswerProgress::Take(const char *data, qsizetype size)
{
    m_received += size;
    if (m_bodyStart >= 0 || m_head.size() >= kMaxHeadBytes)
        return;
    // A line end split between two reads is found from the bytes kept before.
    const qsizetype from = qMax<qsizetype>(0, m_head.size() - 2);
    m_head.append(data, qMin(size, kMaxHeadBytes - m_head.size()));
    for (qsizetype i = m_head.indexOf('\n', from); i >= 0; i = m_head.indexOf('\n', i + 1)) {
        // An empty line ends the head, with CR LF or a lone LF.
        if (i + 1 < m_head.size() && m_head.at(i + 1) == '\n')
            return headEnded(i + 2);
        if (i + 2 < m_head.size() && m_head.at(i + 1) == '\r' && m_head.at(i + 2) == '\n')
            return headEnded(i + 3);
    }
}

void TAnswerProgress::headEnded(qsizetype end)
{
    m_head.truncate(end);
    m_bodyStart = end;
    m_contentLength = announcedLength(m_head);
    m_head.clear();
    m_head.squeeze();
}

bool TAnswerProgress::IsWhole() const
{
    return m_bodyStart >= 0 && (m_contentLength < 0 || m_received - m_bodyStart >= m_contentLength);
}

quint64 TSendOrder::Take(bool droppable)
{
    std::lock_guard lock(m_mutex);
    const quint64 place = m_taken++;
    if (!droppable) {
        m_firmEnd = m_taken;
        // Repetitions still waiting behind an earlier place are dropped now.
        m_changed.notify_all();
    }
    return place;
}

TSendOrder::Turn TSendOrder::Wait(quint64 place, bool droppable, const StopEvent &stop)
{
    std::unique_lock lock(m_mutex);
    const auto dropped = [&] { return droppable && m_firmEnd > place + 1; };
    m_changed.wait(lock, [&] { return stop.isSet() || m_turn >= place || dropped(); });
    if (stop.isSet())
        return Turn::Stopped;
    return dropped() ? Turn::Dropped : Turn::Go;
}

void TSendOrder::Through(quint64 place)
{
    std::lock_guard lock(m_mutex);
    if (place < m_turn)
        return;
    m_through.insert(place);
    while (!m_through.empty() && *m_through.begin() == m_turn) {
        m_through.erase(m_through.begin());
        ++m_turn;
    }
    m_changed.notify_all();
}

void TSendOrder::Wake()
{
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

TCommandThread::TCommandThread(TCommandSet set, TCommandLimits limits, TSendPlace place)
    : m_limits(std::move(limits)), m_place(std::move(place)), m_set(std::move(set))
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
    if (m_place.order)
        m_place.order->Wake();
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

void TCommandThread::passTurn()
{
    if (m_place.order)
        m_place.order->Through(m_place.place);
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
    // However the send ended, the button's next command must not wait for this one any longer.
    passTurn();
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
    // The name is looked up while the commands before this one are still going out.
    const quint32 address = m_limits.resolve ? m_limits.resolve(request.host, m_stop)
                                             : ResolveHost(request.host, m_stop);
    if (m_stop.isSet())
        return TCommandEnd::Stopped;
    if (address == kInAddrNone)
        return TCommandEnd::NoTarget;
    if (m_place.order) {
        switch (m_place.order->Wait(m_place.place, m_place.droppable, m_stop)) {
        case TSendOrder::Turn::Go:
            break;
        case TSendOrder::Turn::Dropped:
            return TCommandEnd::Dropped;
        case TSendOrder::Turn::Stopped:
            return TCommandEnd::Stopped;
        }
    }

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
    const bool sent = Sockets::sendAll(fd, request.bytes.constData(), request.bytes.size(), m_stop, &error,
                                       m_limits.answerWaitMs);
    // The request is with the device (or never will be): the next command may connect.
    passTurn();
    if (!sent)
        return m_stop.isSet() ? TCommandEnd::Stopped : TCommandEnd::SendFailed;
    return Receive(fd, deadline, answerBytes);
}

TCommandEnd TCommandThread::Receive(int fd, SteadyClock::time_point deadline, qint64 *answerBytes)
{
    const qsizetype chunkBytes = qMax<qsizetype>(1, m_limits.chunkBytes);
    std::unique_ptr<char[]> chunk;
    TAnswerProgress progress;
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
            // A device that keeps the connection open would hold the sender until the answer wait.
            progress.Take(chunk.get(), got);
            if (progress.IsWhole())
                return TCommandEnd::Answered;
        }
    }
}
