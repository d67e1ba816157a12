// The triangle mirror in cache blocks: a 4 x 4 block of the upper triangle
// is read as four column pieces, transposed in registers by shuffles (bit
// moves only) and written as four column pieces of the lower triangle, so
// no access walks along a row.
#include <immintrin.h>

#include <algorithm>

#include "linalg/kernels/QORMirrorRows.h"

namespace {

#define QOR_AVX __attribute__((target("avx")))

constexpr int64_t kBlock = 32;  // 32 x 32 doubles read and 32 x 32 written stay in the first-level cache

// Rows r .. r + 3, columns k .. k + 3, with k + 3 < r.
QOR_AVX inline void Tile(double* A, int64_t ld, int64_t r, int64_t k) {
  const __m256d c0 = _mm256_loadu_pd(A + k + r * ld), c1 = _mm256_loadu_pd(A + k + (r + 1) * ld);
  const __m256d c2 = _mm256_loadu_pd(A + k + (r + 2) * ld), c3 = _mm256_loadu_pd(A + k + (r + 3) * ld);
  const __m256d t0 = _mm256_unpacklo_pd(c0, c1), t1 = _mm256_unpackhi_pd(c0, c1);
  const __m256d t2 = _mm256_unpacklo_pd(c2, c3), t3 = _mm256_unpackhi_pd(c2, c3);
  _mm256_storeu_pd(A + r + k * ld, _mm256_permute2f128_pd(t0, t2, 0x20));
  _mm256_storeu_pd(A + r + (k + 1) * ld, _mm256_permute2f128_pd(t1, t3, 0x20));
  _mm256_storeu_pd(A + r + (k + 2) * ld, _mm256_permute2f128_pd(t0, t2, 0x31));
  _mm256_storeu_pd(A + r + (k + 3) * ld, _mm256_permute2f128_pd(t1, t3, 0x31));
}

}  // namespace

namespace qor::linalg {

QOR_AVX void MirrorBlocksAvx_4x4(double* A, int64_t ld, int64_t lo, int64_t hi) {
  for (int64_t rb = lo; rb < hi; rb += kBlock) {
    const int64_t re = std::min(hi, rb + kBlock);
    for (int64_t kb = 0; kb < re; kb += kBlock) {
      const int64_t ke = std::min(kb + kBlock, re);
      int64_t r = rb;
      for (; r + 4 <= re; r += 4) {
        int64_t k = kb;
        for (; k + 4 <= std::min(ke, r); k += 4) Tile(A, ld, r, k);
        for (int64_t i = r; i < r + 4; ++i)
          for (int64_t j = k; j < std::min(ke, i); ++j) A[i + j * ld] = A[j + i * ld];
      }
      for (; r < re; ++r)
        for (int64_t j = kb; j < std::min(ke, r); ++j) A[r + j * ld] = A[j + r * ld];
    }
  }
  _mm256_zeroupper();
}

}  // namespace qor::linalg
