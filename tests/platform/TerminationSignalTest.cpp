#include "TerminationSignal.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationSignal, TheEndRequestArrivesAsASignalOnTheEventLoop)
{
    int requests = 0;
    {
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::Requested, [&] { ++requests; });
        ASSERT_EQ(raise(SIGTERM), 0);
        // Nothing happens inside the handler; the loop delivers it.
        EXPECT_EQ(requests, 0);
        EXPECT_TRUE(waitFor([&] { return requests == 1; }));
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_TRUE(waitFor([&] { return requests == 2; }));
    }
    // Once it is gone the previous handling is back; a second object works as the first did.
    TerminationSignal again;
    QObject::connect(&again, &TerminationSignal::Requested, [&] { ++requests; });
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return requests == 3; }));
}

} // namespace
