/*
 * Writes a rectangle as four comma-separated edges in square brackets and reads such text back
 * over a default. The reader cuts one part off the front per side, and a part that fails to parse
 * leaves its side alone.
 */
#include "ini/EdgeRect.h"

#include "DelphiFormat.h"

QString RectToText(const EdgeRect &rect)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(rect.left).arg(rect.top).arg(rect.right).arg(rect.bottom);
}

EdgeRect TextToRect(const QString &text, const EdgeRect &defaultRect, RectTextParts parts)
{
    EdgeRect rect = defaultRect;
    QString rest = text;
    if (rest.isEmpty())
        return rect;
    // The two brackets need not match: "[1,2,3,4)" reads like "[1,2,3,4]".
    if (rest.size() >= 2 && QStringLiteral("([{").contains(rest.front()) && QStringLiteral(")]}").contains(rest.back()))
        rest = rest.mid(1, rest.size() - 2);

    int *const sides[] = {&rect.left, &rect.top, &rect.right};
    for (int *side : sides) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            // The last part there is, taken for this side.
            int value = 0;
            if (parts == RectTextParts::EveryPart && TryStrToInt(rest.trimmed(), &value))
                *side = value;
            return rect;
        }
        int value = 0;
        if (TryStrToInt(rest.left(comma).trimmed(), &value))
            *side = value;
        rest = rest.mid(comma + 1);
    }
    // Everything after the third comma is one part, so "1,2,3,4,5" leaves "4,5", which is no
    // integer, and bottom keeps its default.
    int value = 0;
    if (TryStrToInt(rest.trimmed(), &value))
        rect.bottom = value;
    return rect;
}
