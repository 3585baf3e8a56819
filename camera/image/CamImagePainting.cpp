#include "image/CamImage.h"

#include "image/CamImageTextCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The Bgr24 picture's memory is bottom-up while QImage is top-down, so the painter works on a QImage over
// the memory with a vertical flip: picture row y lands on memory row Height - 1 - y. Filled shapes, text
// and images map pixel edges (y -> Height - y); one-pixel outlines map pixel positions
// (y -> Height - 1 - y), because the raster engine puts an aliased line on the pixel below its
// mathematical position, which the flip would turn into the pixel above. The Rgb32 picture is top-down
// like QImage and needs no flip.

namespace {

QTransform fillFlip(int height)
{
    return QTransform(1, 0, 0, -1, 0, height);
}

QTransform outlineFlip(int height)
{
    return QTransform(1, 0, 0, -1, 0, height - 1);
}

// Colours of the platform's drawing calls have no alpha: what is drawn covers what was there.
QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

QString withLineFeeds(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

}  // namespace

TCamImage::TextCache &TCamImage::textCache() const
{
    if (!m_textCache)
        m_textCache = std::make_unique<TextCache>();
    return *m_textCache;
}

int TCamImage::TextLayouts() const
{
    return m_textCache ? m_textCache->layouts : 0;
}

QImage TCamImage::memoryImage() const
{
    return QImage(m_bits.data(), m_width, m_height, m_stride,
                  m_format == PixelFormat::Rgb32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

QTransform TCamImage::fillTransform() const
{
    return m_format == PixelFormat::Rgb32 ? QTransform() : fillFlip(m_height);
}

QTransform TCamImage::outlineTransform() const
{
    return m_format == PixelFormat::Rgb32 ? QTransform() : outlineFlip(m_height);
}

QPainter *TCamImage::painter()
{
    if (!m_bits || m_width <= 0 || m_height <= 0)
        return nullptr;
    if (!m_painter) {
        // Over the memory itself: what is painted lands in the picture.
        m_surface = std::make_unique<QImage>(memoryImage());
        m_painter = std::make_unique<QPainter>(m_surface.get());
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    return m_painter.get();
}

void TCamImage::endPainting()
{
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_surface.reset();
}

void TCamImage::SetPen(Qt::PenStyle style, int width, const QColor &color)
{
    m_pen = QPen(opaque(color), qMax(width, 0), style, Qt::SquareCap, Qt::MiterJoin);
    m_pen.setCosmetic(width <= 1);
}

void TCamImage::SetBrush(Qt::BrushStyle style, const QColor &color)
{
    m_brush = QBrush(opaque(color), style);
}

void TCamImage::SelectFont(const QString &faceName, int height)
{
    SelectFontEx(faceName, 0, height, 0, false, false, false);
}

void TCamImage::SelectFontEx(const QString &faceName, int width, int height, int weight, bool italic,
                             bool underline, bool strikeOut)
{
    m_font = textCache().fonts.get(camimagetext::FontRequest{faceName, width, height, weight, italic, underline, strikeOut}, [&] {
        return resolveFont(faceName, width, height, weight, italic, underline, strikeOut);
    });
}

QFont TCamImage::resolveFont(const QString &faceName, int width, int height, int weight, bool italic, bool underline,
                             bool strikeOut)
{
    QFont font(faceName.left(31));
    if (weight > 0)
        font.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // A positive height asks for the cell height; scale the character size until the cell fits.
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0 && cell != height)
            font.setPixelSize(qMax(1, int(std::lround(double(height) * height / cell))));
    }
    if (width > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(qBound(1, int(std::lround(100.0 * width / natural)), 4000));
    }
    return font;
}

void TCamImage::SetTextColor(const QColor &color)
{
    m_textColor = opaque(color);
}

void TCamImage::SetBkColor(const QColor &color)
{
    m_bkColor = opaque(color);
}

void TCamImage::SetBkMode(BackgroundMode mode)
{
    m_bkMode = mode;
}

void TCamImage::fillOpaque(int left, int top, int right, int bottom, const QColor &color)
{
    left = qMax(left, 0);
    top = qMax(top, 0);
    right = qMin(right, m_width);
    bottom = qMin(bottom, m_height);
    const uchar blue = uchar(color.blue()), green = uchar(color.green()), red = uchar(color.red());
    const int step = PixelBytes();
    for (int y = top; y < bottom; ++y) {
        uchar *pixel = m_rows[size_t(m_height - 1 - y)] + left * step;
        for (int x = left; x < right; ++x, pixel += step) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

void TCamImage::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_bits || m_width <= 0 || m_height <= 0)
        return;
    // Dashes and hatches are laid out along the memory's rows, which run the other way in the window's
    // form; drawn on the plain form they fall on the same pixels as ever. Nothing per frame draws them.
    const bool patterned = (m_pen.style() != Qt::NoPen && m_pen.style() != Qt::SolidLine)
        || (m_brush.style() != Qt::NoBrush && m_brush.style() != Qt::SolidPattern);
    if (m_format == PixelFormat::Rgb32 && patterned) {
        SetFormat(PixelFormat::Bgr24);
        Rectangle(left, top, right, bottom);
        SetFormat(PixelFormat::Rgb32);
        return;
    }
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const bool hasPen = m_pen.style() != Qt::NoPen;
    if (m_brush.style() != Qt::NoBrush) {
        // Without a pen the filled area is one pixel smaller on the right and at the bottom.
        const int inset = hasPen ? 0 : 1;
        if (m_brush.style() == Qt::SolidPattern) {
            fillOpaque(left, top, right - inset, bottom - inset, m_brush.color());
        } else {
            QPainter *p = painter();
            p->setTransform(fillTransform());
            p->fillRect(QRect(left, top, right - left - inset, bottom - top - inset), m_brush);
        }
    }
    if (!hasPen || right - left < 1 || bottom - top < 1)
        return;
    // The motion outlines of every frame take this path: a solid one-pixel frame is four spans of memory.
    if (m_pen.style() == Qt::SolidLine && m_pen.isCosmetic()) {
        const QColor color = m_pen.color();
        fillOpaque(left, top, right, top + 1, color);
        fillOpaque(left, bottom - 1, right, bottom, color);
        fillOpaque(left, top, left + 1, bottom, color);
        fillOpaque(right - 1, top, right, bottom, color);
        return;
    }
    QPainter *p = painter();
    p->setBrush(Qt::NoBrush);
    p->setPen(m_pen);
    if (m_pen.isCosmetic()) {
        p->setTransform(outlineTransform());
        p->drawRect(left, top, right - left - 1, bottom - top - 1);
    } else {
        p->setTransform(fillTransform());
        p->drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    }
}

void TCamImage::paintText(const QRect &target, const QString &text, int flags)
{
    QPainter *p = painter();
    if (!p || target.isEmpty() || text.isEmpty())
        return;
    // Text is laid out on an upright scratch picture and then copied in: glyphs drawn straight through
    // the flip would lose the font's hinting.
    const QRect visible = target.intersected(QRect(0, 0, m_width, m_height));
    if (visible.isEmpty())
        return;
    // The text's own picture depends on nothing else than these, so a text drawn again as it was is
    // copied in as it was laid out.
    const camimagetext::TextPicture key{m_font, text, flags, target.size(), visible.translated(-target.topLeft()),
                          m_textColor, m_bkColor, m_bkMode};
    const QImage &scratch = textCache().pictures.get(key, [&] {
        ++textCache().layouts;
        QImage picture(visible.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter scratchPainter(&picture);
        scratchPainter.translate(target.topLeft() - visible.topLeft());
        scratchPainter.setFont(m_font);
        scratchPainter.setPen(m_textColor);
        scratchPainter.setBackgroundMode(m_bkMode == BackgroundMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        scratchPainter.setBackground(m_bkColor);
        scratchPainter.drawText(QRect(QPoint(0, 0), target.size()), flags, text);
        return picture;
    });
    p->setTransform(fillTransform());
    p->drawImage(visible.topLeft(), scratch);
}

void TCamImage::TextOut(int x, int y, const QString &text)
{
    const QString line = withLineFeeds(text).section(QLatin1Char('\n'), 0, 0);
    const int height = TextHeight(line);
    // Room for glyphs that reach past their advance (italics); the scratch picture is transparent there.
    const int width = TextWidth(line) + height;
    paintText(QRect(x, y, width, height), line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
}

void TCamImage::DrawText(const QString &text, int left, int top, int right, int bottom, int flags)
{
    paintText(QRect(left, top, right - left, bottom - top), withLineFeeds(text), flags & ~Qt::TextDontClip);
}

int TCamImage::TextWidth(const QString &text) const
{
    return textCache().widths.get(camimagetext::Extent{m_font, text}, [&] { return QFontMetrics(m_font).horizontalAdvance(text); });
}

int TCamImage::TextHeight(const QString &) const
{
    return textCache().heights.get(m_font, [&] { return QFontMetrics(m_font).height(); });
}

void TCamImage::Draw(QPainter &target, int x, int y, int w, int h) const
{
    if (!m_bits || m_width <= 0 || m_height <= 0 || w == 0 || h == 0)
        return;
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_format == PixelFormat::Rgb32 && w == m_width && h == m_height) {
        // The window's own form at its own size: copied as it is.
        target.drawImage(QPoint(x, y), memoryImage());
    } else {
        // Stretched through a flip from the rows in bottom-up order; a top-down picture is put into that
        // order first, so that both forms show the same source pixels at every size.
        const QImage picture = m_format == PixelFormat::Rgb32 ? memoryImage().mirrored(false, true) : memoryImage();
        target.translate(x, y + h);
        target.scale(double(w) / m_width, -double(h) / m_height);
        target.drawImage(QPointF(0, 0), picture);
    }
    target.restore();
}
