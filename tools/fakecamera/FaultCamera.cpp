/*
 * Runs a loopback camera whose single serving thread accepts a client, reads its request and
 * streams numbered JPEG frames on a fixed schedule, breaking in with faults between frames. The
 * serving loop hands each connection to the streaming loop, which picks a fault when its time
 * comes and either resumes on the same connection or ends it. Sequence numbers and finished faults
 * share one mutex, so other threads can read them while frames go out. Stopping sets the stop
 * event that the waits watch, then joins the thread before the listening socket is closed.
 */
#include "FaultCamera.h"

#include "FakeCamera.h"
#include "Sockets.h"
#include "TestJpeg.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

constexpr qsizetype kMaxRequestBytes = 64 * 1024;
const quint32 kLoopback = htonl(INADDR_LOOPBACK);

// Waits until the moment (to the millisecond, never early); false when the camera is stopped meanwhile.
bool sleepUntil(const StopEvent &stop, FaultCamera::Clock::time_point when)
{
    // The cap of 60,000 keeps the cast to int in range; a longer wait goes round the loop again.
    // Rounding up turns 0.3 ms left into a sleep of 1 ms, where rounding down would give 0 and
    // return early.
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - FaultCamera::Clock::now()).count();
        if (left <= 0)
            return !stop.isSet();
        if (!stop.sleepMs(int(std::min<qint64>(left, 60'000))))
            return false;
    }
}

} // namespace

const char *FaultCamera::FaultName(Fault fault)
{
    switch (fault) {
    case Fault::CutMidFrame: return "cut mid-frame";
    case Fault::Garbage: return "garbage bytes";
    case Fault::OversizeFrame: return "oversize frame";
    case Fault::Stall: return "stall";
    case Fault::RefuseReconnect: return "refused reconnect";
    case Fault::ErrorStatus: return "error status";
    }
    return "?";
}

// Words are trimmed and compared case-sensitively, and are appended to what the list already
// holds. On an unknown word the ones before it have already been added. Empty text adds nothing
// and succeeds, which pickFault takes as a choice among all faults.
bool FaultCamera::ParseKinds(const QString &text, QList<Fault> *kinds)
{
    static const std::pair<const char *, Fault> names[] = {
        {"cut", Fault::CutMidFrame}, {"garbage", Fault::Garbage},          {"oversize", Fault::OversizeFrame},
        {"stall", Fault::Stall},     {"refuse", Fault::RefuseReconnect}, {"error", Fault::ErrorStatus},
    };
    for (const QString &word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto found = std::find_if(std::begin(names), std::end(names),
                                        [&](const auto &name) { return word.trimmed() == QLatin1String(name.first); });
        if (found == std::end(names))
            return false;
        kinds->append(found->second);
    }
    return true;
}

FaultCamera::FaultCamera(Options options) : m_options(std::move(options)), m_random(m_options.seed)
{
    // The later arithmetic relies on these bounds: the frame rate is a divisor, and the random
    // distribution needs its minimum not to exceed its maximum. A gap of 5000 to 2000 becomes 5000
    // to 5000.
    m_options.framesPerSecond = qBound(1, m_options.framesPerSecond, 1000);
    m_options.minFaultGapMs = qMax(1, m_options.minFaultGapMs);
    m_options.maxFaultGapMs = qMax(m_options.minFaultGapMs, m_options.maxFaultGapMs);
}

FaultCamera::~FaultCamera()
{
    stop();
}

bool FaultCamera::start(quint16 port)
{
    // An empty clip must be turned away here, because frames are chosen by a modulo with the
    // clip's size.
    if (m_options.clip.isEmpty() || !m_stop.isValid())
        return false;
    m_port = port;
    if (!listen())
        return false;
    // The thread starts last, when the socket and port are set, since from here on it may close
    // and reopen the listening socket itself.
    m_thread = std::thread([this] { serve(); });
    return true;
}

void FaultCamera::stop()
{
    // The join has to come before the close: the serving thread uses m_listenFd and replaces it
    // during a refused reconnect. A second call, such as the destructor's after an explicit stop,
    // finds no thread to join.
    m_stop.set();
    if (m_thread.joinable())
        m_thread.join();
    Sockets::closeSocket(m_listenFd);
    m_listenFd = -1;
}

QList<FaultCamera::Event> FaultCamera::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

bool FaultCamera::listen()
{
    int error = 0;
    m_listenFd = Sockets::listenIPv4(kLoopback, m_port, 16, &error);
    if (m_listenFd < 0)
        return false;
    // Storing the real port matters when 0 was asked for: a refused reconnect calls listen()
    // again, and the client must find the camera on the same port.
    m_port = Sockets::localPort(m_listenFd);
    return true;
}

void FaultCamera::scheduleNextFault()
{
    std::uniform_int_distribution<int> gap(m_options.minFaultGapMs, m_options.maxFaultGapMs);
    m_nextFaultAt = Clock::now() + std::chrono::milliseconds(gap(m_random));
}

FaultCamera::Fault FaultCamera::pickFault()
{
    // The random engine is used on the serving thread alone, so it needs no lock. A kind listed
    // twice is twice as likely: cut, cut, stall gives a cut two times in three. The cast relies on
    // the enum running from 0 to kFaultKinds - 1.
    if (m_options.kinds.isEmpty()) {
        std::uniform_int_distribution<int> kind(0, kFaultKinds - 1);
        return Fault(kind(m_random));
    }
    std::uniform_int_distribution<qsizetype> pick(0, m_options.kinds.size() - 1);
    return m_options.kinds.at(pick(m_random));
}

void FaultCamera::finishEvent(const Event &event)
{
    std::lock_guard lock(m_mutex);
    m_events.append(event);
}

qint64 FaultCamera::offerFrame(bool whole)
{
    std::lock_guard lock(m_mutex);
    ++m_offered;
    const qint64 sequence = m_sequence++;
    // Events without a first frame sit together at the end of the list, so the walk backwards
    // stops at the first one that already has a number.
    for (qsizetype i = m_events.size() - 1; whole && i >= 0 && m_events[i].firstSequence < 0; --i)
        m_events[i].firstSequence = sequence;
    return sequence;
}

FaultCamera::Tally FaultCamera::tally() const
{
    // Takes the same mutex as offerFrame, so a frame is never seen as numbered but not yet
    // offered.
    std::lock_guard lock(m_mutex);
    return {m_offered.load(), m_sequence};
}

void FaultCamera::serve()
{
    scheduleNextFault();
    Event pendingError;
    while (!m_stop.isSet()) {
        if (m_listenFd < 0 && !listen()) {
            m_stop.sleepMs(50);
            continue;
        }
        int error = 0;
        const int fd = Sockets::acceptConnection(m_listenFd, m_stop, -1, &error);
        if (fd < 0)
            continue;
        if (m_options.sendBufferBytes > 0)
            Sockets::setSendBuffer(fd, m_options.sendBufferBytes);
        // Counted before the request is read, so a client that connects and sends nothing counts
        // too.
        ++m_connections;
        if (!readRequest(fd)) {
            Sockets::closeSocket(fd);
            continue;
        }
        // The second half of an error-status fault: the previous connection was closed with the
        // flag set, and this one gets the 503. If reading the request failed above, the flag stays
        // set for the next connection.
        if (m_answerWithError) {
            sendBytes(fd, "HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/plain\r\n\r\nbusy\r\n");
            m_answerWithError = false;
            // Known before the client sees the connection end.
            pendingError.returned = Clock::now();
            finishEvent(pendingError);
            scheduleNextFault();
            Sockets::closeSocket(fd);
            continue;
        }
        // The fault begins when the stream closes and is kept here until a later connection has
        // been answered; only then does it join the finished events.
        if (stream(fd) == StreamEnd::Closed && m_answerWithError)
            pendingError = {Fault::ErrorStatus, Clock::now(), {}, -1};
        Sockets::closeSocket(fd);
    }
}

bool FaultCamera::readRequest(int fd)
{
    QByteArray request;
    char chunk[4096];
    // The request's content is not looked at; any request gets the stream. Reading ends at the
    // blank line that closes the headers, or once 64 KiB have come in, which also counts as
    // success.
    while (!request.contains("\r\n\r\n") && request.size() < kMaxRequestBytes) {
        int error = 0;
        if (Sockets::waitReadable(fd, m_stop, 10'000, &error) != Sockets::Wait::Ready)
            return false;
        const qsizetype got = Sockets::receive(fd, chunk, sizeof chunk, &error);
        if (got == 0)
            return false;
        if (got < 0) {
            if (error == EAGAIN || error == EWOULDBLOCK)
                continue;
            return false;
        }
        request.append(chunk, got);
    }
    return true;
}

bool FaultCamera::sendBytes(int fd, const QByteArray &bytes)
{
    int error = 0;
    return Sockets::sendAll(fd, bytes.constData(), bytes.size(), m_stop, &error);
}

bool FaultCamera::sendFrame(int fd, qint64 sequence)
{
    // The clip loops while the number keeps growing: with 5 frames, number 7 shows frame 2.
    const QByteArray &jpeg = m_options.clip.at(qsizetype(sequence % m_options.clip.size()));
    return sendBytes(fd, FakeCamera::multipartPart(MakeNumberedJpeg(jpeg, int(sequence)), m_options.boundary, true));
}

FaultCamera::StreamEnd FaultCamera::stream(int fd)
{
    if (!sendBytes(fd, FakeCamera::multipartHead(m_options.boundary)))
        return StreamEnd::ClientGone;
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / m_options.framesPerSecond);
    Clock::time_point start = Clock::now();
    // A client that took long to come back still gets some good streaming before the next fault.
    m_nextFaultAt = std::max(m_nextFaultAt, start + std::chrono::milliseconds(m_options.minFaultGapMs));
    qint64 due = 0;  // frames of this run of the schedule
    for (;;) {
        const Clock::time_point dueAt = start + due * period;
        // Faults strike only between frames, when they fall no later than the next one. At 25
        // frames per second, a fault set for 2010 ms goes before the frame due at 2040 ms.
        if (m_options.faults && m_nextFaultAt <= dueAt) {
            if (!sleepUntil(m_stop, m_nextFaultAt))
                return StreamEnd::Stopped;
            Event event{pickFault(), Clock::now(), {}, -1};
            const bool keepConnection = injectFault(fd, event.fault, &event);
            if (m_stop.isSet())
                return StreamEnd::Stopped;
            // An error status is not over yet: serve() finishes it and schedules the next fault
            // once a new connection has been answered.
            if (event.fault != Fault::ErrorStatus) {
                event.returned = Clock::now();
                finishEvent(event);
                scheduleNextFault();
            }
            if (!keepConnection)
                return StreamEnd::Closed;
            // The camera was silent or busy: no burst of the frames that fell due meanwhile.
            start = Clock::now();
            due = 0;
            continue;
        }
        if (!sleepUntil(m_stop, dueAt))
            return StreamEnd::Stopped;
        const qint64 sequence = offerFrame(true);  // noted before the client can have it
        if (!sendFrame(fd, sequence))
            return m_stop.isSet() ? StreamEnd::Stopped : StreamEnd::ClientGone;
        ++m_sent;
        // Frames that fell due while this one was being taken are skipped, as a camera does.
        const qint64 now = (Clock::now() - start) / period;
        // If frame 10 was just sent and the clock stands at 14, frames 11 to 13 count as offered
        // without using up numbers, and frame 14 goes out at once. At 11 nothing was missed.
        if (now > due + 1) {
            m_offered += now - due - 1;
            due = now;
        } else {
            ++due;
        }
    }
}

bool FaultCamera::injectFault(int fd, Fault fault, Event *event)
{
    switch (fault) {
    case Fault::CutMidFrame: {
        // The cut frame was offered too, and its number is gone with it.
        const qint64 sequence = offerFrame(false);
        const QByteArray &jpeg = m_options.clip.at(qsizetype(sequence % m_options.clip.size()));
        const QByteArray part = FakeCamera::multipartPart(MakeNumberedJpeg(jpeg, int(sequence)), m_options.boundary, true);
        // The result doesn't matter, as the connection is closed either way.
        sendBytes(fd, part.left(part.size() / 2));
        return false;
    }
    case Fault::Garbage: {
        std::uniform_int_distribution<int> length(256, 32 * 1024);
        QByteArray garbage(length(m_random), Qt::Uninitialized);
        for (char &c : garbage)
            c = char(m_random());
        return sendBytes(fd, garbage);
    }
    case Fault::OversizeFrame: {
        QByteArray body(m_options.oversizeBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); i += 4096)
            body[i] = char(m_random());
        // FF D8 is the JPEG start marker, so the part begins as a picture would.
        body[0] = char(0xFF);
        body[1] = char(0xD8);
        return sendBytes(fd, FakeCamera::multipartPart(body, m_options.boundary, true));
    }
    case Fault::Stall:
        sleepUntil(m_stop, event->began + std::chrono::milliseconds(m_options.stallMs));
        return true;
    case Fault::RefuseReconnect:
        // The port stops listening before the client sees its connection end, so its next attempts are
        // refused until the port listens again.
        Sockets::closeSocket(m_listenFd);
        m_listenFd = -1;
        Sockets::shutdownBoth(fd);
        sleepUntil(m_stop, event->began + std::chrono::milliseconds(m_options.refuseMs));
        // Another process may hold the port by now, so listening is retried until it succeeds or
        // the camera is stopped.
        while (!m_stop.isSet() && !listen())
            m_stop.sleepMs(50);
        return false;
    case Fault::ErrorStatus:
        // Only sets the flag; closing this connection makes the client come back for the error
        // answer.
        m_answerWithError = true;
        event->returned = {};
        return false;
    }
    return false;
}
