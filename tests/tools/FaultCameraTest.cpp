/*
 * Runs FaultCamera on a local port and reads its multipart stream with a small blocking client, to
 * see that each kind of fault shows on the wire and in events(). StreamClient keeps unread bytes
 * in one buffer: connect() sends the request, head() is taken next, and nextPart() then cuts off
 * one part at a time. The fault tests read until the connection ends or an event is listed and
 * then look for frames again. The number inside each JPEG tells which frames were lost.
 */
#include "FaultCamera.h"
#include "Printers.h"
#include "Sockets.h"
#include "StopEvent.h"
#include "TestJpeg.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Fault = FaultCamera::Fault;

// A minimal stream client: sends the request and cuts the answer into multipart parts by their
// Content-Length, skipping whatever lies between parts.
class StreamClient
{
public:
    ~StreamClient() { close(); }

    // False when the connection is refused (or cannot be made within the bound).
    bool connect(quint16 port)
    {
        // Leftover bytes of a cut part would otherwise be read as the start of the new answer.
        // skippedBytes is not reset: it adds up over all connections of this client.
        close();
        int error = 0;
        m_fd = Sockets::openTcp(&error);
        if (m_fd < 0 || Sockets::connectIPv4(m_fd, htonl(INADDR_LOOPBACK), port, m_stop, 5000, &error) != Sockets::Wait::Ready) {
            lastError = error;
            close();
            return false;
        }
        const QByteArray request = "GET /video HTTP/1.0\r\n\r\n";
        return Sockets::sendAll(m_fd, request.constData(), request.size(), m_stop, &error);
    }

    void close()
    {
        // This also runs before the first connection and again in the destructor, when m_fd is
        // already -1.
        Sockets::closeSocket(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }

    // The answer's head; empty when the connection ended first.
    QByteArray head()
    {
        // waitFor() gives the place where the blank line starts, so the 4 added below take it out
        // of the buffer together with the head.
        const qsizetype end = waitFor("\r\n\r\n", 0);
        if (end < 0)
            return {};
        const QByteArray head = m_buffer.left(end + 4);
        m_buffer.remove(0, end + 4);
        return head;
    }

    // The next part's body; nothing when the connection ended first.
    std::optional<QByteArray> nextPart()
    {
        // The position found is also the number of bytes before the boundary. In "\r\n--faultcam"
        // it is 2 and nothing counts as skipped; with 300 junk bytes after the line end it is 302
        // and 300 count. A head that was not taken with head() would count as junk too.
        const qsizetype start = waitFor("--faultcam\r\n", 0);
        if (start < 0)
            return std::nullopt;
        // The line end that closes the previous part is not junk.
        skippedBytes += m_buffer.startsWith("\r\n") ? start - 2 : start;
        // The search starts at the boundary because junk before it may hold a blank line of its
        // own.
        const qsizetype headEnd = waitFor("\r\n\r\n", start);
        if (headEnd < 0)
            return std::nullopt;
        const QByteArray partHead = m_buffer.mid(start, headEnd - start);
        const qsizetype lengthAt = partHead.indexOf("Content-Length: ");
        if (lengthAt < 0)
            return std::nullopt;
        // 16 is the length of "Content-Length: ", and the split drops any header lines that
        // follow: "Content-Length: 812\r\n" gives 812.
        const qsizetype length = partHead.mid(lengthAt + 16).split('\r').first().toLongLong();
        const qsizetype bodyAt = headEnd + 4;
        // The body is taken by its length and not by looking for the next boundary, so it may hold
        // any bytes. When the connection ends inside it, the caller gets nothing and the
        // incomplete part stays in the buffer until close().
        if (!fill(bodyAt + length))
            return std::nullopt;
        const QByteArray body = m_buffer.mid(bodyAt, length);
        m_buffer.remove(0, bodyAt + length);
        return body;
    }

    // Frame numbers of the next parts, until the connection ends or count parts came.
    QList<int> numbers(int count)
    {
        // A list shorter than count means that no further whole part came, which is how the tests
        // notice the end of a connection.
        QList<int> found;
        while (found.size() < count) {
            const std::optional<QByteArray> part = nextPart();
            if (!part)
                break;
            found.append(JpegNumber(*part));
        }
        return found;
    }

    int lastError = 0;
    qsizetype skippedBytes = 0;

private:
    // Reads until the buffer holds at least size bytes. A read may bring more than that, and the
    // surplus stays for the next part. Ten seconds without data count as the end of the
    // connection.
    bool fill(qsizetype size)
    {
        char chunk[65536];
        while (m_buffer.size() < size) {
            int error = 0;
            if (m_fd < 0 || Sockets::waitReadable(m_fd, m_stop, 10'000, &error) != Sockets::Wait::Ready)
                return false;
            const qsizetype got = Sockets::receive(m_fd, chunk, sizeof chunk, &error);
            // A result of 0 is the peer's orderly close. EAGAIN means that the socket had nothing
            // to give after all, so the loop waits again.
            if (got == 0 || (got < 0 && error != EAGAIN && error != EWOULDBLOCK))
                return false;
            if (got > 0)
                m_buffer.append(chunk, got);
        }
        return true;
    }
    // Gives the token's index in m_buffer, or -1 when the connection ends first. Each round
    // searches again from the same place, so a token split between two reads is still found.
    qsizetype waitFor(const QByteArray &token, qsizetype from)
    {
        for (;;) {
            const qsizetype at = m_buffer.indexOf(token, from);
            if (at >= 0)
                return at;
            if (!fill(m_buffer.size() + 1))
                return -1;
        }
    }

    // Nothing here raises it; the waits end by data, by the connection's end or by their time
    // limit.
    StopEvent m_stop;
    int m_fd = -1;
    QByteArray m_buffer;
};

QList<QByteArray> smallClip()
{
    return {MakeTestJpeg(32, 24, 0), MakeTestJpeg(32, 24, 1), MakeTestJpeg(32, 24, 2)};
}

FaultCamera::Options faultOptions(Fault only)
{
    FaultCamera::Options options;
    options.clip = smallClip();
    options.framesPerSecond = 200;
    options.faults = true;
    options.kinds = {only};
    // Equal bounds fix the gap between faults: 60 ms at 200 frames a second is about 12 frames.
    options.minFaultGapMs = options.maxFaultGapMs = 60;
    options.stallMs = 150;
    options.refuseMs = 200;
    options.oversizeBytes = 200 * 1024;
    return options;
}

// Reads parts until the camera has finished a fault (bounded by the number of parts).
bool readUntilFault(StreamClient &client, FaultCamera &camera, QList<QByteArray> *parts = nullptr)
{
    for (int i = 0; i < 2000 && camera.events().isEmpty(); ++i) {
        const std::optional<QByteArray> part = client.nextPart();
        if (!part)
            break;
        if (parts)
            parts->append(*part);
    }
    // False when the connection ended, or 2000 parts passed, before any event was listed.
    return !camera.events().isEmpty();
}

// 500 attempts with pauses of 5 ms keep trying for at least 2.5 seconds, well beyond the 200 ms
// for which faultOptions() lets the camera refuse. On success the request has been sent and the
// answer's head is still to be read.
bool connectWithin(StreamClient &client, quint16 port, int attempts = 500)
{
    for (int i = 0; i < attempts; ++i) {
        if (client.connect(port))
            return true;
        StopEvent pause;
        pause.sleepMs(5);
    }
    return false;
}

TEST(FaultCameraTest, PlaysTheClipInALoopWithNumberedFrames)
{
    FaultCamera::Options options;
    options.clip = smallClip();
    options.framesPerSecond = 500;
    FaultCamera camera(options);
    ASSERT_TRUE(camera.start());
    StreamClient client;
    ASSERT_TRUE(client.connect(camera.port()));
    EXPECT_TRUE(client.head().startsWith("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=faultcam"));
    for (int i = 0; i < 7; ++i) {
        const std::optional<QByteArray> part = client.nextPart();
        ASSERT_TRUE(part.has_value()) << i;
        // Frame i is picture i % 3 of the clip stamped with the number i, so the seventh part is
        // picture 0 with number 6.
        EXPECT_EQ(*part, MakeNumberedJpeg(options.clip[i % 3], i)) << i;
    }
    EXPECT_EQ(client.skippedBytes, 0);
    // Stopped first, so that the counters stand still while they are compared. The camera may have
    // sent more than the seven frames read here.
    camera.stop();
    EXPECT_GE(camera.framesSent(), 7);
    EXPECT_GE(camera.framesOffered(), camera.framesSent());
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_TRUE(camera.events().isEmpty());
}

// A benchmark counts the frames a camera offered within its window by two tallies, and the frames its
// client got by their numbers: the numbers taken between the tallies are never more than the offers.
TEST(FaultCameraTest, TallyCountsEveryNumberedFrameAsOffered)
{
    FaultCamera::Options options = faultOptions(Fault::CutMidFrame);
    options.minFaultGapMs = options.maxFaultGapMs = 30;
    FaultCamera camera(options);
    ASSERT_TRUE(camera.start());
    // Taken before the client connects, so no number it receives can be lower than this tally's
    // nextSequence.
    const FaultCamera::Tally before = camera.tally();
    StreamClient client;
    ASSERT_TRUE(client.connect(camera.port()));
    client.head();
    QList<int> numbers;
    // Through a few cuts: each ends the connection, the cut frame's number is offered and lost.
    for (int connection = 0; connection < 4; ++connection) {
        // 1000 is far more than the roughly 6 frames that fit into 30 ms, so this returns when the
        // cut ends the connection.
        numbers += client.numbers(1000);
        ASSERT_TRUE(connectWithin(client, camera.port()));
        client.head();
    }
    numbers += client.numbers(3);
    // Taken after the last read, so every number received has been given out by then.
    const FaultCamera::Tally after = camera.tally();
    ASSERT_GE(camera.events().size(), 4);
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_GE(numbers.first(), before.nextSequence);
    EXPECT_LT(numbers.last(), after.nextSequence);
    // Each of the four cuts uses up a number that the client never gets: 20 numbers received mean
    // that nextSequence moved on by at least 24.
    EXPECT_GE(after.nextSequence - before.nextSequence, qint64(numbers.size()) + 4) << "the cut frames were numbered too";
    EXPECT_GE(after.offered - before.offered, after.nextSequence - before.nextSequence);
}

TEST(FaultCameraTest, FaultNamesParse)
{
    QList<Fault> kinds;
    // A space after the comma is accepted and the order is kept. An empty text is valid and names
    // no fault, while one unknown name fails the whole list.
    EXPECT_TRUE(FaultCamera::ParseKinds("cut, stall,error", &kinds));
    EXPECT_EQ(kinds, (QList<Fault>{Fault::CutMidFrame, Fault::Stall, Fault::ErrorStatus}));
    kinds.clear();
    EXPECT_TRUE(FaultCamera::ParseKinds("", &kinds));
    EXPECT_TRUE(kinds.isEmpty());
    EXPECT_FALSE(FaultCamera::ParseKinds("cut,fire", &kinds));
}

TEST(FaultCameraTest, RefusesToStartWithoutAClip)
{
    FaultCamera camera(FaultCamera::Options{});
    EXPECT_FALSE(camera.start());
}

TEST(FaultCameraTest, CutMidFrameEndsTheConnectionInsideAPart)
{
    FaultCamera camera(faultOptions(Fault::CutMidFrame));
    ASSERT_TRUE(camera.start());
    StreamClient client;
    ASSERT_TRUE(client.connect(camera.port()));
    client.head();
    // The count is out of reach, so the list ends with the last whole frame before the cut.
    const QList<int> before = client.numbers(5000);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(camera.events().size(), 1);
    EXPECT_EQ(camera.events()[0].fault, Fault::CutMidFrame);

    // The next connection starts with the first frame after the return, past the cut one.
    ASSERT_TRUE(client.connect(camera.port()));
    client.head();
    const QList<int> after = client.numbers(1);
    ASSERT_EQ(after.size(), 1);
    // The number in between belongs to the cut frame: if 11 was the last whole one, 12 was cut and
    // 13 comes first on the new connection. The event's firstSequence names that same frame.
    EXPECT_EQ(after[0], before.last() + 2);
    EXPECT_EQ(camera.events()[0].firstSequence, after[0]);
}

TEST(FaultCameraTest, GarbageAndOversizePartsKeepTheConnection)
{
    for (const Fault fault : {Fault::Garbage, Fault::OversizeFrame}) {
        FaultCamera::Options options = faultOptions(fault);
        FaultCamera camera(options);
        ASSERT_TRUE(camera.start());
        StreamClient client;
        ASSERT_TRUE(client.connect(camera.port()));
        client.head();
        QList<QByteArray> parts;
        ASSERT_TRUE(readUntilFault(client, camera, &parts)) << FaultCamera::FaultName(fault);
        // Frames follow the fault on the same connection.
        for (int i = 0; i < 3; ++i) {
            const std::optional<QByteArray> part = client.nextPart();
            ASSERT_TRUE(part.has_value()) << FaultCamera::FaultName(fault);
            parts.append(*part);
        }
        // The camera can list the fault before the client has read its bytes, so the search covers
        // the parts from before and after the event. Size and start marker are enough to tell the
        // oversize frame: 204800 bytes is far more than a 32x24 picture of the clip takes.
        const bool oversizeSeen = std::any_of(parts.begin(), parts.end(), [&](const QByteArray &p) {
            return p.size() == options.oversizeBytes && p.startsWith("\xFF\xD8");
        });
        // Garbage lies between the parts and so shows in skippedBytes alone, whereas an oversize
        // frame arrives as a regular part with its own Content-Length.
        if (fault == Fault::Garbage) {
            EXPECT_GE(client.skippedBytes, 256);
            EXPECT_FALSE(oversizeSeen);
        } else {
            EXPECT_TRUE(oversizeSeen);
        }
        EXPECT_EQ(camera.events()[0].fault, fault);
        EXPECT_EQ(camera.connectionCount(), 1);
    }
}

TEST(FaultCameraTest, StallIsSilenceThenFramesAgain)
{
    FaultCamera::Options options = faultOptions(Fault::Stall);
    FaultCamera camera(options);
    ASSERT_TRUE(camera.start());
    StreamClient client;
    ASSERT_TRUE(client.connect(camera.port()));
    client.head();
    ASSERT_TRUE(readUntilFault(client, camera));
    const FaultCamera::Event event = camera.events()[0];
    EXPECT_EQ(event.fault, Fault::Stall);
    // Just the lower bound is checked, since a busy machine may stretch the silence beyond the 150
    // ms asked for.
    EXPECT_GE(event.returned - event.began, std::chrono::milliseconds(options.stallMs));
    EXPECT_EQ(client.numbers(2).size(), 2);
    EXPECT_EQ(camera.connectionCount(), 1);
}

TEST(FaultCameraTest, RefusedReconnectThenServesAgain)
{
    FaultCamera camera(faultOptions(Fault::RefuseReconnect));
    ASSERT_TRUE(camera.start());
    // Kept from before the fault, because the camera has to come back on the same port.
    const quint16 port = camera.port();
    StreamClient client;
    ASSERT_TRUE(client.connect(port));
    client.head();
    client.numbers(5000);  // until the camera closes the connection

    // This has to follow the closed connection at once, while the 200 ms of refusal still run.
    // ECONNREFUSED tells a refusal from a connection attempt that timed out.
    EXPECT_FALSE(client.connect(port));
    EXPECT_EQ(client.lastError, ECONNREFUSED);
    ASSERT_TRUE(connectWithin(client, port));
    EXPECT_TRUE(client.head().startsWith("HTTP/1.0 200 OK"));
    EXPECT_EQ(client.numbers(1).size(), 1);
    ASSERT_FALSE(camera.events().isEmpty());
    EXPECT_EQ(camera.events()[0].fault, Fault::RefuseReconnect);
    EXPECT_EQ(camera.port(), port);
}

TEST(FaultCameraTest, ErrorStatusAnswersTheNextConnection)
{
    FaultCamera camera(faultOptions(Fault::ErrorStatus));
    ASSERT_TRUE(camera.start());
    StreamClient client;
    ASSERT_TRUE(client.connect(camera.port()));
    client.head();
    client.numbers(5000);
    EXPECT_TRUE(camera.events().isEmpty()) << "the fault lasts until the error has been answered";

    // The second connection meets the fault: it gets the error head and then ends without a part.
    // That completes the event, and the third connection is served normally.
    ASSERT_TRUE(client.connect(camera.port()));
    EXPECT_TRUE(client.head().startsWith("HTTP/1.0 503 "));
    EXPECT_FALSE(client.nextPart().has_value());
    ASSERT_EQ(camera.events().size(), 1);
    EXPECT_EQ(camera.events()[0].fault, Fault::ErrorStatus);

    ASSERT_TRUE(client.connect(camera.port()));
    EXPECT_TRUE(client.head().startsWith("HTTP/1.0 200 OK"));
    EXPECT_EQ(client.numbers(1).size(), 1);
}

// Every fault, taken by a client that reconnects whatever happens; returns the order the faults came in.
QList<Fault> faultsSeen(quint32 seed, int count)
{
    FaultCamera::Options options;
    options.clip = smallClip();
    options.framesPerSecond = 400;
    options.faults = true;
    options.seed = seed;
    options.minFaultGapMs = 10;
    options.maxFaultGapMs = 30;
    options.stallMs = 20;
    options.refuseMs = 20;
    options.oversizeBytes = 64 * 1024;
    FaultCamera camera(options);
    if (!camera.start())
        return {};
    StreamClient client;
    // The limit on rounds ends the loop if the camera stops producing faults; the caller then sees
    // a list that is too short.
    for (int round = 0; round < 1000 && camera.events().size() < count; ++round) {
        if (!connectWithin(client, camera.port()))
            break;
        client.head();
        // A fault that ends the connection cuts this short. Otherwise it returns after 200 frames,
        // about half a second at 400 a second, and the next round drops the healthy connection and
        // makes a new one.
        client.numbers(200);
    }
    camera.stop();
    QList<Fault> kinds;
    for (const FaultCamera::Event &event : camera.events())
        kinds.append(event.fault);
    // More faults than asked for may have finished before the stop, a number that depends on
    // timing. Cutting the list to count keeps two runs with one seed comparable.
    return kinds.mid(0, count);
}

TEST(FaultCameraTest, SameSeedSameFaults)
{
    const QList<Fault> first = faultsSeen(7, 10);
    ASSERT_EQ(first.size(), 10);
    // The second run has its own camera, client and timing, so what the two runs share is the
    // options with their seed.
    EXPECT_EQ(faultsSeen(7, 10), first);
}

} // namespace
