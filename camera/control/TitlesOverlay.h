#pragma once

#include <QString>
#include <QStringList>

// The titles drawn over a camera's picture: the lines joined, each ended by CR LF, and, when the
// overlay's rectangle cannot hold them all, only the newest lines that fit.

QString JoinTitlesLines(const QStringList &lines);

// The text for a rectangle of the given height with lines of the given height: every line when all
// fit, else the last ones that fit (none in a rectangle lower than one line). Empty when the line height
// is unknown (0).
QString FittingTitlesText(const QStringList &lines, int rectHeight, int lineHeight);
