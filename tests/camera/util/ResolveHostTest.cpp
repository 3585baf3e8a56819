/*
 * Tests both forms of ResolveHost: the plain one, and the one for worker threads that takes a
 * StopEvent and, if wanted, a replacement lookup. The replacements stand in for the name server,
 * so a test can make a lookup hang, count its calls or choose its answer. Addresses are compared
 * in network byte order, and kInAddrNone stands for every failure.
 */
#include "Printers.h"
#include "StopEvent.h"
#include "util/NetUtils.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <arpa/inet.h>

namespace {

TEST(ResolveHost, EmptyDottedAndNamedHosts)
{
    EXPECT_EQ(ResolveHost(QString()), kInAddrNone);
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1")), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QStringLiteral("10.1.2.3")), htonl(0x0A010203));
    EXPECT_EQ(ResolveHost(QStringLiteral("localhost")), htonl(INADDR_LOOPBACK));
    // Longer than a DNS name can be, so it has to fail.
    EXPECT_EQ(ResolveHost(QString(300, 'a')), kInAddrNone);
    // The explicit length keeps the zero inside the string; a C resolver would read only "cam".
    EXPECT_EQ(ResolveHost(QString::fromLatin1("cam\0era", 7)), kInAddrNone);
}

TEST(ResolveHost, WorkerLookupGivesUpWhenStopped)
{
    StopEvent stop;
    EXPECT_EQ(ResolveHost(QStringLiteral("localhost"), stop), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1"), stop), htonl(INADDR_LOOPBACK));
    stop.set();
    // A dotted address needs no lookup, stopped or not.
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1"), stop), htonl(INADDR_LOOPBACK));
}

// A name server that does not answer: the lookup hangs until the test lets it go.
struct HangingLookup
{
    // Setting this ends the wait in the lookup. The two counters show from outside whether a
    // lookup has begun and whether it has returned.
    StopEvent release;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};

    // The returned function holds a pointer to this object, so the object must live until finished
    // has counted each started lookup.
    HostLookup lookup()
    {
        return [this](const QByteArray &, quint32 *address) {
            started.fetch_add(1);
            while (release.sleepMs(1000)) {
            }
            *address = htonl(0x0A000001);
            finished.fetch_add(1);
            return true;
        };
    }
};

TEST(ResolveHost, WorkerStopEndsAHangingLookupAndDropsItsLateAnswer)
{
    HangingLookup lookup;
    StopEvent stop;
    std::atomic<bool> returned{false};
    quint32 result = 0;
    // The result is a plain variable: the worker writes it before the atomic flag, and the test
    // reads it only after the join.
    std::thread worker([&] {
        result = ResolveHost(QStringLiteral("camera.example"), stop, lookup.lookup());
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return lookup.started.load() == 1; }));
    EXPECT_FALSE(returned.load()) << "the worker waits for the lookup";
    stop.set();
    ASSERT_TRUE(waitFor([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(result, kInAddrNone);
    // Zero proves that ResolveHost returned while the lookup was still hanging.
    EXPECT_EQ(lookup.finished.load(), 0) << "the stop did not wait for the lookup";

    // Once stopped, a name is not even looked up.
    EXPECT_EQ(ResolveHost(QStringLiteral("camera.example"), stop, lookup.lookup()), kInAddrNone);
    EXPECT_EQ(lookup.started.load(), 1);

    // The dropped lookup ends in the background; the test waits for it so that nothing outlives it.
    lookup.release.set();
    ASSERT_TRUE(waitFor([&] { return lookup.finished.load() == 1; }));
}

TEST(ResolveHost, WorkerTakesTheLookupsAnswerAndLooksUpNoDottedAddress)
{
    StopEvent stop;
    QList<QByteArray> asked;
    std::mutex mutex;
    const HostLookup lookup = [&](const QByteArray &name, quint32 *address) {
        // The lookup need not run on the thread of the test, so the list is guarded here and again
        // when it is read.
        std::lock_guard lock(mutex);
        asked.append(name);
        if (name != "cam.example")
            return false;
        *address = htonl(0x0A000002);
        return true;
    };
    EXPECT_EQ(ResolveHost(QStringLiteral("cam.example"), stop, lookup), htonl(0x0A000002));
    EXPECT_EQ(ResolveHost(QStringLiteral("other.example"), stop, lookup), kInAddrNone);
    EXPECT_EQ(ResolveHost(QStringLiteral("10.1.2.3"), stop, lookup), htonl(0x0A010203));
    EXPECT_EQ(ResolveHost(QString(), stop, lookup), kInAddrNone);
    std::lock_guard lock(mutex);
    // The dotted address and the empty name were settled without asking the lookup.
    EXPECT_EQ(asked, (QList<QByteArray>{"cam.example", "other.example"}));
}

} // namespace
