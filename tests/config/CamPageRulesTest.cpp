// The camera editor's value labels, slider conversions and checks, without a window (Russian locale).
#include "pages/camera/CamPageRules.h"
#include "Printers.h"

#include <gtest/gtest.h>

using namespace CamPageRules;

namespace {

// Checks the pure functions that turn stored camera values into what the page shows and back:
// label texts, slider positions, list indexes and typed integers. The tests hand literals straight
// to the functions and share no state, so their order is free. Expected texts carry a decimal
// comma and Russian units, so they hold just under that locale.
TEST(CamPageRules, ValueLabelsFollowTheLocale)
{
    // The rate is 1000 divided by the pause, to two decimals with trailing zeros dropped: 1000 /
    // 150 gives 6,67 and 1000 / 5 a bare 200.
    EXPECT_EQ(FramePauseText(150), QStringLiteral("150 мсек (< 6,67 fps)"));
    EXPECT_EQ(FramePauseText(5), QStringLiteral("5 мсек (< 200 fps)"));
    EXPECT_EQ(FramePauseText(10000), QStringLiteral("10000 мсек (< 0,1 fps)"));
    EXPECT_EQ(FramePauseText(3000), QStringLiteral("3000 мсек (< 0,33 fps)"));
    // The configurator's byte size text steps up to gigabytes above half a gigabyte.
    EXPECT_EQ(MegabytesText(512), QStringLiteral("512 МБайт"));
    EXPECT_EQ(MegabytesText(513), QStringLiteral("0,5 ГБайт"));
    // 650 / 1024 = 0.6348, shown as 0,63; two decimals at most here too.
    EXPECT_EQ(MegabytesText(650), QStringLiteral("0,63 ГБайт"));
    EXPECT_EQ(MegabytesText(1), QStringLiteral("1 МБайт"));
    EXPECT_EQ(MegabytesText(2048), QStringLiteral("2 ГБайт"));
    EXPECT_EQ(MegabytesText(204800), QStringLiteral("200 ГБайт"));
    EXPECT_EQ(MegabytesText(1536), QStringLiteral("1,5 ГБайт"));
    // The argument counts tenths of a percent, the slider's own unit, so 1000 is the full 100%.
    EXPECT_EQ(PercentText(5), QStringLiteral("0,5%"));
    EXPECT_EQ(PercentText(0), QStringLiteral("0%"));
    EXPECT_EQ(PercentText(1000), QStringLiteral("100%"));
    // The share of the X by Y cells, rounded half to even.
    EXPECT_EQ(SegmentsText(100, 10, 10), QStringLiteral("10% (10 сегментов)"));
    EXPECT_EQ(SegmentsText(1, 10, 10), QStringLiteral("0,1% (0 сегментов)"));
    // Both ties land on 2: 1.5 cells goes up and 2.5 goes down. Rounding half up would give 3 for
    // the second.
    EXPECT_EQ(SegmentsText(15, 10, 10), QStringLiteral("1,5% (2 сегментов)"));
    EXPECT_EQ(SegmentsText(25, 10, 10), QStringLiteral("2,5% (2 сегментов)"));
    EXPECT_EQ(SegmentsText(1000, 255, 255), QStringLiteral("100% (65025 сегментов)"));
}

TEST(CamPageRules, SlidersConvertInWholeMegabytesAndTenths)
{
    EXPECT_EQ(MegabytesPosition(1073741824), 1024);
    // One byte short of a megabyte counts as none, because a position holds completed megabytes.
    EXPECT_EQ(MegabytesPosition(1048575), 0);
    EXPECT_EQ(MegabytesPosition(1099511627776LL * 8), 8388608);  // beyond every slider: shown at its end
    EXPECT_EQ(MegabytesBytes(2048), 2147483648LL);                 // no 32-bit overflow
    EXPECT_EQ(MegabytesBytes(204800), 214748364800LL);
    EXPECT_EQ(TenthsPosition(0.1), 1);
    EXPECT_EQ(TenthsPosition(12.34), 123);
    EXPECT_EQ(TenthsPosition(100), 1000);
    // EXPECT_EQ compares doubles exactly, so the result must be the very value of the literal 0.1.
    EXPECT_EQ(TenthsPercent(1), 0.1);
    EXPECT_EQ(TenthsPercent(1000), 100.0);
}

TEST(CamPageRules, ListItemsForStoredValues)
{
    EXPECT_EQ(DateTimeFormats().size(), 5);
    EXPECT_EQ(DateTimeFormatIndex(QStringLiteral("hh:nn")), 4);
    EXPECT_EQ(DateTimeFormatIndex(QStringLiteral("dd/mm hh:nn:ss")), 2);
    EXPECT_EQ(DateTimeFormatIndex(QStringLiteral("c")), 0);
    EXPECT_EQ(DateTimeFormatIndex(QStringLiteral("HH:NN")), 0);  // the exact text only
    EXPECT_EQ(RotateAngleIndex(270), 3);
    // Quarter turns map to angle / 90, as 270 gives 3; an angle outside the list falls back to
    // item 0.
    EXPECT_EQ(RotateAngleIndex(45), 0);
}

TEST(CamPageRules, IntegersAreSignedDecimal32BitTexts)
{
    // The optional keeps "no number" apart from a real zero. 2147483648 is one past the largest
    // int and must be refused, not wrapped.
    const struct { const char *text; std::optional<int> value; } cases[] = {
        {"80", 80}, {"0080", 80}, {" 80 ", 80}, {"-5", -5}, {"+7", 7}, {"2147483647", 2147483647},
        {"", std::nullopt}, {"8 0", std::nullopt}, {"2147483648", std::nullopt}, {"$50", std::nullopt},
        {"0x50", std::nullopt}, {"80a", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecimalInteger(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(NotAnIntegerText(QStringLiteral("8a")), QStringLiteral("\"8a\" не является целым числом"));
}

} // namespace
