/*
 * Joins titles into one text, first cutting whole lines from the front when the rectangle is too
 * low.
 */
#include "control/TitlesOverlay.h"

QString JoinTitlesLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString FittingTitlesText(const QStringList &lines, int rectHeight, int lineHeight)
{
    if (lineHeight <= 0)
        return {};
    // Height 50 with 16-pixel lines fits 3.
    const qsizetype fit = qMax(0, rectHeight / lineHeight);
    if (lines.size() <= fit)
        return JoinTitlesLines(lines);
    return JoinTitlesLines(lines.mid(lines.size() - fit));
}
