/*
 * Formats and parses dates, times and numbers. FormatDateTime turns a letter pattern into text
 * through Formatter, and TryParseDateTime walks the same pattern through Reader to take such text
 * apart again. Both rest on specifierAt, quotedAt, dateSeparator and the same nesting limit, so a
 * change in how one reads a pattern belongs in the other too. The functions that take
 * FormatSettings format with the C locale and the settings' own separators; their parsers split
 * the text at those separators and use the date pattern only for the order of the parts. The Try
 * functions write their result only on success.
 */
#include "DelphiFormat.h"

#include <QDate>

#include <cmath>
#include <functional>
#include <cstdio>
#include <limits>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Day 0 of the day numbers; 1900-01-01 is therefore day 2.
QDate dayNumberEpoch()
{
    return QDate(1899, 12, 30);
}

// Qt's locale patterns spelled in this formatter's language ("HH:mm:ss t" -> "hh:nn:ss").
QString fromQtPattern(const QString &qt)
{
    // Works run by run. Qt's M (month) becomes m and its m (minute) becomes n, so a minute no
    // longer depends on standing after an hour. "h:mm AP" gives "h:nn ampm": the A writes the
    // whole marker and the P writes nothing.
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        qsizetype run = 1;
        while (i + run < qt.size() && qt.at(i + run) == c)
            ++run;
        // Literal text moves into double quotes, so that its letters are not taken for specifiers:
        // d 'de' MMMM becomes d "de" mmmm.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = qt.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? qt.size() : end + 1;
            out += QLatin1Char('"') + qt.mid(i + 1, stop - i - 2) + QLatin1Char('"');
            i = stop;
            continue;
        }
        switch (c.unicode()) {
        case 'M': out += QString(run, QLatin1Char('m')); break;
        case 'm': out += QString(run, QLatin1Char('n')); break;
        case 'H': case 'h': out += QString(qMin<qsizetype>(run, 2), QLatin1Char('h')); break;
        case 'a': case 'A': out += QStringLiteral("ampm"); break;
        case 'p': case 'P': break;
        case 't': break;
        default: out += QString(run, c); break;
        }
        i += run;
    }
    // A dropped zone letter leaves the blank before it behind; trimming takes that off the end.
    return out.trimmed();
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// One specifier of a pattern: the character as written, its letter in upper case ('N' for an 'M' that
// follows an hour specifier) and how many times it stands in a row.
struct Specifier
{
    QChar raw;
    QChar token;
    qsizetype count;
};

// The specifier at i; lastToken carries the last letter from one call to the next.
Specifier specifierAt(const QString &pattern, qsizetype i, QChar &lastToken)
{
    const QChar raw = pattern.at(i);
    QChar token = raw.toUpper();
    if (token.unicode() >= 'A' && token.unicode() <= 'Z') {
        // Only letters change lastToken, so the colon in "hh:mm" does not hide the hour and the M
        // becomes N, while in "dd.mm" it stays a month. Once the N is stored, a later "mm" means
        // the month again.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        lastToken = token;
    }
    qsizetype count = 1;
    // Case is ignored within a run, so "Mm" counts as two.
    while (i + count < pattern.size() && pattern.at(i + count).toUpper() == raw.toUpper())
        ++count;
    return {raw, token, count};
}

// The text of the quoted literal that starts at i (up to the same quote, or the pattern's end) and the
// characters it takes in the pattern, quotes included.
QString quotedAt(const QString &pattern, qsizetype i, qsizetype *length)
{
    // For a pattern that starts with "at" in quotes, the text is the two letters and *length is 4.
    // With no closing quote the rest of the pattern is the literal, and *length stops at the
    // pattern's end.
    const QChar quote = pattern.at(i);
    const qsizetype end = pattern.indexOf(quote, i + 1);
    const qsizetype stop = end < 0 ? pattern.size() : end;
    *length = (end < 0 ? pattern.size() : end + 1) - i;
    return pattern.mid(i + 1, stop - i - 1);
}

struct Formatter
{
    // Both references point at the caller's arguments, so a Formatter must not outlive them.
    // Nested run calls for locale patterns append to the same out and share twelveHour and depth.
    const QDateTime &value;
    const QLocale &locale;
    QString out;
    bool twelveHour = false;
    int depth = 0;

    void run(const QString &pattern);
};

// The first character of the short date pattern that is not a specifier letter.
QChar dateSeparator(const QLocale &locale)
{
    // "yyyy-MM-dd" gives "-"; a pattern of letters alone falls back to the dot below.
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter())
            return c;
    return QLatin1Char('.');
}

bool startsWithNoCase(const QString &text, qsizetype pos, const char *word)
{
    const QString w = QLatin1String(word);
    return text.mid(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

void Formatter::run(const QString &pattern)
{
    // Guards against a locale pattern that would expand into itself.
    if (++depth > 3) {
        // The outermost call runs at depth 1, so two nested levels still write and a further one
        // writes nothing. This return has to undo its own increment, or later specifiers would
        // have fewer levels left.
        --depth;
        return;
    }
    // The marker mostly stands after the hour, so the pattern is searched before the walk;
    // otherwise the hour would already be written in 24-hour form.
    if (pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive))
        twelveHour = true;

    const QDate date = value.date();
    const QTime time = value.time();
    QChar lastToken;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const auto [raw, token, runLength] = specifierAt(pattern, i, lastToken);
        qsizetype count = runLength;

        switch (token.unicode()) {
        case 'Y':
            // One or two letters write the last two digits (2011 as "11"); three or more write at
            // least four, so year 987 becomes "0987".
            out += count <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            break;
        case 'M':
            if (count == 1) out += QString::number(date.month());
            else if (count == 2) out += twoDigits(date.month());
            else if (count == 3) out += locale.monthName(date.month(), QLocale::ShortFormat);
            else out += locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'D':
            // One to four letters write the day or its weekday name. Five and more are shorthand
            // for the locale's whole short or long date, formatted by a nested run.
            if (count == 1) out += QString::number(date.day());
            else if (count == 2) out += twoDigits(date.day());
            else if (count == 3) out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (count == 4) out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (count == 5) run(ShortDatePattern(locale));
            else run(fromQtPattern(locale.dateFormat(QLocale::LongFormat)));
            break;
        case 'H': {
            int hour = time.hour();
            // A 12-hour clock has no hour 0: 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            // Capping the count also shortens the step at the loop's end, so a third letter starts
            // a specifier of its own: "hhh" at 5 o'clock writes "05" and then "5".
            count = qMin<qsizetype>(count, 2);
            out += count == 1 ? QString::number(hour) : twoDigits(hour);
            break;
        }
        case 'N':
            count = qMin<qsizetype>(count, 2);
            out += count == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case 'S':
            count = qMin<qsizetype>(count, 2);
            out += count == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        // At 7 ms "z" writes 7 and "zzz" writes 007.
        case 'Z':
            // "zzz" and longer write three digits; the rest of a longer count is not repeated.
            out += count >= 3 ? QString::number(time.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(time.msec());
            break;
        case 'T':
            count = qMin<qsizetype>(count, 2);
            run(count == 1 ? fromQtPattern(locale.timeFormat(QLocale::ShortFormat)) : LongTimePattern(locale));
            break;
        case 'C':
            count = 1;
            run(ShortDatePattern(locale));
            // Midnight writes the date alone, which is why Reader takes the time after this
            // specifier as optional.
            if (time.msecsSinceStartOfDay() != 0) {
                out += QLatin1Char(' ');
                run(LongTimePattern(locale));
            }
            break;
        case 'A':
            // count becomes the marker's full length, so that the m and p inside it are not read
            // as specifiers. The first two forms write fixed letters, "ampm" the locale's own
            // texts; an "a" that starts none of them is copied as plain text.
            if (startsWithNoCase(pattern, i, "am/pm")) {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                count = 5;
            } else if (startsWithNoCase(pattern, i, "a/p")) {
                out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                count = 3;
            } else if (startsWithNoCase(pattern, i, "ampm")) {
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                count = 4;
            } else {
                out += QString(count, raw);
            }
            break;
        case '/':
            // Separators are taken one at a time, so "//" writes the date separator twice.
            count = 1;
            out += dateSeparator(locale);
            break;
        case ':':
            count = 1;
            out += QLatin1Char(':');
            break;
        case '\'':
        case '"':
            out += quotedAt(pattern, i, &count);
            break;
        default:
            out += QString(count, raw);
            break;
        }
        i += count;
    }
    --depth;
}

} // namespace

QString ShortDatePattern(const QLocale &locale)
{
    return fromQtPattern(locale.dateFormat(QLocale::ShortFormat));
}

QString LongTimePattern(const QLocale &locale)
{
    return fromQtPattern(locale.timeFormat(QLocale::LongFormat));
}

QString FormatDateTime(const QString &pattern, const QDateTime &value, const QLocale &locale)
{
    Formatter f{value, locale, {}};
    f.run(pattern);
    return f.out;
}

namespace {

// Two-digit years fall within 50 years around the current one.
int fullYear(int twoDigits)
{
    // In 2011 the window runs from 1962 to 2061: 61 stays 2061, while 62 first gives 2062, lies
    // beyond current + 50 and becomes 1962. The second test serves the late years of a century: in
    // 2070, 10 first gives 2010 and becomes 2110.
    const int current = QDate::currentDate().year();
    int year = current - current % 100 + twoDigits;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return year;
}

// FormatDateTime run backwards: walks the pattern as the formatter does and takes from the text what
// each specifier wrote there.
struct Reader
{
    const QString &text;
    const QLocale &locale;
    qsizetype at = 0;
    // -1 means that the pattern named no year, and TryParseDateTime then takes the current one.
    // The other defaults stand for 1 January at midnight, so a pattern with only a time still
    // yields a valid date.
    int year = -1;
    bool twoDigitYear = false;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    int meridiem = -1;  // 0 before noon, 1 after; -1 without a marker
    int depth = 0;

    bool run(const QString &pattern);
    bool number(int fewest, int most, int *value);
    bool literal(const QString &expected);
    // The longest of the names (1-based) that the text goes on with.
    bool name(const std::function<QString(int)> &nameOf, int count, int *index);
};

// Takes digits greedily up to `most` and never gives one back, so "m" before "11" reads 11 and not
// 1. With too few digits neither the position nor *value changes. Only ASCII digits count, and
// since callers ask for at most four, the sum cannot overflow.
bool Reader::number(int fewest, int most, int *value)
{
    int digits = 0;
    int read = 0;
    while (digits < most && at + digits < text.size()) {
        const char16_t c = text.at(at + digits).unicode();
        if (c < u'0' || c > u'9')
            break;
        read = read * 10 + (c - u'0');
        ++digits;
    }
    if (digits < fewest)
        return false;
    at += digits;
    *value = read;
    return true;
}

bool Reader::literal(const QString &expected)
{
    // The match is exact, case included; the position moves only when the whole literal is there.
    if (!QStringView(text).mid(at).startsWith(expected))
        return false;
    at += expected.size();
    return true;
}

bool Reader::name(const std::function<QString(int)> &nameOf, int count, int *index)
{
    // The longest match wins, as one name may begin another: with "Month 1" and "Month 12" the
    // shorter one would leave a stray 2 in the text. An empty name never matches, since a
    // candidate must be longer than 0.
    qsizetype longest = 0;
    const QStringView rest = QStringView(text).mid(at);
    for (int i = 1; i <= count; ++i) {
        const QString candidate = nameOf(i);
        if (candidate.size() > longest && rest.startsWith(candidate)) {
            longest = candidate.size();
            *index = i;
        }
    }
    at += longest;
    return longest > 0;
}

bool Reader::run(const QString &pattern)
{
    // The formatter writes nothing for a pattern nested this deep.
    if (depth >= 3)
        return true;
    ++depth;
    // Each return after the increment goes through this, so depth is back at its old value for the
    // caller's next nested pattern, whether this one matched or not.
    const auto done = [this](bool ok) {
        --depth;
        return ok;
    };
    QChar lastToken;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const auto [raw, token, runLength] = specifierAt(pattern, i, lastToken);
        qsizetype count = runLength;

        bool ok = true;
        // A weekday name must be present and is read past, but it is not compared with the date.
        int ignored = 0;
        switch (token.unicode()) {
        case 'Y':
            // Unlike day and month, a year has a fixed width: exactly two digits for "y" or "yy",
            // exactly four for longer runs. The flag tells TryParseDateTime to put a century to
            // it.
            twoDigitYear = count <= 2;
            ok = twoDigitYear ? number(2, 2, &year) : number(4, 4, &year);
            break;
        case 'M':
            // The letter count is the least number of digits: "m" takes one or two, "mm" needs
            // both.
            if (count <= 2)
                ok = number(int(count), 2, &month);
            else
                ok = name([&](int m) { return locale.monthName(m, count == 3 ? QLocale::ShortFormat : QLocale::LongFormat); },
                          12, &month);
            break;
        case 'D':
            if (count <= 2)
                ok = number(int(count), 2, &day);
            else if (count <= 4)
                ok = name([&](int d) { return locale.dayName(d, count == 3 ? QLocale::ShortFormat : QLocale::LongFormat); },
                          7, &ignored);
            else if (count == 5)
                ok = run(ShortDatePattern(locale));
            else
                ok = run(fromQtPattern(locale.dateFormat(QLocale::LongFormat)));
            break;
        case 'H':
        case 'N':
        case 'S': {
            count = qMin<qsizetype>(count, 2);
            int *field = token == QLatin1Char('H') ? &hour : token == QLatin1Char('N') ? &minute : &second;
            ok = number(int(count), 2, field);
            break;
        }
        case 'Z':
            ok = count >= 3 ? number(3, 3, &msec) : number(1, 3, &msec);
            break;
        case 'T':
            count = qMin<qsizetype>(count, 2);
            ok = run(count == 1 ? fromQtPattern(locale.timeFormat(QLocale::ShortFormat)) : LongTimePattern(locale));
            break;
        case 'C': {
            count = 1;
            ok = run(ShortDatePattern(locale));
            // The time is left out at midnight.
            if (ok && at < text.size() && text.at(at) == QLatin1Char(' ')) {
                // A blank here may belong to the text after the date, so a failed time is undone
                // and the walk goes on from the blank. The fields go back one by one because the
                // reference members rule out assigning the whole Reader; depth needs no restoring,
                // as run balances it itself.
                const Reader before = *this;
                ++at;
                if (!run(LongTimePattern(locale))) {
                    at = before.at;
                    hour = before.hour;
                    minute = before.minute;
                    second = before.second;
                    msec = before.msec;
                    meridiem = before.meridiem;
                }
            }
            break;
        }
        case 'A': {
            // 1 before noon, 2 after.
            int marker = 0;
            if (startsWithNoCase(pattern, i, "am/pm")) {
                count = 5;
                ok = name([](int m) { return m == 1 ? QStringLiteral("am") : QStringLiteral("pm"); }, 2, &marker);
            } else if (startsWithNoCase(pattern, i, "a/p")) {
                count = 3;
                ok = name([](int m) { return m == 1 ? QStringLiteral("a") : QStringLiteral("p"); }, 2, &marker);
            } else if (startsWithNoCase(pattern, i, "ampm")) {
                count = 4;
                ok = name([&](int m) { return m == 1 ? locale.amText() : locale.pmText(); }, 2, &marker);
            } else {
                ok = literal(QString(count, raw));
            }
            // marker stays 0 when the letter was plain text, which must not set a meridiem.
            if (ok && marker > 0)
                meridiem = marker - 1;
            break;
        }
        case '/':
            count = 1;
            ok = literal(QString(dateSeparator(locale)));
            break;
        case ':':
            count = 1;
            ok = literal(QStringLiteral(":"));
            break;
        case '\'':
        case '"':
            ok = literal(quotedAt(pattern, i, &count));
            break;
        default:
            ok = literal(QString(count, raw));
            break;
        }
        if (!ok)
            return done(false);
        i += count;
    }
    return done(true);
}

} // namespace

bool TryParseDateTime(const QString &text, const QString &pattern, const QLocale &locale, QDateTime *value)
{
    Reader reader{text, locale};
    // Text left over after the pattern's end is a failure too, so "12:30x" does not pass for
    // "hh:nn".
    if (!reader.run(pattern) || reader.at != text.size())
        return false;
    int year = reader.year < 0 ? QDate::currentDate().year() : reader.year;
    if (reader.year >= 0 && reader.twoDigitYear)
        year = fullYear(reader.year);
    int hour = reader.hour;
    if (reader.meridiem >= 0) {
        // With a marker only 1 to 12 are hours. The remainder turns 12 into 0 before the shift: 12
        // am is 0, 12 pm is 12 and 3 pm is 15.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + 12 * reader.meridiem;
    }
    const QDate date(year, reader.month, reader.day);
    // Reader checks digits but not ranges, so 99 minutes or 31 February get this far and are
    // refused here.
    if (!date.isValid() || year < 1 || hour > 23 || reader.minute > 59 || reader.second > 59 || reader.msec > 999)
        return false;
    *value = QDateTime(date, QTime(hour, reader.minute, reader.second, reader.msec));
    return true;
}

double DateTimeToDayNumber(const QDateTime &value)
{
    const qint64 days = dayNumberEpoch().daysTo(value.date());
    // The time as a part of the day: 06:00 is 21600000 ms of 86400000, or 0.25.
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the day part is negative while the time still counts forward: -1.25 is
    // 1899-12-29 06:00.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime DayNumberToDateTime(double dayNumber)
{
    // NaN, an infinity or a number beyond the limit gives day 0 at midnight instead of an error.
    // The test must come first, as converting such a value to an integer is undefined.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3.0e6)
        return QDateTime(dayNumberEpoch(), QTime(0, 0));
    double whole = std::trunc(dayNumber);
    // The fraction counts forward from midnight whatever the sign: -1.25 has the whole part -1 and
    // 21600000 ms, so it is 1899-12-29 06:00. Rounding, not cutting, keeps a time that a double
    // holds slightly too low from losing a millisecond.
    qint64 ms = RoundHalfEven(std::fabs(dayNumber - whole) * double(kMsPerDay));
    // Rounding can fill the day: 1.9999999999 comes to 86400000 ms, which QTime cannot hold, so it
    // becomes day 2 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += dayNumber >= 0 ? 1 : -1;
    }
    return QDateTime(dayNumberEpoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

qint64 MillisecondsBetween(const QDateTime &a, const QDateTime &b)
{
    // Built from the date and time as shown, without regard to zone or daylight saving: 01:00 to
    // 04:00 on one date is three hours even when the clocks change in between.
    const auto stamp = [](const QDateTime &v) {
        return v.date().toJulianDay() * kMsPerDay + v.time().msecsSinceStartOfDay();
    };
    const qint64 diff = stamp(a) - stamp(b);
    return diff < 0 ? -diff : diff;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value must be finite and fit
// into a qint64, since the conversion is undefined otherwise.
qint64 RoundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless someone changed it.
    return static_cast<qint64>(std::nearbyint(value));
}

qint64 RoundHalfEven(long double value)
{
    return static_cast<qint64>(std::nearbyintl(value));
}

QString FloatToStrGeneral(double value, QChar decimalSeparator)
{
    // Every double is exactly a long double, and both print their exact value rounded to 15 digits.
    return FloatToStrGeneral(static_cast<long double>(value), decimalSeparator);
}

QString FloatToStrGeneral(long double value, QChar decimalSeparator)
{
    // NaN and the infinities print without an exponent, so they have to leave before the text is
    // split at its "e".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal as well and is written without a sign.
    if (value == 0.0L)
        return QStringLiteral("0");

    char buf[64];
    // One digit before the point and 14 after it make 15 significant digits.
    std::snprintf(buf, sizeof buf, "%.14Le", value);
    // buf: [-]d.dddddddddddddde[+-]xx
    QString text = QString::fromLatin1(buf);
    const qsizetype ePos = text.indexOf(QLatin1Char('e'));
    // 1234.5 prints as 1.23450000000000e+03: the exponent is 3 and, with point and trailing zeros
    // gone, the digits are 12345. The branches below only place the separator among them.
    const int exponent = text.mid(ePos + 1).toInt();
    bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.left(ePos).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString result;
    // Scientific form is for numbers that 15 digits cannot write out and for very small ones:
    // 1.5e20 becomes "1.5E20", with no plus sign or padding in the exponent.
    if (exponent >= 15 || exponent < -5) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += decimalSeparator + digits.mid(1);
        result += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.00012 has the exponent -4 and the digits 12, so three zeros go between the separator
        // and the digits.
        result = QLatin1Char('0') + QString(decimalSeparator) + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const qsizetype intDigits = exponent + 1;
        // The exponent plus one is the length of the whole part. 1500 has the digits 15 and needs
        // four places, so two zeros are added; 1234.5 has five digits and is split after the
        // fourth.
        if (digits.size() <= intDigits) {
            result = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            result = digits.left(intDigits) + decimalSeparator + digits.mid(intDigits);
        }
    }
    return negative ? QLatin1Char('-') + result : result;
}

bool TryStrToInt64(const QString &text, qint64 *value)
{
    qsizetype i = 0;
    // Blanks and control characters are skipped in front only; one after the digits fails as a
    // non-digit.
    while (i < text.size() && text.at(i).unicode() <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // The sign stands before the prefix, so "-$10" is -16.
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without a digit after it is no number.
    if (i >= text.size())
        return false;
    quint64 magnitude = 0;
    // The negative side reaches one further, so that -9223372036854775808 can be read; its
    // magnitude does not fit into a qint64, hence the unsigned sum.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    for (; i < text.size(); ++i) {
        const int digit = QChar(text.at(i)).digitValue() >= 0 && text.at(i).unicode() < 128
                              ? text.at(i).digitValue()
                              : (base == 16 && text.at(i).unicode() < 128 && std::isxdigit(text.at(i).unicode())
                                     ? 10 + (std::tolower(text.at(i).unicode()) - 'a')
                                     : -1);
        // -1 marks a character that is no digit at all, which includes digits of other scripts.
        // The second test refuses a value the base does not have.
        if (digit < 0 || digit >= base)
            return false;
        // Tested before multiplying, so the sum never wraps. With ...580 read so far and a limit
        // ending in 5807, a 7 still fits, while an 8 lowers the quotient to ...579 and is refused.
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool TryStrToInt(const QString &text, int *value)
{
    // Read in 64 bits first, so that "$FFFFFFFF" arrives as 4294967295 and can wrap to -1, while
    // the same number in decimal is refused.
    qint64 wide = 0;
    if (!TryStrToInt64(text, &wide))
        return false;
    // Hexadecimal texts up to $FFFFFFFF wrap into the 32-bit range as the class library reads them.
    if (wide > std::numeric_limits<int>::max() && wide <= 0xFFFFFFFFLL
        && (text.contains(QLatin1Char('$')) || text.contains(QLatin1String("0x"), Qt::CaseInsensitive))) {
        *value = int(quint32(wide));
        return true;
    }
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    *value = int(wide);
    return true;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, &value) ? value : defaultValue;
}

bool TryStrToFloat(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Comma and point both serve as the decimal separator, whatever the locale. Neither groups
    // thousands: "1,234.5" ends up with two points and fails.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E'))
            return false;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.shortDateFormat = ShortDatePattern(locale);
    s.longTimeFormat = LongTimePattern(locale);
    // The leading :: is needed, because inside this member function the plain name means the
    // field.
    s.dateSeparator = ::dateSeparator(locale);
    s.timeSeparator = QLatin1Char(':');
    s.decimalSeparator = locale.decimalPoint().at(0);
    return s;
}

namespace {

// The pattern's separators are written as the settings' own ones.
QString withSeparators(QString pattern, const FormatSettings &settings)
{
    QString out;
    // Separators go in as quoted literals, because the formatter would otherwise write the C
    // locale's date separator and a fixed colon. With "-" set, dd/mm becomes dd"-"mm. Text already
    // in quotes is copied unchanged.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('/'))
            out += QLatin1Char('"') + QString(settings.dateSeparator) + QLatin1Char('"');
        else if (!quoted && c == QLatin1Char(':'))
            out += QLatin1Char('"') + QString(settings.timeSeparator) + QLatin1Char('"');
        else
            out += c;
    }
    return out;
}

// Splits "12.31.2011" by a separator into numbers; false when a part is not a plain number.
bool splitNumbers(const QString &text, QChar separator, QList<int> *numbers, int maxParts)
{
    const QStringList parts = text.split(separator);
    if (parts.size() > maxParts)
        return false;
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        // Nine digits always fit into an int, so toInt cannot overflow. An empty part, as in
        // "1..2", fails here too.
        if (p.isEmpty() || p.size() > 9)
            return false;
        for (const QChar c : p)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        numbers->append(p.toInt());
    }
    return true;
}

} // namespace

QString DateToStr(const QDate &date, const FormatSettings &settings)
{
    return FormatDateTime(withSeparators(settings.shortDateFormat, settings), QDateTime(date, QTime(0, 0)), QLocale::c());
}

QString TimeToStr(const QTime &time, const FormatSettings &settings)
{
    // The date is only a filler, as a QDateTime needs one.
    return FormatDateTime(withSeparators(settings.longTimeFormat, settings), QDateTime(QDate(1899, 12, 30), time), QLocale::c());
}

QString DateTimeToStr(const QDateTime &value, const FormatSettings &settings)
{
    QString text = DateToStr(value.date(), settings);
    // A date without a time therefore stands for midnight, and TryStrToDateTime reads it back as
    // such.
    if (value.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + TimeToStr(value.time(), settings);
    return text;
}

bool TryStrToDate(const QString &text, const FormatSettings &settings, QDate *date)
{
    QList<int> n;
    if (!splitNumbers(text.trimmed(), settings.dateSeparator, &n, 3) || n.size() < 2)
        return false;
    // Order of the parts as the short date format names them.
    const QString f = settings.shortDateFormat.toLower();
    // Only the order of the letters counts. "yyyy-mm-dd" takes the year from the first part; when
    // the year does not lead, it is taken from the last. Two parts are day and month of the
    // current year.
    const qsizetype dPos = f.indexOf(QLatin1Char('d')), mPos = f.indexOf(QLatin1Char('m')), yPos = f.indexOf(QLatin1Char('y'));
    int day = 0, month = 0, year = QDate::currentDate().year();
    if (n.size() == 2) {
        if (dPos < mPos) { day = n[0]; month = n[1]; } else { month = n[0]; day = n[1]; }
    } else if (yPos < mPos && yPos < dPos) {
        year = n[0];
        if (mPos < dPos) { month = n[1]; day = n[2]; } else { day = n[1]; month = n[2]; }
    } else if (dPos < mPos) {
        day = n[0]; month = n[1]; year = n[2];
    } else {
        month = n[0]; day = n[1]; year = n[2];
    }
    if (n.size() == 3) {
        // The length of the text decides, not its value: "11" gets a century, while "0011" stays
        // the year 11. The index picks the same part that the year was taken from above.
        const QString yearText = text.trimmed().split(settings.dateSeparator).at(yPos < mPos && yPos < dPos ? 0 : 2).trimmed();
        if (yearText.size() <= 2)
            year = fullYear(year);
    }
    const QDate parsed(year, month, day);
    if (!parsed.isValid() || year < 1)
        return false;
    *date = parsed;
    return true;
}

bool TryStrToTime(const QString &text, const FormatSettings &settings, QTime *time)
{
    QString t = text.trimmed();
    // -1 means no marker; otherwise this is what the marker adds to the hour, 0 or 12.
    int pmShift = -1;
    if (t.endsWith(QLatin1String("am"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive)) {
        pmShift = t.right(2).compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0 ? 12 : 0;
        t = t.left(t.size() - 2).trimmed();
    }
    int msec = 0;
    // Milliseconds follow the seconds after the decimal separator.
    qsizetype dot = settings.decimalSeparator == settings.timeSeparator ? -1 : t.indexOf(settings.decimalSeparator);
    // A point is accepted as well when the locale's own separator is not found, unless it already
    // divides hours from minutes.
    if (dot < 0 && settings.timeSeparator != QLatin1Char('.'))
        dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ms = t.mid(dot + 1);
        if (ms.isEmpty() || ms.size() > 4)
            return false;
        for (const QChar c : ms)
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        // The digits are a count of milliseconds and not a decimal fraction: ".5" is 5 ms, and
        // ".500" is half a second.
        msec = ms.toInt();
        t = t.left(dot);
    }
    QList<int> n;
    if (!splitNumbers(t, settings.timeSeparator, &n, 3))
        return false;
    // Parts that are left out read as 0, so "7" is 07:00:00.
    int hour = n.value(0), minute = n.value(1), second = n.value(2);
    if (pmShift >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + pmShift;
    }
    if (hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    *time = QTime(hour, minute, second, msec);
    return true;
}

bool TryStrToDateTime(const QString &text, const FormatSettings &settings, QDateTime *value)
{
    const QString t = text.trimmed();
    // Only the first blank divides date from time; a later one, as before "pm", is left to
    // TryStrToTime. A text with no blank is a date alone and keeps the midnight set below.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    QDate date;
    QTime time(0, 0);
    if (blank < 0) {
        if (!TryStrToDate(t, settings, &date))
            return false;
    } else if (!TryStrToDate(t.left(blank), settings, &date) || !TryStrToTime(t.mid(blank + 1), settings, &time)) {
        return false;
    }
    *value = QDateTime(date, time);
    return true;
}
