/*
 * Plays scripted answers to clients on the loopback address. start() opens the listening socket
 * and runs serve() on a thread; each accepted connection has its request read and recorded, then
 * runs its script step by step until a step returns false or the script ends. The mutex guards
 * scripts, requests and counters, and m_changed announces their changes to waiting tests and
 * gates. The stop event is passed to the blocking socket calls and sleeps, so that stop() can end
 * them and join the thread.
 */
#include "FakeCamera.h"

#include "Sockets.h"

#include <arpa/inet.h>
#include <chrono>

namespace {

// Caps both the body length that is believed and the size at which reading a request ends.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;
const quint32 kLoopback = htonl(INADDR_LOOPBACK);

// The whole request's length once its head has arrived: the head and a body of Content-Length bytes.
qsizetype requestLength(const QByteArray &request)
{
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    // No empty line yet, so the length is still unknown and the caller reads on.
    if (headEnd < 0)
        return -1;
    const qsizetype bodyStart = headEnd + 4;
    for (const QByteArray &line : request.left(headEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:")) {
            bool ok = false;
            const qsizetype length = trimmed.mid(15).trimmed().toLongLong(&ok);
            // With a head of 40 bytes, "Content-Length: 5" gives 40 + 4 + 5 = 49. The cap keeps a
            // huge number from overflowing the sum; an unreadable or negative one counts as no
            // body.
            return ok && length >= 0 ? bodyStart + qMin(length, kMaxRequestBytes) : bodyStart;
        }
    }
    return bodyStart;
}

} // namespace

FakeCamera::Step FakeCamera::Step::send(QByteArray bytes, int chunkSize, int chunkDelayMs)
{
    Step step;
    step.kind = Kind::Send;
    step.bytes = std::move(bytes);
    step.chunkSize = chunkSize;
    step.chunkDelayMs = chunkDelayMs;
    return step;
}

FakeCamera::Step FakeCamera::Step::pause(int ms)
{
    Step step;
    step.kind = Kind::Pause;
    step.ms = ms;
    return step;
}

FakeCamera::Step FakeCamera::Step::hold()
{
    Step step;
    step.kind = Kind::Hold;
    return step;
}

FakeCamera::Step FakeCamera::Step::close()
{
    // A default Step is already a Close.
    return Step();
}

FakeCamera::Step FakeCamera::Step::gate()
{
    Step step;
    step.kind = Kind::Gate;
    return step;
}

FakeCamera::FakeCamera() = default;

FakeCamera::~FakeCamera()
{
    stop();
}

bool FakeCamera::start(quint16 port)
{
    int error = 0;
    m_listenFd = Sockets::listenIPv4(kLoopback, port, 16, &error);
    if (m_listenFd < 0)
        return false;
    // Read back from the socket, because with port 0 the kernel picks the number.
    m_port = Sockets::localPort(m_listenFd);
    // Started last: the thread reads the listening socket and the two settings without a lock, so
    // they must be in place before it runs.
    m_thread = std::thread([this] { serve(); });
    return true;
}

bool FakeCamera::startRefusing()
{
    // A bound socket that does not listen answers every connection attempt with a reset.
    int error = 0;
    m_listenFd = Sockets::openTcp(&error);
    if (m_listenFd < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = kLoopback;
    // The port in the address is left at 0, so the kernel picks a free one. No thread is started;
    // holding the socket is all this mode does.
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&local), sizeof local) < 0)
        return false;
    m_port = Sockets::localPort(m_listenFd);
    return true;
}

bool FakeCamera::startUnanswered()
{
    // With a backlog of 0 the kernel queues one connection; while nobody accepts it, later connection
    // attempts get no answer at all.
    int error = 0;
    m_listenFd = Sockets::listenIPv4(kLoopback, 0, 0, &error);
    if (m_listenFd < 0)
        return false;
    m_port = Sockets::localPort(m_listenFd);
    // This connection takes the one place in the queue and is kept open until stop().
    m_fillerFd = Sockets::openTcp(&error);
    return m_fillerFd >= 0
           && Sockets::connectIPv4(m_fillerFd, kLoopback, m_port, m_stop, 5000, &error) == Sockets::Wait::Ready;
}

void FakeCamera::stop()
{
    m_stop.set();
    {
        // Taking the mutex closes a gap: a gate either has yet to check its condition and sees the
        // stop, or is already waiting and gets the wake-up.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    // The join comes before the closing, as the thread may still be using the listening socket.
    if (m_thread.joinable())
        m_thread.join();
    Sockets::closeSocket(m_fillerFd);
    m_fillerFd = -1;
    Sockets::closeSocket(m_listenFd);
    m_listenFd = -1;
}

void FakeCamera::setScript(const Script &script)
{
    setScripts({script});
}

// A connection picks its script once its request has been read, so a change also reaches clients
// that are connected but have not finished sending.
void FakeCamera::setScripts(const QList<Script> &scripts)
{
    std::lock_guard lock(m_mutex);
    m_scripts = scripts;
}

void FakeCamera::releaseGate(int count)
{
    std::lock_guard lock(m_mutex);
    // Releases add up and are not lost when no gate is waiting yet: after releaseGate(2), the next
    // two gates pass at once.
    m_gatesReleased += count;
    m_changed.notify_all();
}

QList<QByteArray> FakeCamera::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeCamera::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

bool FakeCamera::waitForConnections(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Compares with the total since the camera was made, not with the number at the time of the
    // call; false means the time ran out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_connections >= count; });
}

bool FakeCamera::waitForFinishedConnections(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_finished >= count; });
}

// Unless connections are concurrent, the next client waits in the kernel's queue until the current
// one has been served and closed.
void FakeCamera::serve()
{
    for (int index = 0; !m_stop.isSet(); ++index) {
        if (m_acceptDelayMs > 0 && !m_stop.sleepMs(m_acceptDelayMs))
            break;
        int error = 0;
        const int fd = Sockets::acceptConnection(m_listenFd, m_stop, -1, &error);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            // Counted on accept, before the request is read, so a test that has waited for a
            // connection may not find its request in requests() yet.
            ++m_connections;
            m_changed.notify_all();
        }
        if (m_concurrent)
            m_connectionThreads.emplace_back([this, fd, index] { serveAndClose(fd, index); });
        else
            serveAndClose(fd, index);
    }
    // Every step of a connection ends on the stop.
    for (std::thread &thread : m_connectionThreads)
        thread.join();
    m_connectionThreads.clear();
}

void FakeCamera::serveAndClose(int fd, int index)
{
    serveConnection(fd, index);
    // Closed before it is counted, so whoever waits for finished connections does not wake while
    // the socket is still open.
    Sockets::closeSocket(fd);
    std::lock_guard lock(m_mutex);
    ++m_finished;
    m_changed.notify_all();
}

// Returns false on a stop or a socket error. A client that closes its sending side early gives
// true with whatever arrived, and its script still runs.
bool FakeCamera::readRequest(int fd, QByteArray *request)
{
    char chunk[4096];
    for (;;) {
        // Worked out anew on each pass, since the length becomes known only when the head is
        // complete.
        const qsizetype wanted = requestLength(*request);
        if ((wanted >= 0 && request->size() >= wanted) || request->size() >= kMaxRequestBytes)
            break;
        int error = 0;
        if (Sockets::waitReadable(fd, m_stop, -1, &error) != Sockets::Wait::Ready)
            return false;
        const qsizetype got = Sockets::receive(fd, chunk, sizeof chunk, &error);
        if (got == 0)
            return true;
        if (got < 0) {
            // Readiness may turn out to be false; then it waits again.
            if (error == EAGAIN || error == EWOULDBLOCK)
                continue;
            return false;
        }
        request->append(chunk, got);
    }
    return true;
}

void FakeCamera::serveConnection(int fd, int index)
{
    QByteArray request;
    const bool complete = readRequest(fd, &request);
    Script script;
    {
        std::lock_guard lock(m_mutex);
        // Recorded even when reading failed, so a test can see a partial request.
        m_requests.append(request);
        m_changed.notify_all();
        if (!m_scripts.isEmpty())
            script = m_scripts.at(qMin<qsizetype>(index, m_scripts.size() - 1));
        else
            script.steps = {Step::hold()};
    }
    if (!complete)
        return;
    for (qsizetype i = 0; i < script.steps.size() && !m_stop.isSet(); ++i) {
        if (!runStep(fd, script.steps.at(i)))
            return;
        if (i + 1 == script.steps.size() && script.loopFrom >= 0 && script.loopFrom < script.steps.size())
            i = script.loopFrom - 1;
    }
}

bool FakeCamera::runStep(int fd, const Step &step)
{
    int error = 0;
    switch (step.kind) {
    case Step::Kind::Send: {
        const qsizetype chunk = step.chunkSize > 0 ? step.chunkSize : step.bytes.size();
        // Ten bytes in chunks of 4 go out as 4, 4 and 2, with the delay before the second and
        // third. Empty bytes send nothing and count as done.
        for (qsizetype sent = 0; sent < step.bytes.size(); sent += chunk) {
            if (sent > 0 && step.chunkDelayMs > 0 && !m_stop.sleepMs(step.chunkDelayMs))
                return false;
            const qsizetype count = qMin(chunk, step.bytes.size() - sent);
            if (!Sockets::sendAll(fd, step.bytes.constData() + sent, count, m_stop, &error))
                return false;
        }
        return true;
    }
    case Step::Kind::Pause:
        return m_stop.sleepMs(step.ms);
    // Every way out returns false, so steps after a hold do not run.
    case Step::Kind::Hold: {
        // Silent until the client goes away; what it sends meanwhile is read and dropped.
        char sink[4096];
        for (;;) {
            if (Sockets::waitReadable(fd, m_stop, -1, &error) != Sockets::Wait::Ready)
                return false;
            const qsizetype got = Sockets::receive(fd, sink, sizeof sink, &error);
            if (got == 0 || (got < 0 && error != EAGAIN && error != EWOULDBLOCK))
                return false;
        }
    }
    case Step::Kind::Close:
        return false;
    case Step::Kind::Gate: {
        std::unique_lock lock(m_mutex);
        // Concurrent connections share both counters, so one release lets a single gate through,
        // whichever gets there first.
        m_changed.wait(lock, [&] { return m_stop.isSet() || m_gatesPassed < m_gatesReleased; });
        if (m_stop.isSet())
            return false;
        ++m_gatesPassed;
        return true;
    }
    }
    return false;
}

// Without the length a client can tell the end of the picture just by the close, so the script
// should then close after sending.
QByteArray FakeCamera::singleJpegAnswer(const QByteArray &jpeg, bool withLength)
{
    QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n";
    if (withLength)
        answer += "Content-Length: " + QByteArray::number(jpeg.size()) + "\r\n";
    return answer + "\r\n" + jpeg;
}

QByteArray FakeCamera::multipartHead(const QByteArray &boundary, bool quoted)
{
    const QByteArray value = quoted ? '"' + boundary + '"' : boundary;
    return "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=" + value + "\r\n\r\n";
}

FakeCamera::Script FakeCamera::repeatingStream(const QByteArray &jpeg, int pauseMs)
{
    Script script;
    script.steps = {Step::send(multipartHead("frame")), Step::send(multipartPart(jpeg, "frame", true)), Step::pause(pauseMs)};
    // Goes back to the part, so the head is sent once.
    script.loopFrom = 1;
    return script;
}

// The boundary must match the one given to multipartHead, without the leading dashes that are
// added here. The final line break separates the picture from the next boundary line.
QByteArray FakeCamera::multipartPart(const QByteArray &jpeg, const QByteArray &boundary, bool withLength)
{
    QByteArray part = "--" + boundary + "\r\nContent-Type: image/jpeg\r\n";
    if (withLength)
        part += "Content-Length: " + QByteArray::number(jpeg.size()) + "\r\n";
    return part + "\r\n" + jpeg + "\r\n";
}

QByteArray FakeCamera::chunkedBody(const QByteArray &body, int chunkSize)
{
    QByteArray out;
    const qsizetype step = chunkSize > 0 ? chunkSize : qMax<qsizetype>(body.size(), 1);
    for (qsizetype i = 0; i < body.size(); i += step) {
        const QByteArray piece = body.mid(i, step);
        // Chunk sizes are written in hexadecimal: 20 bytes in chunks of 16 give the sizes "10" and
        // "4", then the closing "0". An empty body yields the closing chunk alone.
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}
