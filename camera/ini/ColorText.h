#pragma once

#include <QColor>
#include <QString>

// Colours as the suite's files write them: the class library's colour names ("clWhite", "clRed",
// "clBtnFace"...) or a colour value, "$00BBGGRR" (blue in the high byte, red in the low one).

// The value of a plain colour: 0x00BBGGRR.
qint32 WindowsColorValue(const QColor &color);

// A colour value to a colour: plain values (high byte 0, or 2 for a palette-relative value) and the
// system colours (0x80000000 + index, taken with their standard appearance). False for anything else,
// such as clNone.
bool ColorFromWindowsValue(qint32 value, QColor *color);

// A colour name when one names exactly this colour, otherwise "$" and eight upper-case hex digits.
QString ColorToString(const QColor &color);

// A colour name (letter case ignored) or an integer in any form the INI reads integers ("$FF",
// "255"). False when the text is neither or names no colour.
bool StringToColor(const QString &text, QColor *color);
