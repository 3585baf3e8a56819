/*
 * Exercises a buffer that keeps the latest camera frames until a scene takes them over. Add stamps
 * a frame with the clock's time and drops the oldest frames that break the age or size limit, an
 * accepted new limit empties the buffer, and FlushTo writes the frames to a TScene. The tests
 * advance the fake clock by hand, so ages are exact to the millisecond.
 */
#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "FakeClock.h"
#include "Printers.h"

#include "DelphiFormat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Only the first two bytes are those of a JPEG, so such a frame serves for counting and sizes but
// does not decode. The size must be at least 2, since both bytes are written unconditionally.
QByteArray frameOf(qsizetype size, char fill)
{
    QByteArray frame(size, fill);
    frame[0] = char(0xFF);
    frame[1] = char(0xD8);
    return frame;
}

class PreRecordingBufferTest : public ::testing::Test
{
protected:
    FakeClock m_clock;
    // Has to stay below m_clock: members are constructed in order of declaration, and the buffer
    // is given the clock.
    TPreRecordingBuffer m_buffer{m_clock};
};

} // namespace

TEST_F(PreRecordingBufferTest, StartsWithThePartsLimits)
{
    EXPECT_EQ(m_buffer.MaxTime(), 2000);
    EXPECT_EQ(m_buffer.MaxSize(), 33554432);
    EXPECT_EQ(m_buffer.Count(), 0);
    EXPECT_FALSE(m_buffer.OldestTime().isValid());
}

TEST_F(PreRecordingBufferTest, KeepsAFrameExactlyMaxTimeOldAndDropsItOneMillisecondLater)
{
    const QDateTime first = m_clock.now();
    m_buffer.Add(frameOf(10, 'a'));
    m_clock.advanceMs(2000);
    m_buffer.Add(frameOf(10, 'b'));
    EXPECT_EQ(m_buffer.Count(), 2);
    EXPECT_EQ(m_buffer.OldestTime(), first);

    // The first frame is now 2001 ms old and goes. The second is 1 ms old and stays beside the new
    // one, which makes 20 bytes.
    m_clock.advanceMs(1);
    m_buffer.Add(frameOf(10, 'c'));
    EXPECT_EQ(m_buffer.Count(), 2);
    EXPECT_EQ(m_buffer.OldestTime(), first.addMSecs(2000));
    EXPECT_EQ(m_buffer.TotalSize(), 20);
}

TEST_F(PreRecordingBufferTest, SizeBound)
{
    m_buffer.SetMaxSize(1048576);
    const qsizetype half = 524288;
    m_buffer.Add(frameOf(half, 'a'));
    m_buffer.Add(frameOf(half, 'b'));
    // Exactly MaxSize in total is allowed.
    EXPECT_EQ(m_buffer.Count(), 2);
    EXPECT_EQ(m_buffer.TotalSize(), 1048576);
    // The buffer is full, so these two bytes push out the whole oldest frame and leave 524288 + 2.
    m_buffer.Add(frameOf(2, 'c'));
    EXPECT_EQ(m_buffer.Count(), 2);
    EXPECT_EQ(m_buffer.TotalSize(), half + 2);

    // A frame larger than the limit empties the buffer and is then kept alone.
    m_buffer.Add(frameOf(1048577, 'd'));
    EXPECT_EQ(m_buffer.Count(), 1);
    EXPECT_EQ(m_buffer.TotalSize(), 1048577);
    // The oversized frame gets no special treatment afterwards; the next Add drops it as the
    // oldest.
    m_buffer.Add(frameOf(2, 'e'));
    EXPECT_EQ(m_buffer.Count(), 1);
    EXPECT_EQ(m_buffer.TotalSize(), 2);
}

TEST_F(PreRecordingBufferTest, LimitSetters)
{
    // Both ends of each range are accepted: 1000 to 60000 ms and 1048576 to 1073741824 bytes. The
    // defaults 2000 and 33554432 are listed as not accepted because setting the current value
    // changes nothing.
    const struct {
        bool timeLimit;
        qint64 value;
        bool accepted;
    } cases[] = {
        {true, 500, false}, {true, 999, false}, {true, 60001, false}, {true, 2000, false}, {true, 1000, true},
        {true, 60000, true}, {false, 1048575, false}, {false, 1073741825, false}, {false, 33554432, false},
        {false, 1048576, true}, {false, 1073741824, true},
    };
    for (const auto &c : cases) {
        // A new buffer for each row keeps the limit set by one row out of the next.
        TPreRecordingBuffer buffer(m_clock);
        buffer.Add(frameOf(10, 'a'));
        if (c.timeLimit)
            buffer.SetMaxTime(int(c.value));
        else
            buffer.SetMaxSize(c.value);
        const qint64 limit = c.timeLimit ? buffer.MaxTime() : buffer.MaxSize();
        const qint64 initial = c.timeLimit ? TPreRecordingBuffer::kDefaultMaxTimeMs : TPreRecordingBuffer::kDefaultMaxSize;
        EXPECT_EQ(limit, c.accepted ? c.value : initial) << c.value;
        // An accepted limit discards the frames even when it is larger than before, as with 60000
        // ms.
        EXPECT_EQ(buffer.Count(), c.accepted ? 0 : 1) << c.value;
        EXPECT_EQ(buffer.TotalSize(), c.accepted ? 0 : 10) << c.value;
    }
}

TEST_F(PreRecordingBufferTest, SettingTheCurrentValueAgainKeepsTheFrames)
{
    m_buffer.SetMaxTime(1000);
    m_buffer.Add(frameOf(10, 'a'));
    m_buffer.SetMaxTime(1000);
    EXPECT_EQ(m_buffer.Count(), 1);
}

TEST_F(PreRecordingBufferTest, FlushWritesEachFrameWithItsOwnTime)
{
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("s.dat")), idx = dir.filePath(QStringLiteral("s.idx"));
    const QDateTime start = m_clock.now();
    QByteArray source = MakeJpeg(32, 24, 1);
    const QByteArray original = source;
    m_buffer.Add(source);
    source[100] = char(source[100] ^ 0x55);  // the buffer holds its own copy
    m_clock.advanceMs(40);
    m_buffer.Add(MakeJpeg(32, 24, 2));
    m_clock.advanceMs(120);
    m_buffer.Add(MakeJpeg(32, 24, 3));
    // Age is judged when a frame is added, not as time passes: all three frames are past the limit
    // now and are still flushed.
    m_clock.advanceMs(5000);

    // Without a scene the call must leave the frames in place.
    m_buffer.FlushTo(nullptr);
    EXPECT_EQ(m_buffer.Count(), 3);

    {
        // The scene is destroyed at the end of this block, before its files are read back.
        TScene scene(dat, idx, m_clock);
        m_buffer.FlushTo(&scene);
    }
    EXPECT_EQ(m_buffer.Count(), 0);
    EXPECT_EQ(m_buffer.TotalSize(), 0);
    const auto records = ReadIndex(idx);
    ASSERT_EQ(records.size(), 3u);
    // The times are those of Add, not of the flush: 0, 40 and 40 + 120 = 160 ms after the start.
    EXPECT_EQ(records[0].dayNumber, DateTimeToDayNumber(start));
    EXPECT_EQ(records[1].dayNumber, DateTimeToDayNumber(start.addMSecs(40)));
    EXPECT_EQ(records[2].dayNumber, DateTimeToDayNumber(start.addMSecs(160)));
    const QByteArray data = ReadFile(dat);
    // The bytes before the second offset are the first stored frame. Without its comment it must
    // equal the source as it was before the byte was flipped.
    EXPECT_EQ(WithoutComment(data.left(records[1].offset)), original);
}
