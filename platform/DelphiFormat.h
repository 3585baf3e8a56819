#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Text forms of dates, times and numbers as the suite writes them for people and into its files. The
// patterns are those of the suite's own files (`yyyy-mm-dd`, `hh-nn-ss (zzz)`, "c", quoted literals),
// which QDateTime::toString reads differently ("mm" after an hour is the minute here).

// Regional date and time patterns of a locale, in this formatter's pattern language.
QString ShortDatePattern(const QLocale &locale = QLocale());
QString LongTimePattern(const QLocale &locale = QLocale());

// Formats a local date-time by a pattern. Specifiers are case-insensitive:
//   c            short date, a blank and long time (the time is left out at midnight)
//   d dd ddd dddd           day, day with two digits, short and long day name
//   ddddd dddddd            short and long date of the locale
//   m mm mmm mmmm           month (minute when it follows an hour specifier)
//   yy yyyy      year       h hh  hour     n nn  minute    s ss  second    z zzz  millisecond
//   t tt         short and long time of the locale
//   am/pm a/p ampm          12-hour clock marker (and the hours count to 12)
//   / :          the locale's date and time separators
//   'text' "text"           literal text
// Anything else is copied as it stands.
QString FormatDateTime(const QString &pattern, const QDateTime &value, const QLocale &locale = QLocale());

// Reads a text that FormatDateTime wrote with the pattern and the locale: numbers with as many digits
// as the specifier writes, the locale's month and day names and 12-hour markers exactly as written, the
// rest of the pattern as it stands. "c" takes the time when the text has one (midnight otherwise). A
// pattern without a year reads the current one. False for a text of any other form or an impossible
// date or time.
bool TryParseDateTime(const QString &text, const QString &pattern, const QLocale &locale, QDateTime *value);

// Day number of a local date-time as stored in scene indexes: days since 1899-12-30, with the time of
// day as the fraction.
double DateTimeToDayNumber(const QDateTime &value);
QDateTime DayNumberToDateTime(double dayNumber);

// Whole milliseconds between two local date-times (absolute, truncated), counted on the calendar and the
// clock as shown, so a change to or from summer time does not distort it.
qint64 MillisecondsBetween(const QDateTime &a, const QDateTime &b);

// Round half to even, as Round does everywhere in the suite; Trunc is a plain cast toward zero.
qint64 RoundHalfEven(double value);
// The same for results kept in extended precision, rounded without first going through a double.
qint64 RoundHalfEven(long double value);

// The general number format: up to 15 significant digits, no trailing zeros, scientific form for very
// large or small values ("1,5E20", "1E-6"), with the given decimal separator.
QString FloatToStrGeneral(double value, QChar decimalSeparator);
// The same for a value kept in extended precision: its 15 digits are taken from the value itself, not
// from its nearest double.
QString FloatToStrGeneral(long double value, QChar decimalSeparator);
inline QString FloatToStrGeneral(double value, const QLocale &locale = QLocale())
{
    return FloatToStrGeneral(value, locale.decimalPoint().at(0));
}

// Integer text as the class library reads it: blanks before it, a sign, decimal digits or hexadecimal
// after "$" or "0x"; nothing after the digits; 32-bit range. Returns false for anything else.
bool TryStrToInt(const QString &text, int *value);
int StrToIntDef(const QString &text, int defaultValue);
bool TryStrToInt64(const QString &text, qint64 *value);

// Floating-point text: blanks around it, a sign, digits with "," or "." as decimal separator, an
// optional exponent. Returns false for anything else.
bool TryStrToFloat(const QString &text, double *value);

// The few regional values that date, time and number texts depend on. Most texts follow the machine's
// locale (fromLocale); some files use a fixed form of their own.
struct FormatSettings
{
    QString shortDateFormat;  // in this formatter's pattern language, e.g. "dd.mm.yyyy"
    QString longTimeFormat;   // e.g. "hh:nn:ss"
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QChar decimalSeparator = QLatin1Char(',');

    static FormatSettings fromLocale(const QLocale &locale = QLocale());
};

QString DateToStr(const QDate &date, const FormatSettings &settings);
QString TimeToStr(const QTime &time, const FormatSettings &settings);
// The date, a blank and the time; the time is left out when it is exactly midnight.
QString DateTimeToStr(const QDateTime &value, const FormatSettings &settings);

// Reading follows the order of day, month and year in the short date format, with the date separator
// between the numbers ("31.12.2011" for "dd.mm.yyyy"); a time is h[:n[:s[.z]]]. Blanks around the text
// are allowed; anything else makes the text unreadable.
bool TryStrToDate(const QString &text, const FormatSettings &settings, QDate *date);
bool TryStrToTime(const QString &text, const FormatSettings &settings, QTime *time);
bool TryStrToDateTime(const QString &text, const FormatSettings &settings, QDateTime *value);
