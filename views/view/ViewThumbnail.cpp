/*
 * Shows a view file in miniature and reports clicks on it. LoadFromFile keeps the items in the
 * file's own units and sets one scale per axis, in view pixels per thumbnail pixel; paintEvent
 * divides by those scales through ItemRect each time it draws. The scales are computed only while
 * loading. The mouse handlers share m_pressed to tell a full click from a stray release or the end
 * of a double click.
 */
#include "view/ViewThumbnail.h"

#include "DelphiFormat.h"
#include "design/DesignPainting.h"
#include "util/FilesUtils.h"
#include "view/ViewFile.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// A quotient that fits a widget coordinate; the file's values are bounded, the scales may not be.
std::optional<int> scaled(int value, double scale)
{
    const double quotient = value / scale;
    // The limit keeps the conversion to int within range: a tiny scale can turn an ordinary value
    // into a huge quotient.
    if (!std::isfinite(quotient) || std::fabs(quotient) > 1e6)
        return std::nullopt;
    // Ties go to the even neighbour: 10 / 4 = 2.5 gives 2, while 14 / 4 = 3.5 gives 4.
    return int(RoundHalfEven(quotient));
}

} // namespace

TViewThumbnail::TViewThumbnail(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ViewThumbnail"));
    QFont face(QStringLiteral("Tahoma"));
    setFont(face);
    setFocusPolicy(Qt::TabFocus);
    resize(320, 240);
}

TViewThumbnail::~TViewThumbnail() = default;

std::optional<QRect> TViewThumbnail::ItemRect(const TThumbnailItem &item, double scaleX, double scaleY)
{
    // Written as a negated "greater than zero" so that NaN, which fails every comparison, is
    // refused too.
    if (!(scaleX > 0 && scaleY > 0 && std::isfinite(scaleX) && std::isfinite(scaleY)))
        return std::nullopt;
    const auto left = scaled(item.Left, scaleX);
    const auto top = scaled(item.Top, scaleY);
    const auto width = scaled(item.Width, scaleX);
    const auto height = scaled(item.Height, scaleY);
    // One coordinate out of range drops the whole item.
    if (!left || !top || !width || !height)
        return std::nullopt;
    return QRect(*left, *top, *width, *height);
}

bool TViewThumbnail::LoadFromFile(const QString &path)
{
    ViewFile::Content content;
    if (!ViewFile::Read(path, &content))
        return false;
    m_items.clear();
    m_path = path;
    // Without this part the preview ends up with no items, while the view size and scales keep
    // their earlier values.
    if (content.hasGeneral) {
        m_viewSize = QSize(content.width, content.height);
        if (m_autoSize) {
            // The size is a whole-number division but the scale stays exactly 4: a view 1366 wide
            // gives a control 341 wide.
            resize(content.width / 4, content.height / 4);
            m_scaleX = 4.0;
            m_scaleY = 4.0;
        } else {
            // A control of zero size has no scale; painting then draws no items.
            const double none = std::numeric_limits<double>::infinity();
            // Each axis has its own scale, so the preview fills the control even if the
            // proportions differ: 1280 by 960 in 320 by 120 gives 4 and 8.
            m_scaleX = width() > 0 ? double(content.width) / width() : none;
            m_scaleY = height() > 0 ? double(content.height) / height() : none;
        }
        for (const ViewFile::Item &read : content.items)
            m_items.push_back({read.itemName, read.left, read.top, read.width, read.height});
    }
    m_viewName = ExtractFileNameNoExt(path);
    update();
    return true;
}

void TViewThumbnail::paintEvent(QPaintEvent *)
{
    using namespace DesignPainting;
    QPainter painter(this);
    const QColor frame = hasFocus() ? kFocusRed : QColor(Qt::black);
    const QRect whole = rect();
    painter.fillRect(whole, Qt::white);
    painter.fillRect(whole, QBrush(kBlue, Qt::FDiagPattern));
    painter.setPen(frame);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is shrunk
    // by one to stay visible.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));

    QFont labelFont = font();
    labelFont.setPointSize(7);
    labelFont.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(labelFont);
    const QFontMetrics metrics = painter.fontMetrics();
    const bool drawItems = m_viewSize.width() > 0 && m_viewSize.height() > 0 && width() > 0 && height() > 0;
    for (const TThumbnailItem &item : drawItems ? m_items : TThumbnailItems()) {
        const std::optional<QRect> box = ItemRect(item, m_scaleX, m_scaleY);
        // Small items can round away: a width of 2 at scale 4 is 0.5, which becomes 0.
        if (!box || box->isEmpty())
            continue;
        painter.fillRect(*box, QBrush(kBlue, Qt::CrossPattern));
        painter.setPen(kBlue);
        painter.drawRect(box->adjusted(0, 0, -1, -1));
        const QString text = QStringLiteral("%1x%2").arg(item.Width).arg(item.Height);
        const QRect label(box->topLeft(), QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 2));
        Label(painter, label, text, kBlue, Qt::white);
    }

    painter.setPen(hasFocus() ? kFocusRed : kBlue);
    painter.setBrush(Qt::NoBrush);
    // Drawn again because items and their labels may have covered the frame; the empty brush keeps
    // it from filling over them.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
}

void TViewThumbnail::mousePressEvent(QMouseEvent *event)
{
    // The focus policy admits only the Tab key, so a mouse press has to take the focus explicitly.
    setFocus(Qt::MouseFocusReason);
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TViewThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the control and released outside is not a click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit OnClick(this);
    QWidget::mouseReleaseEvent(event);
}

// A double click arrives as press, release, double click, release, so listeners get one OnClick
// and then one OnDblClick.
void TViewThumbnail::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release that ends a double click is no click.
    m_pressed = false;
    event->accept();
    emit OnDblClick(this);
}

void TViewThumbnail::focusInEvent(QFocusEvent *event)
{
    // The frame colour depends on the focus, so gaining it needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void TViewThumbnail::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
