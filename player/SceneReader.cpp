#include "SceneReader.h"

#include "archive/SceneFrame.h"
#include "DelphiFormat.h"
#include "image/JpegCodec.h"
#include "stream/HTTPInputThread.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace {

// Day numbers of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDayNumber = -693593.0;
constexpr double kEndDayNumber = 2958466.0;

// The comment segment: marker, length and at most kMaxFrameCommentBytes of text.
constexpr qint64 kMaxCommentSegmentBytes = 4 + kMaxFrameCommentBytes;

// The first piece read of a frame that ends at its end marker; most frames fit.
constexpr qint64 kFirstLastFrameRead = 256 * 1024;

} // namespace

const qint64 kMaxStoredFrameBytes = THTTPInputThread::kMaxBufferedBytes + kMaxCommentSegmentBytes;

ScenePair SceneFilePair(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = fileName.left(slash + 1);
    QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return {folder + name + QStringLiteral(".idx"), folder + name + QStringLiteral(".dat")};
}

QDateTime SceneRecordTime(double dayNumber)
{
    if (!std::isfinite(dayNumber) || dayNumber < kFirstDayNumber || dayNumber >= kEndDayNumber)
        return {};
    const QDateTime time = DayNumberToDateTime(dayNumber);
    return time.date().year() >= 1 && time.date().year() <= 9999 ? time : QDateTime();
}

int FrameSpanMs(const SceneRecord &record, const SceneRecord &next)
{
    const QDateTime from = SceneRecordTime(record.dayNumber);
    const QDateTime to = SceneRecordTime(next.dayNumber);
    if (!from.isValid() || !to.isValid())
        return kUnknownFrameSpanMs;
    const qint64 span = MillisecondsBetween(from, to);
    if (span == 0)
        return kUnknownFrameSpanMs;
    return int(qMin<qint64>(span, 1000));
}

bool SceneReader::Open(const QString &fileName)
{
    Close();
    m_pair = SceneFilePair(fileName);
    if (!m_index.OpenForReading(m_pair.indexFileName) || !m_data.OpenForReading(m_pair.dataFileName)) {
        Close();
        return false;
    }
    return true;
}

bool SceneReader::OpenIndex(const QString &fileName)
{
    Close();
    m_pair = SceneFilePair(fileName);
    return m_index.OpenForReading(m_pair.indexFileName);
}

void SceneReader::Close()
{
    m_index.Close();
    m_data.Close();
}

qint64 SceneReader::RecordCount() const
{
    const qint64 size = m_index.Size();
    return size > 0 ? size / kRecordBytes : 0;
}

bool SceneReader::ReadRecord(qint64 n, SceneRecord *record) const
{
    if (n < 0 || n > RecordCount() - 1)
        return false;
    uchar raw[kRecordBytes];
    if (m_index.ReadAt(n * kRecordBytes, reinterpret_cast<char *>(raw), kRecordBytes) != kRecordBytes)
        return false;
    record->dayNumber = std::bit_cast<double>(qFromLittleEndian<quint64>(raw));
    record->offset = qFromLittleEndian<qint64>(raw + 8);
    return true;
}

SceneReader::FrameResult SceneReader::ReadFrame(qint64 n, SceneFrame *frame) const
{
    SceneRecord record, next;
    if (n < 1 || !ReadRecord(n - 1, &record))
        return FrameResult::NoRecord;
    QByteArray bytes;
    int spanMs = kUnknownFrameSpanMs;
    if (ReadRecord(n, &next)) {
        spanMs = FrameSpanMs(record, next);
        if (!readFrameBytes(record.offset, next.offset, &bytes))
            return FrameResult::Unreadable;
    } else if (!readLastFrameBytes(record.offset, &bytes)) {
        return FrameResult::Unreadable;
    }
    frame->bytes = std::move(bytes);
    frame->time = SceneRecordTime(record.dayNumber);
    frame->spanMs = spanMs;
    return FrameResult::Read;
}

bool SceneReader::readFrameBytes(qint64 start, qint64 end, QByteArray *bytes) const
{
    const qint64 dataSize = m_data.Size();
    // Compared without subtracting first, so no offset pair can overflow.
    if (start < 0 || end <= start || end > dataSize || end - start > kMaxStoredFrameBytes)
        return false;
    const qint64 length = end - start;
    bytes->resize(qsizetype(length));
    if (m_data.ReadAt(start, bytes->data(), length) != length) {
        bytes->clear();
        return false;
    }
    return true;
}

bool SceneReader::readLastFrameBytes(qint64 start, QByteArray *bytes) const
{
    // The frame without a next record runs to its end marker: the bytes after it may be a frame whose
    // record is still being written, or nothing at all. Read in growing pieces, so a small frame does
    // not cost a read of the whole frame bound.
    const qint64 dataSize = m_data.Size();
    if (start < 0 || start >= dataSize)
        return false;
    const qint64 available = qMin(dataSize - start, kMaxStoredFrameBytes);
    for (qint64 length = qMin<qint64>(available, kFirstLastFrameRead);; length = qMin(available, length * 4)) {
        if (!readFrameBytes(start, start + length, bytes))
            return false;
        const qsizetype end = JpegEndOffset(reinterpret_cast<const uchar *>(bytes->constData()), bytes->size());
        if (end >= 0) {
            bytes->truncate(end);
            return true;
        }
        if (length == available) {
            bytes->clear();
            return false;
        }
    }
}
