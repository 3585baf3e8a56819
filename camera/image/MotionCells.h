#pragma once

#include <QSize>
#include <QtGlobal>

#include <vector>

class TCamImage;

// The reading half of the motion analysis: the mean colour of every cell of one picture under the
// detector's grid. It reads every pixel once, touches no state of a detector and may run on any thread:
// the stream thread measures each picture it decodes for the detector right after decoding it and hands
// the cells over with the picture, so that the GUI thread only compares them.
//
// The grid is laid on the whole picture as the camera sent it: cells of its width divided by the columns
// and of its height divided by the rows, both rounded up, from the bottom-left corner (row 0 of the
// picture's row table), the last column and row narrower when the division is not even. A picture that
// the decoder scaled down for the analysis alone is measured under that same grid, its edges scaled to
// the picture and rounded to whole pixels, so that its cells cover what the whole picture's cells cover.
class TMotionCells
{
public:
    struct Mean
    {
        uchar blue = 0, green = 0, red = 0;
    };

    // The fewest pixels a side of a cell keeps in a picture decoded for the analysis alone: fewer, and
    // the means drift far enough from the whole picture's to change decisions.
    static constexpr int kMinAnalysisCellSide = 10;
    // The size to decode a picture of the whole size at when only the detector looks at it: the
    // smallest of the decoder's own scaled sizes at which every cell of the whole picture's grid keeps
    // kMinAnalysisCellSide pixels a side, else the whole size.
    static QSize AnalysisSize(QSize whole, int columns, int rows);

    // Measures the picture under a grid of columns x rows laid on a picture of the whole size (invalid:
    // the picture's own size). False, with nothing measured, for an empty picture, fewer than 2 columns
    // or rows, or a whole size whose grid would leave a cell without a pixel of the picture.
    bool Measure(const TCamImage &picture, QSize whole, int columns, int rows);
    // Forgets what was measured.
    void Clear();
    // The measured cells of another (its working memory stays its own).
    void Assign(const TMotionCells &other);

    // Whether these cells were measured on a picture of that size under that grid.
    bool Fits(QSize picture, QSize whole, int columns, int rows) const;

    // Cells in a row of the grid and rows of cells; 0 when nothing is measured.
    int GridColumns() const { return int(m_columnEdges.size()) - 1; }
    int GridRows() const { return int(m_rowEdges.size()) - 1; }
    int CellCount() const { return int(m_means.size()); }
    // Cell index = row * GridColumns() + column, rows counted from the bottom.
    const Mean &At(int cell) const { return m_means[size_t(cell)]; }
    // The cell edges in pixels of the measured picture: column c spans [ColumnEdge(c), ColumnEdge(c + 1)),
    // row r the rows [RowEdge(r), RowEdge(r + 1)) of the row table.
    int ColumnEdge(int c) const { return m_columnEdges[size_t(c)]; }
    int RowEdge(int r) const { return m_rowEdges[size_t(r)]; }

private:
    template <typename Sum, typename Total>
    void measureRow(const TCamImage &picture, int r, std::vector<Sum> &sums, std::vector<Total> &totals);

    QSize m_picture;
    QSize m_whole;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_columnEdges;
    std::vector<int> m_rowEdges;
    std::vector<Mean> m_means;
    // Working memory of the measuring, kept for the next picture. Per byte of a row, summed over the
    // pixel rows of one cell row: 16 bits while cells are at most 257 rows high (257 x 255 fits), else
    // 32 bits; blue, green and red totals per cell of the row.
    std::vector<quint16> m_narrowSums;
    std::vector<quint32> m_wideSums;
    std::vector<quint32> m_narrowTotals;
    std::vector<quint64> m_wideTotals;
};
