// The blocked elimination's tile update on 256-bit vectors: an 8 x 6 tile in
// twelve registers, one multiply and one add per element and step (no fused
// form), in step order.
#include "linalg/kernels/QORSolveTile.h"
#include "linalg/kernels/QORTileBodies.h"
#include "linalg/kernels/QORTileVectors.h"

namespace qor::linalg {

// The tile's two halves are the two 4-row halves of each step's 8 multipliers.
void SolveTileAvx_8x6(const double* L, const double* F, double* C, int64_t ldc, int64_t depth, int64_t cols) {
  tiles::SolveUpdateCols<tiles::Avx4>(L, L + 4, F, C, ldc, depth, cols);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
