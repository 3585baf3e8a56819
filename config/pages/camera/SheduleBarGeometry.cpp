/*
 * Converts between pixels of a week grid and times of day. Measure turns the bar's size into a
 * Metrics that the grid functions take, so nothing is stored here. A drag runs through
 * ClampIntoGrid and BandBetween, whose band BandTimes and CoveredDays read as times and days;
 * ItemBand goes the other way, from a day and its times to a rectangle.
 */
#include "pages/camera/SheduleBarGeometry.h"

#include "DelphiFormat.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace SheduleBarGeometry {

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

// A fraction of the day as a time, to the nearest millisecond.
QTime timeOfDay(double fraction)
{
    // A fraction of 1.0 would be 86400000 ms, one past the last time QTime can hold, so the clamp
    // makes it 23:59:59.999.
    const qint64 ms = std::clamp<qint64>(RoundHalfEven(fraction * double(kMsPerDay)), 0, kMsPerDay - 1);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

double dayFraction(QTime time)
{
    return time.isValid() ? double(time.msecsSinceStartOfDay()) / double(kMsPerDay) : 0.0;
}

} // namespace

// Cells are whole pixels: width 510 with a 20 pixel row header gives 490 / 24 = 20, and the 10
// pixels left over lie right of the grid. A bar smaller than its headers gets cell size 0, never a
// negative one.
Metrics Measure(int width, int height, int columnHeaderHeight, int rowHeaderWidth)
{
    Metrics m;
    m.width = width;
    m.height = height;
    m.columnHeaderHeight = columnHeaderHeight;
    m.rowHeaderWidth = rowHeaderWidth;
    m.cellWidth = std::max(0, (width - rowHeaderWidth) / 24);
    m.cellHeight = std::max(0, (height - columnHeaderHeight) / 7);
    return m;
}

QPoint ClampIntoGrid(const Metrics &m, QPoint point)
{
    return {std::clamp(point.x(), m.GridLeft(), std::max(m.GridLeft(), m.GridRight())),
            std::clamp(point.y(), m.GridTop(), std::max(m.GridTop(), m.GridBottom()))};
}

Band BandBetween(const Metrics &m, QPoint a, QPoint b)
{
    Band band;
    // Without a grid the cell height may be 0, and the row divisions below would divide by it.
    if (!m.HasGrid())
        return band;
    band.left = std::min(a.x(), b.x());
    band.right = std::max(a.x(), b.x());
    const int ymin = std::min(a.y(), b.y());
    const int ymax = std::max(a.y(), b.y());
    // Division truncates toward zero, as the rows are counted from the grid's top.
    band.top = m.GridTop() + ((ymin - m.GridTop()) / m.cellHeight) * m.cellHeight;
    // With the grid's top at 20 and rows of 30, a drag from y 55 to 85 gives top 20 + 1 * 30 = 50
    // and bottom 20 + 3 * 30 = 110, which is days 2 and 3.
    band.bottom = m.GridTop() + ((ymax - m.GridTop()) / m.cellHeight + 1) * m.cellHeight;
    band.top = std::max(band.top, m.GridTop());
    band.left = std::max(band.left, m.GridLeft());
    band.right = std::min(band.right, m.GridRight());
    band.bottom = std::min(band.bottom, m.GridBottom());
    return band;
}

// With 20 pixel cells a day is 480 pixels and one pixel is 3 minutes: a left edge 1 pixel into the
// grid snaps to 0:00, one 2 pixels in stays 0:06. Without a grid both times are null.
Span BandTimes(const Metrics &m, int left, int right)
{
    Span span;
    if (!m.HasGrid())
        return span;
    const double day = 24.0 * m.cellWidth;
    span.start = timeOfDay((left - m.GridLeft()) / day);
    span.end = timeOfDay((right - m.GridLeft()) / day);
    if (span.start.msecsSinceStartOfDay() < kSnapMs)
        span.start = QTime(0, 0);
    if (kMsPerDay - span.end.msecsSinceStartOfDay() < kSnapMs)
        span.end = QTime(23, 59, 59);
    return span;
}

QList<int> CoveredDays(const Metrics &m, const Band &band)
{
    QList<int> days;
    if (!m.HasGrid())
        return days;
    for (int day = 1; day <= 7; ++day) {
        if (m.RowTop(day) >= band.top && m.RowBottom(day) <= band.bottom)
            days << day;
    }
    return days;
}

Band ItemBand(const Metrics &m, int day, QTime start, QTime end)
{
    const double day24 = double(m.cellWidth) * 24.0;
    Band band;
    // Noon with 20 pixel cells and a 20 pixel row header lies at 20 + 1 + 240 = 261.
    band.left = m.GridLeft() + 1 + int(RoundHalfEven(dayFraction(start) * day24));
    band.top = m.RowTop(day);
    band.right = m.GridLeft() + 1 + int(RoundHalfEven(dayFraction(end) * day24));
    band.bottom = m.RowBottom(day);
    return band;
}

QString SpanHintText(const Span &span)
{
    const QDate anyDay(2000, 1, 1);
    const QString pattern = QStringLiteral("hh:nn");
    return FormatDateTime(pattern, QDateTime(anyDay, span.start)) + QStringLiteral(" - ")
        + FormatDateTime(pattern, QDateTime(anyDay, span.end));
}

} // namespace SheduleBarGeometry
