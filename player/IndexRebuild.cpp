#include "IndexRebuild.h"

#include "archive/SceneFrame.h"
#include "Clock.h"
#include "DelphiFormat.h"
#include "image/JpegCodec.h"
#include "MappedFileReader.h"
#include "NewFile.h"
#include "SceneReader.h"
#include "SharedFile.h"

#include <QtEndian>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The picture's first bytes up to the end of the comment segment that follows its start marker (the
// recorder puts it there), at most the largest such segment. Fed while the data file's window is
// guarded, so it copies into room it holds from the start and allocates nothing there.
class CommentCapture
{
public:
    CommentCapture() : m_bytes(size_t(kMaxBytes)) {}

    void Reset()
    {
        m_size = 0;
        m_wanted = kHeader;
    }

    void Feed(const uchar *data, qsizetype size)
    {
        while (size > 0 && m_size < m_wanted) {
            const qsizetype take = qMin(size, m_wanted - m_size);
            std::memcpy(m_bytes.data() + m_size, data, size_t(take));
            m_size += take;
            data += take;
            size -= take;
            if (m_wanted == kHeader && m_size == kHeader && m_bytes[2] == 0xFF && m_bytes[3] == 0xFE)
                m_wanted = 4 + ((qsizetype(m_bytes[4]) << 8) | m_bytes[5]);
        }
    }

    QString DateTimeText() const
    {
        return ReadFrameComment(m_bytes.data(), m_size).dateTime;
    }

    // Whether the picture's first bytes are those of the one before (kept by Keep): the pictures of one
    // second carry the same comment.
    bool SameAsKept() const
    {
        return !m_kept.empty() && qsizetype(m_kept.size()) == m_size
            && std::memcmp(m_kept.data(), m_bytes.data(), size_t(m_size)) == 0;
    }
    void Keep() { m_kept.assign(m_bytes.begin(), m_bytes.begin() + m_size); }

private:
    // Start marker, comment marker and the segment's length.
    static constexpr qsizetype kHeader = 6;
    // Start marker, comment marker and the longest segment.
    static constexpr qsizetype kMaxBytes = 4 + 0xFFFF;
    std::vector<uchar> m_bytes;
    qsizetype m_size = 0;
    std::vector<uchar> m_kept;
    qsizetype m_wanted = kHeader;
};

// Records appended through a buffer; the times of records already written can be set again.
class RecordWriter
{
public:
    explicit RecordWriter(NewFile &file) : m_file(file) { m_buffer.reserve(kBufferBytes); }

    qint64 Count() const { return m_count; }

    bool Append(double dayNumber, qint64 offset)
    {
        char record[SceneReader::kRecordBytes];
        qToLittleEndian(std::bit_cast<quint64>(dayNumber), record);
        qToLittleEndian(offset, record + 8);
        m_buffer.insert(m_buffer.end(), record, record + sizeof record);
        ++m_count;
        return qsizetype(m_buffer.size()) < kBufferBytes || Flush();
    }

    bool Flush()
    {
        if (m_buffer.empty())
            return true;
        if (!m_file.WriteAt(m_flushed, m_buffer.data(), qint64(m_buffer.size())))
            return false;
        m_flushed += qint64(m_buffer.size());
        m_buffer.clear();
        return true;
    }

    // Records first .. first + count - 1 get second + k x 1000 / count ms, k counted from 0.
    bool Spread(qint64 first, qint64 count, const QDateTime &second)
    {
        if (count < 2)
            return true;
        if (!Flush())
            return false;
        std::vector<char> block;
        for (qint64 done = 0; done < count;) {
            const qint64 records = qMin<qint64>(count - done, kBufferBytes / SceneReader::kRecordBytes);
            block.resize(size_t(records * SceneReader::kRecordBytes));
            const qint64 at = (first + done) * SceneReader::kRecordBytes;
            if (m_file.ReadAt(at, block.data(), qint64(block.size())) != qint64(block.size())) {
                errno = errno ? errno : EIO;
                return false;
            }
            for (qint64 i = 0; i < records; ++i) {
                const qint64 k = done + i;
                // A whole second plus less than a second stays in that second: only the time of day moves.
                // The day number reads nothing but the date and the time of day, so the sum is held in UTC,
                // which spares each record the time zone's look-ups.
                const QDateTime time(second.date(), second.time().addMSecs(int(k * 1000 / count)), Qt::UTC);
                qToLittleEndian(std::bit_cast<quint64>(DateTimeToDayNumber(time)), block.data() + i * SceneReader::kRecordBytes);
            }
            if (!m_file.WriteAt(at, block.data(), qint64(block.size())))
                return false;
            done += records;
        }
        return true;
    }

private:
    static constexpr qsizetype kBufferBytes = 64 * 1024;
    NewFile &m_file;
    std::vector<char> m_buffer;
    qint64 m_flushed = 0;
    qint64 m_count = 0;
};

QDateTime wholeSecond(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

} // namespace

IndexRebuild::IndexRebuild(QString dataFileName, Options options)
    : m_dataFileName(std::move(dataFileName)), m_options(std::move(options))
{
    const ScenePair pair = SceneFilePair(m_dataFileName);
    m_indexFileName = pair.indexFileName;
    const qsizetype slash = m_indexFileName.lastIndexOf(QLatin1Char('/'));
    // Hidden, beside the scene, so the index appears by a rename within one file system.
    m_tempFileName = m_indexFileName.left(slash + 1) + QLatin1Char('.') + m_indexFileName.mid(slash + 1)
        + QStringLiteral(".rebuild");
}

IndexRebuild::Result IndexRebuild::Run()
{
    SharedFile data;
    if (!data.OpenForReading(m_dataFileName)) {
        m_error = data.LastError();
        return m_error == ENOENT ? Result::NoDataFile : Result::Failed;
    }
    NewFile index;
    const auto fail = [&](int error) {
        m_error = error ? error : EIO;
        index.Discard();
        return Result::Failed;
    };
    if (!index.Create(m_tempFileName))
        return fail(index.LastError());

    const Clock &clock = m_options.clock ? *m_options.clock : Clock::system();
    FrameTimeReader recordedTimes(m_options.locale);
    RecordWriter records(index);
    CommentCapture comment;
    JpegEndScanner scanner;

    // The run of pictures that share one second, spread over it once the run ends.
    QDateTime groupSecond;
    double groupDayNumber = 0;
    qint64 groupFirst = 0;
    qint64 groupCount = 0;
    const auto closeGroup = [&] { return records.Spread(groupFirst, groupCount, groupSecond); };

    const auto addPicture = [&](qint64 start) {
        // A picture that begins as the one before it does gets its time: the one before got the group's.
        if (groupCount > 0 && comment.SameAsKept()) {
            ++groupCount;
        } else {
            QDateTime time;
            const QString text = comment.DateTimeText();
            QDateTime recorded;
            if (recordedTimes.Read(text, &recorded) && recorded.isValid())
                time = wholeSecond(recorded);
            else
                time = groupCount > 0 ? groupSecond : wholeSecond(clock.now());
            if (groupCount > 0 && time == groupSecond) {
                ++groupCount;
            } else {
                if (!closeGroup())
                    return false;
                groupSecond = time;
                groupDayNumber = DateTimeToDayNumber(time);
                groupFirst = records.Count();
                groupCount = 1;
            }
            comment.Keep();
        }
        if (!records.Append(groupDayNumber, start))
            return false;
        m_count.store(records.Count());
        if (m_options.afterPicture)
            m_options.afterPicture(records.Count());
        return true;
    };

    // The data file's window from `pos` on: bytes[0 .. n). The walk over it runs guarded, in steps
    // that end where a picture does, so recording a picture happens outside the guard.
    MappedFileReader window(data, m_options.windowBytes);
    const uchar *bytes = nullptr;
    qint64 n = 0;
    bool last = false;
    qint64 pos = 0;
    qsizetype i = 0;
    qint64 next = 0;  // where the next window starts
    bool inPicture = false;
    qint64 pictureStart = 0;
    enum class Step { WindowWalked, PictureFound, Rewind };
    const auto walk = [&] {
        while (i < n) {
            if (!inPicture) {
                // The next FF D8 FF: a start marker followed by a segment's marker.
                qsizetype j = i;
                bool found = false;
                while (j < n) {
                    const void *ff = std::memchr(bytes + j, 0xFF, size_t(n - j));
                    if (!ff) {
                        j = n;
                        break;
                    }
                    j = static_cast<const uchar *>(ff) - bytes;
                    if (j + 2 >= n)
                        break;  // the pattern may go on in the next window
                    if (bytes[j + 1] == 0xD8 && bytes[j + 2] == 0xFF) {
                        found = true;
                        break;
                    }
                    ++j;
                }
                if (!found) {
                    if (j < n && !last)
                        next = pos + j;  // the FF may start a picture: go on from it
                    i = n;
                    return Step::WindowWalked;
                }
                inPicture = true;
                pictureStart = pos + j;
                scanner.Reset();
                comment.Reset();
                i = j;
            }
            const qsizetype walked = scanner.Feed(bytes + i, n - i);
            if (walked >= 0) {
                comment.Feed(bytes + i, walked);
                inPicture = false;
                i += walked;
                return Step::PictureFound;
            }
            if (walked == JpegEndScanner::kNeedMore) {
                comment.Feed(bytes + i, n - i);
                i = n;
                return Step::WindowWalked;
            }
            // Not a picture after all: look for the next one from where it went wrong.
            inPicture = false;
            const qint64 resume = qMax(pictureStart + 1, pictureStart + scanner.Walked());
            if (resume < pos) {
                next = resume;
                return Step::Rewind;
            }
            i = qsizetype(resume - pos);
        }
        return Step::WindowWalked;
    };

    for (;;) {
        if (m_cancel.load()) {
            index.Discard();
            return Result::Cancelled;
        }
        if (!window.Load(pos))
            return fail(window.LastError());
        bytes = window.Data();
        n = window.Size();
        if (n == 0)
            break;
        last = window.AtEnd();
        i = 0;
        next = pos + n;
        Step step = Step::WindowWalked;
        bool cut = false;
        for (;;) {
            // A file shortened by another program meanwhile ends here, as a file that ended here would.
            if (!window.Guarded([&] { step = walk(); })) {
                cut = true;
                break;
            }
            if (step != Step::PictureFound)
                break;
            if (!addPicture(pictureStart))
                return fail(index.LastError() ? index.LastError() : errno);
            if (m_cancel.load())
                break;
        }
        if (cut || (last && step != Step::Rewind) || m_cancel.load())
            break;
        pos = next;
    }
    // A picture still open at the end of the file is cut off: it gets no record.
    if (m_cancel.load()) {
        index.Discard();
        return Result::Cancelled;
    }
    if (!closeGroup() || !records.Flush())
        return fail(index.LastError() ? index.LastError() : errno);
    if (!index.CommitAs(m_indexFileName, NewFile::Replace::No))
        return fail(index.LastError());
    return Result::Done;
}
