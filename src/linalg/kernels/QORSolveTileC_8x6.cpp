// The blocked elimination's tile update in plain code, for processors
// without 256-bit vectors: the same products and sums in the same order.
#include "linalg/kernels/QORSolveTile.h"

namespace qor::linalg {

void SolveTileC_8x6(const double* L, const double* F, double* C, int64_t ldc, int64_t depth, int64_t cols) {
  for (int64_t j = 0; j < cols; ++j) {
    double c[8];
    double* col = C + j * ldc;
    for (int i = 0; i < 8; ++i) c[i] = col[i];
    for (int64_t k = 0; k < depth; ++k) {
      const double f = F[6 * k + j];
      for (int i = 0; i < 8; ++i) c[i] = c[i] + f * L[8 * k + i];
    }
    for (int i = 0; i < 8; ++i) col[i] = c[i];
  }
}

}  // namespace qor::linalg
