// Slot 8 of the product, A transposed only: C(i,j) += the dot product of
// stored column i of A with column j of B. From depth 8 on, two two-lane
// accumulators (the first from (C(i,j), 0)) take the depth pairs in turn and a
// last odd product goes to lane 0 of the first. Below depth 8, the row-pair
// form: passes of up to four depth steps down the C column, two rows per
// vector, their A values interleaved once per block into area 0. Reads word 0:
// when it is clear, the first pass starts from +0.0 instead of reading C, the
// bits of an add into a zeroed C.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

inline double Dot(const double* a, const double* b, double c, int64_t kb) {
  __m128d x = _mm_set_sd(c), y = _mm_setzero_pd();
  int64_t p = 0;
  for (; p + 8 <= kb; p += 8) {
    x = _mm_add_pd(x, _mm_mul_pd(_mm_loadu_pd(a + p), _mm_loadu_pd(b + p)));
    y = _mm_add_pd(y, _mm_mul_pd(_mm_loadu_pd(a + p + 2), _mm_loadu_pd(b + p + 2)));
    x = _mm_add_pd(x, _mm_mul_pd(_mm_loadu_pd(a + p + 4), _mm_loadu_pd(b + p + 4)));
    y = _mm_add_pd(y, _mm_mul_pd(_mm_loadu_pd(a + p + 6), _mm_loadu_pd(b + p + 6)));
  }
  if (p + 4 <= kb) {
    x = _mm_add_pd(x, _mm_mul_pd(_mm_loadu_pd(a + p), _mm_loadu_pd(b + p)));
    y = _mm_add_pd(y, _mm_mul_pd(_mm_loadu_pd(a + p + 2), _mm_loadu_pd(b + p + 2)));
    p += 4;
  }
  if (p + 2 <= kb) x = _mm_add_pd(x, _mm_mul_pd(_mm_loadu_pd(a + p), _mm_loadu_pd(b + p))), p += 2;
  if (p < kb) x = _mm_add_sd(x, _mm_set_sd(a[p] * b[p]));
  const __m128d s = _mm_add_pd(x, y);
  return _mm_cvtsd_f64(_mm_unpackhi_pd(s, s)) + _mm_cvtsd_f64(s);
}

// The row pairs of a shallow block, (A(p,i), A(p,i+1)) for each depth step,
// interleaved once for all its columns: depth values per pair, two lanes each.
void InterleavePairs(double* dst, const double* A, int64_t mb, int64_t lda, int64_t depth) {
  for (int64_t i = 0; i + 2 <= mb; i += 2, dst += 2 * depth)
    for (int64_t p = 0; p < depth; ++p) _mm_store_pd(dst + 2 * p, _mm_set_pd(A[p + (i + 1) * lda], A[p + i * lda]));
}

// One pass of depth steps [p0, p1) down a column: each C pair gets its
// products one at a time in increasing p.
template <bool kLoad>
void RowPairPass(const double* pairs, const double* A, const double* b, double* c, int64_t mb, int64_t lda,
                 int64_t depth, int64_t p0, int64_t p1) {
  int64_t i = 0;
  for (; i + 2 <= mb; i += 2, pairs += 2 * depth) {
    __m128d v = kLoad ? _mm_loadh_pd(_mm_load_sd(c + i), c + i + 1) : _mm_setzero_pd();
    for (int64_t p = p0; p < p1; ++p) v = _mm_add_pd(v, _mm_mul_pd(_mm_load_pd(pairs + 2 * p), _mm_set1_pd(b[p])));
    _mm_storel_pd(c + i, v);
    _mm_storeh_pd(c + i + 1, v);
  }
  if (i < mb) {
    double s = kLoad ? c[i] : 0.0;
    for (int64_t p = p0; p < p1; ++p) s = s + A[p + i * lda] * b[p];
    c[i] = s;
  }
}

}  // namespace

extern "C" void QORMatrixKernel8(QOR_MATRIX_KERNEL_ARGS) {
  const bool load = block->accumulate != 0;
  const int64_t depth = kb < 128 ? kb : 128;
  double* pairs = block->area[0];
  if (depth < 8) InterleavePairs(pairs, A, mb, lda, depth);
  for (int64_t j = 0; j < nb; ++j) {
    const double* b = B + j * ldb;
    double* c = C + j * ldc;
    if (depth < 8) {
      const int64_t p = depth >= 4 ? 4 : depth;
      (load ? &RowPairPass<true> : &RowPairPass<false>)(pairs, A, b, c, mb, lda, depth, 0, p);
      if (p < depth) RowPairPass<true>(pairs, A, b, c, mb, lda, depth, p, depth);
      continue;
    }
    for (int64_t i = 0; i < mb; ++i) c[i] = Dot(A + i * lda, b, load ? c[i] : 0.0, depth);
  }
}
