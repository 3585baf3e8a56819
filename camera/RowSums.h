#pragma once

#include <QtGlobal>

// Column sums of pixel rows for the motion analysis: sums[k] += row[k] for k < count, over every row.
// The 16-bit form takes at most 257 rows (257 x 255 fits), the 32-bit form any number.
void AddRowsToSums(const uchar *const *rows, int rowCount, quint16 *sums, int count);
void AddRowsToSums(const uchar *const *rows, int rowCount, quint32 *sums, int count);
