// The blocked Cholesky's tile on 256-bit vectors: 4 rows x 6 entries, each
// register two entries' (even, odd) lane pairs; 12 accumulators. One multiply
// and one add per lane and step pair (no fused form).
#include <immintrin.h>

#include "linalg/kernels/QORCholeskyTile.h"

#define QOR_AVX __attribute__((target("avx")))

namespace qor::linalg {

QOR_AVX void CholeskyTileAvx_4x6(const double* const* rows, const double* packed, double* acc, int64_t ldacc,
                                 int64_t kpairs) {
  __m256d c[4][3];
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) c[r][t] = _mm256_loadu_pd(acc + r * ldacc + 4 * t);
  const double* x[4];
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) x[r] = rows[r];
  for (int64_t p = 0; p < kpairs; ++p) {
    const double* y = packed + 12 * p;
    const __m256d y0 = _mm256_loadu_pd(y), y1 = _mm256_loadu_pd(y + 4), y2 = _mm256_loadu_pd(y + 8);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
      // The row's two steps in both 128-bit lanes.
      const __m256d xr = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(x[r] + 2 * p));
      c[r][0] = _mm256_add_pd(c[r][0], _mm256_mul_pd(xr, y0));
      c[r][1] = _mm256_add_pd(c[r][1], _mm256_mul_pd(xr, y1));
      c[r][2] = _mm256_add_pd(c[r][2], _mm256_mul_pd(xr, y2));
    }
  }
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) _mm256_storeu_pd(acc + r * ldacc + 4 * t, c[r][t]);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
