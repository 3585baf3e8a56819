/*
 * Scales a picture from screen to printer resolution and shrinks it to fit, rounding only at the
 * end.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <cmath>

QRect PrintTargetRect(const QSize &picture, double printerDpiX, double printerDpiY, double screenDpiX,
                      double screenDpiY, const QRect &printable)
{
    // The negated comparisons also reject NaN.
    if (picture.isEmpty() || printable.isEmpty() || !(screenDpiX > 0) || !(screenDpiY > 0) || !(printerDpiX > 0)
        || !(printerDpiY > 0))
        return {};
    double width = picture.width() * printerDpiX / screenDpiX;
    double height = picture.height() * printerDpiY / screenDpiY;
    // 800 x 600 at 96 dpi becomes 5000 x 3750 at 600 dpi; a 4000 x 6000 area gives 0.8, so 4000 x
    // 3000.
    const double shrink = std::min({1.0, printable.width() / width, printable.height() / height});
    width *= shrink;
    height *= shrink;
    // A very thin side can round to 0, so 1 is the floor.
    const int w = std::clamp(int(std::lround(width)), 1, printable.width());
    const int h = std::clamp(int(std::lround(height)), 1, printable.height());
    return QRect(printable.topLeft(), QSize(w, h));
}
