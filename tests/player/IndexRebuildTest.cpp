#include "Cp1251.h"
#include "DelphiFormat.h"
#include "FakeClock.h"
#include "IndexRebuild.h"
#include "MappedFileReader.h"
#include "PlayerFixture.h"
#include "PlayerScenes.h"
#include "Printers.h"
#include "SceneReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace playertest;

namespace {

struct Record
{
    QDateTime time;
    qint64 offset;
};

std::vector<Record> readIndex(const QString &indexFile)
{
    SceneReader reader;
    std::vector<Record> records;
    if (!reader.OpenIndex(indexFile))
        return records;
    for (qint64 n = 0; n < reader.RecordCount(); ++n) {
        SceneRecord record;
        reader.ReadRecord(n, &record);
        records.push_back({SceneRecordTime(record.dayNumber), record.offset});
    }
    return records;
}

std::vector<qint64> offsets(const std::vector<Record> &records)
{
    std::vector<qint64> result;
    for (const Record &r : records)
        result.push_back(r.offset);
    return result;
}

// The ways a data file is walked: mapped whole, mapped in windows of 64 KiB (pictures straddle them at
// every phase), and read in chunks where it cannot be mapped.
constexpr qint64 kWalks[] = {MappedFileReader::kWindowBytes, 64 * 1024, 0};

// Whether the file is mapped into this process now.
bool isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(QFileInfo(path).canonicalFilePath()));
}

// A JPEG with a segment inserted right after its start marker.
QByteArray withSegment(const QByteArray &jpeg, uchar marker, const QByteArray &payload)
{
    const qsizetype length = payload.size() + 2;
    return jpeg.left(2) + QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload
        + jpeg.mid(2);
}

class IndexRebuildTest : public PlayerFixture
{
protected:
    // Writes the data file alone and rebuilds its index on the fake clock.
    IndexRebuild::Result rebuild(const QString &name, const QByteArray &data, IndexRebuild::Options options = {})
    {
        dataFile = scenePath(name + QStringLiteral(".dat"));
        WriteAll(dataFile, data);
        options.clock = &rebuildClock;
        IndexRebuild job(dataFile, options);
        const IndexRebuild::Result result = job.Run();
        count = job.Count();
        tempFile = job.TempFileName();
        return result;
    }
    QString indexFile() const { return SceneFilePair(dataFile).indexFileName; }

    FakeClock rebuildClock{QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15, 500))};
    QString dataFile;
    QString tempFile;
    qint64 count = 0;
};

TEST_F(IndexRebuildTest, HandMadePicturesGetTheirStartsAndPlayEveryOne)
{
    const QByteArray p1 = NumberedJpeg(1), p2 = NumberedJpeg(2), p3 = NumberedJpeg(3);
    ASSERT_EQ(rebuild(QStringLiteral("three"), p1 + p2 + p3), IndexRebuild::Result::Done);
    const std::vector<Record> records = readIndex(indexFile());
    EXPECT_EQ(offsets(records), (std::vector<qint64>{0, p1.size(), p1.size() + p2.size()}));
    // Without recorded times: the moment of the rebuild, its second shared out among the three.
    const QDateTime second(QDate(2024, 5, 1), QTime(12, 30, 15));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].time, second);
    EXPECT_EQ(records[1].time, second.addMSecs(333));
    EXPECT_EQ(records[2].time, second.addMSecs(666));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(QFileInfo::exists(tempFile));

    ASSERT_TRUE(player->Open(dataFile));
    EXPECT_EQ(player->NumFrames(), 3);
    EXPECT_EQ(stills(3), QStringLiteral("1 2 3"));
    EXPECT_EQ(play(1, 1, false), QStringLiteral("1:1 p333 2:2 p333 3:3 p20"));
}

TEST_F(IndexRebuildTest, ARecordedSceneGetsTheRecordersOffsetsAndTimesWithinTheRecordedSecond)
{
    // Four frames in the first second, two in the next, one with a caption holding the end marker's
    // bytes ("яЩ" in Windows-1251 is FF D9) and one with an embedded thumbnail.
    const QByteArray thumbnailed = withSegment(NumberedJpeg(6), 0xE1, QByteArray("Exif", 4) + QByteArray(2, 0) + NumberedJpeg(9, 8, 8));
    ASSERT_EQ(toCp1251(QStringLiteral("яЩ")), QByteArray("\xFF\xD9"));
    const QString recorded = WriteScene(dir.filePath(QStringLiteral("rec")), QStringLiteral("10-00-00 (000)"),
                                        {{1, 0}, {2, 250, {QStringLiteral("КАМЕРА яЩ ВХОД")}}, {3, 500}, {4, 750},
                                         {5, 1000}, {6, 1500, {}, 1, thumbnailed}});
    const std::vector<Record> original = readIndex(SceneFilePair(recorded).indexFileName);
    ASSERT_EQ(original.size(), 6u);

    ASSERT_EQ(rebuild(QStringLiteral("copy"), ReadAll(recorded)), IndexRebuild::Result::Done);
    const std::vector<Record> rebuilt = readIndex(indexFile());
    EXPECT_EQ(offsets(rebuilt), offsets(original));
    ASSERT_EQ(rebuilt.size(), 6u);
    const QDateTime first = kSceneStart, next = kSceneStart.addSecs(1);
    const QDateTime expected[] = {first, first.addMSecs(250), first.addMSecs(500), first.addMSecs(750), next,
                                  next.addMSecs(500)};
    for (size_t i = 0; i < rebuilt.size(); ++i)
        EXPECT_EQ(rebuilt[i].time, expected[i]) << "record " << i;

    ASSERT_TRUE(player->Open(dataFile));
    EXPECT_EQ(stills(6), QStringLiteral("1 2 3 4 5 6"));
}

TEST_F(IndexRebuildTest, TimesRecordedUnderOneLocaleAreReadUnderAnother)
{
    // Past noon, on a day above 12, and an hour after midnight two days later: the forms of the three
    // locales tell day from month and morning from afternoon.
    const std::vector<RecordedFrame> frames = {{1, 0}, {2, 400}, {3, 800}, {4, 1200}, {5, 5 * 3600000 + 7777},
                                               {6, 5 * 3600000 + 8500}, {7, 63 * 3600000 + 125}};
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    const QLocale testDefault;
    for (const QLocale &recording : locales) {
        QLocale::setDefault(recording);
        const QString recorded = WriteScene(dir.filePath(QStringLiteral("rec_") + recording.name()), QStringLiteral("13-00-00 (000)"), frames);
        QLocale::setDefault(testDefault);
        const std::vector<Record> original = readIndex(SceneFilePair(recorded).indexFileName);
        ASSERT_EQ(original.size(), frames.size());
        for (const QLocale &rebuilding : locales) {
            SCOPED_TRACE(QStringLiteral("recorded under %1, rebuilt under %2").arg(recording.name(), rebuilding.name()).toStdString());
            QLocale::setDefault(rebuilding);
            IndexRebuild::Options options;
            options.locale = rebuilding;
            const IndexRebuild::Result result = rebuild(QStringLiteral("copy"), ReadAll(recorded), options);
            QLocale::setDefault(testDefault);
            ASSERT_EQ(result, IndexRebuild::Result::Done);
            const std::vector<Record> rebuilt = readIndex(indexFile());
            ASSERT_EQ(rebuilt.size(), original.size());
            for (size_t i = 0; i < rebuilt.size(); ++i) {
                EXPECT_EQ(rebuilt[i].offset, original[i].offset);
                EXPECT_LT(qAbs(rebuilt[i].time.msecsTo(original[i].time)), 1000)
                    << "record " << i << ": " << rebuilt[i].time.toString(Qt::ISODateWithMs).toStdString() << " for "
                    << original[i].time.toString(Qt::ISODateWithMs).toStdString();
            }
            QFile::remove(indexFile());
        }
    }
}

TEST_F(IndexRebuildTest, DamagedDataFiles)
{
    const QByteArray p1 = NumberedJpeg(1), p2 = NumberedJpeg(2), p3 = NumberedJpeg(3);
    const qsizetype coded = p3.indexOf(QByteArray("\xFF\xDA", 2)) + 20;
    const QByteArray longSegment = p1.left(2) + QByteArray("\xFF\xFE\xFF\xF0", 4) + "short";
    const QByteArray garbage("\x00\xFF\xD8\x00 garbage \xFF\xD8", 15);
    const struct { const char *name; QByteArray data; std::vector<qint64> offsets; } cases[] = {
        {"cut_last", p1 + p2 + p3.left(p3.size() - 3), {0, p1.size()}},
        {"cut_middle", p1 + p3.left(coded) + p2, {0, p1.size() + coded}},
        {"garbage_between", garbage + p1 + garbage + p2, {garbage.size(), 2 * garbage.size() + p1.size()}},
        {"segment_past_end", p1 + longSegment, {0}},
        {"no_jpeg", QByteArray(200000, 'x'), {}},
        {"empty", QByteArray(), {}},
    };
    for (const qint64 window : kWalks) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", window " << window);
            IndexRebuild::Options options;
            options.windowBytes = window;
            EXPECT_EQ(rebuild(QString::fromLatin1(c.name), c.data, options), IndexRebuild::Result::Done);
            EXPECT_EQ(offsets(readIndex(indexFile())), c.offsets);
            EXPECT_TRUE(QFileInfo(indexFile()).isFile());
            QFile::remove(indexFile());
        }
    }
}

TEST_F(IndexRebuildTest, PicturesAcrossChunkBoundariesAreFoundWhole)
{
    // Pictures of about 40 KiB straddle the 64 KiB chunks at every possible phase.
    QByteArray data;
    std::vector<qint64> expected;
    for (int i = 0; i < 12; ++i) {
        const QByteArray picture = withSegment(NumberedJpeg(i + 1), 0xFE, QByteArray(40000 + 977 * i, 'c'));
        expected.push_back(data.size());
        data += picture;
        data += QByteArray(i % 3, char(0xFF));  // stray FF bytes between some of them
    }
    for (const qint64 window : kWalks) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        IndexRebuild::Options options;
        options.windowBytes = window;
        ASSERT_EQ(rebuild(QStringLiteral("chunks"), data, options), IndexRebuild::Result::Done);
        EXPECT_EQ(offsets(readIndex(indexFile())), expected);
        QFile::remove(indexFile());
    }
}

TEST_F(IndexRebuildTest, ADataFileCutShortDuringTheWalkKeepsThePicturesBeforeTheCut)
{
    // Pictures of several pages each; once the second is recorded, the file is shortened under the
    // walk's mapping, as a recorder or a cleanup pass may do. The rebuild ends as over a file that ended
    // there: the pictures wholly before the cut are recorded, the one cut off is not, and the process
    // lives on.
    QByteArray data;
    std::vector<qint64> starts;
    for (int i = 0; i < 8; ++i) {
        starts.push_back(data.size());
        data += withSegment(NumberedJpeg(i + 1), 0xE1, QByteArray(12000 + 1000 * i, 'p'));
    }
    const qint64 page = 4096;
    const struct
    {
        const char *where;
        qint64 cutAt;
        size_t pictures;
    } cases[] = {
        {"inside the fifth picture", starts[4] + 5000, 4},
        {"right after the fourth picture", starts[4], 4},
        {"at a page's start inside the sixth picture", (starts[5] / page + 2) * page, 5},
        {"to nothing", 0, 2},
    };
    const std::vector<qint64> all(starts.begin(), starts.end());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        bool mappedWhenCut = false;
        IndexRebuild::Options options;
        options.afterPicture = [&](qint64 pictures) {
            if (pictures != 2)
                return;
            mappedWhenCut = isMapped(dataFile);
            ASSERT_TRUE(QFile::resize(dataFile, c.cutAt));
        };
        ASSERT_EQ(rebuild(QStringLiteral("cut"), data, options), IndexRebuild::Result::Done);
        EXPECT_TRUE(mappedWhenCut);
        EXPECT_EQ(offsets(readIndex(indexFile())), std::vector<qint64>(all.begin(), all.begin() + c.pictures));
        if (c.cutAt > starts[2]) {
            // The same as a file that was this short from the start.
            QFile::remove(indexFile());
            ASSERT_EQ(rebuild(QStringLiteral("cut"), data.left(c.cutAt)), IndexRebuild::Result::Done);
            EXPECT_EQ(offsets(readIndex(indexFile())), std::vector<qint64>(all.begin(), all.begin() + c.pictures));
        }
        QFile::remove(indexFile());
    }
}

TEST_F(IndexRebuildTest, ACancelledOrFailedRebuildLeavesNoIndex)
{
    QByteArray data;
    for (int i = 1; i <= 20; ++i)
        data += NumberedJpeg(i);
    IndexRebuild *running = nullptr;
    IndexRebuild::Options options;
    options.afterPicture = [&](qint64 pictures) {
        if (pictures == 5)
            running->Cancel();
    };
    dataFile = scenePath(QStringLiteral("cancel.dat"));
    WriteAll(dataFile, data);
    IndexRebuild job(dataFile, options);
    running = &job;
    EXPECT_EQ(job.Run(), IndexRebuild::Result::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(indexFile()));
    EXPECT_FALSE(QFileInfo::exists(job.TempFileName()));

    // The temporary file cannot be made (a folder stands in its place).
    ASSERT_TRUE(QDir().mkpath(job.TempFileName()));
    IndexRebuild blocked(dataFile);
    EXPECT_EQ(blocked.Run(), IndexRebuild::Result::Failed);
    EXPECT_FALSE(QFileInfo::exists(indexFile()));
    ASSERT_TRUE(QDir(job.TempFileName()).removeRecursively());

    // An index that appeared meanwhile is kept as it is, never appended to.
    WriteAll(indexFile(), QByteArray("someone else's"));
    IndexRebuild late(dataFile);
    EXPECT_EQ(late.Run(), IndexRebuild::Result::Failed);
    EXPECT_EQ(ReadAll(indexFile()), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo::exists(late.TempFileName()));

    IndexRebuild missing(scenePath(QStringLiteral("nothing.dat")));
    EXPECT_EQ(missing.Run(), IndexRebuild::Result::NoDataFile);
}

} // namespace
