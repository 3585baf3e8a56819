/*
 * Checks the summing routines under the motion detector against plain loops that are slow but easy
 * to follow. The tests follow the detector's work from the bottom up: adding rows into column
 * sums, adding column sums into totals per cell and channel, and finally the detector's mean
 * luminance over a whole picture. Inputs come from fixed formulas and seeds, so a failure repeats
 * exactly. Result buffers passed to the summing routines are filled with stale numbers first, so a
 * routine that added to them instead of overwriting would fail.
 */
#include "image/CamImage.h"
#include "image/MotionDetector.h"
#include "image/PictureTestSupport.h"
#include "image/RowSums.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::vector<uchar>> randomRows(int rowCount, int count, quint32 seed, int low = 0)
{
    std::vector<std::vector<uchar>> rows(static_cast<size_t>(rowCount), std::vector<uchar>(static_cast<size_t>(count)));
    for (auto &row : rows)
        for (auto &byte : row) {
            // The unsigned product wraps modulo 2^32, which is well defined, so a seed gives the
            // same rows on every machine.
            seed = seed * 1664525u + 1013904223u;
            // Only the top 8 bits of the state are used. With low = 250 the remainder is 0 to 5
            // and the bytes are 250 to 255; low must stay below 256 or the divisor is no longer
            // positive.
            byte = uchar(low + int(seed >> 24) % (256 - low));
        }
    return rows;
}

template <typename Sum>
void checkColumnSums(int rowCount, int count, int low)
{
    const auto rows = randomRows(rowCount, count, quint32(rowCount * 977 + count), low);
    // ColumnSums takes an array of row addresses, so the rows need not be adjacent in memory. The
    // pointers stay valid because rows is const and outlives the call.
    std::vector<const uchar *> pointers;
    for (const auto &row : rows)
        pointers.push_back(row.data());
    std::vector<Sum> sums(size_t(count), Sum(12345));  // stale values must not survive
    ColumnSums(pointers.data(), rowCount, sums.data(), count);
    for (int k = 0; k < count; ++k) {
        // The plain sum is kept in 64 bits so that it cannot wrap along with a narrower Sum and
        // hide the overflow.
        quint64 expected = 0;
        for (const auto &row : rows)
            expected += row[size_t(k)];
        ASSERT_EQ(quint64(sums[size_t(k)]), expected) << rowCount << " rows, " << count << " bytes, at " << k;
    }
}

}  // namespace

TEST(RowSums, ColumnSumsOverEveryGroupOfRows)
{
    // The row counts fall on and beside multiples of 4 and 8, and the byte counts run from a
    // single pixel to a long row, so whole groups and leftovers both occur. Even 31 rows of 255
    // give only 7905, so 16 bits are ample here.
    for (int rowCount : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 16, 20, 31})
        for (int count : {3, 30, 33, 99, 1920}) {
            checkColumnSums<quint16>(rowCount, count, 0);
            checkColumnSums<quint32>(rowCount, count, 0);
        }
}

TEST(RowSums, SixteenBitSumsHold257BrightRows)
{
    // 257 rows of 255 make 65535, exactly the largest 16-bit value; one more such row could
    // overflow. The 600 rows below add up to at least 150000 and therefore need 32-bit sums.
    checkColumnSums<quint16>(257, 96, 250);
    checkColumnSums<quint32>(600, 96, 250);
}

namespace {

// Cells of cellWidth pixels from the left, the last one narrower when the width is no multiple.
std::vector<int> evenEdges(int width, int cellWidth)
{
    std::vector<int> edges;
    // The loop stops before width, so the closing edge is never doubled: width 8 with cells of 8
    // gives {0, 8}, and width 7 with cells of 2 gives {0, 2, 4, 6, 7}.
    for (int x = 0; x < width; x += cellWidth)
        edges.push_back(x);
    edges.push_back(width);
    return edges;
}

// Totals per cell against a plain count, for cells of any widths.
void checkCellTotals(int width, const std::vector<int> &edges)
{
    std::vector<quint16> sums(size_t(width) * 3);
    // The values spread over the whole 16-bit range, so a cell of a few pixels already needs the
    // 32-bit totals.
    for (size_t k = 0; k < sums.size(); ++k)
        sums[k] = quint16((k * 7919 + 13) % 65536);
    const int cells = int(edges.size()) - 1;
    std::vector<quint32> totals(size_t(cells) * 3, 99);
    SumCellColumns(sums.data(), edges.data(), cells, totals.data());
    for (int c = 0; c < cells; ++c)
        for (int channel = 0; channel < 3; ++channel) {
            quint32 expected = 0;
            // Edges count pixels, not values, and each cell runs up to but not including the next
            // edge; x * 3 + channel turns the pixel into an index into sums.
            for (int x = edges[size_t(c)]; x < edges[size_t(c) + 1]; ++x)
                expected += sums[size_t(x * 3 + channel)];
            ASSERT_EQ(totals[size_t(c * 3 + channel)], expected)
                << "width " << width << " c " << c << " from " << edges[size_t(c)] << " channel " << channel;
        }
}

}  // namespace

TEST(RowSums, CellTotalsPerChannel)
{
    for (int width : {1, 7, 8, 9, 16, 17, 100, 101, 640})
        for (int cellWidth : {1, 2, 5, 8, 9, 20, 24, 640}) {
            // A cell wider than the picture would give the same edges as one of equal width, {0,
            // width}, so it would test nothing new.
            if (cellWidth <= width)
                checkCellTotals(width, evenEdges(width, cellWidth));
        }
}

TEST(RowSums, CellTotalsOfCellsOfDifferentWidths)
{
    // A grid laid on a larger picture and scaled to this one: cells of 11 and 12 pixels, and cells that
    // begin past the first pixel or end before the last.
    checkCellTotals(100, {0, 11, 23, 34, 45, 57, 68, 79, 91, 100});
    checkCellTotals(40, {0, 1, 2, 10, 27, 40});
    // Pixels 0 to 2 and 51 to 63 belong to no cell here and must not enter any total.
    checkCellTotals(64, {3, 19, 35, 51});
}

TEST(RowSums, FourBytePixelsLeaveTheFourthByteOut)
{
    for (int width : {1, 8, 9, 17, 101})
        for (int cellWidth : {1, 5, 8, 9, 101}) {
            if (cellWidth > width)
                continue;
            // The same colours as 3-byte and as 4-byte pixels; the fourth byte is large so that it would
            // show in any total.
            std::vector<quint32> three(size_t(width) * 3), four(size_t(width) * 4, 60000);
            for (int x = 0; x < width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    three[size_t(x * 3 + channel)] = four[size_t(x * 4 + channel)] = quint32((x * 31 + channel * 7) % 1000);
            const std::vector<int> edges = evenEdges(width, cellWidth);
            const int cells = int(edges.size()) - 1;
            std::vector<quint64> expected(size_t(cells) * 3), found(size_t(cells) * 3, 99);
            // Without the last argument the step is 3 values a pixel, so this call supplies the
            // expected totals; the next passes 4 and must still give three totals per cell.
            SumCellColumns(three.data(), edges.data(), cells, expected.data());
            SumCellColumns(four.data(), edges.data(), cells, found.data(), 4);
            EXPECT_EQ(found, expected) << "width " << width << " cell " << cellWidth;
        }
}

TEST(RowSums, DetectorMeansMatchAPlainCount)
{
    // Mean luminance of the cells computed naively, for sizes and grids that give narrow last columns,
    // short top rows and cells taller than 257 rows.
    const struct { int width, height, columns, rows; } cases[] = {
        {320, 240, 32, 24}, {101, 31, 32, 24}, {97, 600, 3, 2}, {640, 1000, 4, 3}, {33, 17, 255, 255}, {5, 700, 2, 2},
    };
    for (const auto &c : cases) {
        TCamImage picture;
        picture.SetSize(c.width, c.height);
        quint32 seed = quint32(c.width * 31 + c.height);
        for (int m = 0; m < c.height; ++m)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                SetMemoryPixel(picture, x, m, {int(seed >> 24), int((seed >> 16) & 0xFF), int((seed >> 8) & 0xFF)});
            }
        // Rounding up can leave fewer cells than asked for: 101 pixels in 32 columns give cells of
        // 4, so 26 columns with the last one pixel wide. That is why the cells are counted in the
        // loop and not taken as columns times rows.
        const int cw = int(std::ceil(double(c.width) / c.columns));
        const int ch = int(std::ceil(double(c.height) / c.rows));
        quint64 luminanceTotal = 0;
        int cells = 0;
        for (int top = 0; top < c.height; top += ch)
            for (int left = 0; left < c.width; left += cw) {
                quint64 b = 0, g = 0, r = 0, n = 0;
                for (int m = top; m < std::min(c.height, top + ch); ++m)
                    for (int x = left; x < std::min(c.width, left + cw); ++x, ++n) {
                        const Bgr p = MemoryPixel(picture, x, m);
                        b += quint64(p.b);
                        g += quint64(p.g);
                        r += quint64(p.r);
                    }
                // The order of rounding matters for an exact match: each channel's mean is cut to
                // a whole number first, then weighted. The weights add up to 256, so the shift by
                // 8 brings white back to 255. n is never 0, as every cell starts inside the
                // picture.
                luminanceTotal += (77 * (r / n) + 150 * (g / n) + 29 * (b / n)) >> 8;
                ++cells;
            }
        TMotionDetector detector;
        detector.SetColumns(c.columns);
        detector.SetRows(c.rows);
        detector.ShowMotionInfo = false;
        detector.Detect(&picture);
        // Each cell counts once whatever its size, so a narrow last column weighs as much as a
        // full one, and the final division drops the fraction.
        EXPECT_EQ(detector.MeanLuminance(), int(luminanceTotal / quint64(cells)))
            << c.width << " x " << c.height << " grid " << c.columns << " x " << c.rows;
    }
}
