#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QTime>

// The schedule bar's week grid as numbers: seven day rows (Monday at the top) by twenty-four hour columns
// below a header row of hours and right of a header column of day names. Everything the bar paints and
// every item a drag adds is computed here, without a widget.
namespace SheduleBarGeometry {

// A drag that starts or ends this close to the day's start or end means the whole way there.
inline constexpr int kSnapMs = 4 * 60 * 1000;

struct Metrics
{
    int width = 0;
    int height = 0;
    int columnHeaderHeight = 20;  // C: the hours' header row
    int rowHeaderWidth = 20;      // R: the day names' header column
    int cellWidth = 0;            // (width - R) div 24
    int cellHeight = 0;           // (height - C) div 7

    // A bar too small for one pixel per hour or per day has no grid to draw on or drag over.
    bool HasGrid() const { return cellWidth > 0 && cellHeight > 0; }
    int GridLeft() const { return rowHeaderWidth; }
    int GridTop() const { return columnHeaderHeight; }
    int GridRight() const { return rowHeaderWidth + 24 * cellWidth; }
    int GridBottom() const { return columnHeaderHeight + 7 * cellHeight; }
    // Day 1 (Monday) .. 7 (Sunday).
    int RowTop(int day) const { return columnHeaderHeight + (day - 1) * cellHeight; }
    int RowBottom(int day) const { return columnHeaderHeight + day * cellHeight; }
};

Metrics Measure(int width, int height, int columnHeaderHeight, int rowHeaderWidth);

// A rectangle by its edges; right and bottom lie just outside it.
struct Band
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return left == right || top == bottom; }
    bool operator==(const Band &) const = default;
};

// The start of a drag: the point moved into the grid (its edges included).
QPoint ClampIntoGrid(const Metrics &m, QPoint point);

// The band a drag between two points covers: left and right as dragged, top and bottom widened to whole
// day rows, everything kept inside the grid.
Band BandBetween(const Metrics &m, QPoint a, QPoint b);

struct Span
{
    QTime start;
    QTime end;
};

// The times of day at a band's left and right edge: a start within the day's first 4 minutes is 0:00, an
// end within its last 4 minutes is 23:59:59.
Span BandTimes(const Metrics &m, int left, int right);

// The days whose rows lie wholly inside the band, Monday first.
QList<int> CoveredDays(const Metrics &m, const Band &band);

// Where an item of the day from start to end is painted.
Band ItemBand(const Metrics &m, int day, QTime start, QTime end);

// "hh:nn - hh:nn".
QString SpanHintText(const Span &span);

} // namespace SheduleBarGeometry
