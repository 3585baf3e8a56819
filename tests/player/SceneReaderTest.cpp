/*
 * Checks how recorded scenes are read back: file names, record times, frame spans, the comment
 * inside a frame, the play position and pause rules, and finally SceneReader on real files. The
 * first tests feed tables of values to free functions and need no files. The SceneReaderTest cases
 * write a scene through TScene or by hand, often damage or extend it, and compare what the reader
 * returns with the known bytes or picture numbers. Frames are counted from 1 in ReadFrame, but
 * records from 0 in ReadRecord.
 */
#include "PlayerScenes.h"
#include "PlayRules.h"
#include "SceneReader.h"

#include "archive/Scene.h"
#include "archive/SceneFrame.h"
#include "DelphiFormat.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "Printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace playertest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QByteArray frameWithComment(const QByteArray &text)
{
    // The start and end markers alone make the shortest frame; the comment is inserted between
    // them.
    return StoredFrame(QByteArray("\xFF\xD8\xFF\xD9", 4), text);
}

} // namespace

// Only the last extension is replaced, and it comes out in lower case even for the name that was
// given, so .DAT becomes .dat. A dot in a folder's name is no extension: a.b/noextension gets one
// appended.
TEST(SceneFilePair, EitherNameGivesBothFiles)
{
    const struct {
        const char *name, *index, *data;
    } cases[] = {
        {"/r/cam/2024-03-11/10-00-00 (000).dat", "/r/cam/2024-03-11/10-00-00 (000).idx", "/r/cam/2024-03-11/10-00-00 (000).dat"},
        {"/r/cam/x.idx", "/r/cam/x.idx", "/r/cam/x.dat"},
        {"/r/a.b/scene.part.DAT", "/r/a.b/scene.part.idx", "/r/a.b/scene.part.dat"},
        {"/r/a.b/noextension", "/r/a.b/noextension.idx", "/r/a.b/noextension.dat"},
        {"relative.dat", "relative.idx", "relative.dat"},
    };
    for (const auto &c : cases) {
        const ScenePair pair = SceneFilePair(QString::fromUtf8(c.name));
        EXPECT_EQ(pair.indexFileName, QString::fromUtf8(c.index)) << c.name;
        EXPECT_EQ(pair.dataFileName, QString::fromUtf8(c.data)) << c.name;
    }
}

TEST(SceneRecordTime, TimesThatAreNoDateAreUnknown)
{
    const QDateTime start = kSceneStart;
    EXPECT_EQ(SceneRecordTime(DateTimeToDayNumber(start)), start);
    EXPECT_EQ(SceneRecordTime(0).date(), QDate(1899, 12, 30));
    EXPECT_EQ(SceneRecordTime(-693593.0).date(), QDate(1, 1, 1));
    EXPECT_EQ(SceneRecordTime(2958465.5).date(), QDate(9999, 12, 31));
    // The last two values lie one step outside either end, and the others cannot be turned into a
    // whole day at all.
    for (double bad : {kNaN, kInf, -kInf, 1e300, -1e300, -693594.0, 2958466.0})
        EXPECT_FALSE(SceneRecordTime(bad).isValid()) << bad;
}

// Equal times, or a time that is no date, give 20. Gaps from 1 to 999 ms are kept as they are,
// even a gap of 1, and those of 1000 ms or longer give 1000.
TEST(FrameSpan, RecordedGapHeldBetween20And1000)
{
    const double t = DateTimeToDayNumber(kSceneStart);
    // Makes a record the given number of milliseconds after the scene's start; its offset plays no
    // part in the span.
    const auto at = [&](qint64 ms) { return SceneRecord{DateTimeToDayNumber(kSceneStart.addMSecs(ms)), 0}; };
    EXPECT_EQ(FrameSpanMs(at(0), at(0)), 20);
    EXPECT_EQ(FrameSpanMs(at(0), at(5000)), 1000);
    EXPECT_EQ(FrameSpanMs(at(0), at(1000)), 1000);
    EXPECT_EQ(FrameSpanMs(at(0), at(999)), 999);
    EXPECT_EQ(FrameSpanMs(at(40), at(0)), 40) << "backwards in time: the absolute gap";
    EXPECT_EQ(FrameSpanMs(at(0), at(1)), 1);
    EXPECT_EQ(FrameSpanMs(SceneRecord{kNaN, 0}, at(100)), 20);
    EXPECT_EQ(FrameSpanMs(at(0), SceneRecord{1e300, 0}), 20);
    EXPECT_EQ(FrameSpanMs(SceneRecord{t, 0}, SceneRecord{-kInf, 0}), 20);
}

// The block must follow the start marker directly: FF FE, then a two-byte length, high byte first,
// that counts itself. A frame too short for these six bytes, another marker, or a length that is
// below 2 or runs past the frame gives an empty caption and orientation 0.
TEST(ReadFrameComment, FieldsOnlyFromAWholeBlock)
{
    const struct {
        const char *name;
        QByteArray frame;
        // Blanks and line ends are trimmed from both ends but kept inside, so "a\r\nb\r\n" becomes
        // "a\r\nb". A caption that is never closed counts as none, yet the orientation after it is
        // still read.
        const char *caption;
        // A missing element gives 0, while an element whose text is no 32-bit number gives 1. A
        // valid number keeps only its low byte: 259 - 256 = 3.
        int orientation;
    } cases[] = {
        {"recorder's block", frameWithComment("<FrameData><Caption>a\r\nb\r\n</Caption><Orientation>3</Orientation>"
                                              "<DateTime>11.03.2024 10:00:00</DateTime></FrameData>"),
         "a\r\nb", 3},
        {"no caption element", frameWithComment("<FrameData><Orientation>1</Orientation></FrameData>"), "", 1},
        {"no orientation element", frameWithComment("<FrameData><Caption>x</Caption></FrameData>"), "x", 0},
        {"caption without its end", frameWithComment("<Caption>never closed<Orientation>1</Orientation>"), "", 1},
        {"orientation not a number", frameWithComment("<Orientation>x</Orientation>"), "", 1},
        {"orientation beyond 32 bits", frameWithComment("<Orientation>99999999999</Orientation>"), "", 1},
        {"orientation kept as a byte", frameWithComment("<Orientation>259</Orientation>"), "", 3},
        {"blanks trimmed", frameWithComment("<Caption> \t z \r\n</Caption><Orientation> 3 </Orientation>"), "z", 3},
        {"only the first caption", frameWithComment("<Caption>1</Caption><Caption>2</Caption>"), "1", 0},
        {"Windows-1251 text", frameWithComment("<Caption>\xD2\xE8\xF2\xF0\xFB</Caption>"), "Титры", 0},
        {"fewer than 6 bytes", QByteArray("\xFF\xD8\xFF\xFE\x00", 5), "", 0},
        {"no comment marker", QByteArray("\xFF\xD8\xFF\xE0\x00\x10<Caption>x</Caption>", 24), "", 0},
        {"length below 2", QByteArray("\xFF\xD8\xFF\xFE\x00\x01<Caption>x</Caption>", 24), "", 0},
        {"length past the frame", QByteArray("\xFF\xD8\xFF\xFE\x00\x20<Caption>x</Caption>", 24), "", 0},
        // The caption's end lies after the block: the block ends before "</Caption>".
        {"element cut by the block", QByteArray("\xFF\xD8\xFF\xFE\x00\x0Cx<Caption>x</Caption>", 27), "", 0},
    };
    for (const auto &c : cases) {
        const FrameCommentFields fields = ReadFrameComment(reinterpret_cast<const uchar *>(c.frame.constData()), c.frame.size());
        EXPECT_EQ(fields.caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(fields.orientation, c.orientation) << c.name;
    }
}

// The step is the speed without its fraction, but at least one frame in its direction: 2.9 moves
// by 2 and -0.5 by -1. From 4 at speed 16 the sum of 20 is held to 7; the next turn gives 6
// without repeat, or 1 with it. Standing on the last frame in the direction of play ends playback,
// unless repeat takes it round to the other end.
TEST(PlayRules, PositionMovesByTheFirstRuleThatApplies)
{
    // E = 6 playable frames. An overshoot is held to just past the end (0 or 7); the next turn then
    // takes the end rule.
    constexpr int kEnds = -1;
    const struct {
        int position;
        double speed;
        bool repeat;
        int expected;
    } cases[] = {
        {3, 1, false, 4},   {3, 2, false, 5},   {3, 2.9, false, 5},  {3, 0.5, false, 4}, {3, -0.5, false, 2},
        {3, -1, false, 2},  {3, -16, false, 0}, {6, 1, false, kEnds}, {6, 1, true, 1},   {1, -1, false, kEnds},
        {1, -1, true, 6},   {7, 1, false, 6},   {22, 16, true, 1},   {0, -1, false, 1},  {-13, -16, true, 6},
        {4, 16, false, 7},  {6, -1, false, 5},  {1, 1, false, 2},    {1, 16, true, 7},   {7, 16, true, 1},
    };
    for (const auto &c : cases) {
        const std::optional<int> next = PlayRules::NextPosition(c.position, 6, c.speed, c.repeat);
        // The marker -1 cannot be confused with a position, as the results stay within 0 to 7.
        if (c.expected == kEnds) {
            EXPECT_FALSE(next) << c.position << " at " << c.speed;
        } else {
            ASSERT_TRUE(next) << c.position << " at " << c.speed;
            EXPECT_EQ(*next, c.expected) << c.position << " at " << c.speed << (c.repeat ? " with repeat" : "");
        }
    }
    // A speed far beyond any scene cannot overflow the position.
    EXPECT_EQ(PlayRules::NextPosition(5, std::numeric_limits<int>::max() - 1, 1e300, false),
              std::numeric_limits<int>::max());
    // Backwards the limit is 0, whatever the number of frames.
    EXPECT_EQ(PlayRules::NextPosition(5, 6, -1e300, false), 0);
}

// Only speeds slower than 1 either way stretch the pause, by dividing the span by the speed's
// size: 20 at -0.5 gives 40. Faster play keeps the recorded span and skips frames instead. A span
// of 0 or less, and a speed that is zero, infinite or not a number, give 0.
TEST(PlayRules, PauseFromSpanAndSpeed)
{
    const struct {
        int span;
        double speed;
        // Halves go to the even neighbour. A pause that rounds to 10000 or more becomes 0: 999 /
        // 0.1 = 9990 is kept, but 1000 / 0.1000001 = 9999.99 rounds to 10000 and is dropped.
        int expected;
    } cases[] = {
        {1000, 1, 1000}, {1000, 0.5, 2000}, {1000, 2, 1000},  {1000, 16, 1000}, {1000, -1, 1000},
        {20, 0.5, 40},   {20, -0.5, 40},    {25, 0.2, 125},   {5, 0.4, 12},     {7, 0.4, 18},  // 12.5 → 12, 17.5 → 18
        {1000, 0.1, 0},  {999, 0.1, 9990}, {1000, 0.1000001, 0},  {20, 0.002, 0},  {0, 1, 0}, {-1, 1, 0},
        {100, 0, 0},     {100, kNaN, 0},    {100, kInf, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlayRules::PauseMs(c.span, c.speed), c.expected) << c.span << " at " << c.speed;
}

// Each test gets its own fixture and so its own empty folder, which lets several of them use the
// same scene name. Without the codec the fatal assertion keeps the test body from running.
class SceneReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(EnsureCodec()); }
    QString folder() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_F(SceneReaderTest, RecordsAndFramesOfARecordedScene)
{
    const QString dat = WriteScene(folder(), QStringLiteral("s"), {{1, 0}, {2, 100}, {3, 100}, {4, 5100}});
    SceneReader reader;
    ASSERT_TRUE(reader.Open(SceneFilePair(dat).indexFileName));
    EXPECT_EQ(reader.RecordCount(), 4);
    // The times 0, 100, 100 and 5100 leave gaps of 100, 0 and 5000, which become 100, 20 and 1000.
    // The last frame has no successor to measure against and gets 20.
    const int spans[] = {100, 20, 1000, 20};
    for (int n = 1; n <= 4; ++n) {
        SceneFrame frame;
        ASSERT_EQ(reader.ReadFrame(n, &frame), SceneReader::FrameResult::Read) << n;
        TCamImage picture;
        ASSERT_EQ(picture.LoadFromJpeg(reinterpret_cast<const uchar *>(frame.bytes.constData()), frame.bytes.size()),
                  JpegDecodeResult::Complete);
        EXPECT_EQ(PictureNumber(picture), n);
        EXPECT_EQ(frame.spanMs, spans[n - 1]) << n;
        EXPECT_TRUE(IsCompleteJpeg(reinterpret_cast<const uchar *>(frame.bytes.constData()), frame.bytes.size()));
    }
    SceneFrame none;
    // Frame 0 and the one after the last are reported as having no record, which differs from a
    // frame that has one but cannot be read.
    EXPECT_EQ(reader.ReadFrame(0, &none), SceneReader::FrameResult::NoRecord);
    EXPECT_EQ(reader.ReadFrame(5, &none), SceneReader::FrameResult::NoRecord);
    // Filled with values beforehand so that a change by the failed read would show.
    SceneRecord record{1.5, 7};
    EXPECT_FALSE(reader.ReadRecord(4, &record));
    EXPECT_EQ(record.offset, 7) << "a failed read leaves the record as it was";
}

TEST_F(SceneReaderTest, TheLastFrameEndsAtItsEndMarkerNotAtTheDataEnd)
{
    // A frame whose record has not landed yet follows the last indexed one.
    const QString dat = WriteScene(folder(), QStringLiteral("s"), {{7, 0}, {8, 40}});
    const QByteArray whole = ReadAll(dat);
    const QByteArray unindexed = StoredFrame(NumberedJpeg(9), "<FrameData></FrameData>");
    // The appended frame is complete but has no index record, so a reader that took everything up
    // to the end of the data would return two pictures as one.
    WriteAll(dat, whole + unindexed);
    SceneReader reader;
    ASSERT_TRUE(reader.Open(dat));
    SceneRecord second;
    ASSERT_TRUE(reader.ReadRecord(1, &second));
    SceneFrame last;
    ASSERT_EQ(reader.ReadFrame(2, &last), SceneReader::FrameResult::Read);
    // The expected bytes come from the copy read before the appending.
    EXPECT_EQ(last.bytes, whole.mid(second.offset));
    EXPECT_EQ(last.spanMs, kUnknownFrameSpanMs);
}

TEST_F(SceneReaderTest, ALastFrameLongerThanTheFirstPieceRead)
{
    // Five application segments of 65535 bytes make the last picture about 320 KiB long.
    const QByteArray jpeg = NumberedJpeg(4);
    QByteArray padded = jpeg.left(2);
    // The length field FF FF covers its own two bytes and 65533 of filling; with the marker a
    // segment takes 65537 bytes, so five take 327685.
    for (int i = 0; i < 5; ++i)
        padded += QByteArray("\xFF\xE1\xFF\xFF", 4) + QByteArray(65533, '\0');
    padded += jpeg.mid(2);
    const QString dat = WriteScene(folder(), QStringLiteral("long"), {{3, 0}, {4, 40, {}, 1, padded}});
    // The tail contains no marker, so the end of the frame has to be found inside the data before
    // it.
    WriteAll(dat, ReadAll(dat) + QByteArray(70000, 'x'));
    SceneReader reader;
    ASSERT_TRUE(reader.Open(dat));
    SceneRecord second;
    ASSERT_TRUE(reader.ReadRecord(1, &second));
    SceneFrame last;
    ASSERT_EQ(reader.ReadFrame(2, &last), SceneReader::FrameResult::Read);
    // Compares only as many bytes as were returned; that they reach far enough and stop at the
    // right place is checked by the next two lines.
    EXPECT_EQ(last.bytes, ReadAll(dat).mid(second.offset, last.bytes.size()));
    EXPECT_GT(last.bytes.size(), 5 * 65537);
    EXPECT_TRUE(last.bytes.endsWith("\xFF\xD9"));
    TCamImage picture;
    ASSERT_EQ(picture.LoadFromJpeg(reinterpret_cast<const uchar *>(last.bytes.constData()), last.bytes.size()),
              JpegDecodeResult::Complete);
    EXPECT_EQ(PictureNumber(picture), 4);
    // Cut off before its end marker, the last frame cannot be read.
    WriteAll(dat, ReadAll(dat).left(second.offset + 300000));
    // The cut at 300000 bytes falls inside the 327685 bytes of filling, so no end marker is left.
    // The reader is still the one opened before the file was rewritten.
    EXPECT_EQ(reader.ReadFrame(2, &last), SceneReader::FrameResult::Unreadable);
}

TEST_F(SceneReaderTest, ReadsAPairTheWriterStillHoldsOpen)
{
    const QString base = QDir(folder()).filePath(QStringLiteral("open"));
    // Stays alive through the whole test, so the reader works beside an open writer.
    TScene scene(base + QStringLiteral(".dat"), base + QStringLiteral(".idx"));
    ASSERT_TRUE(scene.WriteFrame(NumberedJpeg(1), kSceneStart));
    SceneReader reader;
    ASSERT_TRUE(reader.Open(base + QStringLiteral(".dat")));
    EXPECT_EQ(reader.RecordCount(), 1);
    ASSERT_TRUE(scene.WriteFrame(NumberedJpeg(2), kSceneStart.addMSecs(200)));
    EXPECT_EQ(reader.RecordCount(), 2) << "records appended meanwhile are counted on the next look";
    SceneFrame frame;
    ASSERT_EQ(reader.ReadFrame(1, &frame), SceneReader::FrameResult::Read);
    // When the second record arrives, frame 1 gains a successor and its span becomes the real gap.
    EXPECT_EQ(frame.spanMs, 200);
}

// Frame 1 reaches from its own offset to that of the second record. The start must not be
// negative, the end must lie after it, and the end must not pass the data.
TEST_F(SceneReaderTest, FrameRangesAreCheckedBeforeAnythingIsRead)
{
    const QByteArray a = StoredFrame(NumberedJpeg(1), "<FrameData></FrameData>");
    const QByteArray b = StoredFrame(NumberedJpeg(2), "<FrameData></FrameData>");
    const double t = DateTimeToDayNumber(kSceneStart);
    const qint64 size = a.size() + b.size();
    const struct {
        const char *name;
        std::vector<HandRecord> records;
        // Two cases aim at the arithmetic. An end of 2^32 + a.size() would look right if cut to 32
        // bits, and the difference between the largest and the smallest 64-bit offset does not fit
        // in 64 bits.
        SceneReader::FrameResult first;
    } cases[] = {
        {"whole", {{t, 0}, {t, a.size()}}, SceneReader::FrameResult::Read},
        {"end before start", {{t, a.size()}, {t, 0}}, SceneReader::FrameResult::Unreadable},
        {"empty range", {{t, 0}, {t, 0}}, SceneReader::FrameResult::Unreadable},
        {"negative start", {{t, -5}, {t, a.size()}}, SceneReader::FrameResult::Unreadable},
        {"end past the data", {{t, 0}, {t, size + 1}}, SceneReader::FrameResult::Unreadable},
        {"far apart in 64 bits", {{t, 0}, {t, (qint64(1) << 32) + a.size()}}, SceneReader::FrameResult::Unreadable},
        {"most negative", {{t, std::numeric_limits<qint64>::min()}, {t, std::numeric_limits<qint64>::max()}},
         SceneReader::FrameResult::Unreadable},
    };
    for (const auto &c : cases) {
        const QString dat = QDir(folder()).filePath(QStringLiteral("hand.dat"));
        WritePair(dat, a + b, c.records);
        SceneReader reader;
        // Opening succeeds even with impossible offsets; they are judged only when the frame is
        // read.
        ASSERT_TRUE(reader.Open(dat));
        SceneFrame frame;
        EXPECT_EQ(reader.ReadFrame(1, &frame), c.first) << c.name;
        if (c.first != SceneReader::FrameResult::Read) {
            // A refused frame leaves no bytes behind that a caller could take for a picture.
            EXPECT_TRUE(frame.bytes.isEmpty()) << c.name;
        }
    }
}

TEST_F(SceneReaderTest, OnlyRegularFilesOpen)
{
    const QString dat = WriteScene(folder(), QStringLiteral("s"), {{1, 0}});
    // A folder takes the index's name while the data file beside it is a good one, so only the
    // kind of the index can make the opening fail.
    QDir(folder()).mkdir(QStringLiteral("folder.idx"));
    WriteAll(QDir(folder()).filePath(QStringLiteral("folder.dat")), ReadAll(dat));
    SceneReader reader;
    EXPECT_FALSE(reader.Open(QDir(folder()).filePath(QStringLiteral("folder.dat"))));
    EXPECT_FALSE(reader.Open(QDir(folder()).filePath(QStringLiteral("missing.dat"))));
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("missing.idx")))) << "reading creates nothing";
    // The same reader opens a good pair after two failures.
    EXPECT_TRUE(reader.Open(dat));
}
