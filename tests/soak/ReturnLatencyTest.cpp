/*
 * Feeds MeasureReturns hand-made events and deliveries on a made-up time scale and checks which
 * frame ends each outage and which returns are left out. No camera or clock runs, so the expected
 * latencies are exact.
 */
#include "ReturnLatency.h"

#include <gtest/gtest.h>

namespace {

using Clock = CameraRig::Clock;
using Fault = FaultCamera::Fault;

// Builds a time point from plain milliseconds, so that differences can be read off the tables.
Clock::time_point at(int ms)
{
    return Clock::time_point(std::chrono::milliseconds(ms));
}

TEST(ReturnLatencyTest, FirstFrameFromTheReturnOnCounts)
{
    const QList<QList<FaultCamera::Event>> events = {
        {{Fault::Stall, at(100), at(1000), 10}, {Fault::CutMidFrame, at(3000), at(3001), 40}},
        {{Fault::RefuseReconnect, at(500), at(2000), 7}},
        {{Fault::ErrorStatus, at(500), at(600), -1}},
    };
    // For the first camera frame 10 came at 1040 after a return at 1000, so 40 ms; frame 41 at
    // 3900 after 3001 gives 899. The second camera's unnumbered frame, -1, is passed over, and
    // frame 8 gives 3300 - 2000 = 1300. The third has no frames and stays at -1.
    const std::vector<std::vector<CameraRig::Delivery>> deliveries = {
        {{8, at(900)}, {9, at(950)}, {10, at(1040)}, {11, at(1080)}, {41, at(3900)}},
        {{3, at(400)}, {-1, at(2100)}, {8, at(3300)}},
        {},
    };
    const ReturnLatencies result = MeasureReturns(events, deliveries, at(100'000), 5000);
    ASSERT_EQ(result.returns.size(), 4);
    EXPECT_EQ(result.returns[0].latencyMs, 40);
    // Frame 40 was lost: the next one after it counts.
    EXPECT_EQ(result.returns[1].latencyMs, 899);
    EXPECT_EQ(result.returns[2].latencyMs, 1300);
    EXPECT_EQ(result.returns[2].fault, Fault::RefuseReconnect);
    EXPECT_EQ(result.returns[3].latencyMs, -1);
    EXPECT_EQ(result.returns[3].camera, 2);
    EXPECT_EQ(result.LongestMs(), 1300);
    EXPECT_EQ(result.Missing(), 1);
    EXPECT_EQ(result.Over(1000), 1);
    EXPECT_EQ(result.tooLate, 0);
}

TEST(ReturnLatencyTest, ReturnsNearTheEndWithoutAFrameAreLeftOut)
{
    // With the end at 10000 and 2000 of grace the limit is 8000, and both returns are later. The
    // first has its frame and still counts, with 10 ms; the second has none and goes to tooLate.
    const QList<QList<FaultCamera::Event>> events = {
        {{Fault::Garbage, at(0), at(9000), 100}, {Fault::Stall, at(0), at(9500), 200}},
    };
    const std::vector<std::vector<CameraRig::Delivery>> deliveries = {{{100, at(9010)}}};
    const ReturnLatencies result = MeasureReturns(events, deliveries, at(10'000), 2000);
    ASSERT_EQ(result.returns.size(), 1);
    EXPECT_EQ(result.returns[0].latencyMs, 10);
    EXPECT_EQ(result.tooLate, 1);
    EXPECT_EQ(result.Missing(), 0);
}

} // namespace
