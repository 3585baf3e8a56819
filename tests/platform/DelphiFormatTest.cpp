/*
 * Pins down the conversions between text and dates, day numbers, integers and floating-point
 * values, mostly as tables of input and expected result. Formatting and reading are first checked
 * against fixed texts; then what the "c" pattern writes is read back under the locales Qt knows
 * and must give the same moment. Formatting, day-number and reading tests share one constant
 * moment, so changing it means changing their expected texts too.
 */
#include "DelphiFormat.h"
#include "Printers.h"

#include <gtest/gtest.h>

namespace {
// Hour, minute and second have one digit and the milliseconds need a leading zero, so padded and
// unpadded fields give different texts.
const QDateTime kMoment(QDate(2011, 12, 31), QTime(7, 5, 9, 42));
}

TEST(FormatDateTime, PatternsOfTheSuite)
{
    // Here mm is the month in dd.mm.yyyy and gives 12, but after an hour it gives 05. Both zzz and
    // zzzz write 042, while a single z writes 42. Quoted text is copied as it stands, upper-case
    // letters work like lower-case ones, and a slash comes out as the dot of the Russian default
    // locale.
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
    // At exactly 00:00 the "c" form is the date alone, so reading it back has to take a missing
    // time as midnight.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), QDateTime(QDate(2011, 12, 31), QTime(0, 0))), QStringLiteral("31.12.2011"));
}

TEST(DayNumber, RoundTripsAndKnownValues)
{
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Day zero is 30 December 1899 and the fraction is the part of the day gone by: two days later
    // at 18:00 is 2 + 18/24 = 2.75.
    EXPECT_DOUBLE_EQ(DateTimeToDayNumber(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(DayNumberToDateTime(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    // The time of 42 milliseconds has no exact binary fraction of a day, so the way back must
    // round to the nearest millisecond instead of cutting off.
    EXPECT_EQ(DayNumberToDateTime(DateTimeToDayNumber(kMoment)), kMoment);
    // The fraction counts forward from midnight on negative days too: -1.25 is day -1, 29
    // December, plus a quarter of a day, 06:00. Simply adding -1.25 days to day zero would give 28
    // December 18:00.
    EXPECT_EQ(DayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(DayNumber, GarbageGivesDayZero)
{
    // Neither NaN nor 1e300 fits an integer day count, and C++ leaves such a conversion undefined,
    // so both must be caught before it.
    EXPECT_EQ(DayNumberToDateTime(std::numeric_limits<double>::quiet_NaN()), DayNumberToDateTime(0));
    EXPECT_EQ(DayNumberToDateTime(1e300), DayNumberToDateTime(0));
}

TEST(MillisecondsBetween, AbsoluteAndCalendarBased)
{
    // Central European clocks jump from 02:00 to 03:00 on this date, so the time elapsed there is
    // an hour shorter. The expected value follows the clock readings, 3 * 3600000 + 5 = 10800005,
    // whichever moment comes first.
    const QDateTime a(QDate(2024, 3, 31), QTime(1, 0));
    const QDateTime b(QDate(2024, 3, 31), QTime(4, 0, 0, 5));
    EXPECT_EQ(MillisecondsBetween(a, b), 3 * 3600000 + 5);
    EXPECT_EQ(MillisecondsBetween(b, a), 3 * 3600000 + 5);
}

TEST(RoundHalfEven, TiesGoToEven)
{
    // A half goes to the even neighbour: 0.5 and 2.5 go down, 1.5 goes up, -2.5 goes to -2. 2.6 is
    // no tie and takes the nearest integer.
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
    // Doubles near 16.5 lie about 3.6e-15 apart, so the cast drops the excess and leaves an exact
    // tie, which goes to 16. Getting 17 without the cast needs a long double wider than a double.
    EXPECT_EQ(RoundHalfEven(double(16.500000000000000777L)), 16);
}

TEST(FloatToStrGeneral, GeneralFormat)
{
    // Fifteen significant digits are kept, so a third ends after fifteen threes. 0.00001 and
    // 123456789012345 are still written out; 0.000001 and 1e15 switch to an exponent, which has no
    // plus sign and no padding zeros.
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
    // Fifteen significant digits leave fourteen decimals here. The long double lies just above the
    // half and rounds up to a final 1; the double lies below it, rounds to zeros only, and those
    // are dropped together with the separator.
    EXPECT_EQ(FloatToStrGeneral(value, QLatin1Char(',')), QStringLiteral("2,00000000000001"));
    EXPECT_EQ(FloatToStrGeneral(double(value), QLatin1Char(',')), QStringLiteral("2"));
    EXPECT_EQ(FloatToStrGeneral(0.13L, QLatin1Char('.')), QStringLiteral("0.13"));
    EXPECT_EQ(FloatToStrGeneral(-1.5e20L, QLatin1Char(',')), QStringLiteral("-1,5E20"));
}

TEST(StrToInt, ClassLibraryRules)
{
    // Leading blanks and a sign are accepted, a trailing blank is not. Hexadecimal after $ or 0x
    // may fill all 32 bits, so $FFFFFFFF is the bit pattern of -1, while decimal 2147483648 is one
    // above the largest int and is refused.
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
    // Unlike the integer reader, this one accepts blanks on both sides.
    ASSERT_TRUE(TryStrToFloat(QStringLiteral(" 1.25e2 "), &v));
    EXPECT_DOUBLE_EQ(v, 125);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,2x"), &v));
    EXPECT_FALSE(TryStrToFloat(QString(), &v));
    // General parsers such as strtod take "inf" as a number, so it has to be refused explicitly.
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("inf"), &v));
}

TEST(DateTexts, ReadAndWriteInTheGivenForm)
{
    // With its own settings the result does not depend on the default locale.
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
    // The separators and the order of the fields must be those of the form; nothing is guessed
    // from the text.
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

TEST(ParseDateTime, ReadsBackWhatEveryLocaleWrites)
{
    // A date-time of each kind: single-digit day and month, after noon, a last day, midnight (whose
    // "c" form has no time), noon.
    const QDateTime moments[] = {
        QDateTime(QDate(2026, 12, 18), QTime(7, 59, 36)), QDateTime(QDate(2024, 3, 4), QTime(15, 2, 3)),
        QDateTime(QDate(2011, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2030, 1, 9), QTime(0, 0)),
        QDateTime(QDate(2025, 6, 30), QTime(12, 0, 1)), QDateTime(QDate(2025, 6, 30), QTime(0, 30, 0)),
    };
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // With an empty or very short list the loops below would pass without testing much.
    ASSERT_GT(locales.size(), 100);
    // Failures are collected rather than reported one by one, so a single run covers all locales
    // and the message shows at most ten.
    QStringList unread;
    for (const QLocale &locale : locales) {
        for (const QDateTime &moment : moments) {
            const QString text = FormatDateTime(QStringLiteral("c"), moment, locale);
            QDateTime read;
            if (!TryParseDateTime(text, QStringLiteral("c"), locale, &read) || read != moment)
                unread << locale.name() + QStringLiteral(": ") + text + QStringLiteral(" -> ") + read.toString(Qt::ISODate);
        }
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.size() << " not read back, e.g. " << unread.mid(0, 10).join(QStringLiteral("; ")).toStdString();
}

TEST(ParseDateTime, PatternsAndTextsOfOtherForms)
{
    const QLocale c = QLocale::c();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // With am/pm, 7:05 pm is 19:05 and 12:05 am is 00:05. The two-digit year 11 is read as 2011,
    // mmmm takes the full month name, quoted letters must stand in the text literally, and a
    // pattern without a time gives midnight.
    const struct { const char *text; const char *pattern; QLocale locale; QDateTime expected; } read[] = {
        {"18 Dec 2026 07:59:36", "c", c, QDateTime(QDate(2026, 12, 18), QTime(7, 59, 36))},
        {"18.12.2026 07:59:36", "c", russian, QDateTime(QDate(2026, 12, 18), QTime(7, 59, 36))},
        {"18.12.2026", "c", russian, QDateTime(QDate(2026, 12, 18), QTime(0, 0))},
        {"31-12-2011-07-05-09(042)", "dd-mm-yyyy-hh-nn-ss(zzz)", c, kMoment},
        {"2011-12-31 7:05 pm", "yyyy-mm-dd h:nn am/pm", c, QDateTime(QDate(2011, 12, 31), QTime(19, 5))},
        {"2011-12-31 12:05 am", "yyyy-mm-dd h:nn am/pm", c, QDateTime(QDate(2011, 12, 31), QTime(0, 5))},
        {"31 December 11 mm", "d mmmm yy 'mm'", c, QDateTime(QDate(2011, 12, 31), QTime(0, 0))},
    };
    for (const auto &r : read) {
        QDateTime value;
        EXPECT_TRUE(TryParseDateTime(QString::fromUtf8(r.text), QLatin1String(r.pattern), r.locale, &value)) << r.text;
        EXPECT_EQ(value, r.expected) << r.text;
    }
    // With am/pm an hour of 13 is out of range, and 18.12.26 fails because the Russian form has a
    // four-digit year.
    const struct { const char *text; const char *pattern; QLocale locale; } refused[] = {
        {"", "c", c},
        {"18 Dec 2026 07:59:36", "c", russian},       // another locale's form
        {"18.12.2026 07:59:36", "c", c},
        {"31.02.2026 07:59:36", "c", russian},        // no such day
        {"18.12.2026 24:00:00", "c", russian},
        {"18.12.2026 07:59:36 x", "c", russian},      // more than the form
        {"18.12.2026 7:59:36", "c", russian},         // hours of two digits
        {"18.12.26 07:59:36", "c", russian},
        {"2011-12-31 13:05 pm", "yyyy-mm-dd h:nn am/pm", c},
        {"18 dec 2026 07:59:36", "c", c},             // names as the locale writes them
    };
    for (const auto &r : refused) {
        QDateTime value;
        EXPECT_FALSE(TryParseDateTime(QString::fromUtf8(r.text), QLatin1String(r.pattern), r.locale, &value)) << r.text;
    }
}
