#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;

// What views, containers and thumbnails draw alike: the state colours, the header band, the centred
// label in its box and the sizing grips.
namespace DesignPainting {

inline const QColor kBlue{49, 106, 197};
inline const QColor kGrey{153, 153, 153};
inline const QColor kFocusRed{255, 0, 0};

// The font of views and containers: Tahoma 7 pt (another face where Tahoma is missing).
QFont ViewFont();

// The text "x=<left>, y=<top> (<width>x<height>)".
QString BoundsText(const QRect &bounds);

// A band across the whole width, as high as the text plus 2 pixels, filled with the colour; the left
// text at 2,1 and the right text (if any) right-aligned 4 pixels from the right edge, in the painter's
// current pen colour.
void HeaderBand(QPainter &painter, int width, const QColor &color, const QString &leftText,
                const QString &rightText = QString());

// The box of a centred label: from ((W - tw) div 2, (H - th) div 2), (tw + 4) x (th + 2).
QRect LabelBox(const QSize &area, const QFontMetrics &metrics, const QString &text);
// The label at a box's corner: the box filled and framed in boxColor, the text 2 right and 1 down.
void Label(QPainter &painter, const QRect &box, const QString &text, const QColor &boxColor,
           const QColor &textColor);

// Eight black 5 x 5 squares: the corners and the middles of the edges.
void Grips(QPainter &painter, const QSize &area);

} // namespace DesignPainting
