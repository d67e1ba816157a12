// Slot 6 of the product: column updates C(:,j) += B(p,j)*A(:,p), one p after
// the other, A untransposed. Each element gets its products one at a time in
// increasing p: the bits of the plain three-loop product in j, p, i order.
// Always adds; the drivers zero C first when the caller overwrites.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

// One column update over `rows` rows; C in aligned pairs after a lone first
// element when its column starts 8 bytes off a boundary.
template <bool kPrefetch>
inline void Update(double* c, const double* a, double x, int64_t rows) {
  int64_t i = 0;
  if ((reinterpret_cast<uintptr_t>(c) & 15) != 0) c[0] = c[0] + x * a[0], i = 1;
  const __m128d v = _mm_set1_pd(x);
  for (; i + 8 <= rows; i += 8) {
    if constexpr (kPrefetch) {
      _mm_prefetch(reinterpret_cast<const char*>(a + i) + 0x1C0, _MM_HINT_NTA);
      _mm_prefetch(reinterpret_cast<const char*>(c + i) + 0x1C0, _MM_HINT_NTA);
    }
    const __m128d a0 = _mm_loadu_pd(a + i), a1 = _mm_loadu_pd(a + i + 2);
    const __m128d a2 = _mm_loadu_pd(a + i + 4), a3 = _mm_loadu_pd(a + i + 6);
    _mm_store_pd(c + i, _mm_add_pd(_mm_load_pd(c + i), _mm_mul_pd(v, a0)));
    _mm_store_pd(c + i + 2, _mm_add_pd(_mm_load_pd(c + i + 2), _mm_mul_pd(v, a1)));
    _mm_store_pd(c + i + 4, _mm_add_pd(_mm_load_pd(c + i + 4), _mm_mul_pd(v, a2)));
    _mm_store_pd(c + i + 6, _mm_add_pd(_mm_load_pd(c + i + 6), _mm_mul_pd(v, a3)));
  }
  for (; i + 2 <= rows; i += 2)
    _mm_store_pd(c + i, _mm_add_pd(_mm_load_pd(c + i), _mm_mul_pd(v, _mm_loadu_pd(a + i))));
  if (i < rows) c[i] = c[i] + x * a[i];
}

// kRows > 0: a block of exactly that many rows, so the row loop is fixed.
template <bool kPrefetch, int kRows>
void Columns(const double* A, const double* B, double* C, int64_t mb, int64_t nb, int64_t kb, int64_t lda,
             int64_t ldb, int64_t ldc) {
  const int64_t rows = kRows > 0 ? kRows : mb;
  for (int64_t j = 0; j < nb; ++j) {
    double* c = C + j * ldc;
    const double* b = B + j * ldb;
    for (int64_t p = 0; p < kb; ++p) Update<kPrefetch>(c, A + p * lda, b[p], rows);
  }
}

}  // namespace

extern "C" void QORMatrixKernel6(QOR_MATRIX_KERNEL_ARGS) {
  (void)block;
  if (mb < 16)
    Columns<false, 0>(A, B, C, mb, nb, kb, lda, ldb, ldc);
  else if (mb < 256)
    Columns<true, 0>(A, B, C, mb, nb, kb, lda, ldb, ldc);
  else
    Columns<true, 256>(A, B, C, mb, nb, kb, lda, ldb, ldc);
}
