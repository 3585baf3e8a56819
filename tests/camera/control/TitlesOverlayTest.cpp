#include "control/TitlesOverlay.h"
#include "Printers.h"

#include <gtest/gtest.h>

namespace {

QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

TEST(TitlesOverlay, JoinsWithCrLf)
{
    EXPECT_EQ(JoinTitlesLines({}), QString());
    EXPECT_EQ(JoinTitlesLines({QStringLiteral("a"), QString(), QStringLiteral("b")}), QStringLiteral("a\r\n\r\nb\r\n"));
}

TEST(TitlesOverlay, NewestLinesThatFit)
{
    const struct {
        int count;
        int rectHeight;
        int lineHeight;
        int first;  // first line drawn; count when none is
    } cases[] = {
        {12, 100, 20, 7},   // room for 5: lines 7 to 11
        {5, 100, 20, 0},    // exactly 5: all
        {4, 100, 20, 0},
        {12, 119, 20, 7},   // a partial line does not count
        {12, 19, 20, 12},   // not one line fits
        {3, -40, 20, 3},    // bottom above top
        {0, 100, 20, 0},
    };
    for (const auto &c : cases) {
        const QStringList lines = numbered(c.count);
        EXPECT_EQ(FittingTitlesText(lines, c.rectHeight, c.lineHeight), JoinTitlesLines(lines.mid(c.first)))
            << c.count << " lines in " << c.rectHeight;
    }
    EXPECT_EQ(FittingTitlesText(numbered(3), 100, 0), QString());
}

} // namespace
