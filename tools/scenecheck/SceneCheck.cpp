/*
 * Checks recorded scenes by reading a scene's index into records and cutting the data file into
 * frames at their offsets. Each frame passes through structure checks, the search for its JPEG
 * end, the caller's own check and, if asked for, decoding. Findings go through one Checker per
 * scene into that scene's result, and a full problem list ends the walk. The tree check spreads
 * scenes over threads; every scene has its own files, decoder and result, so the threads share
 * just the options, the file list and a counter.
 */
#include "SceneCheck.h"

#include "archive/SceneFrame.h"
#include "DelphiFormat.h"
#include "image/JpegCodec.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <atomic>
#include <bit>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kRecordBytes = 16;

// One index entry: a little-endian double for the time in bytes 0 to 7, then the frame's offset in
// the data file in bytes 8 to 15. No length is stored; it follows from the next record's offset.
struct Record
{
    double dayNumber = 0;
    qint64 offset = 0;
};

// Keeps references, so the result and the options must outlive it.
class Checker
{
public:
    Checker(SceneCheckResult &result, const SceneCheckOptions &options) : m_result(result), m_options(options) {}

    // Drops the text once the list is full and tells whether there is still room: with a limit of
    // 8, the eighth problem is listed and returns false.
    bool problem(const QString &text)
    {
        if (m_result.problems.size() < m_options.maxProblems)
            m_result.problems.append(text);
        return m_result.problems.size() < m_options.maxProblems;
    }
    bool full() const { return m_result.problems.size() >= m_options.maxProblems; }

private:
    SceneCheckResult &m_result;
    const SceneCheckOptions &m_options;
};

// Returns false only when the read fails. A cut-off last record is reported, yet the whole ones
// are still used: 40 bytes give one problem and two records.
bool readRecords(QFile &index, Checker &checker, std::vector<Record> *records)
{
    const qint64 size = index.size();
    if (size % kRecordBytes != 0)
        checker.problem(QStringLiteral("index length %1 is not a whole number of records").arg(size));
    const QByteArray bytes = index.read(size - size % kRecordBytes);
    // The comma discards what problem() returns, so the result is false even while the list has
    // room.
    if (bytes.size() != size - size % kRecordBytes)
        return checker.problem(QStringLiteral("index cannot be read")), false;
    records->reserve(size_t(bytes.size() / kRecordBytes));
    for (qsizetype at = 0; at < bytes.size(); at += kRecordBytes) {
        Record record;
        // The eight bytes are put in host order as an integer first, then their bits are taken as
        // a double.
        record.dayNumber = std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData() + at));
        record.offset = qFromLittleEndian<qint64>(bytes.constData() + at + 8);
        records->push_back(record);
    }
    return true;
}

// The stored frame must begin with the frame comment the scene writer puts after the start marker.
bool hasFrameComment(const QByteArray &frame)
{
    // Bytes 0 and 1 are the start marker, 2 and 3 the comment marker, 4 and 5 the segment length.
    if (frame.size() < 6 || uchar(frame[2]) != 0xFF || uchar(frame[3]) != 0xFE)
        return false;
    // The length is big-endian and counts its own two bytes but not the marker. An empty
    // <FrameData></FrameData> has 23 characters, so its length is 25 and the segment ends at byte
    // 4 + 25 = 29.
    const qsizetype length = (uchar(frame[4]) << 8) | uchar(frame[5]);
    if (length < 2 || 4 + length > frame.size())
        return false;
    const QByteArray text = frame.mid(6, length - 2);
    return text.startsWith("<FrameData>") && text.endsWith("</FrameData>");
}

// The start of a frame, or as much of its start marker as has been written.
bool startsLikeAFrame(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8") || bytes == QByteArray(1, char(0xFF));
}

} // namespace

SceneCheckResult CheckScene(const QString &dataFileName, const QString &indexFileName,
                            const SceneCheckOptions &options)
{
    SceneCheckResult result;
    result.dataFileName = dataFileName;
    result.indexFileName = indexFileName;
    Checker checker(result, options);

    QFile data(dataFileName);
    QFile index(indexFileName);
    if (!data.open(QIODevice::ReadOnly))
        checker.problem(QStringLiteral("data file cannot be opened"));
    if (!index.open(QIODevice::ReadOnly))
        checker.problem(QStringLiteral("index file cannot be opened"));
    // Tested only after both attempts, so that two missing files give two problems.
    if (!data.isOpen() || !index.isOpen())
        return result;
    // Taken once: it bounds every offset and serves as the end of the last frame, even if the file
    // grows meanwhile.
    result.dataBytes = data.size();

    std::vector<Record> records;
    if (!readRecords(index, checker, &records))
        return result;
    result.indexedFrames = qint64(records.size());

    JpegDecoder decoder;
    // Reported once per scene; the loop still checks structure and skips decoding.
    if (options.decode && !decoder.isReady())
        checker.problem(QStringLiteral("no JPEG codec: frames cannot be decoded"));
    std::vector<uchar> pixels;

    for (size_t i = 0; i < records.size() && !checker.full(); ++i) {
        const Record &record = records[i];
        const QString frameName = QStringLiteral("frame %1").arg(i);
        // No continue here: a bad time says nothing about the frame's bytes, which are still
        // checked.
        if (!std::isfinite(record.dayNumber) || !DayNumberToDateTime(record.dayNumber).isValid())
            checker.problem(frameName + QStringLiteral(": time is not a valid date"));
        if (record.offset < 0 || record.offset >= result.dataBytes) {
            checker.problem(frameName + QStringLiteral(": offset %1 outside the data").arg(record.offset));
            continue;
        }
        // With offsets 0 and 5000 and 9000 bytes of data, frame 0 is bytes 0 to 4999 and frame 1
        // is 5000 to 8999.
        const qint64 end = i + 1 < records.size() ? records[i + 1].offset : result.dataBytes;
        // Equal offsets fail too. Past this point the length is positive, which the size test and
        // the read rely on.
        if (end <= record.offset) {
            checker.problem(frameName + QStringLiteral(": the next record does not lie after it"));
            continue;
        }
        if (end - record.offset > options.maxFrameBytes) {
            checker.problem(frameName + QStringLiteral(": %1 bytes, too long").arg(end - record.offset));
            continue;
        }
        if (!data.seek(record.offset)) {
            checker.problem(frameName + QStringLiteral(": cannot be read"));
            continue;
        }
        QByteArray frame = data.read(end - record.offset);
        if (frame.size() != end - record.offset) {
            checker.problem(frameName + QStringLiteral(": cannot be read"));
            continue;
        }
        if (!hasFrameComment(frame))
            checker.problem(frameName + QStringLiteral(": no frame comment after the start marker"));
        qsizetype jpegEnd = 0;
        if (ScanJpegEnd(reinterpret_cast<const uchar *>(frame.constData()), frame.size(), &jpegEnd)
            != JpegEndScan::Found) {
            checker.problem(frameName + QStringLiteral(": not a complete JPEG"));
            continue;
        }
        if (jpegEnd < frame.size()) {
            // A frame is exactly one picture. Only after the last indexed frame may a frame follow whose
            // record has not been written (yet).
            const QByteArray after = frame.mid(jpegEnd);
            if (i + 1 == records.size() && startsLikeAFrame(after))
                result.tailBytes = after.size();
            else
                checker.problem(frameName + QStringLiteral(": %1 bytes after its end marker").arg(after.size()));
            // The caller's check and the decoder then see the one picture without the bytes behind
            // it.
            frame.truncate(jpegEnd);
        }
        if (options.checkFrame) {
            const QString problem = options.checkFrame(dataFileName, frame);
            if (!problem.isEmpty())
                checker.problem(frameName + QStringLiteral(": ") + problem);
        }
        const auto *bytes = reinterpret_cast<const uchar *>(frame.constData());
        if (!options.decode || !decoder.isReady())
            continue;
        int width = 0, height = 0;
        if (!decoder.readHeader(bytes, frame.size(), &width, &height)) {
            checker.problem(frameName + QStringLiteral(": JPEG header cannot be read"));
            continue;
        }
        // Three bytes per pixel with no row padding: 640 x 480 gives a stride of 1920 and 921600
        // bytes. The buffer is kept between frames to spare allocations.
        const int stride = 3 * width;
        pixels.resize(size_t(stride) * size_t(height));
        if (!decoder.decodeBgrBottomUp(bytes, frame.size(), pixels.data(), width, height, stride)) {
            checker.problem(frameName + QStringLiteral(": does not decode"));
            continue;
        }
        ++result.decodedFrames;
    }
    return result;
}

QList<SceneCheckResult> CheckSceneTree(const QString &folder, const SceneCheckOptions &options)
{
    QStringList dataFiles;
    QDirIterator it(folder, {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        dataFiles.append(it.next());
    // The directory iterator promises no order; sorting makes the results come out alike on every
    // run.
    dataFiles.sort();
    // Sized before any thread starts, so each scene is written into a slot of its own and the list
    // never grows under the threads.
    QList<SceneCheckResult> results(dataFiles.size());
    std::atomic<qsizetype> next{0};
    const auto checkOn = [&] {
        // The atomic increment hands each index to one thread only; a thread stops when it draws
        // one past the end.
        for (qsizetype i = next++; i < dataFiles.size(); i = next++) {
            const QFileInfo info(dataFiles[i]);
            // Only the last suffix is replaced: "a.b.dat" goes with "a.b.idx".
            results[i] = CheckScene(dataFiles[i], info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".idx"),
                                    options);
        }
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works as well: 4 threads for 10 scenes start 3
    // helpers, for 2 scenes just 1.
    for (int t = 1; t < qMin<qsizetype>(options.threads, dataFiles.size()); ++t)
        helpers.emplace_back(checkOn);
    checkOn();
    // The helpers use this function's locals by reference, so all must be joined before it
    // returns.
    for (std::thread &helper : helpers)
        helper.join();
    return results;
}
