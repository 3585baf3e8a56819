#include "ini/TextFont.h"

#include "DelphiFormat.h"
#include "ini/ColorText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool integerIn(const QString &text, int low, int high, int *value)
{
    int parsed = 0;
    if (!TryStrToInt(text, &parsed) || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

} // namespace

QFont TextFont::toQFont() const
{
    QFont font(name);
    font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    if (pitch == FontPitch::Fixed) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

QString FontToText(const TextFont &font)
{
    QString style;
    if (font.bold)
        style += QLatin1Char('B');
    if (font.italic)
        style += QLatin1Char('I');
    if (font.underline)
        style += QLatin1Char('U');
    if (font.strikeOut)
        style += QLatin1Char('S');
    // Joined, not through chained arg(): a face name holding "%1" would take the next value's place.
    return QStringList{font.name, QString::number(font.size), style, QString::number(int(font.pitch)),
                       ColorToString(font.color), QString::number(font.charset)}
        .join(QLatin1Char(','));
}

bool ApplyFontText(const QString &text, TextFont *font)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList fields = text.split(separators);
    for (qsizetype i = 0; i < fields.size() && i < 6; ++i) {
        const QString field = fields.at(i).trimmed();
        int number = 0;
        switch (i) {
        case 0:
            if (!field.isEmpty())
                font->name = field;
            break;
        case 1:
            if (integerIn(field, 1, kMaxFontSize, &number))
                font->size = number;
            break;
        case 2:
            font->bold = field.contains(QLatin1Char('B'), Qt::CaseInsensitive);
            font->italic = field.contains(QLatin1Char('I'), Qt::CaseInsensitive);
            font->underline = field.contains(QLatin1Char('U'), Qt::CaseInsensitive);
            font->strikeOut = field.contains(QLatin1Char('S'), Qt::CaseInsensitive);
            break;
        case 3:
            if (integerIn(field, 0, 2, &number))
                font->pitch = FontPitch(number);
            break;
        case 4: {
            QColor color;
            if (!StringToColor(field, &color))
                return false;
            font->color = color;
            break;
        }
        case 5:
            if (integerIn(field, 0, 255, &number))
                font->charset = number;
            break;
        }
    }
    return true;
}
