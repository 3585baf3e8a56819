#pragma once

#include <QRect>
#include <QSize>

// Where a picture goes on a printed page, in printer pixels: at the printable area's top-left corner,
// as large as it shows on the screen (scaled by the ratio of the printer's pixels per inch to the
// screen's, each direction on its own), shrunk with its proportions kept when that would not fit the
// printable area. Never empty for a picture that is not: at least one printer pixel each way.
QRect PrintTargetRect(const QSize &picture, double printerDpiX, double printerDpiY, double screenDpiX,
                      double screenDpiY, const QRect &printable);
