/*
 * Builds the shared kernel as AVX2 and baseline clones, picked at run time.
 */
#include "image/RowSums.h"

#define ROW_SUMS_CLONES __attribute__((target_clones("avx2", "default")))
#include "RowSumsKernel.inc"
