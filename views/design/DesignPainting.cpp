/*
 * Draws the shared decorations with a painter the caller has prepared. HeaderBand measures with
 * the painter's own font, so the font must be set before the call. LabelBox only computes a box,
 * from metrics the caller passes in, and Label then fills that box and writes into it.
 */
#include "design/DesignPainting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace DesignPainting {

namespace {
constexpr int kGrip = 5;
} // namespace

QFont ViewFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    // Crisp pixels, as the small texts of the platform the views were designed on are drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QString BoundsText(const QRect &bounds)
{
    return QStringLiteral("x=%1, y=%2 (%3x%4)").arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height());
}

void HeaderBand(QPainter &painter, int width, const QColor &color, const QString &leftText, const QString &rightText)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int height = metrics.height() + 2;
    painter.fillRect(QRect(0, 0, width, height), color);
    // The rectangle spans the whole band, so a long left text runs under the right one, which is
    // drawn later.
    painter.drawText(QRect(2, 1, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, leftText);
    if (!rightText.isEmpty()) {
        const int textWidth = metrics.horizontalAdvance(rightText);
        // In a band 200 wide, a text of 60 starts at 136 and ends at 196.
        painter.drawText(QRect(width - 4 - textWidth, 1, textWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, rightText);
    }
}

QRect LabelBox(const QSize &area, const QFontMetrics &metrics, const QString &text)
{
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    // The text is centred first and the padding then added to the right and bottom: in an area 100
    // wide, a text of 40 gives a box at 30 that is 44 wide.
    return QRect((area.width() - tw) / 2, (area.height() - th) / 2, tw + 4, th + 2);
}

void Label(QPainter &painter, const QRect &box, const QString &text, const QColor &boxColor, const QColor &textColor)
{
    painter.fillRect(box, boxColor);
    // The pen stays changed after the call, so later drawing uses this colour unless it sets its
    // own.
    painter.setPen(textColor);
    painter.drawText(box.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void Grips(QPainter &painter, const QSize &area)
{
    const int w = area.width();
    const int h = area.height();
    // An area 105 wide puts the grips at 0, 50 and 100.
    const int midX = (w - kGrip) / 2;
    const int midY = (h - kGrip) / 2;
    const int xs[] = {0, midX, w - kGrip};
    const int ys[] = {0, midY, h - kGrip};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The centre cell lies on no edge.
            if (i == 1 && j == 1)
                continue;
            painter.fillRect(QRect(xs[i], ys[j], kGrip, kGrip), Qt::black);
        }
    }
}

} // namespace DesignPainting
