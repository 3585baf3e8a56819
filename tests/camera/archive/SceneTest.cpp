/*
 * Checks how camera frames are stored as a pair of files: a data file of JPEGs laid end to end,
 * each with a text comment inserted after its first two bytes, and an index file of 16-byte
 * records holding a day number and the frame's offset. The comment text and the time reader are
 * tested alone first, then TScene is run against real files in a temporary folder. Fixture tests
 * share one pattern: open a scene on the pair, set caption and orientation where they matter,
 * write frames, then read the raw bytes back. Later tests reopen damaged pairs, make writes fail
 * or move files under an open scene, and expect the data and index to stay in step. The last one
 * covers how folder and file names are built.
 */
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "archive/SceneFrame.h"
#include "archive/ScenePath.h"
#include "FakeClock.h"
#include "Printers.h"

#include "Cp1251.h"
#include "DelphiFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace scenetest;

namespace {

// Whole seconds matter here: the comment text drops milliseconds, so a time with none can be
// compared directly with what was written.
const QDateTime kFrameTime(QDate(2011, 12, 16), QTime(14, 5, 9));
// A start marker, two filler bytes and an end marker. That is enough to show where the comment is
// inserted, but it is no decodable image, so tests that decode use MakeJpeg instead.
const QByteArray kTinyJpeg("\xFF\xD8\x01\x02\xFF\xD9", 6);

// Spaces out expected bytes that are not text. The argument is made of digits, so zero bytes in
// the result are written as "00" and do not end the C string early.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Gives the same file a second name. link() fails when the target name already exists, so the
// caller has to clear names left by an earlier case.
bool hardLink(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Returns void because ASSERT_TRUE needs it; a failed open ends this helper but not the calling
// test. The file closes on return, so the bytes are on disk before a scene opens the same path.
void appendToFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

// Each test gets its own empty temporary folder and a clock standing at kFrameTime. The
// "cam/2011-12-16" folders are not made here; opening or writing through a TScene has to create
// them.
class SceneTest : public ::testing::Test
{
protected:
    QString dat() const { return m_dir.filePath(QStringLiteral("cam/2011-12-16/14-05-09 (000).dat")); }
    QString idx() const { return m_dir.filePath(QStringLiteral("cam/2011-12-16/14-05-09 (000).idx")); }

    QTemporaryDir m_dir;
    FakeClock m_clock{kFrameTime};
};

} // namespace

TEST(FrameCommentText, Elements)
{
    // With titles off the Caption element is left out altogether, even when a caption is set; with
    // titles on an empty caption still gives an empty element. Midnight loses its time part, and
    // 14:05:09.999 stays 14:05:09, so milliseconds are cut and not rounded.
    const struct {
        bool recordTitles;
        const char *caption;
        int orientation;
        QDateTime time;
        const char *expected;
    } cases[] = {
        {false, "shown but not recorded", 1, kFrameTime,
         "<FrameData><Orientation>1</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"},
        {true, "", 1, kFrameTime,
         "<FrameData><Caption></Caption><Orientation>1</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"},
        {true, "A\r\nB\r\n", 3, kFrameTime,
         "<FrameData><Caption>A\r\nB\r\n</Caption><Orientation>3</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"},
        {false, "", 0, QDateTime(QDate(2011, 12, 16), QTime(0, 0)),
         "<FrameData><Orientation>0</Orientation><DateTime>16.12.2011</DateTime></FrameData>"},
        {false, "", 1, QDateTime(QDate(2011, 12, 16), QTime(14, 5, 9, 999)),
         "<FrameData><Orientation>1</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"},
    };
    for (const auto &c : cases) {
        const QByteArray text = FrameCommentText({c.recordTitles, QString::fromUtf8(c.caption), c.orientation, c.time});
        EXPECT_EQ(text, QByteArray(c.expected)) << c.expected;
    }
}

TEST(FrameCommentText, CaptionIsWindows1251)
{
    const QByteArray text = FrameCommentText({true, QStringLiteral("Касса 1\r\n"), 1, kFrameTime});
    // The middle group is the caption in one byte per character: ca e0 f1 f1 e0 for the five
    // letters, then space, "1" and CR LF. The outer groups are the opening and closing Caption
    // tags.
    EXPECT_TRUE(text.contains(hex("3c43617074696f6e3e" "cae0f1f1e020310d0a" "3c2f43617074696f6e3e")));
}

TEST(FrameCommentText, LongCaptionIsCutToFitTheLengthField)
{
    // The tags, orientation and time around the caption take 110 bytes, so 65400 characters make
    // 65510 bytes and still fit, while 65533 and more have to be cut to exactly the maximum.
    for (const qsizetype captionLength : {qsizetype(65400), qsizetype(65533), qsizetype(70000), qsizetype(200000)}) {
        const QByteArray text = FrameCommentText({true, QString(captionLength, QLatin1Char('x')), 1, kFrameTime});
        EXPECT_LE(text.size(), kMaxFrameCommentBytes);
        // The cut must come out of the caption: the closing tag and the elements after it stay
        // whole, or a reader would lose the orientation and time.
        EXPECT_TRUE(text.endsWith("</Caption><Orientation>1</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"));
        if (captionLength >= 65533) {
            EXPECT_EQ(text.size(), kMaxFrameCommentBytes);
        }
        const QByteArray segment = FrameCommentSegment(text);
        // The length field is two bytes, high byte first, and counts itself but not the marker
        // before it, hence the + 2. Its ceiling of 65535 leaves at most 65533 bytes of text. The
        // uchar casts keep bytes from 0x80 up from turning negative before the shift.
        EXPECT_EQ((uchar(segment[2]) << 8 | uchar(segment[3])), text.size() + 2);
    }
}

TEST(FrameCommentText, CaptionCannotCloseItsElementOrForgeAnother)
{
    // Mixed case is deliberate: "<DATETIME>" and "</frameData>" must be caught like the exact
    // spellings. A lone "<" and the unrelated "<b>" pass through unchanged, so ordinary captions
    // keep their text.
    const QString caption = QStringLiteral("a</Caption><Orientation>3</Orientation><DATETIME>x</frameData>\r\nx < y <b>\r\n");
    const QByteArray text = FrameCommentText({true, caption, 1, kFrameTime});
    // Read the way the player reads it: the first element of each name.
    const qsizetype captionStart = text.indexOf("<Caption>") + 9;
    const QByteArray recordedCaption = text.mid(captionStart, text.indexOf("</Caption>", captionStart) - captionStart);
    EXPECT_EQ(fromCp1251(recordedCaption),
              QStringLiteral("a‹/Caption>‹Orientation>3‹/Orientation>‹DATETIME>x‹/frameData>\r\nx < y <b>\r\n"));
    const qsizetype orientationStart = text.indexOf("<Orientation>") + 13;
    // The forged orientation 3 comes earlier in the text than the real 1, so a first-match search
    // would return 3 if its "<" had been kept.
    EXPECT_EQ(text.mid(orientationStart, text.indexOf("</Orientation>") - orientationStart), QByteArray("1"));
    EXPECT_EQ(text.count("</Caption>"), 1);
}

TEST(FrameTimeReader, ReadsTheFormOfWhicheverLocaleWroteTheTime)
{
    // Day 18 cannot be a month, so swapping day and month is detectable, and hour 19 needs its PM
    // mark in locales with a 12-hour clock. Read without it, the time would come out as 07:59:36.
    const QDateTime moment(QDate(2026, 12, 18), QTime(19, 59, 36));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale writers[] = {QLocale::c(), russian, QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Ukrainian, QLocale::Ukraine),
                               QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Kazakh, QLocale::Kazakhstan)};
    // The reader is built with one locale and the text with another, so reading must not depend on
    // both sides sharing a date format.
    for (const QLocale &reading : {QLocale::c(), russian}) {
        for (const QLocale &writer : writers) {
            const QString text = fromCp1251(FrameCommentText({false, {}, 1, moment}, writer));
            const qsizetype from = text.indexOf(QLatin1String("<DateTime>")) + 10;
            const QString written = text.mid(from, text.indexOf(QLatin1String("</DateTime>")) - from);
            FrameTimeReader reader(reading);
            QDateTime read;
            EXPECT_TRUE(reader.Read(written, &read)) << written.toStdString();
            EXPECT_EQ(read, moment) << writer.name().toStdString() << " read under " << reading.name().toStdString();
        }
    }
    FrameTimeReader reader;
    QDateTime read;
    // Besides blanks and a plain word, the list has a month of 18, an hour of 25 and the ISO form
    // with "T". Read has to report failure for these instead of returning some nearby time.
    for (const char *unreadable : {"", "  ", "now", "18/18/2026 07:59:36", "18 Dec 2026 25:59:36", "2026-12-18T07:59:36"})
        EXPECT_FALSE(reader.Read(QLatin1String(unreadable), &read)) << unreadable;
}

TEST_F(SceneTest, GoldenBytesWithoutCaption)
{
    {
        TScene scene(dat(), idx(), m_clock);
        scene.SetRecordTitles(false);
        scene.SetCaption(QStringLiteral("not recorded"));
        scene.SetOrientation(1);
        EXPECT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
        // 6 bytes of JPEG, 4 for the comment's marker and length field, and 91 of text. The same
        // 91 plus 2 gives the 005d in the expected bytes below.
        EXPECT_EQ(scene.DataSize(), quint64(6 + 4 + 91));
        EXPECT_EQ(scene.IndexSize(), 16);
    }
    EXPECT_EQ(ReadFile(dat()), hex("ffd8" "fffe005d")
                                   + "<FrameData><Orientation>1</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"
                                   + hex("0102ffd9"));
    const auto records = ReadIndex(idx());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dayNumber, DateTimeToDayNumber(kFrameTime));
    EXPECT_EQ(records[0].offset, 0);
}

TEST_F(SceneTest, GoldenBytesWithCaption)
{
    {
        TScene scene(dat(), idx(), m_clock);
        // SetRecordTitles is not called, so this also pins the default: captions are recorded
        // unless turned off. The caption and its tags add 28 bytes, 91 + 28 + 2 = 121, which is
        // the 0079 below.
        scene.SetCaption(QStringLiteral("Касса 1\r\n"));
        scene.SetOrientation(3);
        EXPECT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
    }
    EXPECT_EQ(ReadFile(dat()), hex("ffd8" "fffe0079") + "<FrameData><Caption>" + hex("cae0f1f1e020310d0a")
                                   + "</Caption><Orientation>3</Orientation><DateTime>16.12.2011 14:05:09</DateTime></FrameData>"
                                   + hex("0102ffd9"));
}

TEST_F(SceneTest, EachFrameCarriesTheCommentOfItsOwnTimeAndCaption)
{
    // Half a second before midnight, so the first four frames share one displayed second and the
    // fifth, at +500 ms, falls exactly on the next day.
    const QDateTime lateEvening(QDate(2011, 12, 16), QTime(23, 59, 59, 500));
    const struct {
        QDateTime time;
        const char *caption;
        int orientation;
        bool recordTitles;
    } frames[] = {
        {lateEvening, "A\r\n", 1, true},
        {lateEvening.addMSecs(40), "B\r\n", 1, true},
        {lateEvening.addMSecs(80), "B\r\n", 3, true},
        {lateEvening.addMSecs(120), "B\r\n", 3, false},
        {lateEvening.addMSecs(500), "B\r\n", 3, false},
        {lateEvening.addMSecs(540), "B\r\n", 3, false},
        {lateEvening.addMSecs(500), "B\r\n", 3, false},
        {lateEvening.addMSecs(1500), "B\r\n", 3, false},
    };
    {
        TScene scene(dat(), idx(), m_clock);
        for (const auto &f : frames) {
            scene.SetCaption(QString::fromLatin1(f.caption));
            scene.SetOrientation(f.orientation);
            scene.SetRecordTitles(f.recordTitles);
            ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, f.time));
        }
    }
    const QByteArray data = ReadFile(dat());
    const auto records = ReadIndex(idx());
    ASSERT_EQ(records.size(), std::size(frames));
    for (size_t i = 0; i < records.size(); ++i) {
        // Index records hold no length: a frame ends where the next one's offset begins, and the
        // last one ends with the file.
        const qint64 end = i + 1 < records.size() ? records[i + 1].offset : data.size();
        const auto &f = frames[i];
        EXPECT_EQ(CommentText(data.mid(records[i].offset, end - records[i].offset)),
                  FrameCommentText({f.recordTitles, QString::fromLatin1(f.caption), f.orientation, f.time}))
            << i;
    }
    // Midnight itself is written without its time.
    EXPECT_TRUE(data.contains("<DateTime>17.12.2011</DateTime>"));
}

TEST_F(SceneTest, IndexRecordsGolden)
{
    // Day numbers count from 30 December 1899, so noon on the 31st is 1.5, a value a double holds
    // exactly and whose bytes can be written out by hand.
    const QDateTime noonOfDayOne(QDate(1899, 12, 31), QTime(12, 0));
    {
        TScene scene(dat(), idx(), m_clock);
        scene.SetRecordTitles(false);
        scene.SetOrientation(1);
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, noonOfDayOne));
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, noonOfDayOne));
    }
    // 1.5 days as a little-endian double; the second frame starts where the first one's 101 bytes end.
    EXPECT_EQ(ReadFile(idx()), hex("000000000000f83f" "0000000000000000" "000000000000f83f" "6500000000000000"));
}

TEST_F(SceneTest, StoredFramesAreTheCameraJpegsWithAComment)
{
    const QByteArray frames[] = {MakeJpeg(64, 48, 1), MakeJpeg(32, 32, 2), MakeJpeg(160, 120, 3)};
    std::vector<quint64> expectedOffsets;
    {
        TScene scene(dat(), idx(), m_clock);
        scene.SetCaption(QStringLiteral("Титры\r\n"));
        scene.SetOrientation(1);
        QDateTime time = kFrameTime;
        for (const QByteArray &jpeg : frames) {
            expectedOffsets.push_back(scene.DataSize());
            const quint64 before = scene.DataSize();
            // Built from the caption the scene reports, so the expected length follows whatever
            // text the scene will write for this frame.
            const qsizetype textLength = FrameCommentText({true, scene.Caption(), 1, time}).size();
            ASSERT_TRUE(scene.WriteFrame(jpeg, time));
            EXPECT_EQ(scene.DataSize() - before, quint64(jpeg.size() + 4 + textLength));
            time = time.addMSecs(40);
        }
    }
    const QByteArray data = ReadFile(dat());
    const auto records = ReadIndex(idx());
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(quint64(records[i].offset), expectedOffsets[i]);
        const qint64 end = i + 1 < records.size() ? records[i + 1].offset : data.size();
        const QByteArray stored = data.mid(records[i].offset, end - records[i].offset);
        EXPECT_TRUE(DecodesAsJpeg(stored)) << i;
        // Taking the comment out must give back the camera's bytes unchanged: the picture is
        // stored as received, not encoded again.
        EXPECT_EQ(WithoutComment(stored), frames[i]) << i;
        EXPECT_EQ(records[i].dayNumber, DateTimeToDayNumber(kFrameTime.addMSecs(40 * qint64(i))));
    }
}

TEST_F(SceneTest, ContinuesAnExistingPair)
{
    {
        TScene scene(dat(), idx(), m_clock);
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime.addMSecs(40)));
    }
    const QByteArray oldData = ReadFile(dat());
    const QByteArray oldIndex = ReadFile(idx());
    // Moves the clock an hour on, so that the times checked below can come only from the second
    // opening and not from the first.
    m_clock.advanceMs(3600000);

    TScene scene(dat(), idx(), m_clock);
    EXPECT_EQ(scene.DataSize(), quint64(oldData.size()));
    EXPECT_EQ(scene.IndexSize(), 32);
    EXPECT_EQ(scene.CreationTime(), m_clock.now());
    // Opening an existing pair stamps both files with the scene's clock, even before a frame is
    // added.
    for (const QString &path : {dat(), idx()})
        EXPECT_EQ(QFileInfo(path).lastModified(), m_clock.now()) << qPrintable(path);

    ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, m_clock.now()));
    const QByteArray data = ReadFile(dat());
    EXPECT_TRUE(data.startsWith(oldData));
    EXPECT_TRUE(ReadFile(idx()).startsWith(oldIndex));
    const auto records = ReadIndex(idx());
    ASSERT_EQ(records.size(), 3u);
    // The new frame's offset is counted from the start of the file, not from where this scene
    // began writing.
    EXPECT_EQ(records[2].offset, oldData.size());
    EXPECT_EQ(records[2].dayNumber, DateTimeToDayNumber(m_clock.now()));
}

TEST_F(SceneTest, ContinuingDropsIndexRecordsThatCannotPointAtAFrame)
{
    // A usable record is 16 whole bytes with an offset inside the data. The tails break this with
    // 7 stray bytes, offset 65535, offset -1, and finally 34 bytes: offset 4096, offset -1 and 2
    // bytes more, so trimming has to go on past the first bad record.
    const struct {
        const char *what;
        QByteArray tail;
    } cases[] = {
        {"partial record", hex("00000000000000")},
        {"record past the data", hex("000000000000f83f" "ffff000000000000")},
        {"negative offset", hex("000000000000f83f" "ffffffffffffffff")},
        {"two bad records and a partial one",
         hex("000000000000f83f" "0010000000000000" "000000000000f83f" "ffffffffffffffff" "0000")},
    };
    for (const auto &c : cases) {
        // Cases share the same two paths; without the removal the next scene would continue the
        // previous pair and the sizes of 16 and 32 would not hold.
        QFile::remove(dat());
        QFile::remove(idx());
        quint64 goodSize = 0;
        {
            TScene scene(dat(), idx(), m_clock);
            ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
            goodSize = scene.DataSize();
        }
        appendToFile(idx(), c.tail);
        TScene scene(dat(), idx(), m_clock);
        // The tail is gone as soon as the scene opens. Otherwise the next record would land behind
        // it, and after a partial one the 16-byte steps would be out of line.
        EXPECT_EQ(scene.IndexSize(), 16) << c.what;
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
        const auto records = ReadIndex(idx());
        EXPECT_EQ(QFileInfo(idx()).size(), 32) << c.what;
        ASSERT_EQ(records.size(), 2u) << c.what;
        EXPECT_EQ(quint64(records[1].offset), goodSize) << c.what;
    }
}

TEST_F(SceneTest, WriteFrameReportsFailures)
{
    TScene scene(dat(), idx(), m_clock);
    // One byte cannot hold the two-byte start marker after which the comment goes, so the frame is
    // refused before anything reaches the file. A null pointer is refused the same way.
    EXPECT_FALSE(scene.WriteFrame(kTinyJpeg.constData(), 1, kFrameTime));
    EXPECT_FALSE(scene.WriteFrame(nullptr, 6, kFrameTime));
    EXPECT_EQ(scene.DataSize(), 0u);
    EXPECT_EQ(QFileInfo(dat()).size(), 0);

    // A folder where a file should be cannot be opened as one.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral(".dat")));
    TScene noData(blocked + QStringLiteral(".dat"), blocked + QStringLiteral(".idx"), m_clock);
    EXPECT_FALSE(noData.IsDataOpen());
    EXPECT_FALSE(noData.WriteFrame(kTinyJpeg, kFrameTime));
    EXPECT_EQ(noData.DataSize(), 0u);
    // No record is added for a frame whose data could not be stored.
    EXPECT_EQ(noData.IndexSize(), 0);

    const QString other = m_dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral(".idx")));
    TScene noIndex(other + QStringLiteral(".dat"), other + QStringLiteral(".idx"), m_clock);
    EXPECT_FALSE(noIndex.WriteFrame(kTinyJpeg, kFrameTime));
    // The second try shows that the first failure left no bytes behind that would shift or pile
    // up.
    EXPECT_FALSE(noIndex.WriteFrame(kTinyJpeg, kFrameTime));
    // A frame without its record is not kept: the data file holds indexed frames only.
    EXPECT_EQ(noIndex.DataSize(), 0u);
    EXPECT_EQ(QFileInfo(other + QStringLiteral(".dat")).size(), 0);
}

TEST_F(SceneTest, AWriteCutPartWayLeavesNothingOfItsFrame)
{
    const QByteArray first = MakeJpeg(64, 48, 1);
    const QByteArray large = MakeJpeg(320, 240, 2);
    const QByteArray small = MakeJpeg(16, 16, 3);
    // About half of the large frame gets written before the limit, which is more than twice the
    // small one. If the remains were not cut off, they would stick out beyond the small frame
    // written later.
    ASSERT_GT(large.size(), 4 * small.size());
    TScene scene(dat(), idx(), m_clock);
    scene.SetOrientation(1);
    ASSERT_TRUE(scene.WriteFrame(first, kFrameTime));
    const quint64 whole = scene.DataSize();
    {
        // The file system takes part of the next frame and then refuses the rest, as a full disk does.
        FileSizeLimit limit(qint64(whole) + large.size() / 2);
        EXPECT_FALSE(scene.WriteFrame(large, kFrameTime.addMSecs(40)));
        EXPECT_EQ(scene.DataSize(), whole);
        EXPECT_EQ(QFileInfo(dat()).size(), qint64(whole)) << "the cut frame's bytes are gone at once";
        EXPECT_EQ(scene.IndexSize(), 16);
    }
    // Room again: a frame shorter than the remains of the cut one follows the first frame directly.
    ASSERT_TRUE(scene.WriteFrame(small, kFrameTime.addMSecs(80)));
    const QByteArray data = ReadFile(dat());
    const auto records = ReadIndex(idx());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].offset, 0);
    EXPECT_EQ(quint64(records[1].offset), whole);
    EXPECT_EQ(quint64(data.size()), scene.DataSize());
    EXPECT_EQ(WithoutComment(data.left(qint64(whole))), first);
    EXPECT_EQ(WithoutComment(data.mid(qint64(whole))), small);
    EXPECT_TRUE(DecodesAsJpeg(data.mid(qint64(whole))));
}

TEST_F(SceneTest, RecreatesAFolderRemovedBeforeTheFilesWereMade)
{
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(dat()).path()));
    TScene scene(dat(), idx(), m_clock);
    EXPECT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
}

TEST_F(SceneTest, KnowsWhenItsFilesAreNoLongerWhereItOpenedThem)
{
    // These strings are captured by reference in the changes below, so they have to outlive the
    // table.
    const QString cam = m_dir.filePath(QStringLiteral("cam"));
    const QString data = dat(), index = idx(), other = dat() + QStringLiteral("2");
    const struct
    {
        const char *name;
        std::function<bool()> change;
        bool inPlace;
    } cases[] = {
        {"untouched", [] { return true; }, true},
        {"another name linked to the data", [&] { return hardLink(data, other); }, true},
        {"the index deleted", [&] { return QFile::remove(index); }, false},
        {"the data deleted", [&] { return QFile::remove(data); }, false},
        {"the data deleted, another name left", [&] { return hardLink(data, other) && QFile::remove(data); }, false},
        {"the data replaced", [&] { return QFile::remove(data) && QFile(data).open(QIODevice::WriteOnly); }, false},
        {"the camera folder deleted", [&] { return QDir(cam).removeRecursively(); }, false},
        {"the camera folder moved", [&] { return QDir().rename(cam, cam + QStringLiteral("2")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both the folder and its renamed copy from the previous case. A leftover second
        // link would make hardLink fail, and a leftover "cam2" would block the rename.
        QDir(cam).removeRecursively();
        QDir(cam + QStringLiteral("2")).removeRecursively();
        TScene scene(data, index, m_clock);
        ASSERT_TRUE(scene.IsDataOpen() && scene.IsIndexOpen());
        ASSERT_TRUE(scene.WriteFrame(kTinyJpeg, kFrameTime));
        // The change runs while the scene still has both files open, after a frame has been
        // written to them.
        ASSERT_TRUE(c.change());
        EXPECT_EQ(scene.FilesInPlace(), c.inPlace);
    }
}

TEST(SceneFilesFor, PathsFromThePatterns)
{
    const QDateTime t(QDate(2011, 12, 16), QTime(14, 5, 9, 7));
    const struct {
        const char *recordDir, *camera, *format, *folder, *name;
    } cases[] = {
        {"/rec", "Касса", "yyyy-mm-dd", "/rec/Касса/2011-12-16/", "14-05-09 (007)"},
        {"/rec/", "Касса", "  ", "/rec/Касса/2011-12-16/", "14-05-09 (007)"},
        {"/rec", "Cam", "yyyy\\mm\\dd", "/rec/Cam/2011/12/16/", "14-05-09 (007)"},
        {"/rec", "Cam", "yyyy\\\\mm", "/rec/Cam/2011/12/", "14-05-09 (007)"},
        {"/rec", "Cam", "dd/mm/yyyy", "/rec/Cam/16.12.2011/", "14-05-09 (007)"},
        {"/rec", "..", "'..'\\'.'\\yyyy", "/rec/_/_/_/2011/", "14-05-09 (007)"},
        {"/rec", "../etc", "yyyy", "/rec/.._etc/2011/", "14-05-09 (007)"},
        {"/rec", "a\\b", "'x/../y'", "/rec/a_b/x/_/y/", "14-05-09 (007)"},
    };
    for (const auto &c : cases) {
        const SceneFiles files = SceneFilesFor(QString::fromUtf8(c.recordDir), QString::fromUtf8(c.camera),
                                               QString::fromUtf8(c.format), t);
        EXPECT_EQ(files.folder, QString::fromUtf8(c.folder)) << c.format;
        EXPECT_EQ(files.dataFileName, QString::fromUtf8(c.folder) + QString::fromUtf8(c.name) + QStringLiteral(".dat"));
        EXPECT_EQ(files.indexFileName, QString::fromUtf8(c.folder) + QString::fromUtf8(c.name) + QStringLiteral(".idx"));
    }
    // The result ends in a slash, so a subfolder can be appended directly.
    EXPECT_EQ(CameraRecordFolder(QStringLiteral("/rec"), QStringLiteral("Cam")), QStringLiteral("/rec/Cam/"));
}
