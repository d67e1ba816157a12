// The blocked elimination's tile update on 256-bit vectors: an 8 x 6 tile in
// twelve registers, one multiply and one add per element and step (no fused
// form), in step order.
#include <immintrin.h>

#include "linalg/kernels/QORSolveTile.h"

namespace {

#define QOR_AVX __attribute__((target("avx")))

template <int kCols>
QOR_AVX inline void Tile(const double* L, const double* F, double* C, int64_t ldc, int64_t depth) {
  __m256d lo[kCols], hi[kCols];
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) lo[j] = _mm256_loadu_pd(C + j * ldc), hi[j] = _mm256_loadu_pd(C + j * ldc + 4);
  for (int64_t k = 0; k < depth; ++k) {
    const __m256d l0 = _mm256_loadu_pd(L + 8 * k), l1 = _mm256_loadu_pd(L + 8 * k + 4);
    const double* f = F + 6 * k;
#pragma GCC unroll 6
    for (int j = 0; j < kCols; ++j) {
      const __m256d fj = _mm256_broadcast_sd(f + j);
      lo[j] = _mm256_add_pd(lo[j], _mm256_mul_pd(fj, l0));
      hi[j] = _mm256_add_pd(hi[j], _mm256_mul_pd(fj, l1));
    }
  }
#pragma GCC unroll 6
  for (int j = 0; j < kCols; ++j) _mm256_storeu_pd(C + j * ldc, lo[j]), _mm256_storeu_pd(C + j * ldc + 4, hi[j]);
}

}  // namespace

namespace qor::linalg {

QOR_AVX void SolveTileAvx_8x6(const double* L, const double* F, double* C, int64_t ldc, int64_t depth,
                              int64_t cols) {
  switch (cols) {
    case 6: Tile<6>(L, F, C, ldc, depth); break;
    case 5: Tile<5>(L, F, C, ldc, depth); break;
    case 4: Tile<4>(L, F, C, ldc, depth); break;
    case 3: Tile<3>(L, F, C, ldc, depth); break;
    case 2: Tile<2>(L, F, C, ldc, depth); break;
    case 1: Tile<1>(L, F, C, ldc, depth); break;
    default: break;
  }
  _mm256_zeroupper();
}

}  // namespace qor::linalg
