/*
 * Draws a week of schedule items as coloured bands on a grid of days and hours, and turns a
 * left-button drag into new items. Painting and resizing both refresh the shared cell metrics, and
 * the mouse handlers map points through the same metrics, so a drag lands on the grid last
 * measured. A press fixes the start point, moves rebuild the band, its hint and the time signal,
 * and the release adds an item for each covered day. Without an item list the grid still draws and
 * drags, but nothing is added.
 */
#include "pages/camera/DVRShedulerBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace SheduleBarGeometry;

namespace {

// Edges of a filled rectangle and its outline: right and bottom lie just outside, as the bar's
// geometry counts them.
void fillAndFrame(QPainter &p, const Band &r, const QColor &fill, const QColor &frame)
{
    // With the far edges exclusive, the size is a plain difference: left 20 and right 50 give
    // width 30, columns 20 to 49.
    const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    p.fillRect(rect, fill);
    p.setPen(QPen(frame, 0));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the outline one pixel beyond the rectangle's width and height.
    // Shrinking by one keeps it on columns 20 and 49 in the case above.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}

// A horizontal or vertical line that stops one pixel short of its end point.
void line(QPainter &p, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return;
    // The step back follows the line's direction, so 20 to 50 ends at 49 and 50 to 20 ends at 21.
    // Lines chained end to start thus paint each shared corner once, which matters for the
    // inverted outline, where a second pass would undo the first.
    const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    p.drawLine(x1, y1, x2 - dx, y2 - dy);
}

// Text written on the header's own colour, its top-left corner at the point.
void headerText(QPainter &p, int x, int y, const QString &text, const QColor &color, const QColor &background)
{
    // The 1000 by 1000 box only gives the text room; the returned rectangle fits the text itself,
    // and only that much is filled.
    const QRect box = p.fontMetrics().boundingRect(QRect(x, y, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, text);
    p.fillRect(box, background);
    p.setPen(color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace

// The hint is a child for ownership but a window of its own through Qt::ToolTip, so it can reach
// beyond the bar and is placed in global coordinates.
TDVRShedulerBar::TDVRShedulerBar(QWidget *parent)
    : QWidget(parent)
    , m_hint(new QLabel(this, Qt::ToolTip))
{
    setObjectName(QStringLiteral("ShedulerBar"));
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hint->setObjectName(QStringLiteral("hntSpan"));
    m_hint->setMargin(2);
    m_hint->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_hint->setAutoFillBackground(true);
    m_hint->setBackgroundRole(QPalette::ToolTipBase);
    m_hint->setForegroundRole(QPalette::ToolTipText);
    m_hint->setMaximumWidth(255);
    m_hint->hide();
    measure();
}

TDVRShedulerBar::~TDVRShedulerBar() = default;

// Only a repaint is scheduled here. Metrics() keeps the old cell sizes until the next paint or
// resize measures again.
void TDVRShedulerBar::SetColumnHeaderHeight(int value)
{
    if (value == m_columnHeaderHeight)
        return;
    m_columnHeaderHeight = value;
    update();
}

void TDVRShedulerBar::SetRowHeaderWidth(int value)
{
    if (value == m_rowHeaderWidth)
        return;
    m_rowHeaderWidth = value;
    update();
}

void TDVRShedulerBar::measure()
{
    m_metrics = Measure(width(), height(), m_columnHeaderHeight, m_rowHeaderWidth);
}

QColor TDVRShedulerBar::JobTypeColor(int job, const QPalette &palette)
{
    switch (job) {
    case jtConnect: return QColor(0x00, 0x80, 0x00);
    case jtRecord: return QColor(0xFF, 0x00, 0x00);
    case jtAlarmRecord: return QColor(0xFF, 0xFF, 0x00);
    case jtAlarmNoRecord: return QColor(0x00, 0x00, 0xFF);
    case jtRecordAndAlarm: return QColor(0x80, 0x80, 0x80);
    default: return palette.color(QPalette::Base);
    }
}

QString TDVRShedulerBar::DayName(int day)
{
    static const char *const names[] = {"Пн.", "Вт.", "Ср.", "Чт.", "Пт.", "Сб.", "Вс."};
    return day >= 1 && day <= 7 ? QString::fromUtf8(names[day - 1]) : QString();
}

// Subclasses can step in here on every drag move; an override that skips this base version also
// silences the signal.
void TDVRShedulerBar::DoDrawTimeBar(QTime startTime, QTime endTime)
{
    emit OnDrawTimeBar(this, startTime, endTime);
}

void TDVRShedulerBar::ShowSpanHint(const QString &text, const QPoint &globalPos)
{
    m_hint->setText(text);
    // The text changes during a drag, so the label is resized to it before it is moved and shown.
    m_hint->adjustSize();
    m_hint->move(globalPos + QPoint(0, 20));
    m_hint->show();
}

void TDVRShedulerBar::HideSpanHint()
{
    m_hint->hide();
}

void TDVRShedulerBar::paintEvent(QPaintEvent *)
{
    measure();
    const SheduleBarGeometry::Metrics &m = m_metrics;
    const int w = width();
    const int h = height();
    const int c = m.columnHeaderHeight;
    const int r = m.rowHeaderWidth;
    const QPalette &pal = palette();
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor face = pal.color(QPalette::Button);
    const QColor window = pal.color(QPalette::Base);

    QPainter p(this);
    fillAndFrame(p, {0, 0, w, h}, face, shadow);
    fillAndFrame(p, {r, c, w, h}, window, shadow);

    p.setPen(QPen(shadow, 0));
    for (int i = 0; i <= 7; ++i)
        line(p, 0, c + i * m.cellHeight, r, c + i * m.cellHeight);
    for (int i = 0; i <= 24; ++i)
        line(p, r + i * m.cellWidth, 0, r + i * m.cellWidth, c);

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    p.setFont(arial);
    for (int hour = 0; hour < 24; ++hour)
        headerText(p, r + hour * m.cellWidth + 3, 3, QString::number(hour), Qt::black, face);
    for (int i = 0; i < 7; ++i)
        headerText(p, 3, c + i * m.cellHeight + 3, DayName(i + 1), i < 5 ? QColor(Qt::black) : QColor(0xFF, 0, 0), face);

    if (ShedulerItems) {
        for (int i = 0; i < ShedulerItems->Count(); ++i) {
            const TShedulerItem &item = ShedulerItems->GetItem(i);
            const QColor color = JobTypeColor(item.Job, pal);
            fillAndFrame(p, ItemBand(m, item.Day, item.StartTime, item.EndTime), color, color);
        }
    }

    // The dotted lines come after the items, so that hours and days can still be counted across a
    // coloured bar.
    p.setPen(QPen(shadow, 0, Qt::DotLine));
    for (int i = 1; i <= 24; ++i)
        line(p, r + i * m.cellWidth, c + 1, r + i * m.cellWidth, h - 1);
    for (int i = 1; i <= 7; ++i)
        line(p, r + 1, c + i * m.cellHeight, w - 1, c + i * m.cellHeight);

    p.setPen(QPen(shadow, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(r, c, w - r - 1, h - c - 1));

    // The dragged band: a dotted outline that inverts what lies under it, so it shows on every colour.
    if (m_dragging && !m_band.IsEmpty()) {
        // This mode stays set on the painter, so the outline has to be the last thing drawn.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 0, Qt::DotLine));
        const Band &b = m_band;
        line(p, b.left, b.top, b.right, b.top);
        line(p, b.right, b.top, b.right, b.bottom);
        line(p, b.right, b.bottom, b.left, b.bottom);
        line(p, b.left, b.bottom, b.left, b.top);
    }
}

void TDVRShedulerBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A bar resized but not yet painted still takes a drag on its new grid.
    measure();
}

void TDVRShedulerBar::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only this end is clamped on its own. The moving end goes to BandBetween as it comes, and may
    // lie outside the widget while the button is held.
    m_startPoint = ClampIntoGrid(m_metrics, event->position().toPoint());
    m_lastPoint = m_startPoint;
    m_pressed = true;
}

void TDVRShedulerBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        HideSpanHint();
        return;
    }
    m_lastPoint = event->position().toPoint();
    // Built from the fixed start point every time, so the band shrinks again when the cursor turns
    // back.
    m_band = BandBetween(m_metrics, m_startPoint, m_lastPoint);
    m_dragging = true;
    update();
    const Span span = BandTimes(m_metrics, m_band.left, m_band.right);
    ShowSpanHint(SpanHintText(span), event->globalPosition().toPoint());
    DoDrawTimeBar(span.start, span.end);
}

void TDVRShedulerBar::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    m_lastPoint = event->position().toPoint();
    // The release position counts, not the band of the last move, so a final stretch that no move
    // reported is still included.
    const Band band = BandBetween(m_metrics, m_startPoint, m_lastPoint);
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_band = {};
    if (band.IsEmpty() || !m_metrics.HasGrid()) {
        HideSpanHint();
        // Only the dragged outline goes; a click drew nothing and repaints nothing.
        if (wasDragging)
            update();
        return;
    }
    const Span span = BandTimes(m_metrics, band.left, band.right);
    if (ShedulerItems) {
        // Each covered day gets the same times, with the job that is current at the release rather
        // than at the press.
        for (const int day : CoveredDays(m_metrics, band))
            ShedulerItems->AddItem(day, CurrJobType, span.start, span.end);
    }
    HideSpanHint();
    update();
}
