#include "image/RowSums.h"

#define ROW_SUMS_CLONES
#include "RowSumsKernel.inc"
