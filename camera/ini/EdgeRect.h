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

// Reads "left,top,right,bottom", optionally between one opening and one closing bracket of any kind
// ("(", "[", "{" ... ")", "]", "}"). Starts from the default: an empty text gives it whole, a part that
// is no integer keeps the default's side, and reading stops at the first missing comma, so "1,2" sets
// only the left side.
EdgeRect TextToRect(const QString &text, const EdgeRect &defaultRect);
