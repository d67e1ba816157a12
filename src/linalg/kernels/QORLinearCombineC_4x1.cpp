// Portable trailing-column update: the factor is the pivot-row entry with its
// sign bit flipped (so +0.0 gives -0.0); rows in blocks of 128 past 128 rows.
#include "QORMathematics/QORLinearKernels.h"

namespace {

inline void CombineColumn(double* col, double f, const double* p, int64_t lo, int64_t hi) {
  int64_t i = lo;
  for (; i + 4 <= hi; i += 4) {
    col[i] = col[i] + f * p[i];
    col[i + 1] = col[i + 1] + f * p[i + 1];
    col[i + 2] = col[i + 2] + f * p[i + 2];
    col[i + 3] = col[i + 3] + f * p[i + 3];
  }
  for (; i < hi; ++i) col[i] = col[i] + f * p[i];
}

}  // namespace

QOR_EXTERN_C void QORLinearCombineC(int64_t, int64_t begin, int64_t end, double* pivot, int64_t m, int64_t ld) {
  if (begin >= end || m <= 0) return;
  const int64_t block = m <= 128 ? m : 128;
  for (int64_t lo = 1; lo <= m; lo += block) {
    const int64_t hi = lo + block <= m + 1 ? lo + block : m + 1;
    for (int64_t j = begin; j < end; ++j) {
      double* col = pivot + (j + 1) * ld;
      CombineColumn(col, -col[0], pivot, lo, hi);
    }
  }
}
