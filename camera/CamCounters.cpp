/*
 * Keeps a camera's counters in two scopes, overall and for the current connection; bad frames are
 * counted in both.
 */
#include "CamCounters.h"

CamCounters CamCounters::StartingAt(const QDateTime &now)
{
    CamCounters c;
    c.StartTime = now;
    c.LastConnectionTime = now;
    c.FpsWindowStart = now;
    return c;
}

// Clears only the connection's figures; the overall bad frame count and the start times are kept.
void CamCounters::ResetConnection()
{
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
