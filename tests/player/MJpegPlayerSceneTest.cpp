// The player control over recorded scenes and damaged copies of them: what opens, which picture each
// frame shows, the frames' times, and what the playback thread shows and waits, on a fake clock.
#include "PlayerFixture.h"

#include "archive/Scene.h"
#include "DelphiFormat.h"
#include "Printers.h"
#include "SceneReader.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <limits>

using namespace playertest;

namespace {

// Six frames 100, 0, 5000, 200 and 40 ms apart (the last one's span is unknown: 20 ms), with captions
// of 5, 12 and 0 lines and one turned picture.
const std::vector<RecordedFrame> kMainScene = {
    {1, 0, {}, 1},
    {2, 100, TitlesLines(5), 1},
    {3, 100, TitlesLines(12), 3},
    {4, 5100, {}, 1},
    {5, 5300, {}, 1},
    {6, 5340, {}, 1},
};

std::vector<HandRecord> readRecords(const QString &index)
{
    const QByteArray bytes = ReadAll(index);
    std::vector<HandRecord> records;
    for (qsizetype at = 0; at + 16 <= bytes.size(); at += 16) {
        HandRecord r{};
        memcpy(&r.dayNumber, bytes.constData() + at, 8);
        memcpy(&r.offset, bytes.constData() + at + 8, 8);
        records.push_back(r);
    }
    return records;
}

QString indexOf(const QString &dat)
{
    return SceneFilePair(dat).indexFileName;
}

class PlayerSceneTest : public PlayerFixture
{
protected:
    QString mainScene() { return WriteScene(dir.path(), QStringLiteral("main"), kMainScene); }

    void expectClosed(const char *row)
    {
        EXPECT_TRUE(player->DataFileName().isEmpty()) << row;
        EXPECT_EQ(player->NumFrames(), 1) << row;
        EXPECT_EQ(player->Position(), 1) << row;
        EXPECT_FALSE(player->LastFrameTime().isValid()) << row;
        EXPECT_FALSE(player->ReadFrame(1)) << row;
        player->Play();
        EXPECT_FALSE(player->IsPlaying()) << row;
    }
};

} // namespace

TEST_F(PlayerSceneTest, EveryFrameOfARecordedSceneTheLastIncluded)
{
    const QString dat = mainScene();
    ASSERT_TRUE(player->Open(dat));
    EXPECT_EQ(player->NumFrames(), 6);
    EXPECT_EQ(PictureNumber(*player->Bitmap()), 1) << "opening shows frame 1";
    EXPECT_EQ(stills(6), "1 2 3 4 5 6");
    EXPECT_EQ(player->LastFrameTime(), kSceneStart.addMSecs(5340));
    EXPECT_FALSE(player->ReadFrame(7));
    EXPECT_EQ(PictureNumber(*player->Bitmap()), 6) << "a frame that cannot be read leaves the picture";

    // Frame n's time is its own record's.
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(player->ReadFrame(n));
        EXPECT_EQ(player->LastFrameTime(), kSceneStart.addMSecs(kMainScene[size_t(n - 1)].msFromStart)) << n;
    }
    // Index records as stored; a record that is not there leaves the caller's record alone.
    SceneRecord record;
    ASSERT_TRUE(player->ReadIndexRecord(5, &record));
    EXPECT_EQ(SceneRecordTime(record.dayNumber), kSceneStart.addMSecs(5340));
    EXPECT_EQ(record.offset, readRecords(indexOf(dat))[5].offset);
    for (qint64 missing : {qint64(6), qint64(-1), std::numeric_limits<qint64>::max()}) {
        SceneRecord untouched{2.5, 99};
        EXPECT_FALSE(player->ReadIndexRecord(missing, &untouched)) << missing;
        EXPECT_EQ(untouched.offset, 99);
        EXPECT_EQ(untouched.dayNumber, 2.5);
    }

    // Opening the same file by its index name is the same scene.
    ASSERT_TRUE(player->Open(indexOf(dat)));
    EXPECT_EQ(player->DataFileName(), dat);
}

TEST_F(PlayerSceneTest, PlaybackAtEverySpeedWithAndWithoutRepeat)
{
    ASSERT_TRUE(player->Open(mainScene()));
    const struct {
        int from;
        double speed;
        bool repeat;
        const char *expected;
    } cases[] = {
        {1, 1, false, "1:1 p100 2:2 p20 3:3 p1000 4:4 p200 5:5 p40 6:6 p20"},
        {1, 0.5, false, "1:1 p200 2:2 p40 3:3 p2000 4:4 p400 5:5 p80 6:6 p40"},
        {1, 2, false, "1:1 p100 3:3 p1000 5:5 p40 6:6 p20"},
        // An overshoot is pulled back to the last frame: E-2, then E.
        {4, 16, false, "4:4 p200 6:6 p20"},
        {6, -1, false, "6:6 p20 5:5 p40 4:4 p200 3:3 p1000 2:2 p20 1:1 p100"},
        {1, -1, false, "1:1 p100"},
        {5, 1, true, "5:5 p40 6:6 p20 1:1 p100 2:2 p20 3:3 p1000 4:4 p200 5:5 p40 6:6"},
        {5, 0.5, true, "5:5 p80 6:6 p40 1:1 p200 2:2 p40 3:3 p2000 4:4 p400 5:5 p80 6:6"},
        {3, 2, true, "3:3 p1000 5:5 p40 1:1 p100 3:3 p1000 5:5 p40 1:1 p100 3:3 p1000 5:5"},
        // With repeat an overshoot wraps straight to the first frame.
        {4, 16, true, "4:4 p200 1:1 p100 1:1 p100 1:1 p100 1:1 p100 1:1 p100 1:1 p100 1:1"},
        {2, -1, true, "2:2 p20 1:1 p100 6:6 p20 5:5 p40 4:4 p200 3:3 p1000 2:2 p20 1:1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(play(c.from, c.speed, c.repeat, c.repeat ? 8 : 0), c.expected)
            << "from " << c.from << " at " << c.speed << (c.repeat ? " with repeat" : "");
    }
}

TEST_F(PlayerSceneTest, DamagedCopies)
{
    const QString original = mainScene();
    const QByteArray data = ReadAll(original);
    const QByteArray index = ReadAll(indexOf(original));
    const std::vector<HandRecord> records = readRecords(indexOf(original));
    const auto withRecords = [&](std::function<void(std::vector<HandRecord> &)> change) {
        std::vector<HandRecord> changed = records;
        change(changed);
        return IndexBytes(changed);
    };
    const constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const constexpr double kInf = std::numeric_limits<double>::infinity();
    // A frame too long to be one: a gap of zeros longer than the frame bound after frame 4.
    const qint64 gap = kMaxStoredFrameBytes + 1;
    QByteArray gapped = data.left(records[4].offset) + QByteArray(gap, '\0') + data.mid(records[4].offset);

    const struct {
        const char *row;
        QByteArray data;
        QByteArray index;
        const char *stills;  // empty: the scene does not open
        const char *validTimes;
        const char *forward;
        const char *backward;
    } rows[] = {
        {"index of 0 bytes", data, {}, "", "", "", ""},
        {"index of 8 bytes", data, index.left(8), "", "", "", ""},
        {"index of 15 bytes", data, index.left(15), "", "", "", ""},
        {"partial tail record", data, index + index.left(7), "1 2 3 4 5 6", "111111",
         "1:1 p100 2:2 p20 3:3 p1000 4:4 p200 5:5 p40 6:6 p20", "6:6 p20 5:5 p40 4:4 p200 3:3 p1000 2:2 p20 1:1 p100"},
        // Frame 3 runs backwards; frame 4 reaches from frame 2's start to frame 5's and shows picture 2.
        {"offset decreasing", data, withRecords([](auto &r) { r[3].offset = r[1].offset; }), "1 2 x 2 5 6", "111111",
         "1:1 p100 2:2 p20 p20 4:2 p200 5:5 p40 6:6 p20", "6:6 p20 5:5 p40 4:2 p200 p20 2:2 p20 1:1 p100"},
        {"offset negative", data, withRecords([](auto &r) { r[2].offset = -100; }), "1 x x 4 5 6", "111111",
         "1:1 p100 p20 p20 4:4 p200 5:5 p40 6:6 p20", "6:6 p20 5:5 p40 4:4 p200 p20 p20 1:1 p100"},
        {"offset past the data", data, withRecords([&](auto &r) { r[4].offset = data.size() + 1000; }), "1 2 3 x x 6",
         "111111", "1:1 p100 2:2 p20 3:3 p1000 p20 p20 6:6 p20", "6:6 p20 p20 p20 3:3 p1000 2:2 p20 1:1 p100"},
        {"frame longer than the bound", gapped,
         withRecords([&](auto &r) { r[4].offset += gap; r[5].offset += gap; }), "1 2 3 x 5 6", "111111",
         "1:1 p100 2:2 p20 3:3 p1000 p20 5:5 p40 6:6 p20", "6:6 p20 5:5 p40 p20 3:3 p1000 2:2 p20 1:1 p100"},
        {"times that are no dates", data, withRecords([&](auto &r) {
             r[1].dayNumber = kNaN;
             r[2].dayNumber = kInf;
             r[3].dayNumber = 1e300;
             r[4].dayNumber = -1e300;
         }),
         "1 2 3 4 5 6", "100001", "1:1 p20 2:2 p20 3:3 p20 4:4 p20 5:5 p20 6:6 p20",
         "6:6 p20 5:5 p20 4:4 p20 3:3 p20 2:2 p20 1:1 p20"},
        {"data shorter than the index says", data.left(records[4].offset + 100), index, "1 2 3 4 x x", "111111",
         "1:1 p100 2:2 p20 3:3 p1000 4:4 p200 p20 p20", "p20 p20 4:4 p200 3:3 p1000 2:2 p20 1:1 p100"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        const QString dat = scenePath(QStringLiteral("damaged.dat"));
        WriteAll(dat, r.data);
        WriteAll(indexOf(dat), r.index);
        // Whatever was open before is gone, whether the damaged scene opens or not.
        ASSERT_TRUE(player->Open(original));
        const bool opens = player->Open(dat);
        if (QByteArray(r.stills).isEmpty()) {
            EXPECT_FALSE(opens);
            expectClosed(r.row);
            continue;
        }
        ASSERT_TRUE(opens);
        EXPECT_EQ(player->NumFrames(), 6);
        EXPECT_EQ(stills(6), r.stills);
        QString times;
        for (int n = 1; n <= 6; ++n) {
            player->ReadFrame(n);
            times += player->LastFrameTime().isValid() ? QLatin1Char('1') : QLatin1Char('0');
        }
        EXPECT_EQ(times, r.validTimes);
        EXPECT_EQ(play(1, 1, false), r.forward);
        EXPECT_EQ(play(6, -1, false), r.backward);
    }

    // A missing index: the pair does not open, and the previous scene is closed all the same.
    ASSERT_TRUE(player->Open(original));
    QFile::remove(indexOf(scenePath(QStringLiteral("damaged.dat"))));
    EXPECT_FALSE(player->Open(scenePath(QStringLiteral("damaged.dat"))));
    expectClosed("missing index");
    EXPECT_FALSE(player->Open(scenePath(QStringLiteral("nothing.idx"))));
}

TEST_F(PlayerSceneTest, FramesWithDamagedCommentsOrPictures)
{
    const double t = DateTimeToDayNumber(kSceneStart);
    QByteArray badSize = NumberedJpeg(7);
    // The frame header's height and width (SOF0: FF C0, length, precision, height, width) set to 20000.
    const qsizetype sof = badSize.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    badSize[sof + 5] = char(0x4E);
    badSize[sof + 6] = char(0x20);
    badSize[sof + 7] = char(0x4E);
    badSize[sof + 8] = char(0x20);
    const QByteArray jpeg5 = NumberedJpeg(5), jpeg6 = NumberedJpeg(6);
    // picture: the number shown after the frame; stays: the frame does not decode and leaves the bitmap.
    const struct {
        QByteArray stored;
        int picture;
        bool titles;
        int rotateAngle;
        bool stays = false;
    } frames[] = {
        {StoredFrame(NumberedJpeg(1), "<FrameData><Caption></Caption><Orientation>1</Orientation></FrameData>"), 1, false, 0},
        {StoredFrame(NumberedJpeg(2), "<FrameData><Caption>ТИТР<Orientation>1</Orientation></FrameData>"), 2, false, 0},
        {StoredFrame(NumberedJpeg(3), "<Caption>ТИТР</Caption><Orientation>x</Orientation>"), 3, true, 0},
        {StoredFrame(NumberedJpeg(4), "<Orientation>99999999999</Orientation>"), 4, false, 0},
        // Comment lengths that do not fit: no titles, and the picture does not decode either.
        // The codec itself gets past a comment segment of length 1.
        {jpeg5.left(2) + QByteArray("\xFF\xFE\x00\x01", 4) + jpeg5.mid(2), 5, false, 0},
        {jpeg6.left(2) + QByteArray("\xFF\xFE\x7F\xFF", 4) + jpeg6.mid(2, 40), 5, false, 0, true},
        // A picture declared larger than the codec's bound: refused before anything is allocated.
        {StoredFrame(badSize, "<Caption></Caption>"), 5, false, 0, true},
        {QByteArray("not a picture at all"), 5, false, 0, true},
        {StoredFrame(NumberedJpeg(9), "<Orientation>3</Orientation>"), 9, false, 180},
        {StoredFrame(NumberedJpeg(10), "<Orientation>1</Orientation>"), 10, false, 180},
    };
    QByteArray data;
    std::vector<HandRecord> records;
    for (const auto &f : frames) {
        records.push_back({t, data.size()});
        data += f.stored;
    }
    const QString dat = scenePath(QStringLiteral("comments.dat"));
    WritePair(dat, data, records);
    ASSERT_TRUE(player->Open(dat));
    ASSERT_EQ(player->NumFrames(), int(std::size(frames)));
    for (int n = 1; n <= player->NumFrames(); ++n) {
        const auto &f = frames[n - 1];
        const TCamImage &bitmap = *player->Bitmap();
        QByteArray before(reinterpret_cast<const char *>(bitmap.Bits()), bitmap.ImageSize());
        player->SetPosition(n);
        EXPECT_EQ(PictureNumber(bitmap), f.picture) << n;
        EXPECT_EQ(player->RotateAngle(), f.rotateAngle) << n;
        // The titles rectangle's top-right area is darkened only under titles.
        const uchar *top = bitmap.RowTable()[bitmap.Height() - 3] + (bitmap.Width() - 4) * 3;
        const uchar *bottom = bitmap.RowTable()[3] + (bitmap.Width() - 4) * 3;
        EXPECT_EQ(top[1] + 30 < bottom[1], f.titles) << n;
        if (f.stays) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bitmap.Bits()), bitmap.ImageSize()), before)
                << n << ": a picture that does not decode leaves the bitmap as it was";
        }
    }
}

TEST_F(PlayerSceneTest, SingleRecordScene)
{
    const QString dat = WriteScene(dir.path(), QStringLiteral("one"), {{9, 0}});
    ASSERT_TRUE(player->Open(dat));
    EXPECT_EQ(player->NumFrames(), 1);
    EXPECT_EQ(PictureNumber(*player->Bitmap()), 9);
    EXPECT_EQ(player->LastFrameTime(), kSceneStart);
    EXPECT_EQ(play(1, 1, false), "1:9 p20");
    EXPECT_EQ(play(1, -1, false), "1:9 p20");
}

TEST_F(PlayerSceneTest, SceneStillBeingRecorded)
{
    const QString base = scenePath(QStringLiteral("recording"));
    TScene scene(base + QStringLiteral(".dat"), base + QStringLiteral(".idx"));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(scene.WriteFrame(NumberedJpeg(n), kSceneStart.addMSecs(100 * n)));
    ASSERT_TRUE(player->Open(base + QStringLiteral(".dat")));
    EXPECT_EQ(player->NumFrames(), 3);
    EXPECT_EQ(play(1, 1, false), "1:1 p100 2:2 p100 3:3 p20");

    ASSERT_TRUE(scene.WriteFrame(NumberedJpeg(4), kSceneStart.addMSecs(400)));
    ASSERT_TRUE(scene.WriteFrame(NumberedJpeg(5), kSceneStart.addMSecs(500)));
    EXPECT_EQ(stills(3), "1 2 3");
    EXPECT_EQ(player->NumFrames(), 3) << "the control counts the records when it opens the scene";
    // The thread counts them when it starts, and plays on past the control's count.
    EXPECT_EQ(play(2, 1, false), "2:2 p100 3:3 p100 4:4 p100 5:5 p20");
    ASSERT_TRUE(player->Open(base + QStringLiteral(".idx")));
    EXPECT_EQ(player->NumFrames(), 5);
}
