#include "StopEvent.h"
#include "util/NetUtils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

TEST(ResolveHost, EmptyDottedAndNamedHosts)
{
    EXPECT_EQ(ResolveHost(QString()), kInAddrNone);
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1")), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QStringLiteral("10.1.2.3")), htonl(0x0A010203));
    EXPECT_EQ(ResolveHost(QStringLiteral("localhost")), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QString(300, 'a')), kInAddrNone);
    EXPECT_EQ(ResolveHost(QString::fromLatin1("cam\0era", 7)), kInAddrNone);
}

TEST(ResolveHost, WorkerLookupGivesUpWhenStopped)
{
    StopEvent stop;
    EXPECT_EQ(ResolveHost(QStringLiteral("localhost"), stop), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1"), stop), htonl(INADDR_LOOPBACK));
    stop.set();
    // A dotted address needs no lookup; a name is not waited for once the worker is stopped.
    EXPECT_EQ(ResolveHost(QStringLiteral("127.0.0.1"), stop), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ResolveHost(QStringLiteral("camera.invalid"), stop), kInAddrNone);
}

} // namespace
