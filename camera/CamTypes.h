#pragma once

#include <QString>

// Small value types of the camera control that its settings, its file and its widget share.

// What the control announces through OnStatus; numbered 0 to 3 in this order.
enum class TCamStatus { stConnecting, stConnected, stDisconnecting, stDisconnected };

enum class TCaptionPosition { cpTop, cpCenter, cpBottom };
enum class TCaptionAlign { caLeft, caCenter, caRight };

// Colours are kept as the camera files store them: 0x00BBGGRR.
inline constexpr int kColorBlack = 0x000000;
inline constexpr int kColorWhite = 0xFFFFFF;
inline constexpr int kColorYellow = 0x00FFFF;

// A font as the camera file describes it: face, size in points, style, pitch (0 default, 1 variable,
// 2 fixed), colour and character set.
struct CamFont
{
    QString name;
    int size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int pitch = 0;
    int color = kColorBlack;
    int charset = 1;

    bool operator==(const CamFont &) const = default;

    static CamFont defaultCaptionFont() { return {QStringLiteral("Tahoma"), 8, false, false, false, false, 0, kColorWhite, 1}; }
    static CamFont defaultTitlesFont() { return {QStringLiteral("Courier New"), 14, false, false, false, false, 0, kColorYellow, 1}; }
};

// A rectangle by its four edges, as the camera file stores it (right and bottom are edges, not sizes).
struct CamRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const CamRect &) const = default;
};
