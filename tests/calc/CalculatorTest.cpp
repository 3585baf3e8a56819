/*
 * Checks the calculation behind the window, and the texts made from its figures, against numbers
 * worked out apart from it. CalcInputs and a processor table go into CalculateRequirements; the
 * returned CalcResults are compared as integers, as doubles, or as text through Rounded2Text and
 * ArchiveCellText. The enums stand for positions in the calculator's tables, so they must keep
 * step with them.
 */
#include "Calculator.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

enum Resolution { SIF = 0, CIF = 1, VGA = 2, Mpix5 = 9 };
enum Quality { Low = 0, Medium = 1, High = 2 };
enum Network { Gbit10 = 0, Gbit1 = 1, Fast = 2 };
enum Scene { ServerRoom = 0, Shop = 4, Continuous = 6 };
enum Period { Hour = 0, Day = 1, Week = 2, Month = 3 };

// One archive figure to check: scene and period index CalcResults::archive, text is what the cell
// shows.
struct Cell
{
    int scene;
    int period;
    const char *text;
};

// Values worked out by hand from the formulas, with the number types the figures have always used.
struct Case
{
    const char *name;
    CalcInputs in;
    // An empty optional leaves the figure unchecked, so a case lists just what it is about.
    std::optional<qint64> bandwidth;
    const char *load;      // nullptr: not checked
    const char *effective; // nullptr: not checked
    std::optional<qint32> vga;
    // A nullptr skips this check, "" demands a warningFps of exactly 0.0, other text is compared
    // with the rounded figure.
    const char *warning;   // "": no warning
    std::optional<qint32> memory;
    std::vector<Cell> cells;
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(CalculateRequirements, HandWorkedCases)
{
    // Bandwidth is frame size x 8 x cameras x fps: the defaults give 40 x 8 x 1 x 5 = 1600, which
    // is 1.5625 % of 102400. The largest inputs give 1310 x 8 x 9999 x 999 = 104684730480, beyond
    // 32 bits. A month is four weeks: 4 x 120,96 = 483,84. The warning is fps x 500 / vga: 3 x 500
    // / 501 = 2,99.
    const std::vector<Case> cases = {
        {"defaults", {1, VGA, 5, Medium, Fast}, 1600, "1,56", "5", 5, "", 523,
         {{Continuous, Hour, "0,72"}, {Continuous, Day, "17,28"}, {Continuous, Week, "120,96"},
          {Continuous, Month, "483,84"}, {ServerRoom, Hour, "0,01"}}},
        {"one slow small camera", {1, SIF, 1, Low, Fast}, 40, nullptr, "1", 0, "", 522,
         {{ServerRoom, Hour, "< 0.01"}}},
        {"20 big cameras on 10 Gbit", {20, Mpix5, 25, High, Gbit10}, 5240000, "49,97", "25", 8201, "1,52", 1557, {}},
        // 1048576 / (1310 x 8 x 20) = 5.0027...
        {"20 big cameras on 1 Gbit", {20, Mpix5, 25, High, Gbit1}, 5240000, "100", "5", 8201, "1,52", 1557, {}},
        {"largest inputs do not wrap", {9999, Mpix5, 999, High, Gbit10}, 104684730480LL, "100", nullptr,
         std::nullopt, nullptr, std::nullopt, {}},
        {"500 VGA frames: no warning", {100, VGA, 5, Medium, Fast}, std::nullopt, nullptr, nullptr, 500, "", 1587, {}},
        {"501 VGA frames: warning", {167, VGA, 3, Medium, Fast}, std::nullopt, nullptr, nullptr, 501, "2,99", 2273, {}},
        // r is the double 0.33000000000000001554; F x r x C in extended is 16.500000000000000777, so V is 17
        // (a double product would be exactly 16.5 and round to 16).
        {"CIF near tie", {10, CIF, 5, Medium, Fast}, std::nullopt, nullptr, nullptr, 17, "", 616, {}},
        // 125 x 0.0036 x 0.3 in extended, stored as double, is 0.13499999999999998113 (double arithmetic
        // gives 0.135000000000000009 and "0,14").
        {"shop cell near tie", {1, SIF, 25, Low, Fast}, std::nullopt, nullptr, nullptr, std::nullopt, nullptr,
         std::nullopt, {{Shop, Hour, "0,13"}}},
        {"no cameras", {0, VGA, 5, Medium, Fast}, 0, "0", "5", 0, "", 512, {}},
        // The memory formula counts the cameras even when they send nothing.
        {"no frames", {1, VGA, 0, Medium, Fast}, 0, "0", "0", 0, "", 522, {}},
        {"no cameras and no frames", {0, Mpix5, 0, High, Fast}, 0, "0", "0", 0, "", 512, {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CalcResults r = CalculateRequirements(c.in, BuiltInCpuTable());
        if (c.bandwidth) {
            EXPECT_EQ(r.bandwidth, *c.bandwidth);
        }
        if (c.load) {
            EXPECT_EQ(Rounded2Text(r.networkLoad), text(c.load));
        }
        if (c.effective) {
            EXPECT_EQ(Rounded2Text(r.effectiveFps), text(c.effective));
        }
        if (c.vga) {
            EXPECT_EQ(r.vgaRate, *c.vga);
        }
        if (c.warning && *c.warning) {
            EXPECT_EQ(Rounded2Text(r.warningFps), text(c.warning));
        } else if (c.warning) {
            EXPECT_EQ(r.warningFps, 0.0);
        }
        if (c.memory) {
            EXPECT_EQ(r.memory, *c.memory);
        }
        for (const Cell &cell : c.cells)
            EXPECT_EQ(ArchiveCellText(r.archive[size_t(cell.scene)][size_t(cell.period)]), text(cell.text))
                << "scene " << cell.scene << " period " << cell.period;
        // With no cameras or no frames the whole archive must fall to the lower-bound text,
        // whether or not the case lists cells.
        if (c.in.cameras == 0 || c.in.fps == 0) {
            for (const auto &row : r.archive) {
                for (double value : row)
                    EXPECT_EQ(ArchiveCellText(value), QStringLiteral("< 0.01"));
            }
        }
    }
}

// Texts hide small errors, so here the doubles themselves are compared. The tolerance follows the
// size of the figure: near 5 one step of a double is about 8.9e-16, so 1e-15 lets one step
// through.
TEST(CalculateRequirements, ExactValuesBehindTheTexts)
{
    const CalcResults defaults = CalculateRequirements({}, BuiltInCpuTable());
    EXPECT_EQ(defaults.frameSize, 40);
    EXPECT_EQ(defaults.networkLoad, 1.5625);
    EXPECT_EQ(defaults.effectiveFps, 5.0);
    EXPECT_NEAR(defaults.archive[ServerRoom][Hour], 0.0072, 1e-17);

    const CalcResults slow = CalculateRequirements({1, SIF, 1, Low, Fast}, {});
    EXPECT_NEAR(slow.archive[ServerRoom][Hour], 0.00018, 1e-19);

    const CalcResults capped = CalculateRequirements({20, Mpix5, 25, High, Gbit1}, {});
    EXPECT_EQ(capped.networkLoad, 100.0);
    EXPECT_NEAR(capped.effectiveFps, 1048576.0 / (1310.0 * 8 * 20), 1e-15);
    EXPECT_GT(capped.effectiveFps, 5.0);

    const CalcResults shop = CalculateRequirements({1, SIF, 25, Low, Fast}, {});
    // Compared exactly: the next double up is the one nearest 0.135 and would show as 0,14 instead
    // of 0,13.
    EXPECT_EQ(shop.archive[Shop][Hour], 0.13499999999999998113);
}

// A row is listed when Round(score / 5.25) is greater than the VGA frame rate, which for VGA is
// cameras x fps. The table is ascending, so the first name is the weakest processor that suffices.
TEST(CalculateRequirements, ProcessorWalk)
{
    const QVector<TCpuEntry> table = BuiltInCpuTable();
    const auto names = [&](qint32 cameras, qint32 fps) {
        QStringList result;
        for (const TCpuEntry &cpu : CalculateRequirements({cameras, VGA, fps, Medium, Fast}, table).processors)
            result << cpu.Name;
        return result;
    };
    // Round(108 / 5.25) = 21: the weakest row suffices for 20 VGA frames, not for 21.
    EXPECT_EQ(names(1, 20).size(), 8);
    EXPECT_EQ(names(1, 20).first(), QStringLiteral("Intel Pentium M 1.00GHz"));
    EXPECT_EQ(names(1, 21).size(), 7);
    EXPECT_EQ(names(1, 21).first(), QStringLiteral("Intel Pentium 4 Mobile 1.40GHz"));
    // Round(22745 / 5.25) = 4332: 61 x 71 = 4331 VGA frames take only the strongest row, 12 x 361 none.
    EXPECT_EQ(names(61, 71), QStringList{QStringLiteral("(8-Way) Six-Core AMD Opteron 8435")});
    EXPECT_TRUE(names(12, 361).isEmpty());

    // A score carries its whole row: name and score are copied.
    const CalcResults r = CalculateRequirements({1, VGA, 20, Medium, Fast}, table);
    EXPECT_EQ(r.processors, table);
}

// All 30 scores pass: even 1000 / 5.25 is about 190 against 5 VGA frames. The cut at 20 keeps the
// weakest rows and drops the strongest ten.
TEST(CalculateRequirements, AtMostTwentyProcessorsInTableOrder)
{
    QVector<TCpuEntry> table;
    for (int i = 0; i < 30; ++i)
        table.append({QStringLiteral("CPU %1").arg(i), 1000 + i});
    const CalcResults r = CalculateRequirements({}, table);
    ASSERT_EQ(r.processors.size(), 20);
    EXPECT_EQ(r.processors, table.mid(0, 20));
}

TEST(CalculateRequirements, ChoicesMatchTheirTables)
{
    EXPECT_EQ(ResolutionLabels().size(), kResolutionCount);
    EXPECT_EQ(QualityLabels().size(), kQualityCount);
    EXPECT_EQ(NetworkLabels().size(), kNetworkCount);
    EXPECT_EQ(SceneLabels().size(), kSceneCount);
    // Indices outside the tables are held inside them.
    const CalcResults r = CalculateRequirements({1, 99, 5, -1, 99}, {});
    // FrameSizeTable is indexed by quality, then resolution: -1 becomes row 0 and 99 the last
    // column.
    EXPECT_EQ(r.frameSize, FrameSizeTable[0][kResolutionCount - 1]);
}

// Both functions round alike, but where the result is 0 ArchiveCellText gives "< 0.01", with a
// point although the figures use a comma. Trailing zeros are dropped: 2.5 gives 2,5.
TEST(DisplayTexts, RoundToTwoDecimals)
{
    const struct { double value; const char *rounded; const char *cell; } cases[] = {
        {0, "0", "< 0.01"},
        {0.004999, "0", "< 0.01"},
        {0.005, "0", "< 0.01"},   // 0.005 / 0.01 is just below 0.5 in extended
        {0.0051, "0,01", "0,01"},
        {0.015, "0,01", "0,01"},  // 1.4999... rounds down
        {0.025, "0,03", "0,03"},  // 2.5000000000000001 rounds up
        {1.5625, "1,56", "1,56"}, // exactly 156.25
        {2.5, "2,5", "2,5"},
        {483.84, "483,84", "483,84"},
        {100, "100", "100"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Rounded2Text(c.value), text(c.rounded)) << c.value;
        EXPECT_EQ(ArchiveCellText(c.value), text(c.cell)) << c.value;
    }
}
