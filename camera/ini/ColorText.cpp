/*
 * Converts colours to and from text and 32-bit values that hold red in the lowest byte, then
 * green, then blue. Writing packs the colour into such a value and looks for a plain name, with
 * hex digits as the fallback. Reading tries the plain names, then the system names, then an
 * integer that goes through ColorFromWindowsValue. Both reading functions fill the output only on
 * success, so the caller's colour survives a failed call.
 */
#include "ini/ColorText.h"

#include "DelphiFormat.h"

namespace {

struct NamedColor
{
    // Null for a system colour index that has a colour but no name. The entry must stay, since it
    // keeps the later indexes in place.
    const char *name;
    quint32 value;
};

// Looked up in this order, so the first name of a value is the one written.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},     {"clMaroon", 0x000080},    {"clGreen", 0x008000},   {"clOlive", 0x008080},
    {"clNavy", 0x800000},      {"clPurple", 0x800080},    {"clTeal", 0x808000},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},    {"clRed", 0x0000FF},       {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},  {"clCream", 0xF0FBFF},   {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},    {"clDkGray", 0x808080},
};

constexpr quint32 kSystemColorFlag = 0x80000000u;

// The system colours by index, with the standard appearance of a desktop (as 0x00BBGGRR).
constexpr NamedColor kSystemColors[] = {
    {"clScrollBar", 0xC8C8C8},         {"clBackground", 0x000000},     {"clActiveCaption", 0xD1B499},
    {"clInactiveCaption", 0xDBCDBF},   {"clMenu", 0xF0F0F0},           {"clWindow", 0xFFFFFF},
    {"clWindowFrame", 0x646464},       {"clMenuText", 0x000000},       {"clWindowText", 0x000000},
    {"clCaptionText", 0x000000},       {"clActiveBorder", 0xB4B4B4},   {"clInactiveBorder", 0xFCF7F4},
    {"clAppWorkSpace", 0xABABAB},      {"clHighlight", 0xFF9933},      {"clHighlightText", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},           {"clBtnShadow", 0xA0A0A0},      {"clGrayText", 0x6D6D6D},
    {"clBtnText", 0x000000},           {"clInactiveCaptionText", 0x544E43}, {"clBtnHighlight", 0xFFFFFF},
    {"cl3DDkShadow", 0x696969},        {"cl3DLight", 0xE3E3E3},        {"clInfoText", 0x000000},
    {"clInfoBk", 0xE1FFFF},            {nullptr, 0xB5B5B5},            {"clHotLight", 0xCC6600},
    {"clGradientActiveCaption", 0xEAD1B9}, {"clGradientInactiveCaption", 0xF2E4D7},
    {"clMenuHighlight", 0xFF9933},     {"clMenuBar", 0xF0F0F0},
};

QColor fromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

qint32 WindowsColorValue(const QColor &color)
{
    // Alpha is not carried over: opaque and half-transparent red both give 0x0000FF.
    const QColor rgb = color.toRgb();
    return qint32(quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16);
}

bool ColorFromWindowsValue(qint32 value, QColor *color)
{
    const quint32 bits = quint32(value);
    if ((bits & 0xFF000000u) == kSystemColorFlag) {
        // The low byte alone picks the entry, by position: 0x8000000F gives index 15, clBtnFace,
        // and so the colour 0xF0F0F0. Reordering the table would change what stored values mean.
        const quint32 index = bits & 0xFFu;
        if (index >= std::size(kSystemColors))
            return false;
        *color = fromBgr(kSystemColors[index].value);
        return true;
    }
    const quint32 kind = bits >> 24;
    if (kind != 0 && kind != 2)
        return false;
    *color = fromBgr(bits & 0xFFFFFFu);
    return true;
}

QString ColorToString(const QColor &color)
{
    const quint32 value = quint32(WindowsColorValue(color));
    // System names are not searched, so a colour read from "clBtnFace" is written back as
    // "$00F0F0F0".
    for (const NamedColor &named : kNamedColors)
        if (named.value == value)
            return QLatin1String(named.name);
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString &text, QColor *color)
{
    const QString name = text.trimmed();
    for (const NamedColor &named : kNamedColors) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            *color = fromBgr(named.value);
            return true;
        }
    }
    for (const NamedColor &named : kSystemColors) {
        // The null check comes first because the nameless entry can be reached by index only.
        if (named.name && name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            *color = fromBgr(named.value);
            return true;
        }
    }
    int value = 0;
    return TryStrToInt(name, &value) && ColorFromWindowsValue(value, color);
}
