// SIGTERM and SIGINT reach the event loop as a Qt signal through the self-pipe; the previous handling
// comes back when the watcher goes; only one watcher at a time.
#include "TerminationSignals.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The handler installed for a signal right now.
void (*currentHandler(int signalNumber))(int)
{
    struct sigaction action {};
    sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationSignalsTest, EachSignalArrivesOnTheEventLoopAndTheOldHandlingReturns)
{
    const auto before = currentHandler(SIGTERM);
    const auto beforeInt = currentHandler(SIGINT);
    {
        TerminationSignals watcher;
        ASSERT_TRUE(watcher.IsWatching());
        EXPECT_NE(currentHandler(SIGTERM), before);
        QList<int> received;
        QObject::connect(&watcher, &TerminationSignals::Received, [&](int number) { received.append(number); });

        // Raised on this thread: the handler only writes the pipe; the report comes from the loop.
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_EQ(raise(SIGINT), 0);
        ASSERT_EQ(raise(SIGTERM), 0);
        EXPECT_TRUE(received.isEmpty());
        ASSERT_TRUE(waitFor([&] { return received.size() == 3; }));
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT, SIGTERM}));

        // A second watcher is refused and leaves the first one working.
        {
            TerminationSignals second;
            EXPECT_FALSE(second.IsWatching());
        }
        ASSERT_EQ(raise(SIGINT), 0);
        ASSERT_TRUE(waitFor([&] { return received.size() == 4; }));
        EXPECT_EQ(received.last(), SIGINT);
    }
    EXPECT_EQ(currentHandler(SIGTERM), before);
    EXPECT_EQ(currentHandler(SIGINT), beforeInt);

    // And a new watcher may start once the first is gone.
    TerminationSignals again({SIGTERM});
    EXPECT_TRUE(again.IsWatching());
    int last = 0;
    QObject::connect(&again, &TerminationSignals::Received, [&](int number) { last = number; });
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return last == SIGTERM; }));
    EXPECT_EQ(currentHandler(SIGINT), beforeInt) << "only the signals asked for are taken";
}

} // namespace
