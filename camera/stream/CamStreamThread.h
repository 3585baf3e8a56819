#pragma once

#include "stream/CamFrame.h"
#include "stream/CamStreamSettings.h"

#include <functional>
#include <memory>

class QObject;

// What a camera control needs of the thread that brings its camera's pictures in, so that the control
// can run on the real stream reader or, in tests, on a fake one. Reports go to the control through
// TCamStreamReceiver (CamFrame.h) on the thread of the context object.

// A stream thread as its owner sees it. The setters may be called while it runs and take effect at the
// next frame. Stop (and the destructor) returns promptly in every state of the thread: it ends waits and
// blocking I/O and gives up a frame hand-off that the owner has not taken.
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
    // The motion detector's grid (0 x 0: no detector) and whether only the detector looks at the
    // pictures (CamStreamSettings).
    virtual void SetAnalysis(int columns, int rows, bool analysisOnly) = 0;
};

// Makes a stream thread, not yet started, that reports to the receiver on the context's thread.
using CamStreamFactory = std::function<std::unique_ptr<CamStreamThread>(
    const CamStreamSettings &settings, QObject *context, TCamStreamReceiver &receiver)>;
