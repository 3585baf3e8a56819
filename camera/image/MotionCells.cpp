#include "image/MotionCells.h"

#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/RowSums.h"

#include <algorithm>
#include <limits>

namespace {

// Edges of a grid of `cells` cells laid on a side of `whole` pixels (cells of the side divided by the
// cell count, rounded up), scaled to a side of `side` pixels. Empty when a cell would have no pixel.
std::vector<int> gridEdges(int whole, int side, int cells)
{
    const int cell = (whole + cells - 1) / cells;
    if (cell <= 0 || side <= 0)
        return {};
    const int count = (whole + cell - 1) / cell;
    std::vector<int> edges(size_t(count) + 1);
    for (int k = 0; k <= count; ++k) {
        const qint64 edge = std::min<qint64>(whole, qint64(k) * cell);
        edges[size_t(k)] = side == whole ? int(edge) : int((edge * side + whole / 2) / whole);
        if (k > 0 && edges[size_t(k)] <= edges[size_t(k) - 1])
            return {};
    }
    return edges;
}

// The narrowest cell of edges.
int narrowest(const std::vector<int> &edges)
{
    int least = edges.empty() ? 0 : std::numeric_limits<int>::max();
    for (size_t k = 1; k < edges.size(); ++k)
        least = std::min(least, edges[k] - edges[k - 1]);
    return least;
}

} // namespace

QSize TMotionCells::AnalysisSize(QSize whole, int columns, int rows)
{
    if (columns < 2 || rows < 2 || whole.isEmpty())
        return whole;
    QSize best = whole;
    for (const QSize size : JpegScaledSizes(whole.width(), whole.height())) {
        if (narrowest(gridEdges(whole.width(), size.width(), columns)) < kMinAnalysisCellSide
            || narrowest(gridEdges(whole.height(), size.height(), rows)) < kMinAnalysisCellSide)
            continue;
        best = size;
    }
    return best;
}

void TMotionCells::Clear()
{
    m_picture = m_whole = QSize();
    m_columns = m_rows = 0;
    m_columnEdges.clear();
    m_rowEdges.clear();
    m_means.clear();
}

void TMotionCells::Assign(const TMotionCells &other)
{
    if (&other == this)
        return;
    m_picture = other.m_picture;
    m_whole = other.m_whole;
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    m_columnEdges = other.m_columnEdges;
    m_rowEdges = other.m_rowEdges;
    m_means = other.m_means;
}

bool TMotionCells::Fits(QSize picture, QSize whole, int columns, int rows) const
{
    if (!whole.isValid())
        whole = picture;
    return !m_means.empty() && m_picture == picture && m_whole == whole && m_columns == columns && m_rows == rows;
}

bool TMotionCells::Measure(const TCamImage &picture, QSize whole, int columns, int rows)
{
    Clear();
    const int width = picture.Width();
    const int height = picture.Height();
    if (!whole.isValid())
        whole = QSize(width, height);
    if (width <= 0 || height <= 0 || !picture.Bits() || columns < 2 || rows < 2)
        return false;
    m_columnEdges = gridEdges(whole.width(), width, columns);
    m_rowEdges = gridEdges(whole.height(), height, rows);
    if (m_columnEdges.empty() || m_rowEdges.empty()) {
        Clear();
        return false;
    }
    m_picture = QSize(width, height);
    m_whole = whole;
    m_columns = columns;
    m_rows = rows;
    m_means.resize(size_t(GridColumns()) * size_t(GridRows()));
    const size_t rowBytes = size_t(width) * size_t(picture.PixelBytes());
    const size_t totals = size_t(GridColumns()) * 3;
    for (int r = 0; r < GridRows(); ++r) {
        if (RowEdge(r + 1) - RowEdge(r) <= 257) {
            m_narrowSums.resize(rowBytes);
            m_narrowTotals.resize(totals);
            measureRow(picture, r, m_narrowSums, m_narrowTotals);
        } else {
            m_wideSums.resize(rowBytes);
            m_wideTotals.resize(totals);
            measureRow(picture, r, m_wideSums, m_wideTotals);
        }
    }
    return true;
}

// Gives each cell of cell row r its mean blue, green and red, truncated. The pixels are read once, in
// memory order.
template <typename Sum, typename Total>
void TMotionCells::measureRow(const TCamImage &picture, int r, std::vector<Sum> &sums, std::vector<Total> &totals)
{
    const int firstRow = RowEdge(r);
    const int rowCount = RowEdge(r + 1) - firstRow;
    const int lastEdge = ColumnEdge(GridColumns());
    ColumnSums(picture.RowTable() + firstRow, rowCount, sums.data(), lastEdge * picture.PixelBytes());
    SumCellColumns(sums.data(), m_columnEdges.data(), GridColumns(), totals.data(), picture.PixelBytes());
    // Truncating division by the pixel count through its reciprocal: adding a half keeps the product
    // strictly inside (q, q + 1) for every sum these pictures can give, so the cast yields q exactly.
    Mean *cells = m_means.data() + size_t(r) * size_t(GridColumns());
    int lastWidth = 0;
    double reciprocal = 0;
    for (int c = 0; c < GridColumns(); ++c) {
        const int cellWidth = ColumnEdge(c + 1) - ColumnEdge(c);
        if (cellWidth != lastWidth) {
            reciprocal = 1.0 / (double(cellWidth) * rowCount);
            lastWidth = cellWidth;
        }
        const Total *total = totals.data() + 3 * c;
        cells[c].blue = uchar((double(total[0]) + 0.5) * reciprocal);
        cells[c].green = uchar((double(total[1]) + 0.5) * reciprocal);
        cells[c].red = uchar((double(total[2]) + 0.5) * reciprocal);
    }
}
