// Trailing-column update of an elimination step, 2-wide SSE2: for every
// column of the range, rows 1..m += (0 - column[0]) * pivot[i]; one product and
// one sum per element, so any split of the columns gives the same bits.
#include <emmintrin.h>

#include "QORMathematics/QORLinearKernels.h"

namespace {

constexpr int64_t kRowBlock = 1024;  // 8 KB of the pivot column reused by every column

// Rows [lo, hi) of `count` columns (1, 2 or 4) starting at c[0..count).
template <int kCols>
inline void Combine(double* const* c, const double* f, const double* p, int64_t lo, int64_t hi) {
  __m128d fv[kCols];
  for (int k = 0; k < kCols; ++k) fv[k] = _mm_set1_pd(f[k]);
  int64_t i = lo;
  for (; i + 8 <= hi; i += 8) {
    const __m128d p0 = _mm_loadu_pd(p + i), p1 = _mm_loadu_pd(p + i + 2);
    const __m128d p2 = _mm_loadu_pd(p + i + 4), p3 = _mm_loadu_pd(p + i + 6);
    for (int k = 0; k < kCols; ++k) {
      double* col = c[k];
      _mm_storeu_pd(col + i, _mm_add_pd(_mm_loadu_pd(col + i), _mm_mul_pd(fv[k], p0)));
      _mm_storeu_pd(col + i + 2, _mm_add_pd(_mm_loadu_pd(col + i + 2), _mm_mul_pd(fv[k], p1)));
      _mm_storeu_pd(col + i + 4, _mm_add_pd(_mm_loadu_pd(col + i + 4), _mm_mul_pd(fv[k], p2)));
      _mm_storeu_pd(col + i + 6, _mm_add_pd(_mm_loadu_pd(col + i + 6), _mm_mul_pd(fv[k], p3)));
    }
  }
  for (; i + 2 <= hi; i += 2) {
    const __m128d pv = _mm_loadu_pd(p + i);
    for (int k = 0; k < kCols; ++k)
      _mm_storeu_pd(c[k] + i, _mm_add_pd(_mm_loadu_pd(c[k] + i), _mm_mul_pd(fv[k], pv)));
  }
  for (; i < hi; ++i)
    for (int k = 0; k < kCols; ++k) c[k][i] = c[k][i] + f[k] * p[i];
}

}  // namespace

QOR_EXTERN_C void QORLinearCombineThread(int64_t, int64_t begin, int64_t end, double* pivot, int64_t m,
                                         int64_t ld) {
  if (begin >= end || m <= 0) return;
  for (int64_t lo = 1; lo <= m; lo += kRowBlock) {
    const int64_t hi = lo + kRowBlock <= m + 1 ? lo + kRowBlock : m + 1;
    int64_t j = begin;
    for (; end - j >= 4; j += 4) {
      double* c[4];
      double f[4];
      for (int k = 0; k < 4; ++k) c[k] = pivot + (j + 1 + k) * ld, f[k] = 0.0 - c[k][0];
      Combine<4>(c, f, pivot, lo, hi);
    }
    if (end - j >= 2) {
      double* c[2] = {pivot + (j + 1) * ld, pivot + (j + 2) * ld};
      const double f[2] = {0.0 - c[0][0], 0.0 - c[1][0]};
      Combine<2>(c, f, pivot, lo, hi);
      j += 2;
    }
    if (j < end) {
      double* c[1] = {pivot + (j + 1) * ld};
      const double f[1] = {0.0 - c[0][0]};
      Combine<1>(c, f, pivot, lo, hi);
    }
  }
}
