#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QDateTime>

#include <deque>

class TScene;

// The pre-alarm buffer: copies of the latest camera frames, bounded by the age of the oldest one and by
// their total size, written into a scene when recording starts so the scene begins before the event.
// Used on the camera control's thread only.
class TPreRecordingBuffer
{
public:
    static constexpr int kDefaultMaxTimeMs = 2000;
    static constexpr int kMinMaxTimeMs = 1000;
    static constexpr int kMaxMaxTimeMs = 60000;
    static constexpr qint64 kDefaultMaxSize = 33554432;
    static constexpr qint64 kMinMaxSize = 1048576;
    static constexpr qint64 kMaxMaxSize = 1073741824;

    explicit TPreRecordingBuffer(const Clock &clock = Clock::system());

    // Buffers a copy of the frame stamped with the current time, first dropping the oldest frames that
    // are more than MaxTime old or that would take the total past MaxSize.
    void Add(const char *bytes, qint64 count);
    void Add(const QByteArray &jpeg) { Add(jpeg.constData(), jpeg.size()); }

    struct Frame
    {
        QByteArray bytes;
        QDateTime time;
    };

    // Writes every frame, oldest first, with its own time, then empties the buffer. Without a scene the
    // frames stay. Failed writes are not reported.
    void FlushTo(TScene *scene);
    // The frames FlushTo would write, oldest first, handed over; the buffer is empty afterwards.
    std::deque<Frame> TakeFrames();
    void Clear();

    int MaxTime() const { return m_maxTimeMs; }
    // A value equal to the current one or outside the accepted range is ignored; an accepted one empties
    // the buffer.
    void SetMaxTime(int milliseconds);
    qint64 MaxSize() const { return m_maxSize; }
    void SetMaxSize(qint64 bytes);

    int Count() const { return int(m_frames.size()); }
    qint64 TotalSize() const { return m_totalSize; }
    // Invalid when the buffer is empty.
    QDateTime OldestTime() const;

private:
    const Clock &m_clock;
    std::deque<Frame> m_frames;
    qint64 m_totalSize = 0;
    int m_maxTimeMs = kDefaultMaxTimeMs;
    qint64 m_maxSize = kDefaultMaxSize;
};
