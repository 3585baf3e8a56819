/*
 * Checks the socket functions over loopback connections, together with the stop and wake events
 * that cut their waits short. Each connection test listens on a port the system picks, connects a
 * client to it and then accepts. That works on a single thread because the system completes the
 * connection from the backlog before it is accepted. Waits report whether they ended by data,
 * time, waking or stopping, and failures leave an errno value in error.
 */
#include "Sockets.h"
#include "StopEvent.h"
#include "WakeEvent.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <future>

namespace {

// In network byte order, the form in which the socket functions take addresses and the parsing
// functions return them.
const quint32 kLoopback = htonl(INADDR_LOOPBACK);

TEST(StopEvent, SleepEndsWhenSetFromAnotherThread)
{
    StopEvent stop;
    ASSERT_TRUE(stop.isValid());
    EXPECT_TRUE(stop.sleepMs(1));
    // The sleep would last ten minutes, so get() returns soon only if set() ends it. It does not
    // matter whether set() runs before the sleep begins, because the event stays set.
    auto sleeper = std::async(std::launch::async, [&] { return stop.sleepMs(600000); });
    stop.set();
    EXPECT_FALSE(sleeper.get());
    EXPECT_TRUE(stop.isSet());
    // Even a sleep of no length reports the stop, so a loop on sleepMs cannot miss it.
    EXPECT_FALSE(stop.sleepMs(0));
}

TEST(Sockets, ConnectSendReceiveAndEndOfStream)
{
    StopEvent stop;
    int error = 0;
    // Port 0 lets the system choose a free port, which localPort then reads back, so tests running
    // side by side do not collide.
    const int server = Sockets::listenIPv4(kLoopback, 0, 4, &error);
    ASSERT_GE(server, 0);
    const quint16 port = Sockets::localPort(server);
    const int client = Sockets::openTcp(&error);
    ASSERT_EQ(Sockets::connectIPv4(client, kLoopback, port, stop, 5000, &error), Sockets::Wait::Ready);
    const int accepted = Sockets::acceptConnection(server, stop, 5000, &error);
    ASSERT_GE(accepted, 0);

    ASSERT_TRUE(Sockets::sendAll(client, "hello", 5, stop, &error));
    ASSERT_EQ(Sockets::waitReadable(accepted, stop, 5000, &error), Sockets::Wait::Ready);
    qsizetype available = 0;
    ASSERT_TRUE(Sockets::availableBytes(accepted, &available, &error));
    EXPECT_EQ(available, 5);
    char data[16];
    EXPECT_EQ(Sockets::receive(accepted, data, sizeof data, &error), 5);
    EXPECT_EQ(QByteArray(data, 5), "hello");

    // All five bytes have been read, so the socket has nothing to report and the wait runs its
    // full 10 ms.
    EXPECT_EQ(Sockets::waitReadable(accepted, stop, 10, &error), Sockets::Wait::TimedOut);
    Sockets::shutdownBoth(client);
    // End of stream also makes a socket readable. Only the receive that returns 0 tells it apart
    // from data.
    ASSERT_EQ(Sockets::waitReadable(accepted, stop, 5000, &error), Sockets::Wait::Ready);
    EXPECT_EQ(Sockets::receive(accepted, data, sizeof data, &error), 0);

    Sockets::closeSocket(client);
    Sockets::closeSocket(accepted);
    Sockets::closeSocket(server);
}

TEST(Sockets, SendToAPeerThatDoesNotReadEndsAtItsLimit)
{
    StopEvent stop;
    int error = 0;
    const int server = Sockets::listenIPv4(kLoopback, 0, 4, &error);
    ASSERT_GE(server, 0);
    const int client = Sockets::openTcp(&error);
    ASSERT_EQ(Sockets::connectIPv4(client, kLoopback, Sockets::localPort(server), stop, 5000, &error),
              Sockets::Wait::Ready);
    const int accepted = Sockets::acceptConnection(server, stop, 5000, &error);
    ASSERT_GE(accepted, 0);

    // Far more than the two socket buffers hold: the send must wait for room that never comes.
    const QByteArray data(32 * 1024 * 1024, 'x');
    // The accepted end stays open and unread, so the 200 ms limit has to end the send, not a
    // closed connection.
    EXPECT_FALSE(Sockets::sendAll(client, data.constData(), data.size(), stop, &error, 200));
    EXPECT_EQ(error, ETIMEDOUT);

    Sockets::closeSocket(client);
    Sockets::closeSocket(accepted);
    Sockets::closeSocket(server);
}

TEST(Sockets, RefusedConnectFailsAndStopEndsWaits)
{
    StopEvent stop;
    int error = 0;
    // A bound socket that does not listen refuses connections.
    const int bound = Sockets::listenIPv4(kLoopback, 0, 1, &error);
    const quint16 port = Sockets::localPort(bound);
    Sockets::closeSocket(bound);
    const int client = Sockets::openTcp(&error);
    EXPECT_EQ(Sockets::connectIPv4(client, kLoopback, port, stop, 5000, &error), Sockets::Wait::Failed);
    EXPECT_EQ(error, ECONNREFUSED);
    Sockets::closeSocket(client);

    const int server = Sockets::listenIPv4(kLoopback, 0, 1, &error);
    // Set before the call. No client connects to this server, so the stop event is what makes
    // acceptConnection return -1.
    stop.set();
    EXPECT_EQ(Sockets::acceptConnection(server, stop, -1, &error), -1);
    Sockets::closeSocket(server);
}

TEST(Sockets, AWaitForDataAlsoEndsWhenWokenAndAgainOnlyOnceRaisedAgain)
{
    StopEvent stop;
    WakeEvent wake;
    ASSERT_TRUE(wake.isValid());
    int error = 0;
    const int server = Sockets::listenIPv4(kLoopback, 0, 4, &error);
    const int client = Sockets::openTcp(&error);
    ASSERT_EQ(Sockets::connectIPv4(client, kLoopback, Sockets::localPort(server), stop, 5000, &error),
              Sockets::Wait::Ready);
    const int accepted = Sockets::acceptConnection(server, stop, 5000, &error);
    ASSERT_GE(accepted, 0);

    // Raised from another thread while the wait runs, with no data coming.
    auto waiter = std::async(std::launch::async, [&] { return Sockets::waitReadableOrWoken(accepted, stop, wake, &error); });
    // May come before or after the waiter starts to wait; a raised event lasts, so the result is
    // Woken either way.
    wake.raise();
    EXPECT_EQ(waiter.get(), Sockets::Wait::Woken);
    // Raised stays raised until the waiter clears it; cleared, data ends the wait as ever.
    EXPECT_EQ(Sockets::waitReadableOrWoken(accepted, stop, wake, &error), Sockets::Wait::Woken);
    // Cleared before the data is sent, as the wait would otherwise report Woken again.
    wake.clear();
    ASSERT_TRUE(Sockets::sendAll(client, "x", 1, stop, &error));
    EXPECT_EQ(Sockets::waitReadableOrWoken(accepted, stop, wake, &error), Sockets::Wait::Ready);
    // Without a socket to watch only the wake event and the stop event end the wait.
    auto unwatched = std::async(std::launch::async, [&] { return Sockets::waitReadableOrWoken(-1, stop, wake, &error); });
    // The byte sent above is still unread and the wake event is cleared, so with -1 as the socket
    // the stop event alone can end this wait.
    stop.set();
    EXPECT_EQ(unwatched.get(), Sockets::Wait::Stopped);

    Sockets::closeSocket(client);
    Sockets::closeSocket(accepted);
    Sockets::closeSocket(server);
}

TEST(Sockets, DottedAddressesAndLookups)
{
    quint32 address = 0;
    EXPECT_TRUE(Sockets::parseDottedIPv4("127.0.0.1", &address));
    EXPECT_EQ(address, kLoopback);
    // A host name is no dotted address and is refused here; turning names into addresses is left
    // to lookupIPv4.
    EXPECT_FALSE(Sockets::parseDottedIPv4("camera", &address));
    // This address has all 32 bits set, the same value as INADDR_NONE, and is refused although its
    // form is valid.
    EXPECT_FALSE(Sockets::parseDottedIPv4("255.255.255.255", &address));
    EXPECT_TRUE(Sockets::lookupIPv4("localhost", &address));
    EXPECT_EQ(address, kLoopback);
}

} // namespace
