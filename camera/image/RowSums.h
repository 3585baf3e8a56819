#pragma once

#include <QtGlobal>

// The two passes of the motion analysis over one cell row, kept apart so that they can be compiled for
// wider vector units.

// Column sums of pixel rows: sums[k] = the sum of row[k] over every row, for k < count. At least one
// row; the 16-bit form takes at most 257 rows (257 x 255 fits), the 32-bit form any number.
void ColumnSums(const uchar *const *rows, int rowCount, quint16 *sums, int count);
void ColumnSums(const uchar *const *rows, int rowCount, quint32 *sums, int count);

// Blue, green and red totals per cell of the column sums of a row of pixels cut into `cells` cells, cell
// c spanning pixels edges[c] to edges[c + 1] (exclusive; edges ascending, edges[0] the first pixel):
// totals[3 c], totals[3 c + 1], totals[3 c + 2]. A pixel is 3 bytes (blue, green, red) or 4 (blue,
// green, red and one that is left out).
void SumCellColumns(const quint16 *sums, const int *edges, int cells, quint32 *totals, int pixelBytes = 3);
void SumCellColumns(const quint32 *sums, const int *edges, int cells, quint64 *totals, int pixelBytes = 3);
