#pragma once

#include <QColor>
#include <QFont>
#include <QString>

enum class FontPitch { Default = 0, Variable = 1, Fixed = 2 };

// A font as the suite's files describe it: what a QFont holds (face, size, style, pitch) plus the
// colour and the character set, which a QFont has no room for. Defaults are the class library's.
struct TextFont
{
    QString name = QStringLiteral("MS Sans Serif");
    int size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    FontPitch pitch = FontPitch::Default;
    QColor color = QColor(0, 0, 0);
    int charset = 1; // the default character set

    bool operator==(const TextFont &) const = default;

    QFont toQFont() const;
};

// The biggest size in points a font text may set; larger sizes are refused as damaged input.
inline constexpr int kMaxFontSize = 1638;

// "Tahoma,8,B,0,clWhite,204": name, size, style letters (B, I, U, S in this order), pitch number,
// colour (ColorText.h) and character set.
QString FontToText(const TextFont &font);

// Applies a font text field by field, cut at "," and ";" (fields trimmed): an empty name, or a size,
// pitch or character set that is no integer in range, keeps the font's value; the style field sets the
// styles whose letters it holds (any case, anywhere) and clears the others; fields that are missing
// leave the rest alone. A colour that is no colour stops there, leaving the character set untouched,
// and returns false.
bool ApplyFontText(const QString &text, TextFont *font);
