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
#include <functional>
#include <memory>

class Clock;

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
// synchronously (the reader waits for the handler, or until Stop), everything else posted. Stop the
// reader (or SetWindow(nullptr, nullptr)) before the window object is destroyed.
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

    struct Options
    {
        int receiveTimeoutMs = kDefaultReceiveTimeoutMs;
        // Time source of the frame pause; the system clock when null.
        const Clock *clock = nullptr;
        // Tests: maps each pause the reader is about to wait (reconnect, idle, the rest of a frame pause)
        // to the time actually waited. Every wait ends at once when the reader is stopped.
        std::function<int(int requestedMs)> pauseHook;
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

    // Owner side: makes a blocked wait or read of the reader return at once.
    void ShutdownSocket();
    // The capacity of the reader's buffer as it last stood (any thread).
    qsizetype BufferCapacity() const { return m_bufferCapacity.load(); }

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
    void callOwner(std::function<void(TCamStreamReceiver &)> report);
    void lendFrame(const TCamFrame &record);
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
    // Frames cut since the connection attempt began.
    qint64 m_framesThisAttempt = 0;
    // The bytes of the frame lent last, apart from the buffer: the owner takes them by swapping, so
    // copying them is the reader's work rather than the owner's.
    QByteArray m_lentBytes;
    std::atomic<qsizetype> m_bufferCapacity{0};
};
