// The writer thread of a camera's scenes: order, the bounded queue, results, and every queued frame
// written before it ends.
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "archive/SceneWriter.h"
#include "Printers.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

using namespace scenetest;

namespace {

const QDateTime kStart(QDate(2024, 3, 11), QTime(10, 0));

// A frame of a camera JPEG's shape whose bytes tell which one it is.
QByteArray frame(int number, int size = 3000)
{
    QByteArray bytes(size, char(number));
    bytes[0] = char(0xFF);
    bytes[1] = char(0xD8);
    return bytes;
}

class SceneWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        scene = std::make_shared<TScene>(dir.filePath(QStringLiteral("s.dat")), dir.filePath(QStringLiteral("s.idx")));
    }

    // Queues frames first to last, each with the segment its scene gives it, and notes what was sent.
    void queue(TSceneWriter &writer, int first, int last)
    {
        for (int i = first; i <= last; ++i) {
            const QDateTime time = kStart.addMSecs(40 * i);
            sent.append(frame(i));
            writer.Write(scene, frame(i), scene->CommentSegment(time), time);
        }
    }

    // The frames in the scene's files, without their comments, in the index's order.
    QList<QByteArray> stored() const
    {
        const QByteArray data = ReadFile(scene->DataFileName());
        const auto records = ReadIndex(scene->IndexFileName());
        QList<QByteArray> frames;
        for (size_t i = 0; i < records.size(); ++i) {
            const qint64 end = i + 1 < records.size() ? records[i + 1].offset : data.size();
            frames.append(WithoutComment(data.mid(records[i].offset, end - records[i].offset)));
        }
        return frames;
    }

    QTemporaryDir dir;
    std::shared_ptr<TScene> scene;
    QList<QByteArray> sent;
};

} // namespace

TEST_F(SceneWriterTest, FramesAreWrittenInTheOrderQueuedAndEachResultComesBack)
{
    TSceneWriter writer;
    queue(writer, 0, 99);
    writer.WaitIdle();
    const std::vector<TSceneWriter::Result> results = writer.TakeResults();
    ASSERT_EQ(results.size(), 100u);
    for (const TSceneWriter::Result &result : results) {
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.error, 0);
        EXPECT_GT(result.storedSize, 3000);
    }
    EXPECT_TRUE(writer.TakeResults().empty()) << "each result is taken once";
    EXPECT_EQ(stored(), sent);
    // What the control expects the .dat to hold is what it holds.
    qint64 storedSizes = 0;
    for (const TSceneWriter::Result &result : results)
        storedSizes += result.storedSize;
    EXPECT_EQ(qint64(scene->DataSize()), storedSizes);
    // The memory of written frames comes back for later ones.
    const QByteArray spare = writer.TakeSpare();
    EXPECT_GE(spare.capacity(), 3000);
}

TEST_F(SceneWriterTest, AFullQueueMakesTheNextFrameWaitForRoom)
{
    // The writer held before its first write: one frame being written and one queued fill a queue of
    // two; the third waits until the writer goes on.
    std::mutex gate;
    std::unique_lock held(gate);
    std::atomic<bool> waited{false};
    TSceneWriter::Options options;
    options.maxQueuedFrames = 2;
    options.beforeWrite = [&] { std::lock_guard pass(gate); };
    options.waitingForRoom = [&] { waited = true; };
    {
        TSceneWriter writer(options);
        queue(writer, 0, 1);
        EXPECT_FALSE(waited);
        auto third = std::async(std::launch::async, [&] { queue(writer, 2, 2); });
        ASSERT_TRUE(waitWithoutEvents([&] { return waited.load(); }));
        EXPECT_EQ(third.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        held.unlock();
        third.get();
        writer.WaitIdle();
        EXPECT_EQ(writer.TakeResults().size(), 3u);
    }
    EXPECT_EQ(stored(), sent);

    // A frame larger than the byte bound still goes, alone.
    TSceneWriter small(TSceneWriter::Options{100, 64, {}, {}});
    const QDateTime time = kStart.addSecs(10);
    small.Write(scene, frame(7, 5000), scene->CommentSegment(time), time);
    small.WaitIdle();
    ASSERT_EQ(small.TakeResults().size(), 1u);
}

TEST_F(SceneWriterTest, EveryQueuedFrameIsWrittenBeforeTheWriterEnds)
{
    std::mutex gate;
    std::unique_lock held(gate);
    TSceneWriter::Options options;
    options.beforeWrite = [&] { std::lock_guard pass(gate); };
    auto writer = std::make_unique<TSceneWriter>(options);
    queue(*writer, 0, 29);
    // Ended while the frames still wait: they are written all the same.
    auto ending = std::async(std::launch::async, [&] { writer.reset(); });
    held.unlock();
    ending.get();
    EXPECT_EQ(stored(), sent);
}

TEST_F(SceneWriterTest, AFailedWriteIsReportedWithItsErrorAndLeavesNothingOfTheFrame)
{
    TSceneWriter writer;
    queue(writer, 0, 0);
    writer.WaitIdle();
    const qint64 whole = qint64(scene->DataSize());
    {
        FileSizeLimit limit(whole + 1000);
        queue(writer, 1, 1);
        writer.WaitIdle();
    }
    queue(writer, 2, 2);
    writer.WaitIdle();
    const std::vector<TSceneWriter::Result> results = writer.TakeResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_FALSE(results[1].ok);
    EXPECT_NE(results[1].error, 0);
    EXPECT_TRUE(results[2].ok);
    EXPECT_EQ(stored(), (QList<QByteArray>{sent[0], sent[2]}));
}
