#pragma once

#include "SharedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Reading a recorded scene back: the .dat file with the stored frames one after another and the .idx
// file with one 16-byte record per frame (the frame's local time as a day number, IEEE double, and the
// frame's offset in the .dat, signed 64-bit, both little-endian). Both files are opened for reading
// only, shared with a station that may still be recording the scene, and carry the in-use mark, so
// the retention thread leaves a scene alone while it is read.
//
// Everything in the files is outside input: offsets and lengths are checked before anything is read
// or allocated, and a time that is no date becomes an unknown (invalid) time.

struct ScenePair
{
    QString indexFileName;
    QString dataFileName;
};

// Whichever file is named, the pair is <folder><name>.idx and <folder><name>.dat, the name being the
// file name without its last extension.
ScenePair SceneFilePair(const QString &fileName);

struct SceneRecord
{
    double dayNumber = 0;
    qint64 offset = 0;
};

// A record's time; invalid when the day number is not finite or lies outside the years 1 to 9999.
QDateTime SceneRecordTime(double dayNumber);

// The time a frame stays on screen at normal speed: the whole milliseconds between its record and the
// next one (absolute, truncated), 1000 when that is 1000 or more, 20 when it is 0 or either time is
// unknown.
int FrameSpanMs(const SceneRecord &record, const SceneRecord &next);
inline constexpr int kUnknownFrameSpanMs = 20;

// No stored frame is longer than the stream reader's frame bound plus the largest comment segment the
// recorder inserts; a longer range is damage, not a frame to read into memory.
extern const qint64 kMaxStoredFrameBytes;

struct SceneFrame
{
    QByteArray bytes;
    // The time of the record that starts the frame; invalid when unknown.
    QDateTime time;
    // FrameSpanMs to the next record; kUnknownFrameSpanMs for the last frame.
    int spanMs = kUnknownFrameSpanMs;
};

class SceneReader
{
public:
    static constexpr qint64 kRecordBytes = 16;

    enum class FrameResult
    {
        Read,
        NoRecord,    // the frame's own index record cannot be read
        Unreadable,  // the record is there but the frame's bytes are not (bad range, short data)
    };

    SceneReader() = default;
    SceneReader(const SceneReader &) = delete;
    SceneReader &operator=(const SceneReader &) = delete;

    // Opens both files of the pair named by either file; false when either cannot be opened as a
    // regular file.
    bool Open(const QString &fileName);
    bool OpenIndex(const QString &fileName);
    void Close();
    bool IsOpen() const { return m_index.IsOpen() && m_data.IsOpen(); }
    const ScenePair &Pair() const { return m_pair; }

    // Whole records in the index as it is now (a partial record at the end is not counted).
    qint64 RecordCount() const;
    // Record n, counted from 0; false when it is not all there.
    bool ReadRecord(qint64 n, SceneRecord *record) const;

    // Frame n, counted from 1: from record n-1's offset up to record n's offset or, for the frame
    // without a next record, up to one past its end-of-image marker. The range must lie inside the
    // .dat, run forwards and be no longer than kMaxStoredFrameBytes.
    FrameResult ReadFrame(qint64 n, SceneFrame *frame) const;

private:
    bool readFrameBytes(qint64 start, qint64 end, QByteArray *bytes) const;
    bool readLastFrameBytes(qint64 start, QByteArray *bytes) const;

    ScenePair m_pair;
    SharedFile m_index;
    SharedFile m_data;
};
