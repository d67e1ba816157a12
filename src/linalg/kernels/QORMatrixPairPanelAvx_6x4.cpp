// Pair-panel kernel on 256-bit vectors, compiled whole with -mavx (no FMA
// exists at that level, so no multiply and add can be fused). A register holds
// the even and odd chains of two elements of one row: the packed A pair
// broadcast to both halves, times the B pairs of two adjacent columns. A tile
// is 6 rows by 4 columns (twelve accumulators, with the two B registers, the
// A pair and a product: all sixteen); the 4-, 2- and 1-row panels at the end
// of op(A) take the same rule with fewer rows.
#include <immintrin.h>

#include "linalg/kernels/QORMatrixPairPanel.h"

namespace qor::linalg {

namespace {

// (even chain, odd chain) of C(r, j) and C(r, j + 1) with C's values in the
// even lanes, or zero.
inline __m256d Start(bool load, const double* c, int64_t ldc) {
  return load ? _mm256_set_pd(0.0, c[ldc], 0.0, c[0]) : _mm256_setzero_pd();
}

// even + odd of two rows' accumulators: (C(r,j), C(r+1,j), C(r,j+1), C(r+1,j+1)).
inline __m256d Finish(__m256d x0, __m256d x1) {
  return _mm256_add_pd(_mm256_unpacklo_pd(x0, x1), _mm256_unpackhi_pd(x0, x1));
}

// One row's step: both column pairs of the tile take the broadcast A pair.
#define QOR_PAIR_STEP(x0, x1, p)                                                    \
  {                                                                                 \
    const __m256d ar = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));     \
    x0 = _mm256_add_pd(x0, _mm256_mul_pd(ar, b0));                                  \
    x1 = _mm256_add_pd(x1, _mm256_mul_pd(ar, b1));                                  \
  }

// Six and four rows: the accumulators named one by one, so that they stay in
// registers.
template <bool kSix>
void TileWide(const double* a, const double* b, double* c, int64_t ldc, int64_t pairs, bool load) {
  constexpr int64_t kStep = kSix ? 12 : 8;
  __m256d x00 = Start(load, c, ldc), x01 = Start(load, c + 2 * ldc, ldc);
  __m256d x10 = Start(load, c + 1, ldc), x11 = Start(load, c + 1 + 2 * ldc, ldc);
  __m256d x20 = Start(load, c + 2, ldc), x21 = Start(load, c + 2 + 2 * ldc, ldc);
  __m256d x30 = Start(load, c + 3, ldc), x31 = Start(load, c + 3 + 2 * ldc, ldc);
  __m256d x40 = x00, x41 = x00, x50 = x00, x51 = x00;
  if constexpr (kSix) {
    x40 = Start(load, c + 4, ldc), x41 = Start(load, c + 4 + 2 * ldc, ldc);
    x50 = Start(load, c + 5, ldc), x51 = Start(load, c + 5 + 2 * ldc, ldc);
  }
  for (int64_t t = 0; t < pairs; ++t, a += kStep, b += 8) {
    const __m256d b0 = _mm256_loadu_pd(b), b1 = _mm256_loadu_pd(b + 4);
    QOR_PAIR_STEP(x00, x01, a)
    QOR_PAIR_STEP(x10, x11, a + 2)
    QOR_PAIR_STEP(x20, x21, a + 4)
    QOR_PAIR_STEP(x30, x31, a + 6)
    if constexpr (kSix) {
      QOR_PAIR_STEP(x40, x41, a + 8)
      QOR_PAIR_STEP(x50, x51, a + 10)
    }
  }
  const __m256d s01 = Finish(x00, x10), s23 = Finish(x20, x30);
  const __m256d t01 = Finish(x01, x11), t23 = Finish(x21, x31);
  _mm256_storeu_pd(c, _mm256_permute2f128_pd(s01, s23, 0x20));
  _mm256_storeu_pd(c + ldc, _mm256_permute2f128_pd(s01, s23, 0x31));
  _mm256_storeu_pd(c + 2 * ldc, _mm256_permute2f128_pd(t01, t23, 0x20));
  _mm256_storeu_pd(c + 3 * ldc, _mm256_permute2f128_pd(t01, t23, 0x31));
  if constexpr (kSix) {
    const __m256d s45 = Finish(x40, x50), t45 = Finish(x41, x51);
    _mm_storeu_pd(c + 4, _mm256_castpd256_pd128(s45));
    _mm_storeu_pd(c + 4 + ldc, _mm256_extractf128_pd(s45, 1));
    _mm_storeu_pd(c + 4 + 2 * ldc, _mm256_castpd256_pd128(t45));
    _mm_storeu_pd(c + 4 + 3 * ldc, _mm256_extractf128_pd(t45, 1));
  }
}

// The 2-row panel, and the 1-row one (whose second row is the first again).
template <bool kTwo>
void TileNarrow(const double* a, const double* b, double* c, int64_t ldc, int64_t pairs, bool load) {
  constexpr int64_t kStep = kTwo ? 4 : 2;
  __m256d x00 = Start(load, c, ldc), x01 = Start(load, c + 2 * ldc, ldc);
  __m256d x10 = x00, x11 = x01;
  if constexpr (kTwo) x10 = Start(load, c + 1, ldc), x11 = Start(load, c + 1 + 2 * ldc, ldc);
  for (int64_t t = 0; t < pairs; ++t, a += kStep, b += 8) {
    const __m256d b0 = _mm256_loadu_pd(b), b1 = _mm256_loadu_pd(b + 4);
    QOR_PAIR_STEP(x00, x01, a)
    if constexpr (kTwo) QOR_PAIR_STEP(x10, x11, a + 2)
  }
  if constexpr (!kTwo) x10 = x00, x11 = x01;
  const __m256d s = Finish(x00, x10), u = Finish(x01, x11);
  if constexpr (kTwo) {
    _mm_storeu_pd(c, _mm256_castpd256_pd128(s));
    _mm_storeu_pd(c + ldc, _mm256_extractf128_pd(s, 1));
    _mm_storeu_pd(c + 2 * ldc, _mm256_castpd256_pd128(u));
    _mm_storeu_pd(c + 3 * ldc, _mm256_extractf128_pd(u, 1));
  } else {
    _mm_store_sd(c, _mm256_castpd256_pd128(s));
    _mm_store_sd(c + ldc, _mm256_extractf128_pd(s, 1));
    _mm_store_sd(c + 2 * ldc, _mm256_castpd256_pd128(u));
    _mm_store_sd(c + 3 * ldc, _mm256_extractf128_pd(u, 1));
  }
}

#undef QOR_PAIR_STEP

}  // namespace

void MatrixPairPanelAvx_6x4(const double* pa, const double* pb, double* C, int64_t mb, int64_t nq, int64_t pairs,
                            int64_t ldc, bool load) {
  const int64_t qe = 2 * pairs;
  for (int64_t j = 0; j < nq; j += 4, pb += 4 * qe) {
    double* c = C + j * ldc;
    const double* a = pa;
    int64_t i = 0;
    for (; i + 6 <= mb; i += 6, a += 6 * qe) {
      // The next tile's rows end in the line of its last row: fetched while
      // this one runs, its first loads of C do not wait.
      for (int q = 0; q < 4; ++q) _mm_prefetch(reinterpret_cast<const char*>(c + i + 11 + q * ldc), _MM_HINT_T0);
      TileWide<true>(a, pb, c + i, ldc, pairs, load);
    }
    if (i + 4 <= mb) TileWide<false>(a, pb, c + i, ldc, pairs, load), i += 4, a += 4 * qe;
    if (i + 2 <= mb) TileNarrow<true>(a, pb, c + i, ldc, pairs, load), i += 2, a += 2 * qe;
    if (i < mb) TileNarrow<false>(a, pb, c + i, ldc, pairs, load);
  }
  _mm256_zeroupper();
}

}  // namespace qor::linalg
