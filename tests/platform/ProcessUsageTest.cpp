/*
 * Checks the processor time and resident memory that ProcessUsage reports by causing a known load
 * and reading the figures around it. spin burns processor time, a filled vector takes up memory,
 * and a named worker thread is held alive while the threads are listed. Bounds are loose where the
 * system counts in ticks or pages.
 */
#include "ProcessUsage.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Work the optimiser cannot drop.
quint64 spin(quint64 rounds)
{
    volatile quint64 sum = 0;
    for (quint64 i = 0; i < rounds; ++i)
        sum = sum + i * i;
    return sum;
}

TEST(ProcessUsageTest, ProcessorTimeGrowsWithWork)
{
    const qint64 process = ProcessUsage::ProcessCpuMicroseconds();
    const qint64 thread = ProcessUsage::ThreadCpuNanoseconds();
    spin(10'000'000);
    EXPECT_GT(ProcessUsage::ProcessCpuMicroseconds(), process);
    EXPECT_GT(ProcessUsage::ThreadCpuNanoseconds(), thread);
}

TEST(ProcessUsageTest, ReadsAnotherProcessByItsId)
{
    // Read through /proc/PID/stat like any other process, this one agrees with its own accounting to a
    // few clock ticks.
    const qint64 pid = getpid();
    const qint64 before = ProcessUsage::ProcessCpuMicroseconds(pid);
    ASSERT_GE(before, 0);
    const qint64 ownStart = ProcessUsage::ProcessCpuMicroseconds();
    // Loops on processor time used, not on the clock, so a busy machine makes the test slower but
    // not wrong.
    while (ProcessUsage::ProcessCpuMicroseconds() - ownStart < 200'000)
        spin(1'000'000);
    const qint64 after = ProcessUsage::ProcessCpuMicroseconds(pid);
    const qint64 own = ProcessUsage::ProcessCpuMicroseconds();
    EXPECT_GE(after - before, 150'000);
    // At the usual 100 ticks a second one tick is 10 ms, so 50,000 microseconds allow about five.
    EXPECT_NEAR(double(after), double(own), 50'000.0);

    // A process that has ended and been reaped, and ids that name no process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // Reaped first, because a zombie still has its /proc entry and could be read.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(ProcessUsage::ProcessCpuMicroseconds(child), -1);
    EXPECT_EQ(ProcessUsage::ProcessCpuMicroseconds(0), -1);
    EXPECT_EQ(ProcessUsage::ProcessCpuMicroseconds(-3), -1);
}

TEST(ProcessUsageTest, ListsEveryThreadByNameWithItsTime)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool worked = false, done = false;
    int workerId = 0;
    std::thread worker([&] {
        pthread_setname_np(pthread_self(), "usage-worker");
        spin(5'000'000);
        std::unique_lock lock(mutex);
        workerId = int(syscall(SYS_gettid));
        worked = true;
        changed.notify_all();
        // Keeps the worker alive until the list has been taken, since a thread that has ended is
        // no longer listed.
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return worked; });
    }
    const QList<ProcessUsage::ThreadCpu> threads = ProcessUsage::Threads();
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot fall between the worker's check of done and
        // its going to sleep.
        done = true;
        changed.notify_all();
    }
    // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the whole program.
    worker.join();

    const int mainId = int(syscall(SYS_gettid));
    const auto find = [&](int id) {
        return std::find_if(threads.begin(), threads.end(), [&](const auto &t) { return t.threadId == id; });
    };
    ASSERT_NE(find(mainId), threads.end());
    ASSERT_NE(find(workerId), threads.end());
    EXPECT_EQ(find(workerId)->name, QStringLiteral("usage-worker"));
    EXPECT_GT(find(workerId)->cpuNanoseconds, 0);
}

TEST(ProcessUsageTest, ResidentMemoryFollowsTouchedPages)
{
    const qint64 before = ProcessUsage::ResidentBytes();
    ASSERT_GT(before, 0);
    std::vector<char> block(64 * 1024 * 1024);
    std::memset(block.data(), 1, block.size());
    const qint64 during = ProcessUsage::ResidentBytes();
    EXPECT_GE(during - before, 32 * 1024 * 1024);
    EXPECT_GE(ProcessUsage::PeakResidentBytes(), during);
    // Reading the block after the measurement keeps its contents in use until then.
    EXPECT_EQ(block[block.size() / 2], 1);
}

} // namespace
