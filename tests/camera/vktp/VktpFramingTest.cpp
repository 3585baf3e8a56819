/*
 * Checks how a received byte stream is cut into messages, each ended by a blank line. Bytes go in
 * through append() in arbitrary pieces, takeMessage() hands out complete messages without their
 * end, and the unfinished rest stays counted in pendingBytes(). A size limit bounds that rest, and
 * the overflow flag is read after takeMessage() has found no end.
 */
#include "Printers.h"
#include "vktp/VKTPFraming.h"

#include <gtest/gtest.h>

namespace {

// An empty optional ends the loop, so the splitter is left with at most an unfinished tail.
QList<QByteArray> takeAll(VktpMessageSplitter &splitter)
{
    QList<QByteArray> messages;
    while (std::optional<QByteArray> message = splitter.takeMessage())
        messages.append(*message);
    return messages;
}

TEST(VktpFraming, TwoMessagesInOneWrite)
{
    VktpMessageSplitter splitter;
    splitter.append("Event: A\r\nX: 1\r\n\r\nResponse: Pong\r\n\r\nEvent: par");
    EXPECT_EQ(takeAll(splitter), QList<QByteArray>({"Event: A\r\nX: 1", "Response: Pong"}));
    // The tail "Event: par" is 10 bytes long and waits for the next append.
    EXPECT_EQ(splitter.pendingBytes(), 10);
    splitter.append("tial\r\n\r\n");
    EXPECT_EQ(takeAll(splitter), QList<QByteArray>({"Event: partial"}));
    EXPECT_EQ(splitter.pendingBytes(), 0);
}

TEST(VktpFraming, MessageSplitByteByByte)
{
    const QByteArray stream = "Event: Titles\r\nTitlesText: a\r\n\r\nEvent: B\r\n\r\n";
    VktpMessageSplitter splitter;
    QList<QByteArray> messages;
    for (char byte : stream) {
        splitter.append(QByteArray(1, byte));
        messages += takeAll(splitter);
    }
    EXPECT_EQ(messages, QList<QByteArray>({"Event: Titles\r\nTitlesText: a", "Event: B"}));
}

TEST(VktpFraming, LineBreaksBetweenMessagesAreSkipped)
{
    VktpMessageSplitter splitter;
    // An extra line break after a message, and blank lines alone, give no message and lose none.
    splitter.append("\r\n\r\nEvent: A\r\n\r\n\r\nEvent: B\r\n\r\n\n\r\nEvent: C\r\n\r\n\r\n\r\n");
    EXPECT_EQ(takeAll(splitter), QList<QByteArray>({"Event: A", "Event: B", "Event: C"}));
    EXPECT_EQ(splitter.pendingBytes(), 0);
}

TEST(VktpFraming, UnendedMessagePastTheLimitOverflows)
{
    VktpMessageSplitter splitter(100);
    // Exactly 100 bytes still fit; the 101st, with no message end among them, sets the flag.
    splitter.append(QByteArray(100, 'x'));
    EXPECT_FALSE(splitter.takeMessage());
    EXPECT_FALSE(splitter.overflowed());
    splitter.append("y");
    EXPECT_FALSE(splitter.takeMessage());
    EXPECT_TRUE(splitter.overflowed());
    splitter.clear();
    EXPECT_FALSE(splitter.overflowed());
    EXPECT_EQ(splitter.pendingBytes(), 0);
}

TEST(VktpFraming, ManyCompleteMessagesDoNotCountAgainstTheLimit)
{
    VktpMessageSplitter splitter(64);
    QByteArray many;
    for (int i = 0; i < 50; ++i)
        many += "Event: " + QByteArray::number(i) + "\r\n\r\n";
    // Ten messages of 12 bytes and forty of 13 make 640 bytes, ten times the limit, yet none is
    // unfinished.
    splitter.append(many);
    EXPECT_EQ(takeAll(splitter).size(), 50);
    EXPECT_FALSE(splitter.overflowed());
}

TEST(VktpFraming, EndStraddlingAppendsIsFound)
{
    VktpMessageSplitter splitter;
    // The four end bytes arrive as CR, then LF CR, then LF with the next message behind it.
    splitter.append("Event: A\r");
    EXPECT_FALSE(splitter.takeMessage());
    splitter.append("\n\r");
    EXPECT_FALSE(splitter.takeMessage());
    splitter.append("\nEvent: B\r\n\r\n");
    EXPECT_EQ(takeAll(splitter), QList<QByteArray>({"Event: A", "Event: B"}));
}

} // namespace
