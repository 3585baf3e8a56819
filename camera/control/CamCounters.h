#pragma once

#include <QDateTime>
#include <QtGlobal>

// The camera control's read-only state and statistics. Counts "since the connection (re)started"
// return to 0 at a disconnect and at an image time-out; the others run from the control's creation.
struct CamCounters
{
    qint64 TrafCount = 0;
    qint64 ConnectionTrafCount = 0;
    int ConnectionSpeed = 0;
    qint64 GlobalTime = 0;
    qint64 ConnectionTime = 0;
    qint64 FramesCount = 0;
    qint64 ConnectionFrameCount = 0;
    qint64 DropFramesCount = 0;
    qint64 ConnectionDropFramesCount = 0;
    qint64 BadFramesCount = 0;
    qint64 ConnectionBadFramesCount = 0;
    qint64 ReconnectCount = 1;
    qint64 RecordFramesCount = 0;
    qint64 RecordConnectionFramesCount = 0;
    double Fps = 0;
    QDateTime StartTime;
    QDateTime LastConnectionTime;
    int LastFrameSize = 0;
    int OriginalImageWidth = 320;
    int OriginalImageHeight = 240;
    qint64 UsedDiskSpace = 0;

    // Bytes received in the current second; ConnectionSpeed takes them at each timer tick.
    qint64 BytesThisSecond = 0;
    // The frame-rate window: its start and the frames handled in it.
    QDateTime FpsWindowStart;
    qint64 FpsWindowFrames = 0;

    // A control created at `now`: everything 0, one connection counted, both times and the frame-rate
    // window starting now.
    static CamCounters StartingAt(const QDateTime &now);

    void ResetConnection();
    // A frame of the given size came in; a dropped one is counted as such too.
    void CountFrame(qint64 bytes);
    void CountDroppedFrame(qint64 bytes);
    // A handled frame enters the frame-rate window; once the window is 5 seconds old, Fps becomes its
    // count divided by 5 (whatever its real length), to 2 decimals, and a new window starts.
    void CountFrameRate(const QDateTime &now);
    // The one-second timer: the seconds run on and the bytes of the second become the speed.
    void Tick(bool connected);
    // Errors 112 to 114: a frame that arrived broken.
    void CountBadFrame();
};
