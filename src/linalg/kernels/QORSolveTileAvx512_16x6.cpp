// The blocked elimination's tile update on 512-bit vectors: 16 rows (two
// 8-row tiles of multipliers) x 6 columns in twelve registers, one multiply
// and one add per element and step (no fused form), in step order.
#include "linalg/kernels/QORSolveTile.h"
#include "linalg/kernels/QORTileBodies.h"
#include "linalg/kernels/QORTileVectors.h"

namespace qor::linalg {

void SolveTileAvx512_16x6(const double* L0, const double* L1, const double* F, double* C, int64_t ldc,
                          int64_t depth, int64_t cols) {
  tiles::SolveUpdateCols<tiles::Avx512x8>(L0, L1, F, C, ldc, depth, cols);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
