/*
 * Runs an AsyncTcpSocket against a plain listening socket on the loopback address, both in the one
 * test process. The fixture turns the socket's signals into finished, readable and writable, and
 * the tests run the event loop through waitFor() until one of these changes. connectAndAccept()
 * has to come before a test uses peer, which stays -1 until then. The tests then end, reset, fill
 * or refuse the connection and check both the signals and what the next read or write returns.
 */
#include "AsyncTcpSocket.h"
#include "Sockets.h"
#include "StopEvent.h"
#include "WaitFor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Already in network byte order, so it is passed on without another conversion.
const quint32 kLoopback = htonl(INADDR_LOOPBACK);

// A listening socket and the one connection it accepted from an AsyncTcpSocket.
class AsyncTcpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int error = 0;
        // Port 0 lets the system choose a free port, which localPort() reads back for the
        // connection.
        listener = Sockets::listenIPv4(kLoopback, 0, 4, &error);
        ASSERT_GE(listener, 0);
        QObject::connect(&socket, &AsyncTcpSocket::connectFinished, [this](int error) { finished << error; });
        QObject::connect(&socket, &AsyncTcpSocket::readable, [this] { ++readable; });
        QObject::connect(&socket, &AsyncTcpSocket::writable, [this] { ++writable; });
    }

    void TearDown() override
    {
        Sockets::closeSocket(peer);
        Sockets::closeSocket(listener);
    }

    void connectAndAccept()
    {
        int error = 0;
        ASSERT_TRUE(socket.connectTo(kLoopback, Sockets::localPort(listener), &error)) << error;
        EXPECT_TRUE(finished.isEmpty()) << "the end of the attempt comes from the event loop";
        ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
        ASSERT_EQ(finished, QList<int>{0});
        peer = Sockets::acceptConnection(listener, stop, 20000, &error);
        ASSERT_GE(peer, 0);
    }

    // Everything the socket has to read now, and how its last read ended.
    QByteArray readAll(qsizetype *last, int *error)
    {
        QByteArray all;
        char data[4096];
        for (;;) {
            *last = socket.read(data, sizeof data, error);
            // Zero is the end of the stream and a negative result has its reason in *error. Both
            // stop the loop, and *last tells the caller which it was.
            if (*last <= 0)
                return all;
            all.append(data, *last);
        }
    }

    StopEvent stop;
    int listener = -1;
    int peer = -1;
    AsyncTcpSocket socket;
    QList<int> finished;
    int readable = 0;
    int writable = 0;
};

TEST_F(AsyncTcpSocketTest, DataThenAnOrderlyCloseReadsAsTheEndOfTheStream)
{
    connectAndAccept();
    int error = 0;
    ASSERT_TRUE(Sockets::sendAll(peer, "hello", 5, stop, &error));
    // The end of the stream queues behind the five bytes, so a reader gets "hello" before the 0.
    Sockets::shutdownBoth(peer);
    ASSERT_TRUE(waitFor([&] { return readable > 0; }));
    qsizetype last = 0;
    EXPECT_EQ(readAll(&last, &error), "hello");
    EXPECT_EQ(last, 0);
}

TEST_F(AsyncTcpSocketTest, AResetReadsAsAnError)
{
    connectAndAccept();
    // Makes the close below break the connection off, which the other side sees as ECONNRESET
    // instead of an end of stream.
    ASSERT_TRUE(Sockets::resetOnClose(peer));
    Sockets::closeSocket(peer);
    // TearDown() closes peer too, and by then the system may have given the old number to another
    // descriptor.
    peer = -1;
    ASSERT_TRUE(waitFor([&] { return readable > 0; }));
    qsizetype last = 0;
    int error = 0;
    EXPECT_TRUE(readAll(&last, &error).isEmpty());
    EXPECT_EQ(last, -1);
    EXPECT_EQ(error, ECONNRESET);
}

TEST_F(AsyncTcpSocketTest, AFullSendBufferIsReportedWhenItHasRoomAgain)
{
    connectAndAccept();
    const QByteArray block(64 * 1024, 'v');
    qsizetype sent = 0;
    int error = 0;
    // The peer reads nothing, so the system's buffers fill up and a send takes less than offered.
    for (int i = 0; i < 4096; ++i) {
        const qsizetype taken = socket.write(block.constData(), block.size(), &error);
        ASSERT_GE(taken, 0) << error;
        sent += taken;
        if (taken < block.size())
            break;
    }
    // Proves that the loop ended on a short write: taking all 4096 blocks of 64 KiB would make
    // sent exactly 256 MiB.
    ASSERT_LT(sent, 4096 * block.size());
    EXPECT_EQ(writable, 0);

    qsizetype received = 0;
    char data[64 * 1024];
    // The peer has to drain inside the condition, since room appears in the send buffer only as
    // data leaves it. A receive that brings nothing is simply tried again.
    ASSERT_TRUE(waitFor([&] {
        const qsizetype got = Sockets::receive(peer, data, sizeof data, &error);
        if (got > 0)
            received += got;
        return writable > 0;
    }));
    EXPECT_EQ(writable, 1);
    // Part of the data may still be in the system's buffers when the signal comes, so the rest is
    // read before the totals are compared.
    while (received < sent) {
        ASSERT_EQ(Sockets::waitReadable(peer, stop, 20000, &error), Sockets::Wait::Ready);
        const qsizetype got = Sockets::receive(peer, data, sizeof data, &error);
        ASSERT_GT(got, 0);
        received += got;
    }
    EXPECT_EQ(received, sent);
}

TEST_F(AsyncTcpSocketTest, RefusedAttemptEndsWithItsReason)
{
    // The port must be read while the listener is open; once closed, nothing listens there and the
    // attempt is refused.
    const quint16 port = Sockets::localPort(listener);
    Sockets::closeSocket(listener);
    listener = -1;
    int error = 0;
    ASSERT_TRUE(socket.connectTo(kLoopback, port, &error));
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished, QList<int>{ECONNREFUSED});
    EXPECT_FALSE(socket.isOpen());
    char data[4];
    EXPECT_EQ(socket.read(data, sizeof data, &error), -1);
}

TEST_F(AsyncTcpSocketTest, CloseEndsTheConnectionWithoutANotification)
{
    connectAndAccept();
    socket.close();
    EXPECT_FALSE(socket.isOpen());
    int error = 0;
    ASSERT_EQ(Sockets::waitReadable(peer, stop, 20000, &error), Sockets::Wait::Ready);
    char data[4];
    EXPECT_EQ(Sockets::receive(peer, data, sizeof data, &error), 0);
    // Gives a notification still on its way the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(readable, 0);
    EXPECT_EQ(socket.write("x", 1, &error), -1);
    EXPECT_EQ(error, ENOTCONN);
}

} // namespace
