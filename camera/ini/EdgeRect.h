#pragma once

#include <QRect>
#include <QString>

// A rectangle given by its edges, as the suite's files store it: right and bottom lie just outside it,
// so its width is right - left.
struct EdgeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const EdgeRect &) const = default;

    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static EdgeRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// "[10,20,30,40]": left, top, right, bottom.
QString RectToText(const EdgeRect &rect);

// How far a rectangle text is read when it has fewer than four parts.
enum class RectTextParts
{
    // The locked INI file's rule: reading stops at the first missing comma, so "1,2" sets only the
    // left side.
    UpToMissingComma,
    // The player's settings: every part that is there counts, so "1,2" sets the left and top sides.
    EveryPart,
};

// Reads "left,top,right,bottom", optionally between one opening and one closing bracket of any kind
// ("(", "[", "{" ... ")", "]", "}"). Starts from the default: an empty text gives it whole, a part that
// is no integer keeps the default's side, and parts that are missing keep theirs.
EdgeRect TextToRect(const QString &text, const EdgeRect &defaultRect,
                    RectTextParts parts = RectTextParts::UpToMissingComma);
