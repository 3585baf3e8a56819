/*
 * Holds the latest frames in memory, limited by age and total size, until they are written to a
 * scene or taken out. m_totalSize must match the bytes in m_frames, so every method that changes
 * the queue updates both.
 */
#include "archive/PreRecordingBuffer.h"

#include "archive/Scene.h"
#include "DelphiFormat.h"

TPreRecordingBuffer::TPreRecordingBuffer(const Clock &clock)
    : m_clock(clock)
{
}

// Drops the oldest frames until the new one fits, then stores a copy, so the caller keeps its own
// memory. A negative count must be refused because QByteArray would then measure the data as a
// zero-terminated string.
void TPreRecordingBuffer::Add(const char *bytes, qint64 count)
{
    if (!bytes || count < 0)
        return;
    const QDateTime now = m_clock.now();
    while (!m_frames.empty()) {
        const Frame &oldest = m_frames.front();
        // With a limit of 1000 and a new frame of 200 bytes, frames go until at most 800 bytes
        // remain. A frame above the limit empties the queue and is then stored alone.
        if (MillisecondsBetween(now, oldest.time) <= m_maxTimeMs && m_totalSize <= m_maxSize - count)
            break;
        m_totalSize -= oldest.bytes.size();
        m_frames.pop_front();
    }
    m_frames.push_back({QByteArray(bytes, count), now});
    m_totalSize += count;
}

// Writes oldest first with the original times. A null scene leaves the buffer untouched.
void TPreRecordingBuffer::FlushTo(TScene *scene)
{
    if (!scene)
        return;
    for (const Frame &frame : m_frames)
        scene->WriteFrame(frame.bytes, frame.time);
    Clear();
}

// Hands the frames over by swapping, without copying their bytes, and leaves the buffer empty.
std::deque<TPreRecordingBuffer::Frame> TPreRecordingBuffer::TakeFrames()
{
    std::deque<Frame> frames;
    frames.swap(m_frames);
    m_totalSize = 0;
    return frames;
}

void TPreRecordingBuffer::Clear()
{
    m_frames.clear();
    m_totalSize = 0;
}

// Values out of range are ignored, not clamped. An accepted change discards the buffered frames;
// setting the current value again keeps them.
void TPreRecordingBuffer::SetMaxTime(int milliseconds)
{
    if (milliseconds == m_maxTimeMs || milliseconds < kMinMaxTimeMs || milliseconds > kMaxMaxTimeMs)
        return;
    m_maxTimeMs = milliseconds;
    Clear();
}

void TPreRecordingBuffer::SetMaxSize(qint64 bytes)
{
    if (bytes == m_maxSize || bytes < kMinMaxSize || bytes > kMaxMaxSize)
        return;
    m_maxSize = bytes;
    Clear();
}

// An empty buffer gives a null QDateTime.
QDateTime TPreRecordingBuffer::OldestTime() const
{
    return m_frames.empty() ? QDateTime() : m_frames.front().time;
}
