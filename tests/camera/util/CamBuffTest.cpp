/*
 * Checks TBuffer, a byte queue that is filled at its write position and consumed from its read
 * position. Held copies out what is queued without consuming it, so a test can compare the content
 * after a run of appends, reserves, skips and takes. The later tests put limits on the capacity
 * instead: how often it may grow, how large it may get under a steady stream, and how far it may
 * be shrunk.
 */
#include "Printers.h"
#include "util/CamBuff.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray Held(const TBuffer &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.ReadPosition()), buffer.GetLength());
}

TEST(TBuffer, AppendSkipTakeKeepFifoOrder)
{
    TBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.Append("hello ", 6), 6);
    EXPECT_EQ(buffer.Append("world", 5), 11);
    EXPECT_EQ(buffer.Skip(2), 2);
    const uchar *taken = buffer.Take(4);
    // Of "hello world" the skip removed "he", so the next four bytes are "llo " with the space,
    // and "world" stays queued.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(taken), 4), "llo ");
    EXPECT_EQ(Held(buffer), "world");
    // Skip answers with the number of bytes it really dropped, here the 5 held, while Append
    // answers with the new length.
    EXPECT_EQ(buffer.Skip(100), 5);
    EXPECT_EQ(buffer.Skip(1), 0);
    EXPECT_EQ(buffer.WritePosition(), buffer.ReadPosition());
}

TEST(TBuffer, ReserveCountsBytesAndUnreserveGivesThemBack)
{
    TBuffer buffer;
    buffer.Append("ab", 2);
    EXPECT_EQ(buffer.Reserve(10), 12);
    // Reserve has already moved the write position past ten unfilled bytes, so the reserved area
    // starts ten bytes before it. Two are filled and the other eight handed back: 12 - 8 = 4.
    std::memcpy(buffer.WritePosition() - 10, "cd", 2);
    EXPECT_EQ(buffer.Unreserve(8), 4);
    EXPECT_EQ(Held(buffer), "abcd");
    EXPECT_EQ(buffer.Unreserve(100), 0);
    EXPECT_EQ(buffer.Reserve(-3), 0);
}

TEST(TBuffer, ClearKeepsCapacity)
{
    TBuffer buffer(64);
    EXPECT_EQ(buffer.GetCapacity(), 64);
    buffer.Append("xyz", 3);
    buffer.Clear();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 64);
    EXPECT_EQ(buffer.ReadPosition(), buffer.WritePosition());
}

TEST(TBuffer, TakenBytesStayUntilTheNextChange)
{
    TBuffer buffer;
    buffer.Append("0123456789", 10);
    const uchar *frame = buffer.Take(4);
    buffer.Skip(2);
    // Skipping moves on without disturbing the taken bytes, so the pointer from Take can still be
    // read here.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(frame), 4), "0123");
}

// Growth is geometric and the held bytes move to the front only when enough has been consumed, so a
// long stream of appends and consumes touches each byte a bounded number of times.
TEST(TBuffer, GrowthIsAmortised)
{
    TBuffer buffer;
    int reallocations = 0;
    qsizetype capacity = buffer.GetCapacity();
    QByteArray chunk(1000, 'x');
    for (int i = 0; i < 2000; ++i) {
        buffer.Append(chunk.constData(), chunk.size());
        if (buffer.GetCapacity() != capacity) {
            ++reallocations;
            capacity = buffer.GetCapacity();
        }
    }
    EXPECT_EQ(buffer.GetLength(), 2000 * 1000);
    // Doubling from one chunk of 1000 passes 2,000,000 after 11 steps (2,048,000); with the first
    // allocation that makes 12.
    EXPECT_LE(reallocations, 12);
    EXPECT_GE(capacity, 2000 * 1000);
    EXPECT_LE(capacity, 2 * 2000 * 1000);
}

TEST(TBuffer, SteadyStreamNeverGrowsBeyondItsWorkingSet)
{
    TBuffer buffer;
    QByteArray chunk(700, 'y');
    for (int i = 0; i < 10000; ++i) {
        buffer.Append(chunk.constData(), chunk.size());
        // Five chunks make 3500 bytes and the skip leaves 600. The length stays below 3000 + 700,
        // so 8 KiB is ample although 7 MB pass through.
        if (buffer.GetLength() >= 3000)
            buffer.Skip(2900);
    }
    EXPECT_LE(buffer.GetCapacity(), 8 * 1024);
    EXPECT_EQ(Held(buffer), QByteArray(buffer.GetLength(), 'y'));
}

TEST(TBuffer, ShrinkGivesBackCapacityBeyondTheBoundAndKeepsTheBytes)
{
    TBuffer buffer;
    buffer.Append(QByteArray(100000, 'z').constData(), 100000);
    buffer.Skip(99990);
    ASSERT_GE(buffer.GetCapacity(), 100000);
    buffer.ShrinkTo(4096);
    EXPECT_EQ(buffer.GetCapacity(), 4096);
    EXPECT_EQ(Held(buffer), QByteArray(10, 'z'));
    buffer.Append("!", 1);
    EXPECT_EQ(Held(buffer), QByteArray(10, 'z') + "!");

    // Never below what is held, never grown by a shrink.
    buffer.ShrinkTo(4);
    // Ten 'z' and the "!" are held, so a bound of 4 ends at 11.
    EXPECT_EQ(buffer.GetCapacity(), 11);
    EXPECT_EQ(Held(buffer), QByteArray(10, 'z') + "!");
    buffer.ShrinkTo(1 << 20);
    EXPECT_EQ(buffer.GetCapacity(), 11);
    buffer.Clear();
    buffer.ShrinkTo(0);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    // With the capacity at zero this append has to allocate again.
    EXPECT_EQ(buffer.Append("ab", 2), 2);
    EXPECT_EQ(Held(buffer), "ab");
}

} // namespace
