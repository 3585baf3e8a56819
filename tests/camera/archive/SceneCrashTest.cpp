/*
 * Kills a process that is writing a scene, 25 times at random points, and checks after each kill
 * that the index still points at whole frames. All rounds use the same pair of files, so each
 * writer continues from what the last kill left. waitUntil ties the kill to the growth of the data
 * file, and expectAlignedPair then reads both files back.
 */
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "Printers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

using namespace scenetest;

namespace {

// A stored frame has to begin with one of these, byte for byte, once its comment is removed.
const QByteArray kFrames[] = {MakeJpeg(64, 48, 1), MakeJpeg(96, 64, 2), MakeJpeg(160, 120, 3), MakeJpeg(32, 32, 4)};

// Every record points at a whole frame, the one the writer wrote: a JPEG that decodes and carries one of
// the camera frames after its comment. Garbage after a frame (the remains of one cut by the kill) is
// allowed; it is not indexed.
void expectAlignedPair(const QString &dat, const QString &idx)
{
    // ReadIndex skips an incomplete last record, so a torn index has to be caught here.
    ASSERT_EQ(QFileInfo(idx).size() % 16, 0);
    const QByteArray data = ReadFile(dat);
    const auto records = ReadIndex(idx);
    ASSERT_FALSE(records.empty());
    for (size_t i = 0; i < records.size(); ++i) {
        const qint64 offset = records[i].offset;
        ASSERT_GE(offset, 0) << i;
        ASSERT_LT(offset, data.size()) << i;
        // The index holds no lengths, so a frame is bounded by the next offset or the end of the
        // file. The range may include garbage, which is why the comparison below looks at the
        // beginning only.
        const qint64 end = i + 1 < records.size() ? records[i + 1].offset : data.size();
        ASSERT_GT(end, offset) << i;
        const QByteArray stored = data.mid(offset, end - offset);
        ASSERT_TRUE(DecodesAsJpeg(stored)) << "record " << i << " at " << offset;
        const QByteArray camera = WithoutComment(stored);
        bool matches = false;
        for (const QByteArray &frame : kFrames)
            matches = matches || camera.startsWith(frame);
        ASSERT_TRUE(matches) << "record " << i << " at " << offset;
    }
}

// Polls without sleeping, so that the caller can act soon after the condition turns true. Gives up
// with false after 60 seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer bound(60000);
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace

TEST(SceneCrash, AWriterKilledAtRandomMomentsLeavesEveryRecordOnAWholeFrame)
{
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("s.dat")), idx = dir.filePath(QStringLiteral("s.idx"));
    std::mt19937 random(unsigned(::testing::UnitTest::GetInstance()->random_seed()));

    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(SCENE_WRITER_CHILD), {dat, idx, QString::number(random())});
        ASSERT_TRUE(child.waitForStarted(60000));
        // Waits for the writer's first output, so the size below is measured after it has started
        // up.
        ASSERT_TRUE(child.waitForReadyRead(60000)) << "round " << round;
        // With 1000000 bytes in the file and a remainder of 40000, the kill comes once the file
        // has reached 1040000 bytes.
        const qint64 target = QFileInfo(dat).size() + qint64(random() % 150000);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(dat).size() >= target || child.state() != QProcess::Running; }));
        ASSERT_EQ(child.state(), QProcess::Running) << "the writer failed in round " << round;
        ::kill(pid_t(child.processId()), SIGKILL);
        // The process must be gone before the files are read, or they could still grow during the
        // check.
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        // Adds the round to failures reported inside the helper, which does not know it.
        SCOPED_TRACE(testing::Message() << "round " << round);
        expectAlignedPair(dat, idx);
    }

    // The pair opens and continues after the last kill too.
    const quint64 before = quint64(QFileInfo(dat).size());
    {
        TScene scene(dat, idx);
        EXPECT_EQ(scene.DataSize(), before);
        ASSERT_TRUE(scene.WriteFrame(kFrames[0], QDateTime::currentDateTime()));
    }
    expectAlignedPair(dat, idx);
    // The new frame starts at the old end of the file, so garbage left by the last kill is kept
    // and not overwritten.
    EXPECT_EQ(quint64(ReadIndex(idx).back().offset), before);
}
