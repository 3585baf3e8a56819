#include "archive/Scene.h"

#include "archive/SceneFrame.h"
#include "DelphiFormat.h"
#include "util/FilesUtils.h"

#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <cerrno>

namespace {

// The retention thread removes emptied folders; one may vanish between the camera control creating it
// and us creating the files in it.
bool openInFolder(SharedFile &file, const QString &path)
{
    if (file.Open(path))
        return true;
    if (file.LastError() != ENOENT || !CreateDirectoryTree(QFileInfo(path).path()))
        return false;
    return file.Open(path);
}

QByteArray indexRecord(const QDateTime &time, quint64 offset)
{
    QByteArray record(TScene::kIndexRecordSize, Qt::Uninitialized);
    qToLittleEndian(std::bit_cast<quint64>(DateTimeToDayNumber(time)), record.data());
    qToLittleEndian(qint64(offset), record.data() + 8);
    return record;
}

} // namespace

TScene::TScene(QString dataFileName, QString indexFileName, const Clock &clock)
    : m_dataFileName(std::move(dataFileName))
    , m_indexFileName(std::move(indexFileName))
{
    if (!openInFolder(m_data, m_dataFileName))
        m_lastError = m_data.LastError();
    if (!openInFolder(m_index, m_indexFileName) && m_lastError == 0)
        m_lastError = m_index.LastError();
    m_dataSize = quint64(qMax<qint64>(m_data.Size(), 0));
    m_indexSize = qMax<qint64>(m_index.Size(), 0);
    dropInvalidIndexTail();
    m_creationTime = clock.now();
    m_data.SetTimes(m_creationTime);
    m_index.SetTimes(m_creationTime);
}

TScene::~TScene()
{
    cutBackToWholeFrames();
}

bool TScene::FilesInPlace() const
{
    return m_data.IsLinkedAt(m_dataFileName) && m_index.IsLinkedAt(m_indexFileName);
}

void TScene::dropInvalidIndexTail()
{
    if (!m_index.IsOpen())
        return;
    const qint64 whole = m_indexSize - m_indexSize % kIndexRecordSize;
    qint64 keep = whole;
    // A record is only valid when its frame starts inside the data we have; after a crash at most the
    // last few can be wrong, so look from the end.
    while (keep > 0) {
        char record[kIndexRecordSize];
        if (m_index.ReadAt(keep - kIndexRecordSize, record, kIndexRecordSize) != kIndexRecordSize)
            break;
        const qint64 offset = qFromLittleEndian<qint64>(record + 8);
        if (offset >= 0 && quint64(offset) < m_dataSize)
            break;
        keep -= kIndexRecordSize;
    }
    if (keep != m_indexSize && m_index.Truncate(keep))
        m_indexSize = keep;
}

const QByteArray &TScene::commentSegment(const QDateTime &time)
{
    SegmentCache &cache = m_segmentCache;
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    // A whole second may be midnight, whose text leaves the time out: such a frame is never cached.
    const bool wholeSecond = ms - second * 1000 == 0;
    if (wholeSecond || second != cache.second || cache.caption != m_caption || cache.orientation != m_orientation
        || cache.recordTitles != m_recordTitles) {
        cache.segment = FrameCommentSegment(FrameCommentText({m_recordTitles, m_caption, m_orientation, time}));
        cache.second = wholeSecond ? std::numeric_limits<qint64>::min() : second;
        cache.caption = m_caption;
        cache.orientation = m_orientation;
        cache.recordTitles = m_recordTitles;
    }
    return cache.segment;
}

bool TScene::WriteFrame(const char *bytes, qint64 count, const QDateTime &time)
{
    if (!bytes || count < 2)
        return false;
    return WriteFrame(bytes, count, time, commentSegment(time));
}

bool TScene::WriteFrame(const char *bytes, qint64 count, const QDateTime &time, const QByteArray &segment)
{
    if (!bytes || count < 2)
        return false;
    if (!m_data.IsOpen()) {
        m_lastError = EBADF;
        return false;
    }
    // What a failed write left beyond the last whole frame goes first, so that a shorter frame
    // written over it cannot leave its tail behind.
    cutBackToWholeFrames();
    const quint64 offset = m_dataSize;
    // The frame's first two bytes, the comment, the rest of the frame: one gathered write.
    const bool dataWritten =
        m_data.WriteAt(qint64(offset), {{bytes, 2}, {segment.constData(), segment.size()}, {bytes + 2, count - 2}});
    const QByteArray record = indexRecord(time, offset);
    if (dataWritten && m_index.IsOpen() && m_index.WriteAt(m_indexSize, record.constData(), record.size())) {
        m_dataSize += quint64(count + segment.size());
        m_indexSize += kIndexRecordSize;
        m_lastError = 0;
        return true;
    }
    m_lastError = !dataWritten ? m_data.LastError() : m_index.IsOpen() ? m_index.LastError() : EBADF;
    // A frame that did not reach both files is not kept, in part or whole: the files end at the last
    // frame that has its record.
    m_dataCut = true;
    m_indexCut = m_index.IsOpen();
    cutBackToWholeFrames();
    return false;
}

void TScene::cutBackToWholeFrames()
{
    if (m_dataCut && m_data.Truncate(qint64(m_dataSize)))
        m_dataCut = false;
    if (m_indexCut && m_index.Truncate(m_indexSize))
        m_indexCut = false;
}
