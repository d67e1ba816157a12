// The row mirror in plain loops, four elements per step.
#include "linalg/kernels/QORMirrorRows.h"

namespace qor::linalg {

void MirrorRowsC_4x1(double* A, int64_t ld, int64_t lo, int64_t hi) {
  for (int64_t r = lo; r < hi; ++r) {
    const double* col = A + r * ld;
    double* row = A + r;
    int64_t k = 0;
    for (; k + 4 <= r; k += 4) {
      row[k * ld] = col[k], row[(k + 1) * ld] = col[k + 1];
      row[(k + 2) * ld] = col[k + 2], row[(k + 3) * ld] = col[k + 3];
    }
    for (; k < r; ++k) row[k * ld] = col[k];
  }
}

}  // namespace qor::linalg
