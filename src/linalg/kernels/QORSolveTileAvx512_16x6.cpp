// The blocked elimination's tile update on 512-bit vectors: 16 rows (two
// 8-row tiles of multipliers) x 6 columns in twelve registers, one multiply
// and one add per element and step (no fused form), in step order.
#include <immintrin.h>

#include "linalg/kernels/QORSolveTile.h"

namespace {

#define QOR_AVX512 __attribute__((target("avx512f")))

template <int kCols>
QOR_AVX512 inline void Tile(const double* L0, const double* L1, const double* F, double* C, int64_t ldc,
                            int64_t depth) {
  __m512d lo[kCols], hi[kCols];
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) lo[j] = _mm512_loadu_pd(C + j * ldc), hi[j] = _mm512_loadu_pd(C + j * ldc + 8);
  for (int64_t k = 0; k < depth; ++k) {
    const __m512d l0 = _mm512_loadu_pd(L0 + 8 * k), l1 = _mm512_loadu_pd(L1 + 8 * k);
    const double* f = F + 6 * k;
#pragma GCC unroll 6
    for (int j = 0; j < kCols; ++j) {
      const __m512d fj = _mm512_set1_pd(f[j]);
      lo[j] = _mm512_add_pd(lo[j], _mm512_mul_pd(fj, l0));
      hi[j] = _mm512_add_pd(hi[j], _mm512_mul_pd(fj, l1));
    }
  }
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) _mm512_storeu_pd(C + j * ldc, lo[j]), _mm512_storeu_pd(C + j * ldc + 8, hi[j]);
}

}  // namespace

namespace qor::linalg {

QOR_AVX512 void SolveTileAvx512_16x6(const double* L0, const double* L1, const double* F, double* C, int64_t ldc,
                                     int64_t depth, int64_t cols) {
  switch (cols) {
    case 6: Tile<6>(L0, L1, F, C, ldc, depth); break;
    case 5: Tile<5>(L0, L1, F, C, ldc, depth); break;
    case 4: Tile<4>(L0, L1, F, C, ldc, depth); break;
    case 3: Tile<3>(L0, L1, F, C, ldc, depth); break;
    case 2: Tile<2>(L0, L1, F, C, ldc, depth); break;
    case 1: Tile<1>(L0, L1, F, C, ldc, depth); break;
    default: break;
  }
  _mm256_zeroupper();
}

}  // namespace qor::linalg
