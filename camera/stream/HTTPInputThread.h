#pragma once

#include "StopEvent.h"
#include "stream/CamFrame.h"
#include "stream/CamStreamParser.h"
#include "stream/CamStreamSettings.h"
#include "stream/OwnerCall.h"
#include "util/CamBuff.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class WakeEvent;

// The worker thread that brings one camera's pictures in: one HTTP GET (directly or through a proxy),
// the answer cut into JPEG frames, frames paced to the frame pause, checked, decoded and scaled, then
// lent to the owner; after every failure or end of the connection it connects again until stopped: at
// once after a connection that gave frames, after a pause after one that gave none.
//
// Owner side (the camera control, on its GUI thread):
//   auto reader = std::make_unique<THTTPInputThread>(true, std::move(decoder));
//   reader->SetHost(...); ... reader->SetWindow(this, this);
//   reader->Resume(QThread::LowPriority);
//   ... setters at any time; they take effect at the next frame or connection ...
//   reader->Stop();   // prompt in every state; also done by the destructor
// Reports arrive through TCamStreamReceiver on the window's thread: frames and dropped frames
// synchronously (the reader waits for the handler, or until Stop), everything else posted. While it
// waits, the reader reads the socket on into a bounded store, so that a camera need not skip frames
// while the window's thread is busy for a moment. Stop the reader (or SetWindow(nullptr, nullptr))
// before the window object is destroyed.
//
// Every setting is read and written under the reader's lock, one field at a time; the reader reads
// them when it needs them, so changes apply from the next frame (or the next connection for the
// address settings). The connection's socket belongs to the reader thread: the owner may only shut it
// down (ShutdownSocket), never close it.
class THTTPInputThread final : private TCamStreamSource
{
public:
    static constexpr int kDefaultReceiveTimeoutMs = 20000;
    static constexpr int kReconnectPauseMs = 1000;
    static constexpr int kIdlePauseMs = 5;
    static constexpr int kStartupFailurePauseMs = 100;
    static constexpr qsizetype kMaxBufferedBytes = 0x200000;
    static constexpr qsizetype kMaxReadBytes = 0x40000;
    // What the buffer keeps of its capacity from one connection to the next: room for a large frame and
    // a read. A frame over the bound makes the buffer grow further; that memory goes again with the
    // connection the frame ended.
    static constexpr qsizetype kKeptBufferBytes = 0x100000;
    // While the owner has not yet taken a frame (its thread is busy for a moment), the reader reads on
    // into a store of its own, up to this bound, so that the camera never has to skip a frame for a short
    // stall of the owner: about 600 ms of a 1920x1080 camera at 25 frames a second.
    static constexpr qsizetype kMaxReadAheadBytes = 0x400000;
    // The kernel's receive buffer asked for at every connection (the system caps it at
    // net.core.rmem_max): what arrives while the reader itself is busy, decoding say, waits there.
    static constexpr int kSocketReceiveBytes = 0x400000;

    struct Options
    {
        int receiveTimeoutMs = kDefaultReceiveTimeoutMs;
        // Time source of the frame pause; the system clock when null.
        const Clock *clock = nullptr;
        // Tests: maps each pause the reader is about to wait (reconnect, idle, the rest of a frame pause)
        // to the time actually waited. Every wait ends at once when the reader is stopped.
        std::function<int(int requestedMs)> pauseHook;
        // The bounds above, smaller in tests: the receive buffer asked for (0: the system's own tuning)
        // and the bytes read on while a frame waits for the owner (0: none).
        int socketReceiveBytes = kSocketReceiveBytes;
        qsizetype readAheadBytes = kMaxReadAheadBytes;
    };

    // A null decoder delivers frames with size 0 x 0 and no picture; they still end at their own end
    // marker.
    explicit THTTPInputThread(bool createSuspended, std::unique_ptr<TCamFrameDecoder> decoder = nullptr);
    THTTPInputThread(bool createSuspended, std::unique_ptr<TCamFrameDecoder> decoder, Options options);
    ~THTTPInputThread() override;
    THTTPInputThread(const THTTPInputThread &) = delete;
    THTTPInputThread &operator=(const THTTPInputThread &) = delete;

    void Resume(QThread::Priority priority = QThread::InheritPriority);
    // Asks the thread to end, releases it from any wait (connect, data, pause, frame hand-off), shuts its
    // socket down and joins it. Returns within about 100 ms; a stopped reader cannot be resumed.
    void Stop();
    bool IsRunning() const;

    // Every stream setting at once (the receiver and the socket are left as they are).
    void SetSettings(const CamStreamSettings &settings);
    CamStreamSettings GetSettings() const;

    // Connection settings, read at every request build.
    void SetHost(const QString &host);
    QString GetHost() const;
    void SetPort(int port);
    int GetPort() const;
    void SetPath(const QString &path);
    QString GetPath() const;
    void SetHTTPVersion(const QString &version);
    QString GetHTTPVersion() const;
    void SetBasicAuthorization(bool on);
    bool GetBasicAuthorization() const;
    void SetUserName(const QString &userName);
    QString GetUserName() const;
    void SetPassword(const QString &password);
    QString GetPassword() const;
    void SetUseProxy(bool on);
    bool GetUseProxy() const;
    void SetProxyHost(const QString &host);
    QString GetProxyHost() const;
    void SetProxyPort(int port);
    int GetProxyPort() const;
    void SetProxyBasicAuthorization(bool on);
    bool GetProxyBasicAuthorization() const;
    void SetProxyUserName(const QString &userName);
    QString GetProxyUserName() const;
    void SetProxyPassword(const QString &password);
    QString GetProxyPassword() const;

    // Receiver of every report, called on the thread of context (usually both are the camera control).
    void SetWindow(QObject *context, TCamStreamReceiver *receiver);
    QObject *GetWindow() const;

    // Frame settings, read at every frame.
    void SetFramePause(int milliseconds);
    int GetFramePause() const;
    void SetDropFrames(bool on);
    bool GetDropFrames() const;
    // 1 = HTTP answer (single picture or multipart); any other value = raw JPEG scan.
    void SetResponseType(int type);
    int GetResponseType() const;
    void SetDecode(bool on);
    bool GetDecode() const;
    void SetScale(bool on);
    bool GetScale() const;
    void SetWidth(int width);
    int GetWidth() const;
    void SetHeight(int height);
    int GetHeight() const;
    // The detector's grid (0 x 0: none) and whether only the detector looks at the pictures; see
    // CamStreamSettings. All three at once, so that a frame never sees half a change.
    void SetAnalysis(int columns, int rows, bool analysisOnly);

    // Owner side: makes a blocked wait or read of the reader return at once.
    void ShutdownSocket();
    // The capacity of the reader's buffer as it last stood (any thread).
    qsizetype BufferCapacity() const { return m_bufferCapacity.load(); }
    // The most bytes the reader ever held read on while a frame waited for the owner (any thread).
    qsizetype ReadAheadPeak() const { return m_readAheadPeak.load(); }

private:
    // The stream settings and, under the same lock, the receiver and the connection's socket.
    struct Settings : CamStreamSettings
    {
        QObject *window = nullptr;
        TCamStreamReceiver *receiver = nullptr;
        int socket = -1;
    };

    // One field of Settings (or of the stream settings it holds) under the lock.
    template <typename T, typename Holder>
    T get(T Holder::*field) const;
    template <typename T, typename Holder>
    void set(T Holder::*field, T value);

    void Execute();
    void BuildRequest();
    bool ConnectSocket();
    bool SendRequest();
    void CloseSocket();
    bool FrameStep();
    void SleepMs(int ms);
    int ParseHttpStream() { return m_parser.ParseHttpStream(); }
    int ParseRawStream() { return m_parser.ParseRawStream(); }

    void discardSocket();
    void post(std::function<void(TCamStreamReceiver &)> report);
    // Queues the owner's handling of a frame and waits until the owner has taken it (or stops the
    // reader), reading on meanwhile; returns how long the wait took, in microseconds.
    using Handling = std::function<void(TCamStreamReceiver &, const std::function<void()> &release)>;
    qint64 handOff(Handling handle);
    void lendFrame(const TCamFrame &record);
    void lendDroppedFrame(const uchar *frame, int length);
    void readAheadWhileWaiting(const OwnerCall::Handle &call);
    void readAhead();
    int takeReadAhead();
    int endOfReadAhead();
    void dropReadAhead();
    void noteBufferCapacity() { m_bufferCapacity = m_buffer.GetCapacity(); }
    void postError(int code, int systemError);

    // TCamStreamSource
    int ReceiveToBuffer() override;
    bool Terminated() const override;
    void PostError(int code) override;
    void PostMode(TModes mode) override;

    mutable QMutex m_mutex;
    Settings m_settings;

    const Options m_options;
    const Clock &m_clock;
    std::unique_ptr<TCamFrameDecoder> m_decoder;
    std::unique_ptr<QThread> m_thread;
    StopEvent m_stop;
    // Raised when a frame hand-off ends, so that the reader waits for that beside its socket.
    std::shared_ptr<WakeEvent> m_handOffEnded;
    OwnerCall m_ownerCall;

    // Reader thread only.
    TBuffer m_buffer;
    TCamStreamParser m_parser;
    QByteArray m_request;
    quint32 m_targetAddress = 0;
    int m_targetPort = 0;
    int m_receiveTimeoutMs = kDefaultReceiveTimeoutMs;
    int m_fd = -1;
    qint64 m_lastDeliveryMs = 0;
    // When the last delivered frame came from the camera, and whether any frame was delivered yet.
    qint64 m_lastArrivalMs = 0;
    bool m_deliveredAny = false;
    // Bytes read on while a hand-off waited, oldest first, and the reads they came in with the moment of
    // each; they reach the parser read by read, as if they came from the socket only now.
    TBuffer m_ahead;
    struct AheadRead
    {
        qsizetype length = 0;
        qint64 tickMs = 0;
    };
    std::deque<AheadRead> m_aheadReads;
    // How the connection ended while reading on; told once the bytes before it are handed on.
    enum class AheadEnd { None, Closed, AvailableFailed, ReadFailed };
    AheadEnd m_aheadEnd = AheadEnd::None;
    int m_aheadError = 0;
    // When the bytes the parser got last came, when they were read on while a hand-off waited.
    std::optional<qint64> m_arrivalMs;
    // Frames cut since the connection attempt began.
    qint64 m_framesThisAttempt = 0;
    // The bytes of the frame lent last, apart from the buffer: the owner takes them by swapping, so
    // copying them is the reader's work rather than the owner's.
    QByteArray m_lentBytes;
    // A dropped frame's bytes, apart from the buffer, which grows while the owner looks at them.
    QByteArray m_droppedBytes;
    std::atomic<qsizetype> m_bufferCapacity{0};
    std::atomic<qsizetype> m_readAheadPeak{0};
};
