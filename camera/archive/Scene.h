#pragma once

#include "Clock.h"
#include "SharedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <limits>

// The writer of one open scene: the frames go into the .dat file (each camera JPEG with the comment
// segment of SceneFrame.h after its first two bytes, nothing between frames) and one 16-byte record per
// frame into the .idx file: the frame's local time as a day number (IEEE double, little-endian) and the
// offset of the frame in the .dat (signed 64-bit, little-endian).
//
// An existing pair is continued. The index is kept aligned whatever happened before: a trailing partial
// record, or records that point past the end of the .dat, are dropped when the pair is opened, and each
// record goes at the index's known end. Because a frame's data is written before its record, a writer
// killed at any moment leaves only records that point at whole frames. A write that fails part-way (a
// full disk, a failing device) keeps nothing of its frame: both files are cut back to the last frame
// that has its record, at once and, should that fail too, before the next write and at closing.
//
// Used on the camera control's thread, except that the frames may be written on a writer thread
// (TSceneWriter) given segments the control's thread built: the writer thread then alone writes, and
// the control's thread builds segments, sets what they carry and asks FilesInPlace, and reads sizes and
// errors only once the writer has done every write queued. While the scene is open its files carry the
// in-use mark of SharedFile, so the retention thread leaves them alone.
class TScene
{
public:
    static constexpr qint64 kIndexRecordSize = 16;

    // Opens or creates both files; a file that cannot be opened makes later writes fail, nothing raises.
    TScene(QString dataFileName, QString indexFileName, const Clock &clock = Clock::system());
    ~TScene();
    TScene(const TScene &) = delete;
    TScene &operator=(const TScene &) = delete;

    // Appends one frame (count >= 2 bytes of a camera JPEG) stamped with the time. True only when the
    // frame and its index record both reached the files; otherwise nothing of the frame is kept.
    bool WriteFrame(const char *bytes, qint64 count, const QDateTime &time);
    bool WriteFrame(const QByteArray &jpeg, const QDateTime &time) { return WriteFrame(jpeg.constData(), jpeg.size(), time); }
    // The same with the frame's comment segment built beforehand (CommentSegment): what a writer thread
    // does, which touches nothing of the titles, orientation or segments.
    bool WriteFrame(const char *bytes, qint64 count, const QDateTime &time, const QByteArray &segment);
    // The comment segment a frame of that time gets now (titles, orientation and the time); the frame
    // grows by its size when it is stored.
    const QByteArray &CommentSegment(const QDateTime &time) { return commentSegment(time); }

    QDateTime CreationTime() const { return m_creationTime; }
    // Where the next frame goes: the .dat length as this writer knows it.
    quint64 DataSize() const { return m_dataSize; }
    qint64 IndexSize() const { return m_indexSize; }
    const QString &DataFileName() const { return m_dataFileName; }
    const QString &IndexFileName() const { return m_indexFileName; }
    bool IsDataOpen() const { return m_data.IsOpen(); }
    bool IsIndexOpen() const { return m_index.IsOpen(); }
    // False once either file is no longer where the scene opened it (deleted, or its folder removed or
    // moved away): what is written then is out of everyone's sight.
    bool FilesInPlace() const;
    // errno of the last failure to open a file or to write a frame (ENOSPC for a full disk); 0 when
    // the last write went through.
    int LastError() const { return m_lastError; }

    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation) { m_orientation = orientation; }
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    bool RecordTitles() const { return m_recordTitles; }
    void SetRecordTitles(bool record) { m_recordTitles = record; }

private:
    void dropInvalidIndexTail();
    void cutBackToWholeFrames();
    const QByteArray &commentSegment(const QDateTime &time);

    QString m_dataFileName;
    QString m_indexFileName;
    SharedFile m_data;
    SharedFile m_index;
    QDateTime m_creationTime;
    quint64 m_dataSize = 0;
    qint64 m_indexSize = 0;
    // A failed write may have left bytes beyond the known size of that file.
    bool m_dataCut = false;
    bool m_indexCut = false;
    int m_lastError = 0;
    int m_orientation = 0;
    QString m_caption;
    bool m_recordTitles = true;

    // Frames come many times a second and the comment shows whole seconds: the segment is built once
    // per second (and whenever what it shows changes) rather than for every frame.
    struct SegmentCache
    {
        qint64 second = std::numeric_limits<qint64>::min();
        QString caption;
        int orientation = 0;
        bool recordTitles = true;
        QByteArray segment;
    } m_segmentCache;
};
