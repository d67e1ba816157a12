// Slot 3 of the product: each column of C streamed once per pair of depth
// steps, C(i,j) = (C(i,j) + A(i,l)B(l,j)) + A(i,l+1)B(l+1,j), eight rows per
// step, A untransposed and read in place. The order is the portable
// product's: the depth terms arrive one at a time in increasing l.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

enum Form { kSetPair, kAddPair, kSetOne, kAddOne };

template <Form F>
inline double Element(double c, double a0, double a1, double b0, double b1) {
  if constexpr (F == kSetPair) return a0 * b0 + a1 * b1;
  if constexpr (F == kAddPair) return (c + a0 * b0) + a1 * b1;
  if constexpr (F == kSetOne) return a0 * b0;
  return c + a0 * b0;
}

template <Form F>
inline __m128d Pair(__m128d c, const double* a0, const double* a1, __m128d b0, __m128d b1) {
  const __m128d p0 = _mm_mul_pd(_mm_loadu_pd(a0), b0);
  if constexpr (F == kSetPair) return _mm_add_pd(p0, _mm_mul_pd(_mm_loadu_pd(a1), b1));
  if constexpr (F == kAddPair) return _mm_add_pd(_mm_add_pd(c, p0), _mm_mul_pd(_mm_loadu_pd(a1), b1));
  if constexpr (F == kSetOne) return p0;
  return _mm_add_pd(c, p0);
}

// One pass down a column of C; C is written in aligned pairs after a lone
// first row when the column starts 8 bytes off a 16-byte boundary.
template <Form F>
void Pass(double* c, const double* a0, const double* a1, double b0, double b1, int64_t mb) {
  int64_t i = 0;
  if ((reinterpret_cast<uintptr_t>(c) & 15) != 0) {
    c[0] = Element<F>(c[0], a0[0], F == kSetPair || F == kAddPair ? a1[0] : 0.0, b0, b1);
    i = 1;
  }
  const __m128d v0 = _mm_set1_pd(b0), v1 = _mm_set1_pd(b1);
  for (; i + 8 <= mb; i += 8) {
    const __m128d c0 = _mm_load_pd(c + i), c1 = _mm_load_pd(c + i + 2);
    const __m128d c2 = _mm_load_pd(c + i + 4), c3 = _mm_load_pd(c + i + 6);
    _mm_store_pd(c + i, Pair<F>(c0, a0 + i, a1 + i, v0, v1));
    _mm_store_pd(c + i + 2, Pair<F>(c1, a0 + i + 2, a1 + i + 2, v0, v1));
    _mm_store_pd(c + i + 4, Pair<F>(c2, a0 + i + 4, a1 + i + 4, v0, v1));
    _mm_store_pd(c + i + 6, Pair<F>(c3, a0 + i + 6, a1 + i + 6, v0, v1));
  }
  for (; i + 2 <= mb; i += 2) _mm_store_pd(c + i, Pair<F>(_mm_load_pd(c + i), a0 + i, a1 + i, v0, v1));
  if (i < mb) c[i] = Element<F>(c[i], a0[i], F == kSetPair || F == kAddPair ? a1[i] : 0.0, b0, b1);
}

}  // namespace

extern "C" void QORMatrixKernel3(QOR_MATRIX_KERNEL_ARGS) {
  const bool add = block->accumulate != 0;
  for (int64_t j = 0; j < nb; ++j) {
    double* c = C + j * ldc;
    const double* b = B + j * ldb;
    int64_t l = 0;
    if (!add) {
      if (kb >= 2)
        Pass<kSetPair>(c, A, A + lda, b[0], b[1], mb), l = 2;
      else
        Pass<kSetOne>(c, A, A, b[0], 0.0, mb), l = 1;
    }
    for (; l + 2 <= kb; l += 2) Pass<kAddPair>(c, A + l * lda, A + (l + 1) * lda, b[l], b[l + 1], mb);
    if (l < kb) Pass<kAddOne>(c, A + l * lda, A + l * lda, b[l], 0.0, mb);
  }
}
