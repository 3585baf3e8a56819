#pragma once

#include "Clock.h"
#include "stream/CamFrame.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <QMutex>
#include <QObject>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <functional>

// The completeness check and size reader of the codec unit, as a decoder for reader tests: the JPEG
// must start with FF D8 and its last D9 byte (at index 3 or later) must follow an FF.
class TestFrameDecoder final : public TCamFrameDecoder
{
public:
    struct DecodeCall
    {
        int jpegWidth, jpegHeight;
        bool scale;
        int targetWidth, targetHeight;
    };

    bool IsCompleteJpeg(const uchar *data, int size) override
    {
        ++checked;
        if (size < 4)
            return false;
        int i = size;
        while (data[i - 1] != 0xD9 && i > 4)
            --i;
        return data[0] == 0xFF && data[1] == 0xD8 && data[i - 1] == 0xD9 && data[i - 2] == 0xFF;
    }
    bool ReadJpegSize(const uchar *data, int size, int *width, int *height) override
    {
        QByteArray bytes(reinterpret_cast<const char *>(data), size);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        const QSize found = reader.size();
        if (!codecLoaded || !found.isValid())
            return false;
        *width = found.width();
        *height = found.height();
        return true;
    }
    bool CodecLoaded() override { return codecLoaded; }
    TCamImage *Decode(const uchar *, int, int jpegWidth, int jpegHeight, bool scale, int targetWidth,
                      int targetHeight) override
    {
        QMutexLocker lock(&mutex);
        calls.append({jpegWidth, jpegHeight, scale, targetWidth, targetHeight});
        return reinterpret_cast<TCamImage *>(&m_picture);
    }
    TCamImage *DecodeForAnalysis(const uchar *, int, int jpegWidth, int jpegHeight, int columns, int rows) override
    {
        QMutexLocker lock(&mutex);
        analysisCalls.append({jpegWidth, jpegHeight, columns, rows});
        return reinterpret_cast<TCamImage *>(&m_picture);
    }
    const TMotionCells *MeasureCells(QSize whole, int columns, int rows) override
    {
        QMutexLocker lock(&mutex);
        measured.append({whole.width(), whole.height(), columns, rows});
        return cells();
    }

    // What Decode lends, and what MeasureCells gives; only compared, never read.
    const TCamImage *picture() const { return reinterpret_cast<const TCamImage *>(&m_picture); }
    const TMotionCells *cells() const { return reinterpret_cast<const TMotionCells *>(&m_cells); }
    // A decode for the detector alone, or a measuring: the JPEG's or whole size and the grid.
    struct GridCall
    {
        int width, height, columns, rows;
        bool operator==(const GridCall &) const = default;
    };
    QList<GridCall> analysisCalls;
    QList<GridCall> measured;

    std::atomic<bool> codecLoaded{true};
    std::atomic<int> checked{0};
    QMutex mutex;
    QList<DecodeCall> calls;

private:
    int m_picture = 0;
    int m_cells = 0;
};

// Records every report of a reader, on the thread that runs the test's event loop.
class RecordingReceiver final : public QObject, public TCamStreamReceiver
{
public:
    enum class Kind { Frame, Dropped, Error, Closed, Closing, Mode };
    struct Event
    {
        Kind kind;
        QByteArray data;
        int code = 0;
        int width = 0;
        int height = 0;
        const TCamImage *image = nullptr;
        const TMotionCells *cells = nullptr;
        QSize analysisWhole = QSize();
    };

    void CamFrame(const TCamFrame &frame) override
    {
        events.append({Kind::Frame, bytes(frame.data, frame.size), 0, frame.width, frame.height, frame.image, frame.cells,
                       frame.analysisWhole});
        if (onFrame)
            onFrame(frame);
    }
    void CamDroppedFrame(const uchar *data, int size) override
    {
        events.append({Kind::Dropped, bytes(data, size)});
        if (onDropped)
            onDropped();
    }
    void CamError(int code, int) override { events.append({Kind::Error, {}, code}); }
    void CamClosed() override { events.append({Kind::Closed, {}}); }
    void CamClosing() override { events.append({Kind::Closing, {}}); }
    void CamMode(TModes mode) override { events.append({Kind::Mode, {}, int(mode)}); }

    int count(Kind kind) const
    {
        return int(std::count_if(events.begin(), events.end(), [kind](const Event &e) { return e.kind == kind; }));
    }
    QList<int> codes(Kind kind) const
    {
        QList<int> found;
        for (const Event &e : events) {
            if (e.kind == kind)
                found.append(e.code);
        }
        return found;
    }
    QList<QByteArray> data(Kind kind) const
    {
        QList<QByteArray> found;
        for (const Event &e : events) {
            if (e.kind == kind)
                found.append(e.data);
        }
        return found;
    }

    QList<Event> events;
    std::function<void(const TCamFrame &)> onFrame;
    std::function<void()> onDropped;

private:
    static QByteArray bytes(const uchar *data, int size)
    {
        return QByteArray(reinterpret_cast<const char *>(data), size);
    }
};

// A clock for the frame pause that moves on by one frame interval each time the reader looks at it
// (once when it starts and once per frame it cuts), so a stream of any speed plays as a camera of
// 1000 / intervalMs frames per second; pauses the reader waits move it on too.
class FrameClock final : public Clock
{
public:
    explicit FrameClock(qint64 intervalMs) : m_interval(intervalMs) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_ms.load()); }
    qint64 tickMs() const override { return m_ms.fetch_add(m_interval) + m_interval; }
    void advance(qint64 ms) { m_ms.fetch_add(ms); }
    qint64 peek() const { return m_ms.load(); }

private:
    const qint64 m_interval;
    mutable std::atomic<qint64> m_ms{1000000};
};
