#include "stream/HTTPInputThread.h"

#include "Clock.h"
#include "Cp1251.h"
#include "image/JpegCodec.h"
#include "Sockets.h"
#include "stream/HandOffWaits.h"
#include "util/Base64.h"
#include "util/NetUtils.h"
#include "WakeEvent.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

THTTPInputThread::THTTPInputThread(bool createSuspended, std::unique_ptr<TCamFrameDecoder> decoder)
    : THTTPInputThread(createSuspended, std::move(decoder), Options())
{
}

THTTPInputThread::THTTPInputThread(bool createSuspended, std::unique_ptr<TCamFrameDecoder> decoder,
                                   Options options)
    : m_options(std::move(options)),
      m_clock(m_options.clock ? *m_options.clock : Clock::system()),
      m_decoder(std::move(decoder)),
      m_handOffEnded(std::make_shared<WakeEvent>()),
      m_parser(m_buffer, *this)
{
    m_ownerCall.SetWake(m_handOffEnded);
    m_thread.reset(QThread::create([this] {
        try {
            Execute();
        } catch (...) {
            // Nothing may escape the thread function; the reader simply ends.
        }
    }));
    if (!createSuspended)
        Resume();
}

THTTPInputThread::~THTTPInputThread()
{
    Stop();
}

void THTTPInputThread::Resume(QThread::Priority priority)
{
    if (!m_stop.isSet() && !m_thread->isRunning() && !m_thread->isFinished())
        m_thread->start(priority);
}

void THTTPInputThread::Stop()
{
    m_stop.set();
    m_ownerCall.Cancel();
    ShutdownSocket();
    m_thread->wait();
}

bool THTTPInputThread::IsRunning() const
{
    return m_thread->isRunning();
}

template <typename T, typename Holder>
T THTTPInputThread::get(T Holder::*field) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings.*field;
}

template <typename T, typename Holder>
void THTTPInputThread::set(T Holder::*field, T value)
{
    QMutexLocker lock(&m_mutex);
    m_settings.*field = std::move(value);
}

void THTTPInputThread::SetSettings(const CamStreamSettings &settings)
{
    QMutexLocker lock(&m_mutex);
    static_cast<CamStreamSettings &>(m_settings) = settings;
}

CamStreamSettings THTTPInputThread::GetSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

void THTTPInputThread::SetHost(const QString &host) { set(&Settings::host, host); }
QString THTTPInputThread::GetHost() const { return get(&Settings::host); }
void THTTPInputThread::SetPort(int port) { set(&Settings::port, port); }
int THTTPInputThread::GetPort() const { return get(&Settings::port); }
void THTTPInputThread::SetPath(const QString &path) { set(&Settings::path, path); }
QString THTTPInputThread::GetPath() const { return get(&Settings::path); }
void THTTPInputThread::SetHTTPVersion(const QString &version) { set(&Settings::httpVersion, version); }
QString THTTPInputThread::GetHTTPVersion() const { return get(&Settings::httpVersion); }
void THTTPInputThread::SetBasicAuthorization(bool on) { set(&Settings::basicAuthorization, on); }
bool THTTPInputThread::GetBasicAuthorization() const { return get(&Settings::basicAuthorization); }
void THTTPInputThread::SetUserName(const QString &userName) { set(&Settings::userName, userName); }
QString THTTPInputThread::GetUserName() const { return get(&Settings::userName); }
void THTTPInputThread::SetPassword(const QString &password) { set(&Settings::password, password); }
QString THTTPInputThread::GetPassword() const { return get(&Settings::password); }
void THTTPInputThread::SetUseProxy(bool on) { set(&Settings::useProxy, on); }
bool THTTPInputThread::GetUseProxy() const { return get(&Settings::useProxy); }
void THTTPInputThread::SetProxyHost(const QString &host) { set(&Settings::proxyHost, host); }
QString THTTPInputThread::GetProxyHost() const { return get(&Settings::proxyHost); }
void THTTPInputThread::SetProxyPort(int port) { set(&Settings::proxyPort, port); }
int THTTPInputThread::GetProxyPort() const { return get(&Settings::proxyPort); }
void THTTPInputThread::SetProxyBasicAuthorization(bool on) { set(&Settings::proxyBasicAuthorization, on); }
bool THTTPInputThread::GetProxyBasicAuthorization() const { return get(&Settings::proxyBasicAuthorization); }
void THTTPInputThread::SetProxyUserName(const QString &userName) { set(&Settings::proxyUserName, userName); }
QString THTTPInputThread::GetProxyUserName() const { return get(&Settings::proxyUserName); }
void THTTPInputThread::SetProxyPassword(const QString &password) { set(&Settings::proxyPassword, password); }
QString THTTPInputThread::GetProxyPassword() const { return get(&Settings::proxyPassword); }
void THTTPInputThread::SetFramePause(int milliseconds) { set(&Settings::framePause, milliseconds); }
int THTTPInputThread::GetFramePause() const { return get(&Settings::framePause); }
void THTTPInputThread::SetDropFrames(bool on) { set(&Settings::dropFrames, on); }
bool THTTPInputThread::GetDropFrames() const { return get(&Settings::dropFrames); }
void THTTPInputThread::SetResponseType(int type) { set(&Settings::responseType, type); }
int THTTPInputThread::GetResponseType() const { return get(&Settings::responseType); }
void THTTPInputThread::SetDecode(bool on) { set(&Settings::decode, on); }
bool THTTPInputThread::GetDecode() const { return get(&Settings::decode); }
void THTTPInputThread::SetScale(bool on) { set(&Settings::scale, on); }
bool THTTPInputThread::GetScale() const { return get(&Settings::scale); }
void THTTPInputThread::SetWidth(int width) { set(&Settings::width, width); }
int THTTPInputThread::GetWidth() const { return get(&Settings::width); }
void THTTPInputThread::SetHeight(int height) { set(&Settings::height, height); }
int THTTPInputThread::GetHeight() const { return get(&Settings::height); }

void THTTPInputThread::SetAnalysis(int columns, int rows, bool analysisOnly)
{
    QMutexLocker lock(&m_mutex);
    m_settings.analysisColumns = columns;
    m_settings.analysisRows = rows;
    m_settings.analysisOnly = analysisOnly;
}

void THTTPInputThread::SetWindow(QObject *context, TCamStreamReceiver *receiver)
{
    QMutexLocker lock(&m_mutex);
    m_settings.window = receiver ? context : nullptr;
    m_settings.receiver = context ? receiver : nullptr;
}

QObject *THTTPInputThread::GetWindow() const
{
    return get(&Settings::window);
}

void THTTPInputThread::ShutdownSocket()
{
    // Under the lock, so the reader cannot close the socket (and the number be reused) in between.
    QMutexLocker lock(&m_mutex);
    Sockets::shutdownBoth(m_settings.socket);
}

// Queued while the lock is held: once SetWindow has replaced a window, nothing more is queued to it.
void THTTPInputThread::post(std::function<void(TCamStreamReceiver &)> report)
{
    QMutexLocker lock(&m_mutex);
    if (!m_settings.window)
        return;
    QMetaObject::invokeMethod(
        m_settings.window,
        [receiver = m_settings.receiver, report = std::move(report)] {
            try {
                report(*receiver);
            } catch (...) {
                // Handlers run inside the owner's event loop; nothing may escape into it.
            }
        },
        Qt::QueuedConnection);
}

qint64 THTTPInputThread::handOff(Handling handle)
{
    const auto queuedAt = std::chrono::steady_clock::now();
    OwnerCall::Handle call;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings.window)
            return 0;
        TCamStreamReceiver *receiver = m_settings.receiver;
        call = m_ownerCall.Queue(m_settings.window,
                                 OwnerCall::Releasing([receiver, handle = std::move(handle)](
                                                          const std::function<void()> &release) {
                                     handle(*receiver, release);
                                 }));
    }
    // Waited for without the lock, since the owner's handler may use the setters meanwhile, and reading
    // on: a camera whose frames are not read for a while has to skip some.
    readAheadWhileWaiting(call);
    m_ownerCall.Wait(call);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - queuedAt).count();
}

void THTTPInputThread::lendFrame(const TCamFrame &record)
{
    // By value: an owner that stops the reader inside the handler still reads a valid record. Until the
    // owner has taken what it keeps of the frame: the bytes and the picture are reused after.
    const qint64 waitedUs = handOff([frame = record](TCamStreamReceiver &receiver,
                                                      const std::function<void()> &release) mutable {
        frame.release = release;
        receiver.CamFrame(frame);
    });
    HandOffWaits::Note(waitedUs);
}

void THTTPInputThread::lendDroppedFrame(const uchar *frame, int length)
{
    // Apart from the buffer, which may move while the reader reads on.
    m_droppedBytes.resize(length);
    std::memcpy(m_droppedBytes.data(), frame, size_t(length));
    const auto *data = reinterpret_cast<const uchar *>(m_droppedBytes.constData());
    handOff([data, length](TCamStreamReceiver &receiver, const std::function<void()> &) {
        receiver.CamDroppedFrame(data, length);
    });
}

void THTTPInputThread::readAheadWhileWaiting(const OwnerCall::Handle &call)
{
    if (m_options.readAheadBytes <= 0)
        return;
    for (;;) {
        // Cleared before looking, so that an end that comes meanwhile still wakes the wait below.
        m_handOffEnded->clear();
        if (OwnerCall::Finished(call) || Terminated())
            return;
        const bool room = m_fd >= 0 && m_aheadEnd == AheadEnd::None && m_ahead.GetLength() < m_options.readAheadBytes;
        int error = 0;
        switch (Sockets::waitReadableOrWoken(room ? m_fd : -1, m_stop, *m_handOffEnded, &error)) {
        case Sockets::Wait::Ready:
            readAhead();
            break;
        case Sockets::Wait::Woken:
            break;
        case Sockets::Wait::Stopped:
            return;
        case Sockets::Wait::TimedOut:
        case Sockets::Wait::Failed:
            // Nothing to read on with: the hand-off is simply waited for.
            return;
        }
    }
}

void THTTPInputThread::readAhead()
{
    int error = 0;
    qsizetype available = 0;
    if (!Sockets::availableBytes(m_fd, &available, &error)) {
        m_aheadEnd = AheadEnd::AvailableFailed;
        m_aheadError = error;
        return;
    }
    if (available == 0) {
        m_aheadEnd = AheadEnd::Closed;
        return;
    }
    qsizetype total = 0;
    while (available > 0 && m_ahead.GetLength() < m_options.readAheadBytes) {
        const qsizetype room = qBound<qsizetype>(1, qMin(available, m_options.readAheadBytes - m_ahead.GetLength()),
                                                 kMaxReadBytes);
        m_ahead.Reserve(room);
        char *into = reinterpret_cast<char *>(m_ahead.WritePosition() - room);
        const qsizetype got = Sockets::receive(m_fd, into, room, &error);
        m_ahead.Unreserve(room - qMax<qsizetype>(got, 0));
        if (got < 0) {
            if (error != EAGAIN && error != EWOULDBLOCK) {
                m_aheadEnd = AheadEnd::ReadFailed;
                m_aheadError = error;
            }
            break;
        }
        if (got == 0) {
            m_aheadEnd = AheadEnd::Closed;
            break;
        }
        total += got;
        available -= got;
    }
    // The bytes come before the end they may have met.
    if (total > 0)
        m_aheadReads.push_back({total, m_clock.tickMs()});
    if (m_ahead.GetLength() > m_readAheadPeak.load())
        m_readAheadPeak = m_ahead.GetLength();
}

int THTTPInputThread::takeReadAhead()
{
    AheadRead &read = m_aheadReads.front();
    const qsizetype n = qMin(read.length, kMaxBufferedBytes - m_buffer.GetLength());
    m_buffer.Append(m_ahead.ReadPosition(), n);
    noteBufferCapacity();
    m_ahead.Skip(n);
    m_arrivalMs = read.tickMs;
    read.length -= n;
    if (read.length == 0)
        m_aheadReads.pop_front();
    if (m_ahead.GetLength() == 0) {
        // What a long stall made the store grow to goes back once it is read.
        m_ahead.Clear();
        m_ahead.ShrinkTo(kKeptBufferBytes);
    }
    return int(n);
}

int THTTPInputThread::endOfReadAhead()
{
    const AheadEnd end = m_aheadEnd;
    m_aheadEnd = AheadEnd::None;
    switch (end) {
    case AheadEnd::Closed:
        CloseSocket();
        return 0;
    case AheadEnd::AvailableFailed:
        postError(camErrAvailable, m_aheadError);
        return -1;
    case AheadEnd::ReadFailed:
        postError(camErrRead, m_aheadError);
        return -1;
    case AheadEnd::None:
        break;
    }
    return -1;
}

void THTTPInputThread::dropReadAhead()
{
    m_ahead.Clear();
    m_ahead.ShrinkTo(kKeptBufferBytes);
    m_aheadReads.clear();
    m_aheadEnd = AheadEnd::None;
    m_arrivalMs.reset();
}

void THTTPInputThread::postError(int code, int systemError)
{
    post([code, systemError](TCamStreamReceiver &r) { r.CamError(code, systemError); });
}

void THTTPInputThread::PostError(int code)
{
    postError(code, 0);
}

void THTTPInputThread::PostMode(TModes mode)
{
    post([mode](TCamStreamReceiver &r) { r.CamMode(mode); });
}

bool THTTPInputThread::Terminated() const
{
    return m_stop.isSet();
}

void THTTPInputThread::SleepMs(int ms)
{
    const int actual = m_options.pauseHook ? m_options.pauseHook(ms) : ms;
    m_stop.sleepMs(actual);
}

void THTTPInputThread::Execute()
{
    if (!m_stop.isValid()) {
        // Without its stop event the reader could not be stopped promptly, so it does not start.
        SleepMs(kStartupFailurePauseMs);
        postError(camErrStartup, m_stop.creationError());
        return;
    }
    m_lastDeliveryMs = m_clock.tickMs();
    while (!Terminated()) {
        try {
            BuildRequest();
            if (!ConnectSocket()) {
                CloseSocket();
                SleepMs(kReconnectPauseMs);
                continue;
            }
            if (!SendRequest()) {
                SleepMs(kReconnectPauseMs);
                CloseSocket();
                continue;
            }
            m_framesThisAttempt = 0;
            while (!Terminated() && FrameStep()) {
            }
            CloseSocket();
            // An answer that gave no frame (a refused login, an error status, a type that cannot be read,
            // a close right after the headers) will most likely come again: the next attempt waits as
            // after a refused connection, so that a camera that locks an account after failed logins
            // does not see hundreds of them a second.
            if (m_framesThisAttempt == 0 && !Terminated())
                SleepMs(kReconnectPauseMs);
        } catch (const std::exception &) {
            // Out of memory and the like end this attempt only.
            CloseSocket();
            SleepMs(kIdlePauseMs);
        }
    }
    discardSocket();
}

void THTTPInputThread::BuildRequest()
{
    m_buffer.Clear();
    m_buffer.ShrinkTo(kKeptBufferBytes);
    noteBufferCapacity();
    dropReadAhead();
    const QString host = GetHost();
    const QString port = QString::number(GetPort());
    const QString path = GetPath();
    const QString version = GetHTTPVersion();
    const bool useProxy = GetUseProxy();

    QByteArray request;
    if (useProxy)
        request += "GET http://" + toCp1251(host) + ':' + toCp1251(port) + toCp1251(path);
    else
        request += "GET " + toCp1251(path);
    request += " HTTP/" + toCp1251(version) + "\r\n";
    request += "Host: " + toCp1251(host) + ':' + toCp1251(port) + "\r\n";
    request += "User-Agent: Mozilla/5.0\r\n";
    request += "Accept: */*\r\n";
    request += "Connection: close\r\n";
    if (GetBasicAuthorization())
        request += "Authorization: Basic " + BasicCredentials(GetUserName(), GetPassword()) + "\r\n";
    if (useProxy && GetProxyBasicAuthorization())
        request += "Proxy-Authorization: Basic " + BasicCredentials(GetProxyUserName(), GetProxyPassword()) + "\r\n";
    request += "\r\n";
    m_request = request;

    m_targetAddress = ResolveHost(useProxy ? GetProxyHost() : host, m_stop);
    m_targetPort = useProxy ? GetProxyPort() : GetPort();

    m_receiveTimeoutMs = m_options.receiveTimeoutMs;
    m_parser.ClearMultipart();
    PostMode(SINGLE_JPEG);
    m_parser.ResetState();
    discardSocket();
}

bool THTTPInputThread::ConnectSocket()
{
    if (m_targetAddress == kInAddrNone || m_targetPort < 0 || m_targetPort > 0xFFFF || Terminated())
        return false;
    int error = 0;
    const int fd = Sockets::openTcp(&error);
    if (fd < 0)
        return false;
    m_fd = fd;
    set(&Settings::socket, fd);
    if (m_options.socketReceiveBytes > 0)
        Sockets::setReceiveBuffer(fd, m_options.socketReceiveBytes);
    // No limit of our own: the system's connect time-out ends a connection that never answers.
    if (Sockets::connectIPv4(fd, m_targetAddress, quint16(m_targetPort), m_stop, -1, &error)
        != Sockets::Wait::Ready) {
        discardSocket();
        return false;
    }
    return true;
}

bool THTTPInputThread::SendRequest()
{
    int error = 0;
    if (!Sockets::sendAll(m_fd, m_request.constData(), m_request.size(), m_stop, &error)) {
        if (!Terminated())
            postError(camErrSend, error);
        CloseSocket();
        return false;
    }
    m_parser.ResetState();
    return true;
}

int THTTPInputThread::ReceiveToBuffer()
{
    for (;;) {
        if (Terminated())
            return -1;
        // The reader never holds much more than this: a frame larger than that ends the connection.
        if (m_buffer.GetLength() >= kMaxBufferedBytes)
            return -1;
        // What was read on while a frame waited for the owner comes first, and then how the
        // connection ended meanwhile, if it did.
        if (!m_aheadReads.empty())
            return takeReadAhead();
        if (m_aheadEnd != AheadEnd::None)
            return endOfReadAhead();
        if (m_fd < 0)
            return -1;
        m_arrivalMs.reset();
        int error = 0;
        switch (Sockets::waitReadable(m_fd, m_stop, m_receiveTimeoutMs, &error)) {
        case Sockets::Wait::Ready:
            break;
        case Sockets::Wait::Stopped:
            return -1;
        case Sockets::Wait::TimedOut:
            postError(camErrTimeout, ETIMEDOUT);
            return -1;
        case Sockets::Wait::Failed:
        case Sockets::Wait::Woken:
            postError(camErrWait, error);
            return -1;
        }
        qsizetype available = 0;
        if (!Sockets::availableBytes(m_fd, &available, &error)) {
            postError(camErrAvailable, error);
            return -1;
        }
        if (available == 0) {
            CloseSocket();
            return 0;
        }
        qsizetype total = 0;
        // Frames that waited in the socket are handed on before more is read: the bound is for one
        // frame, not for several that came together.
        while (available > 0 && m_buffer.GetLength() < kMaxBufferedBytes) {
            const qsizetype room = qBound<qsizetype>(1, available, kMaxReadBytes);
            m_buffer.Reserve(room);
            noteBufferCapacity();
            char *into = reinterpret_cast<char *>(m_buffer.WritePosition() - room);
            const qsizetype got = Sockets::receive(m_fd, into, room, &error);
            m_buffer.Unreserve(room - qMax<qsizetype>(got, 0));
            if (got < 0) {
                if (error == EAGAIN || error == EWOULDBLOCK)
                    break;
                postError(camErrRead, error);
                return -1;
            }
            if (got == 0) {
                CloseSocket();
                return 0;
            }
            total += got;
            available -= got;
        }
        if (total > 0)
            return int(total);
    }
}

void THTTPInputThread::discardSocket()
{
    dropReadAhead();
    if (m_fd < 0)
        return;
    set(&Settings::socket, -1);
    Sockets::closeSocket(m_fd);
    m_fd = -1;
}

void THTTPInputThread::CloseSocket()
{
    post([](TCamStreamReceiver &r) { r.CamClosing(); });
    dropReadAhead();
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    set(&Settings::socket, -1);
    Sockets::shutdownBoth(fd);
    Sockets::closeSocket(fd);
    m_fd = -1;
    m_parser.ResetState();
    post([](TCamStreamReceiver &r) { r.CamClosed(); });
}

bool THTTPInputThread::FrameStep()
{
    int length = GetResponseType() == 1 ? ParseHttpStream() : ParseRawStream();
    if (length <= 0) {
        SleepMs(kIdlePauseMs);
        return length == 0;
    }
    const uchar *frame = m_buffer.Take(length);
    ++m_framesThisAttempt;

    const qint64 now = m_clock.tickMs();
    const qint64 arrived = m_arrivalMs.value_or(now);
    const qint64 elapsed = qAbs(now - m_lastDeliveryMs);
    const int framePause = GetFramePause();
    // The pause is kept between deliveries, or between the moments the frames came from the camera: a
    // frame that waited in the reader while its owner was busy is not early for having waited. The
    // first frame is never held back: no frame came before it.
    if (m_deliveredAny && elapsed < framePause && qAbs(arrived - m_lastArrivalMs) < framePause) {
        if (GetDropFrames()) {
            lendDroppedFrame(frame, length);
        } else if (GetResponseType() == 1 && !m_parser.Multipart()) {
            // One picture per connection: waiting out the pause saves fetching pictures nobody sees.
            // A stream is read on instead and its early frames dropped, so that the next frame shown
            // is a fresh one rather than one that waited in the socket during the pause.
            SleepMs(int(framePause - elapsed));
        }
        return true;
    }

    // The frame is the picture alone: a part may run on past its end marker (the line end before the
    // next boundary, or what a wrong length took in), and a part without its end marker is no frame.
    const qsizetype pictureLength = JpegEndOffset(frame, length);
    if (pictureLength < 0 || (m_decoder && !m_decoder->IsCompleteJpeg(frame, int(pictureLength)))) {
        postError(camErrIncompleteJpeg, 0);
        return true;
    }
    length = int(pictureLength);
    m_lentBytes.resize(length);
    std::memcpy(m_lentBytes.data(), frame, size_t(length));
    TCamFrame record;
    record.data = reinterpret_cast<const uchar *>(m_lentBytes.constData());
    record.size = length;
    record.swappableBytes = &m_lentBytes;
    if (m_decoder && !m_decoder->ReadJpegSize(frame, length, &record.width, &record.height))
        record.width = record.height = 0;
    if (m_decoder && GetDecode() && m_decoder->CodecLoaded()) {
        const CamStreamSettings s = GetSettings();
        const bool analysis = s.analysisColumns > 0 && s.analysisRows > 0;
        if (analysis && s.analysisOnly) {
            record.swappable = m_decoder->DecodeForAnalysis(frame, length, record.width, record.height,
                                                            s.analysisColumns, s.analysisRows);
            record.analysisWhole = QSize(record.width, record.height);
        } else {
            record.swappable = m_decoder->Decode(frame, length, record.width, record.height, s.scale, s.width, s.height);
        }
        record.image = record.swappable;
        // Measured here, where it costs the GUI thread nothing and scales with the cameras.
        if (record.image && analysis)
            record.cells = m_decoder->MeasureCells(record.analysisWhole, s.analysisColumns, s.analysisRows);
    }
    m_lastDeliveryMs = now;
    m_lastArrivalMs = arrived;
    m_deliveredAny = true;
    lendFrame(record);
    return true;
}
