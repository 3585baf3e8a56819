#pragma once

#include <QString>

#include <functional>
#include <memory>

class TCamImage;

// What a camera control needs of the thread that brings its camera's pictures in, so that the control
// can be driven by the real stream thread or, in tests, by a fake one.

// One delivered frame, lent to the owner only while it handles it: the JPEG bytes as the camera sent
// them, the picture size read from the JPEG header, and the decoded (possibly scaled) picture, or none
// when the thread did not decode.
struct CamFrameRecord
{
    const char *data = nullptr;
    int size = 0;
    int width = 0;
    int height = 0;
    TCamImage *image = nullptr;
};

// The reports of a stream thread, always delivered on the owner's thread. A frame and a dropped frame
// are handed over synchronously (the thread waits until the owner has handled them, or until the owner
// stops it); the others are posted.
class CamStreamOwner
{
public:
    virtual ~CamStreamOwner() = default;
    virtual void StreamFrame(const CamFrameRecord &frame) = 0;
    virtual void StreamDroppedFrame(const char *data, int size) = 0;
    // code: 100 to 114; socketError: the socket layer's error, or 0.
    virtual void StreamError(int code, int socketError) = 0;
    // Before the thread closes its socket, and after it has closed an open one.
    virtual void StreamClosing() = 0;
    virtual void StreamClosed() = 0;
    // 0: a single picture per answer, 1: a multipart stream.
    virtual void StreamMode(int mode) = 0;
};

// Everything a stream thread is given before it starts.
struct CamStreamSettings
{
    QString host;
    int port = 0;
    QString path;
    bool basicAuthorization = false;
    QString userName;
    QString password;
    bool useProxy = false;
    QString proxyHost;
    int proxyPort = 0;
    bool proxyBasicAuthorization = false;
    QString proxyUserName;
    QString proxyPassword;
    QString httpVersion;
    int framePause = 0;
    bool dropFrames = false;
    int responseType = 0;
    bool decode = false;
    bool scale = false;
    int width = 320;
    int height = 240;
};

// A running stream thread as its owner sees it. The setters may be called while it runs and take effect
// at the next frame. Stop (and the destructor) returns promptly in every state of the thread: it ends
// waits and blocking I/O and gives up a hand-off that the owner has not taken.
class CamStreamThread
{
public:
    virtual ~CamStreamThread() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void SetFramePause(int milliseconds) = 0;
    virtual void SetDropFrames(bool drop) = 0;
    virtual void SetDecode(bool decode) = 0;
    virtual void SetScale(bool scale) = 0;
    virtual void SetTargetSize(int width, int height) = 0;
};

// Makes a stream thread, not yet started, that reports to the owner.
using CamStreamFactory =
    std::function<std::unique_ptr<CamStreamThread>(const CamStreamSettings &settings, CamStreamOwner &owner)>;
