/*
 * Checks how TCpuUsage turns successive "cpu" counter lines into a load: the busy share of the
 * ticks since the last usable sample, in percent, with 0.5 added. The table feeds it lines through
 * FakeCpuStat, another test reads the running machine, and a third pins the rounding of halves.
 * The constructor takes the first sample, so a load needs a later GetUsage call. Samples that are
 * unreadable or run backwards leave the previous load standing.
 */
#include "CpuUsage.h"
#include "DelphiFormat.h"
#include "WatchdogFakes.h"

#include <gtest/gtest.h>

namespace {

// Each case: the lines read one after the other (the first by the constructor) and the load after the
// last one, with its half added.
struct Case
{
    const char *name;
    QList<QByteArray> lines;
    double usage;
};

TEST(CpuUsage, SamplePairs)
{
    const Case cases[] = {
        {"busy share of the ticks between two samples",
         {"cpu  100 0 0 800 100 0 0 0 0 0", "cpu  200 0 0 1500 200 0 0 0 0 0"}, 100.0 * 100 / 900 + 0.5},
        {"iowait counts as idle", {"cpu  100 0 0 800 100 0 0 0", "cpu  100 0 0 800 600 0 0 0"}, 0.5},
        {"every busy state counts: nice system irq softirq steal",
         {"cpu  0 0 0 0 0 0 0 0", "cpu  10 20 30 0 0 40 50 50 0 0"}, 100.5},
        {"guest times are part of user time and are not counted twice",
         {"cpu  0 0 0 0 0 0 0 0 0 0", "cpu  500 0 0 500 0 0 0 0 400 100"}, 50.5},
        {"a line without iowait and later fields", {"cpu 100 0 0 100", "cpu 150 0 0 150"}, 50.5},
        {"97 % is 97.5 exactly", {"cpu  0 0 0 0 0 0 0 0", "cpu  970 0 0 25 5 0 0 0"}, 97.5},
        {"97.5 % is 98 exactly", {"cpu  0 0 0 0 0 0 0 0", "cpu  975 0 0 20 5 0 0 0"}, 98},
        {"98.5 % is 99 exactly", {"cpu  0 0 0 0 0 0 0 0", "cpu  985 0 0 10 5 0 0 0"}, 99},
        {"counters going backwards are dropped",
         {"cpu  0 0 0 0", "cpu  500 0 0 500", "cpu  100 0 0 100"}, 50.5},
        {"and the next sample counts from them",
         {"cpu  0 0 0 0", "cpu  500 0 0 500", "cpu  100 0 0 100", "cpu  190 0 0 110"}, 90.5},
        {"idle alone going backwards is dropped too",
         {"cpu  0 0 0 0", "cpu  500 0 0 500", "cpu  900 0 0 400"}, 50.5},
        {"no ticks between the samples keeps the load",
         {"cpu  0 0 0 0", "cpu  500 0 0 500", "cpu  500 0 0 500"}, 50.5},
        {"an unreadable sample keeps the load",
         {"cpu  0 0 0 0", "cpu  500 0 0 500", "", "cpu2 0 0 0 0", "cpu  x 0 0 0", "cpu  1 2 3"}, 50.5},
        {"an unreadable sample is no base", {"cpu  0 0 0 0", "", "cpu  250 0 0 750"}, 25.5},
        {"counters too large to add are unreadable",
         {"cpu  0 0 0 0", "cpu  18446744073709551615 1 0 0", "cpu  10 0 0 30"}, 25.5},
        {"the first sample gives no load yet", {"cpu  0 0 0 0"}, 0},
        {"a first sample that cannot be read leaves the next one as the first", {"", "cpu  500 0 0 500"}, 0},
    };
    for (const Case &c : cases) {
        FakeCpuStat source;
        source.lines = c.lines;
        TCpuUsage usage(source);
        double last = 0;
        for (qsizetype i = 1; i < c.lines.size(); ++i)
            last = usage.GetUsage();
        EXPECT_DOUBLE_EQ(last, c.usage) << c.name;
    }
}

TEST(CpuUsage, TheCheckRoundsHalvesToTheEvenNeighbour)
{
    // 97.5 goes up and 98.5 goes down, both to 98, so loads of 97 and 98 percent round alike once
    // the half is added.
    EXPECT_EQ(RoundHalfEven(97.5), 98);
    EXPECT_EQ(RoundHalfEven(98.5), 98);
    EXPECT_EQ(RoundHalfEven(96.5), 96);
    EXPECT_EQ(RoundHalfEven(97.4), 97);
}

TEST(CpuUsage, TheMachinesOwnCountersGiveALoadUpToAHundredAndAHalf)
{
    TCpuUsage usage;
    // volatile keeps the compiler from dropping the loop, which is there to let ticks pass between
    // the two samples.
    volatile double spin = 0;
    for (int i = 0; i < 2000000; ++i)
        spin = spin + i;
    const double load = usage.GetUsage();
    // 0 only when no tick passed between the two samples.
    EXPECT_TRUE(load == 0 || load >= 0.5) << load;
    EXPECT_LE(load, 100.5);
    EXPECT_FALSE(CpuStatSource::system().ReadCpuLine().isEmpty());
    // The space after "cpu" tells the line for the whole machine from the per-core lines such as
    // "cpu0".
    EXPECT_TRUE(CpuStatSource::system().ReadCpuLine().startsWith("cpu "));
}

} // namespace
