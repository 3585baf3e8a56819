/*
 * Checks CheckScene and CheckSceneTree against scenes recorded on the spot with TScene, each a
 * data file of JPEG frames with an index of 16-byte records. The usual path is to write a scene,
 * alter its bytes on disk, run the check and compare the problems, frame counts and tail it
 * reports. The fixture sets up the JPEG library and holds a temporary folder, so a test starts
 * with no scenes. Tests that record several variants under one name must remove the "cam" folder
 * between them.
 */
#include "archive/Scene.h"
#include "image/JpegCodec.h"
#include "Printers.h"
#include "RegistryStore.h"
#include "SceneCheck.h"
#include "TestJpeg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The members are public because the damage functions reach them through a plain SceneCheckTest
// reference, which protected access would refuse even inside a derived test class.
class SceneCheckTest : public ::testing::Test
{
public:
    // A fatal failure here keeps gtest from running the test body, so no test goes on without a
    // folder or a JPEG decoder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The registry file lies beside "cam" and not in it, so clearing the scenes between cases
        // leaves it alone.
        RegistryStore registry(m_dir.filePath(QStringLiteral("registry.ini")));
        ASSERT_TRUE(InitJpegCodec(kJpegCodecLibrary, registry)) << "libturbojpeg.so.0 must be installed";
    }

    // The stem matches the time writeScene gives its first frame, 07:08:09 and 10 milliseconds.
    // The index name differs only in its ending.
    QString dataName() const { return m_dir.filePath(QStringLiteral("cam/2024-05-06/07-08-09 (010).dat")); }
    QString indexName() const { return m_dir.filePath(QStringLiteral("cam/2024-05-06/07-08-09 (010).idx")); }

    // A scene of count frames written by the scene writer; returns the frames as the camera sent them.
    QList<QByteArray> writeScene(int count)
    {
        QList<QByteArray> frames;
        // The writer is local, so it is destroyed on return and callers read the files only after
        // that. Frame times rise by one millisecond per frame.
        TScene scene(dataName(), indexName());
        for (int i = 0; i < count; ++i) {
            frames.append(MakeTestJpeg(32, 24, i));
            EXPECT_TRUE(scene.WriteFrame(frames.last(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10 + i))));
        }
        return frames;
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole file, so a shorter array really shortens it, as the cut-frame case needs.
    // It returns nothing because the ASSERT macros need a void function; a failed one leaves this
    // function but not its caller.
    void write(const QString &path, const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Offset of frame i as its index record gives it.
    qint64 offsetOf(int i) const
    {
        const QByteArray index = read(indexName());
        qint64 offset = 0;
        // Record i starts at byte i * 16 and its offset fills the second eight bytes: for frame 2
        // these are bytes 40 to 47. The caller must ask only for a record that exists.
        memcpy(&offset, index.constData() + i * 16 + 8, sizeof offset);
        return offset;
    }

    QTemporaryDir m_dir;
};

TEST_F(SceneCheckTest, SceneFromTheWriterIsWhole)
{
    writeScene(5);
    const SceneCheckResult result = CheckScene(dataName(), indexName());
    EXPECT_TRUE(result.IsWhole()) << result.problems.join("; ").toStdString();
    EXPECT_EQ(result.indexedFrames, 5);
    EXPECT_EQ(result.decodedFrames, 5);
    EXPECT_EQ(result.tailBytes, 0);
    EXPECT_EQ(result.dataBytes, QFileInfo(dataName()).size());
}

TEST_F(SceneCheckTest, EmptyPairIsWholeAndMissingFilesAreNot)
{
    { TScene scene(dataName(), indexName()); }
    // A writer opened and closed without a frame leaves a pair with no records, which counts as
    // whole.
    EXPECT_TRUE(CheckScene(dataName(), indexName()).IsWhole());

    QFile::remove(indexName());
    const SceneCheckResult result = CheckScene(dataName(), indexName());
    // The size is asserted first because first() may not be called on an empty list. The missing
    // index must give one problem, with no others following from it.
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems.first().contains("index file cannot be opened"));
}

TEST_F(SceneCheckTest, DamageIsFoundAndNamed)
{
    // One kind of damage: what to do to a fresh scene of three frames, and a piece of the text
    // that must then be reported. The fixture is passed as an argument, so the functions capture
    // nothing.
    struct Case
    {
        const char *name;
        std::function<void(SceneCheckTest &)> damage;
        const char *problem;
    };
    // Three records make an index of 48 bytes. The first case appends three more, and 51 is no
    // multiple of 16.
    const Case cases[] = {
        {"partial record", [](SceneCheckTest &t) { t.write(t.indexName(), t.read(t.indexName()) + "abc"); },
         "not a whole number of records"},
        {"record past the data",
         [](SceneCheckTest &t) {
             QByteArray index = t.read(t.indexName());
             // The offset points ten bytes past the end of the data. It goes to byte 16 + 8 = 24,
             // the offset field of record 1.
             const qint64 past = QFileInfo(t.dataName()).size() + 10;
             memcpy(index.data() + 16 + 8, &past, sizeof past);
             t.write(t.indexName(), index);
         },
         "frame 1: offset"},
        {"records out of order",
         [](SceneCheckTest &t) {
             QByteArray index = t.read(t.indexName());
             // Record 1 is copied before it is overwritten, then put in the place of record 2.
             // Frame 1 now points at the later picture and frame 2 at the earlier one.
             const QByteArray second = index.mid(16, 16);
             index.replace(16, 16, index.mid(32, 16));
             index.replace(32, 16, second);
             t.write(t.indexName(), index);
         },
         "frame 1: the next record does not lie after it"},
        {"last frame cut",
         [](SceneCheckTest &t) { t.write(t.dataName(), t.read(t.dataName()).chopped(40)); }, "frame 2: not a complete JPEG"},
        {"time not a date",
         [](SceneCheckTest &t) {
             QByteArray index = t.read(t.indexName());
             // The first eight bytes of a record hold its time as a double. NaN makes every
             // ordered comparison false, so a range test must be written to reject it.
             const double nan = std::numeric_limits<double>::quiet_NaN();
             memcpy(index.data(), &nan, sizeof nan);
             t.write(t.indexName(), index);
         },
         "frame 0: time is not a valid date"},
        {"comment missing",
         [](SceneCheckTest &t) {
             QByteArray data = t.read(t.dataName());
             // After the two bytes of the start marker comes the next marker, whose type is byte 3
             // of the frame. Changing the type from comment to 0xE1 keeps all lengths, so only the
             // comment is lost.
             data[qsizetype(t.offsetOf(1)) + 3] = char(0xE1);
             t.write(t.dataName(), data);
         },
         "frame 1: no frame comment"},
        {"header unreadable",
         [](SceneCheckTest &t) {
             QByteArray data = t.read(t.dataName());
             // The start-of-frame marker of frame 0 turned into an unknown marker.
             const qsizetype sof = data.indexOf("\xFF\xC0", t.offsetOf(0));
             data[sof + 1] = char(0xC3);
             t.write(t.dataName(), data);
         },
         "frame 0:"},
    };
    for (const Case &c : cases) {
        // Each case needs an undamaged scene, so what the case before left behind is removed
        // first.
        QDir(m_dir.filePath("cam")).removeRecursively();
        writeScene(3);
        c.damage(*this);
        const SceneCheckResult result = CheckScene(dataName(), indexName());
        EXPECT_FALSE(result.IsWhole()) << c.name;
        // The text is looked for in all problems joined, since one kind of damage may be reported
        // in several ways.
        EXPECT_TRUE(result.problems.join("; ").contains(c.problem)) << c.name << ": " << result.problems.join("; ").toStdString();
    }
}

TEST_F(SceneCheckTest, FrameWithoutItsRecordIsTailNotDamage)
{
    writeScene(2);
    const QByteArray stray = MakeTestJpeg(32, 24, 9);
    // The picture is added to the data only and the index stays as it was. The count therefore
    // remains 2 and the tail is exactly the size of the added picture.
    write(dataName(), read(dataName()) + stray);
    const SceneCheckResult result = CheckScene(dataName(), indexName());
    EXPECT_TRUE(result.IsWhole()) << result.problems.join("; ").toStdString();
    EXPECT_EQ(result.indexedFrames, 2);
    EXPECT_EQ(result.tailBytes, stray.size());
}

// What a stream parser that kept a wrong part length recorded: the picture, then the next part's
// boundary, headers and the start of its picture. The decoder stops at the first end marker, so only
// the structure tells.
TEST_F(SceneCheckTest, FrameWithBytesAfterItsEndMarkerIsNotWhole)
{
    const QByteArray jpeg = MakeTestJpeg(32, 24, 1);
    // The length is 14 bytes for the line end and boundary line, 26 for the type, 23 for the
    // length with the blank line, and 40 of the next picture: 103 in all.
    const QByteArray overrun = "\r\n--faultcam\r\nContent-Type: image/jpeg\r\nContent-Length: 812\r\n\r\n"
                               + MakeTestJpeg(32, 24, 2).left(40);
    const struct
    {
        const char *name;
        QList<QByteArray> frames;
        const char *problem;
    } cases[] = {
        {"middle frame", {jpeg, jpeg + overrun, jpeg}, "frame 1: 103 bytes after its end marker"},
        {"last frame", {jpeg, jpeg + overrun}, "frame 1: 103 bytes after its end marker"},
        {"line end after the picture", {jpeg + "\r\n", jpeg}, "frame 0: 2 bytes after its end marker"},
        {"two pictures in one frame", {jpeg, jpeg + jpeg, jpeg}, "bytes after its end marker"},
    };
    // The expected texts below spell out 103, so a change to the overrun is caught here before the
    // cases run.
    ASSERT_EQ(overrun.size(), 103);
    for (const auto &c : cases) {
        QDir(m_dir.filePath("cam")).removeRecursively();
        {
            // The inner block ends the writer's life before CheckScene opens the files.
            TScene scene(dataName(), indexName());
            for (const QByteArray &frame : c.frames)
                ASSERT_TRUE(scene.WriteFrame(frame, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
        }
        const SceneCheckResult result = CheckScene(dataName(), indexName());
        EXPECT_FALSE(result.IsWhole()) << c.name;
        EXPECT_TRUE(result.problems.join("; ").contains(c.problem)) << c.name << ": " << result.problems.join("; ").toStdString();
        // The extra bytes belong to the frame even when it is the last one. Only a picture added
        // without a record, as in the test above, counts as tail.
        EXPECT_EQ(result.tailBytes, 0) << c.name;
        EXPECT_EQ(result.decodedFrames, c.frames.size()) << c.name << ": every picture decodes all the same";
    }
}

TEST_F(SceneCheckTest, FurtherFrameCheckSeesEveryWholeFrameAsStored)
{
    const QList<QByteArray> frames = writeScene(3);
    QList<QByteArray> seen;
    SceneCheckOptions options;
    QStringList scenes;
    // A text returned from here becomes a problem of that frame, and an empty one accepts it. The
    // frame is appended first, so size 2 means the second call, which is frame 1.
    options.checkFrame = [&](const QString &dataFileName, const QByteArray &stored) {
        scenes.append(dataFileName);
        seen.append(stored);
        return seen.size() == 2 ? QStringLiteral("not the one sent") : QString();
    };
    const SceneCheckResult result = CheckScene(dataName(), indexName(), options);
    EXPECT_EQ(result.problems, QStringList{QStringLiteral("frame 1: not the one sent")});
    // All three frames must have arrived, so the complaint about frame 1 did not stop the check.
    // The loop below also depends on the size.
    ASSERT_EQ(seen.size(), 3);
    const QByteArray data = read(dataName());
    for (int i = 0; i < 3; ++i) {
        // A stored frame runs from its own offset to that of the next one. The last has no next,
        // and a length of -1 takes everything to the end.
        EXPECT_EQ(seen[i], data.mid(offsetOf(i), i < 2 ? offsetOf(i + 1) - offsetOf(i) : -1)) << i;
        // The writer puts its comment after the two-byte start marker, so the stored frame ends
        // with the sent one less those two bytes.
        EXPECT_TRUE(seen[i].endsWith(frames[i].mid(2))) << i;
    }
    EXPECT_EQ(scenes, QStringList(3, dataName())) << "each frame comes with its scene";
}

TEST_F(SceneCheckTest, StructureAloneWithoutDecoding)
{
    writeScene(2);
    SceneCheckOptions options;
    // Without decoding the count stays at 0, and that alone must not make the scene count as
    // damaged.
    options.decode = false;
    const SceneCheckResult result = CheckScene(dataName(), indexName(), options);
    EXPECT_TRUE(result.IsWhole());
    EXPECT_EQ(result.decodedFrames, 0);
}

TEST_F(SceneCheckTest, ProblemsAreCappedPerScene)
{
    writeScene(12);
    QByteArray data = read(dataName());
    for (int i = 0; i < 12; ++i)
        data[qsizetype(offsetOf(i)) + 3] = char(0xE1);
    write(dataName(), data);
    SceneCheckOptions options;
    // All twelve frames lost their comment, so there is more to report than the limit of four
    // allows.
    options.maxProblems = 4;
    EXPECT_EQ(CheckScene(dataName(), indexName(), options).problems.size(), 4);
}

TEST_F(SceneCheckTest, TreeFindsEveryScene)
{
    writeScene(1);
    // This scene lies in the folder of the following day, so in path order it comes after the one
    // from writeScene.
    TScene other(m_dir.filePath(QStringLiteral("cam/2024-05-07/01-00-00 (000).dat")),
                 m_dir.filePath(QStringLiteral("cam/2024-05-07/01-00-00 (000).idx")));
    other.WriteFrame(MakeTestJpeg(16, 16, 1), QDateTime(QDate(2024, 5, 7), QTime(1, 0)));
    const QList<SceneCheckResult> results = CheckSceneTree(m_dir.path());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].dataFileName, dataName());
    EXPECT_TRUE(results[1].indexFileName.endsWith("2024-05-07/01-00-00 (000).idx"));
    EXPECT_TRUE(results[0].IsWhole() && results[1].IsWhole());
}

TEST_F(SceneCheckTest, ScenesCheckedOnSeveralThreadsComeOutAsOneByOne)
{
    // Scenes of several frames, one of them damaged: checked on four threads, the results are those of
    // a check one by one, in path order, and every frame was seen once.
    for (int s = 0; s < 6; ++s) {
        TScene scene(m_dir.filePath(QStringLiteral("cam/2024-05-07/0%1-00-00 (000).dat").arg(s)),
                     m_dir.filePath(QStringLiteral("cam/2024-05-07/0%1-00-00 (000).idx").arg(s)));
        for (int f = 0; f < 5; ++f)
            scene.WriteFrame(MakeTestJpeg(16, 16, s * 10 + f), QDateTime(QDate(2024, 5, 7), QTime(s, 0, f)));
    }
    // The seven added bytes leave a partial record in scene 3. Its records before that stay
    // intact, so its frames can still be read.
    QFile damaged(m_dir.filePath(QStringLiteral("cam/2024-05-07/03-00-00 (000).idx")));
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("partial");
    damaged.close();
    // The frame check may be called from several threads at once, so a plain int would lose
    // counts.
    std::atomic<int> seen{0};
    SceneCheckOptions options;
    options.checkFrame = [&](const QString &, const QByteArray &) {
        ++seen;
        return QString();
    };
    const QList<SceneCheckResult> oneByOne = CheckSceneTree(m_dir.path(), options);
    // Takes the count of the first run and sets it back to 0 in one step, so the second run is
    // counted by itself.
    const int seenOneByOne = seen.exchange(0);
    options.threads = 4;
    const QList<SceneCheckResult> together = CheckSceneTree(m_dir.path(), options);
    ASSERT_EQ(together.size(), oneByOne.size());
    // Comparing the two lists alone would also pass if both were empty.
    ASSERT_EQ(together.size(), 6);
    for (qsizetype i = 0; i < together.size(); ++i) {
        EXPECT_EQ(together[i].dataFileName, oneByOne[i].dataFileName);
        EXPECT_EQ(together[i].problems, oneByOne[i].problems);
        EXPECT_EQ(together[i].decodedFrames, oneByOne[i].decodedFrames);
    }
    EXPECT_FALSE(together[3].IsWhole());
    EXPECT_EQ(seen, seenOneByOne);
    // Six scenes of five frames make 30, so the frames of the damaged scene were handed over too.
    EXPECT_EQ(seen, 30);
}

} // namespace
