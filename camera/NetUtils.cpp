/*
 * Checks dotted IPv4 text in a single pass, without splitting it or converting it to an address.
 */
#include "NetUtils.h"

bool IsValidIPv4(const QString &text)
{
    // Control characters such as tabs and line breaks count as blanks too.
    const auto blank = [](QChar c) { return c.unicode() <= ' '; };
    qsizetype i = 0;
    while (i < text.size() && blank(text.at(i)))
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.'))
        return false;

    int dots = 0;
    int number = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The cap keeps a long run of digits from overflowing the int: 100000 * 10 + 9 still fits.
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            // Past 255 the value only has to stay too large.
            number = qMin(number * 10 + (c.unicode() - '0'), 100000);
        } else if (c == QLatin1Char('.')) {
            ++dots;
            if (dots > 3 || number > 255)
                return false;
            // Each dot needs a digit right after it, which rejects "1..2.3" and "1.2.3.".
            if (i + 1 >= text.size() || text.at(i + 1).unicode() < '0' || text.at(i + 1).unicode() > '9')
                return false;
            number = 0;
        } else {
            while (i < text.size() && blank(text.at(i)))
                ++i;
            if (i >= text.size())
                break;
            return false;
        }
    }
    // No dot follows the last number, so its range is checked here.
    return dots == 3 && number <= 255;
}
