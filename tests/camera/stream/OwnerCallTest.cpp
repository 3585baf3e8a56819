/*
 * Exercises OwnerCall, which hands a function from a worker thread to the thread that owns a
 * QObject and blocks the worker meanwhile. The worker gets true for a call that ended or was
 * released, and false for one that was cancelled or lost its context. Since calls run from the
 * owner's event loop, tests that expect the function to run use waitFor before result.get(), which
 * would otherwise block the very thread that must run it.
 */
#include "stream/OwnerCall.h"
#include "WaitFor.h"
#include "WakeEvent.h"

#include <poll.h>

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

// The owner is the test's thread (it runs the event loop); the worker is a thread of its own.
class OwnerCallTest : public ::testing::Test
{
protected:
    std::future<bool> CallFromWorker(QObject *context, std::function<void()> fn)
    {
        return std::async(std::launch::async, [this, context, fn] { return call.Call(context, fn); });
    }
    static bool Ready(const std::future<bool> &result)
    {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    OwnerCall call;
    QObject owner;
};

TEST_F(OwnerCallTest, RunsOnTheOwnerThreadAndWaitsForIt)
{
    std::thread::id ranOn;
    auto result = CallFromWorker(&owner, [&] { ranOn = std::this_thread::get_id(); });
    ASSERT_TRUE(waitFor([&] { return Ready(result); }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(OwnerCallTest, CallMayReleaseTheWorkerBeforeItEnds)
{
    std::atomic<bool> workerBack{false};
    bool workerReturnedMeanwhile = false;
    bool ranToItsEnd = false;
    auto result = std::async(std::launch::async, [&] {
        const bool ran = call.Wait(call.Queue(&owner, OwnerCall::Releasing([&](const std::function<void()> &release) {
            // Release lets Wait return true on the worker while this handler goes on. The handler
            // runs inside the waitFor below, so the locals it captures by reference outlive it.
            release();
            // The worker is back before this call is over.
            workerReturnedMeanwhile = waitWithoutEvents([&] { return workerBack.load(); });
            release();  // a second release changes nothing
            ranToItsEnd = true;
        })));
        workerBack = true;
        return ran;
    });
    ASSERT_TRUE(waitFor([&] { return Ready(result); }));
    EXPECT_TRUE(result.get()) << "a released call counts as run";
    EXPECT_TRUE(workerReturnedMeanwhile);
    EXPECT_TRUE(ranToItsEnd);
}

TEST_F(OwnerCallTest, CancelReleasesTheWorkerAndTheCallNeverRuns)
{
    bool ran = false;
    auto result = CallFromWorker(&owner, [&] { ran = true; });
    // Without the event loop the call cannot run; the owner cancels instead.
    while (!Ready(result) && !call.Cancelled())
        call.Cancel();
    // Both orders give false: Cancel frees a worker already waiting, and a call made after Cancel
    // is refused, as the last check here shows.
    EXPECT_FALSE(result.get());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(call.Call(&owner, [&] { ran = true; }));
}

TEST_F(OwnerCallTest, DestroyedContextReleasesTheWorker)
{
    auto context = std::make_unique<QObject>();
    std::atomic<bool> queued{false};
    auto result = std::async(std::launch::async, [&] {
        OwnerCall::Handle handle = call.Queue(context.get(), [] {});
        queued = true;
        return call.Wait(handle);
    });
    // The context may go only after Queue has used its pointer. No events are run from here on, so
    // the destruction alone must free the worker.
    while (!queued)
        std::this_thread::yield();
    context.reset();
    EXPECT_FALSE(result.get());
}

TEST_F(OwnerCallTest, HandlerExceptionStaysOnTheOwnerSide)
{
    auto result = CallFromWorker(&owner, [] { throw std::runtime_error("handler failed"); });
    ASSERT_TRUE(waitFor([&] { return Ready(result); }));
    // The handler did run, so the result is true; its exception reaches neither the event loop nor
    // the future.
    EXPECT_TRUE(result.get());
}

TEST_F(OwnerCallTest, OwnerMayCancelFromInsideTheCall)
{
    // Declared ahead of the call so that the handler can capture it; the assignment is complete by
    // the time waitFor runs the handler on this thread.
    std::future<bool> result;
    bool workerFreeInside = false;
    result = CallFromWorker(&owner, [&] {
        call.Cancel();
        // The worker no longer waits for this handler to end.
        workerFreeInside = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    ASSERT_TRUE(waitFor([&] { return Ready(result); }));
    EXPECT_TRUE(workerFreeInside);
    // Cancel decides the result even though the handler had already begun.
    EXPECT_FALSE(result.get());
}

// The worker may do other work while it waits: the wake event tells it when to look again.
TEST_F(OwnerCallTest, EveryEndOfACallRaisesTheWakeAndFinishedTellsIt)
{
    const auto wake = std::make_shared<WakeEvent>();
    ASSERT_TRUE(wake->isValid());
    call.SetWake(wake);
    const auto raised = [&] {
        // The zero timeout looks without waiting, and poll does not consume the event, hence the
        // clear() between the cases: the next one must see its own wake.
        pollfd entry{wake->fd(), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1;
    };

    // Released by the owner.
    OwnerCall::Handle handle = call.Queue(&owner, OwnerCall::Releasing([](const std::function<void()> &release) { release(); }));
    EXPECT_FALSE(OwnerCall::Finished(handle));
    EXPECT_FALSE(raised());
    ASSERT_TRUE(waitFor([&] { return OwnerCall::Finished(handle); }));
    EXPECT_TRUE(raised());
    EXPECT_TRUE(call.Wait(handle));
    wake->clear();

    // Dropped with its context.
    auto context = std::make_unique<QObject>();
    handle = call.Queue(context.get(), std::function<void()>([] {}));
    context.reset();
    ASSERT_TRUE(waitFor([&] { return OwnerCall::Finished(handle); }));
    EXPECT_TRUE(raised());
    EXPECT_FALSE(call.Wait(handle));
    wake->clear();

    // Cancelled by the owner's stop.
    handle = call.Queue(&owner, std::function<void()>([] {}));
    // Cancel comes last because this OwnerCall refuses calls made after it.
    call.Cancel();
    EXPECT_TRUE(OwnerCall::Finished(handle));
    EXPECT_TRUE(raised());
    EXPECT_FALSE(call.Wait(handle));
}

} // namespace
