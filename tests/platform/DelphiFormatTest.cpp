#include "DelphiFormat.h"
#include "Printers.h"

#include <gtest/gtest.h>

namespace {
const QDateTime kMoment(QDate(2011, 12, 31), QTime(7, 5, 9, 42));
}

TEST(FormatDateTime, PatternsOfTheSuite)
{
    const struct { const char *pattern; const char *expected; } cases[] = {
        {"yyyy-mm-dd", "2011-12-31"},
        {"hh-nn-ss (zzz)", "07-05-09 (042)"},
        {"hh:mm", "07:05"},                 // m after an hour is the minute
        {"dd.mm.yyyy hh:nn:ss.zzzz", "31.12.2011 07:05:09.042"},
        {"d.m.yy h:n:s z", "31.12.11 7:5:9 42"},
        {"c", "31.12.2011 07:05:09"},
        {"'mm' \"yyyy\" dd", "mm yyyy 31"},
        {"YYYY/MM/DD", "2011.12.31"},
        {"hh am/pm", "07 am"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QLatin1String(c.pattern), kMoment), QString::fromUtf8(c.expected)) << c.pattern;
}

TEST(FormatDateTime, ShortFormLeavesOutMidnight)
{
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), QDateTime(QDate(2011, 12, 31), QTime(0, 0))), QStringLiteral("31.12.2011"));
}

TEST(DayNumber, RoundTripsAndKnownValues)
{
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(DayNumberToDateTime(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    EXPECT_EQ(DayNumberToDateTime(DateTimeToDayNumber(kMoment)), kMoment);
    EXPECT_EQ(DayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(DayNumber, GarbageGivesDayZero)
{
    EXPECT_EQ(DayNumberToDateTime(std::numeric_limits<double>::quiet_NaN()), DayNumberToDateTime(0));
    EXPECT_EQ(DayNumberToDateTime(1e300), DayNumberToDateTime(0));
}

TEST(MillisecondsBetween, AbsoluteAndCalendarBased)
{
    const QDateTime a(QDate(2024, 3, 31), QTime(1, 0));
    const QDateTime b(QDate(2024, 3, 31), QTime(4, 0, 0, 5));
    EXPECT_EQ(MillisecondsBetween(a, b), 3 * 3600000 + 5);
    EXPECT_EQ(MillisecondsBetween(b, a), 3 * 3600000 + 5);
}

TEST(RoundHalfEven, TiesGoToEven)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

TEST(RoundHalfEven, ExtendedPrecisionIsNotRoundedThroughADouble)
{
    EXPECT_EQ(RoundHalfEven(16.5L), 16);
    EXPECT_EQ(RoundHalfEven(17.5L), 18);
    // Just above the tie in extended precision; the nearest double is the tie itself.
    EXPECT_EQ(RoundHalfEven(16.500000000000000777L), 17);
    EXPECT_EQ(RoundHalfEven(double(16.500000000000000777L)), 16);
}

TEST(FloatToStrGeneral, GeneralFormat)
{
    const struct { double v; const char *text; } cases[] = {
        {0, "0"}, {1.5, "1,5"}, {-0.25, "-0,25"}, {100, "100"}, {0.1, "0,1"},
        {0.00001, "0,00001"}, {0.000001, "1E-6"}, {1.5e20, "1,5E20"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {1.0 / 3.0, "0,333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrGeneral(c.v, QLatin1Char(',')), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(FloatToStrGeneral(2.5), QStringLiteral("2,5")); // default locale of the tests is Russian
}

TEST(FloatToStrGeneral, ExtendedPrecisionKeepsItsOwnDigits)
{
    // Above the 15-digit tie in extended precision, below it as the nearest double.
    const long double value = 2.000000000000005L + 1e-18L;
    EXPECT_EQ(FloatToStrGeneral(value, QLatin1Char(',')), QStringLiteral("2,00000000000001"));
    EXPECT_EQ(FloatToStrGeneral(double(value), QLatin1Char(',')), QStringLiteral("2"));
    EXPECT_EQ(FloatToStrGeneral(0.13L, QLatin1Char('.')), QStringLiteral("0.13"));
    EXPECT_EQ(FloatToStrGeneral(-1.5e20L, QLatin1Char(',')), QStringLiteral("-1,5E20"));
}

TEST(StrToInt, ClassLibraryRules)
{
    const struct { const char *text; bool ok; int value; } cases[] = {
        {"42", true, 42}, {"  -7", true, -7}, {"+3", true, 3}, {"$1F", true, 31}, {"0x10", true, 16},
        {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"", false, 0}, {"12 ", false, 0}, {"1.5", false, 0}, {"abc", false, 0}, {"-", false, 0},
    };
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QLatin1String(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -65535), -65535);
}

TEST(StrToFloat, AcceptsEitherSeparator)
{
    double v = 0;
    ASSERT_TRUE(TryStrToFloat(QStringLiteral("1,25"), &v));
    EXPECT_DOUBLE_EQ(v, 1.25);
    ASSERT_TRUE(TryStrToFloat(QStringLiteral(" 1.25e2 "), &v));
    EXPECT_DOUBLE_EQ(v, 125);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,2x"), &v));
    EXPECT_FALSE(TryStrToFloat(QString(), &v));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("inf"), &v));
}

TEST(DateTexts, ReadAndWriteInTheGivenForm)
{
    FormatSettings fixed;
    fixed.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    fixed.longTimeFormat = QStringLiteral("hh:nn:ss.zzzz");
    fixed.decimalSeparator = QLatin1Char('.');

    EXPECT_EQ(DateToStr(QDate(2011, 12, 31), fixed), QStringLiteral("31.12.2011"));
    EXPECT_EQ(TimeToStr(QTime(7, 5, 9, 42), fixed), QStringLiteral("07:05:09.042"));
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2011, 12, 31), QTime(0, 0)), fixed), QStringLiteral("31.12.2011"));

    QDate d;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("31.12.2011"), fixed, &d));
    EXPECT_EQ(d, QDate(2011, 12, 31));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2011-12-31"), fixed, &d));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("31.13.2011"), fixed, &d));

    QTime t;
    ASSERT_TRUE(TryStrToTime(QStringLiteral("07:05:09.042"), fixed, &t));
    EXPECT_EQ(t, QTime(7, 5, 9, 42));
    EXPECT_FALSE(TryStrToTime(QStringLiteral("25:00"), fixed, &t));

    QDateTime dt;
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("31.12.2011 07:05:09.042"), fixed, &dt));
    EXPECT_EQ(dt, kMoment);
}
