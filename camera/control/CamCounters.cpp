/*
 * Keeps a camera's running totals beside the figures of its present connection. Frames add to both
 * as they arrive, a one-second tick turns the collected bytes into a speed, and a separate window
 * yields the frame rate.
 */
#include "control/CamCounters.h"

#include "DelphiFormat.h"

#include <limits>

CamCounters CamCounters::StartingAt(const QDateTime &now)
{
    CamCounters c;
    c.StartTime = now;
    c.LastConnectionTime = now;
    c.FpsWindowStart = now;
    return c;
}

void CamCounters::ResetConnection()
{
    // The current second's bytes and the open frame-rate window are left alone.
    ConnectionTrafCount = 0;
    ConnectionTime = 0;
    ConnectionFrameCount = 0;
    ConnectionDropFramesCount = 0;
    ConnectionBadFramesCount = 0;
    RecordConnectionFramesCount = 0;
    Fps = 0;
    ConnectionSpeed = 0;
}

void CamCounters::CountBadFrame()
{
    ++BadFramesCount;
    ++ConnectionBadFramesCount;
}

void CamCounters::CountFrame(qint64 bytes)
{
    TrafCount += bytes;
    ConnectionTrafCount += bytes;
    BytesThisSecond += bytes;
    ++FramesCount;
    ++ConnectionFrameCount;
}

void CamCounters::CountDroppedFrame(qint64 bytes)
{
    // A dropped frame still cost traffic, so it is in the frame and byte counts too.
    CountFrame(bytes);
    ++DropFramesCount;
    ++ConnectionDropFramesCount;
}

void CamCounters::CountFrameRate(const QDateTime &now)
{
    ++FpsWindowFrames;
    if (MillisecondsBetween(now, FpsWindowStart) < 5000)
        return;
    // The frame closing the window is counted in it: 63 frames give 12.6.
    Fps = double(RoundHalfEven(double(FpsWindowFrames) / 5.0 * 100.0)) / 100.0;
    FpsWindowStart = now;
    FpsWindowFrames = 0;
}

void CamCounters::Tick(bool connected)
{
    ++GlobalTime;
    // A second can bring more than an int holds only in theory; the speed then stays at the top.
    ConnectionSpeed = int(qMin<qint64>(BytesThisSecond, std::numeric_limits<int>::max()));
    BytesThisSecond = 0;
    if (connected)
        ++ConnectionTime;
}
