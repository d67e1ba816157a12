// Tile kernels of the blocked elimination's trailing update. Every element of
// the tile receives, for k = 0 .. depth-1 in that order, one product and then
// one sum, c = c + f[k] * l[k]: the operations of the step-by-step road, so
// the bits do not depend on the blocking.
#ifndef QOR_linalg_kernels_QORSolveTile_h
#define QOR_linalg_kernels_QORSolveTile_h

#include <cstdint>

namespace qor::linalg {

constexpr int64_t kSolveTileRows = 8;
constexpr int64_t kSolveTileCols = 6;

// Rows 0..7 of `cols` (1..6) columns of C (stride ldc). L holds depth groups
// of 8 row multipliers (L[8k + i]), F depth groups of 6 column factors
// (F[6k + j]).
void SolveTileAvx_8x6(const double* L, const double* F, double* C, int64_t ldc, int64_t depth, int64_t cols);
void SolveTileC_8x6(const double* L, const double* F, double* C, int64_t ldc, int64_t depth, int64_t cols);
// Two row tiles at once: rows 0..7 from L0, rows 8..15 (C + 8) from L1.
void SolveTileAvx512_16x6(const double* L0, const double* L1, const double* F, double* C, int64_t ldc,
                          int64_t depth, int64_t cols);

}  // namespace qor::linalg

#endif
