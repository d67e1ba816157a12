// The blocked Cholesky's tile on 512-bit vectors: 8 rows x 12 entries, each
// register four entries' (even, odd) lane pairs; 24 accumulators. One multiply
// and one add per lane and step pair (no fused form).
#include <immintrin.h>

#include "linalg/kernels/QORCholeskyTile.h"

#define QOR_AVX512 __attribute__((target("avx512f")))

namespace qor::linalg {

QOR_AVX512 void CholeskyTileAvx512_8x12(const double* const* rows, const double* packed, double* acc,
                                        int64_t ldacc, int64_t kpairs) {
  __m512d c[8][3];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) c[r][t] = _mm512_loadu_pd(acc + r * ldacc + 8 * t);
  const double* x[8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) x[r] = rows[r];
  for (int64_t p = 0; p < kpairs; ++p) {
    const double* y = packed + 24 * p;
    const __m512d y0 = _mm512_loadu_pd(y), y1 = _mm512_loadu_pd(y + 8), y2 = _mm512_loadu_pd(y + 16);
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      // The row's two steps in every 128-bit lane.
      const __m512d xr = _mm512_castps_pd(_mm512_maskz_broadcast_f32x4(__mmask16(0xFFFF), _mm_castpd_ps(_mm_loadu_pd(x[r] + 2 * p))));
      c[r][0] = _mm512_add_pd(c[r][0], _mm512_mul_pd(xr, y0));
      c[r][1] = _mm512_add_pd(c[r][1], _mm512_mul_pd(xr, y1));
      c[r][2] = _mm512_add_pd(c[r][2], _mm512_mul_pd(xr, y2));
    }
  }
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
#pragma GCC unroll 3
    for (int t = 0; t < 3; ++t) _mm512_storeu_pd(acc + r * ldacc + 8 * t, c[r][t]);
  _mm256_zeroupper();
}

}  // namespace qor::linalg
