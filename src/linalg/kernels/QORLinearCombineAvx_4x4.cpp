// Trailing-column update of an elimination step on 256-bit vectors: for every
// column of the range, rows 1..rows += (0 - column[0]) * pivot[i], one product
// and one sum per element, so the split of the columns, the row blocking and
// the vector width never change a bit.
//
// Groups of four columns run on 4-lane vectors with masked heads and tails;
// the masks are placed by the source column's alignment and applied to every
// target at the same rows, so targets whose alignment differs from the
// source's (the SSE2 road on odd ld) are handled too, through unaligned and
// masked accesses that touch only the rows of the range.
#include <immintrin.h>

#include "linalg/kernels/QORAvxKernels.h"

namespace {

#define QOR_AVX __attribute__((target("avx")))

constexpr int64_t kRowBlock = 1024;  // 8 KB of the pivot column reused by every column

QOR_AVX inline __m256i MaskRow(const QORAvxMaskRow* masks, int row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(masks[row]));
}

// Rows [lo, hi) of four columns.
QOR_AVX void Group4(const double* p, double* const* c, const __m256d* f, int64_t lo, int64_t hi,
                    const QORAvxMaskRow* masks) {
  int64_t i = lo;
  const int64_t k = int64_t(reinterpret_cast<uintptr_t>(p + lo) & 31) >> 3;
  if (k != 0) {
    const int64_t start = lo - k;  // first row of the 32-byte block holding row lo
    __m256i m = MaskRow(masks, int(k - 1));
    if (hi - start < 4)
      m = _mm256_castpd_si256(_mm256_and_pd(_mm256_castsi256_pd(m), _mm256_castsi256_pd(MaskRow(masks, int(3 + hi - start)))));
    const __m256d pv = _mm256_maskload_pd(p + start, m);
    for (int q = 0; q < 4; ++q) {
      const __m256d t = _mm256_maskload_pd(c[q] + start, m);
      _mm256_maskstore_pd(c[q] + start, m, _mm256_add_pd(t, _mm256_mul_pd(f[q], pv)));
    }
    i = start + 4;
    if (i >= hi) return;
  }
  for (; i + 16 <= hi; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(p + i) + 240, _MM_HINT_T2);
    const __m256d p0 = _mm256_load_pd(p + i), p1 = _mm256_load_pd(p + i + 4);
    const __m256d p2 = _mm256_load_pd(p + i + 8), p3 = _mm256_load_pd(p + i + 12);
    for (int q = 0; q < 4; ++q) {
      double* t = c[q] + i;
      _mm_prefetch(reinterpret_cast<const char*>(t) + 224, _MM_HINT_NTA);
      _mm256_storeu_pd(t, _mm256_add_pd(_mm256_loadu_pd(t), _mm256_mul_pd(f[q], p0)));
      _mm256_storeu_pd(t + 4, _mm256_add_pd(_mm256_loadu_pd(t + 4), _mm256_mul_pd(f[q], p1)));
      _mm256_storeu_pd(t + 8, _mm256_add_pd(_mm256_loadu_pd(t + 8), _mm256_mul_pd(f[q], p2)));
      _mm256_storeu_pd(t + 12, _mm256_add_pd(_mm256_loadu_pd(t + 12), _mm256_mul_pd(f[q], p3)));
    }
  }
  for (int width = 8; width >= 4; width -= 4) {
    if (i + width > hi) continue;
    for (int64_t s = 0; s < width; s += 4) {
      const __m256d pv = _mm256_load_pd(p + i + s);
      for (int q = 0; q < 4; ++q)
        _mm256_storeu_pd(c[q] + i + s, _mm256_add_pd(_mm256_loadu_pd(c[q] + i + s), _mm256_mul_pd(f[q], pv)));
    }
    i += width;
  }
  if (i < hi) {
    const __m256i m = MaskRow(masks, int(3 + hi - i));
    const __m256d pv = _mm256_maskload_pd(p + i, m);
    for (int q = 0; q < 4; ++q) {
      const __m256d t = _mm256_maskload_pd(c[q] + i, m);
      _mm256_maskstore_pd(c[q] + i, m, _mm256_add_pd(t, _mm256_mul_pd(f[q], pv)));
    }
  }
}

// Rows [lo, hi) of one or two columns on 2-lane vectors.
template <int kCols>
QOR_AVX void Narrow(const double* p, double* const* c, const double* f, int64_t lo, int64_t hi) {
  int64_t i = lo;
  if (i < hi && (reinterpret_cast<uintptr_t>(c[0] + i) & 15) != 0) {
    for (int q = 0; q < kCols; ++q) c[q][i] = c[q][i] + f[q] * p[i];
    ++i;
  }
  __m128d fv[kCols];
  for (int q = 0; q < kCols; ++q) fv[q] = _mm_set1_pd(f[q]);
  for (; i + 16 <= hi; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(p + i) + 256, _MM_HINT_T2);
    for (int q = 0; q < kCols; ++q) {
      _mm_prefetch(reinterpret_cast<const char*>(c[q] + i) + 256, _MM_HINT_NTA);
      for (int s = 0; s < 16; s += 2)
        _mm_storeu_pd(c[q] + i + s, _mm_add_pd(_mm_loadu_pd(c[q] + i + s), _mm_mul_pd(fv[q], _mm_loadu_pd(p + i + s))));
    }
  }
  for (int width = 8; width >= 2; width >>= 1) {
    if (i + width > hi) continue;
    for (int q = 0; q < kCols; ++q)
      for (int s = 0; s < width; s += 2)
        _mm_storeu_pd(c[q] + i + s, _mm_add_pd(_mm_loadu_pd(c[q] + i + s), _mm_mul_pd(fv[q], _mm_loadu_pd(p + i + s))));
    i += width;
  }
  if (i < hi)
    for (int q = 0; q < kCols; ++q) c[q][i] = c[q][i] + f[q] * p[i];
}

}  // namespace

namespace qor::linalg {

QOR_AVX void CombineColumnsAvx(const double* source, double* target, int64_t stride, int64_t columns, int64_t rows,
                               int64_t rowBlock, const QORAvxMaskRow* masks) {
  if (columns <= 0 || rows <= 0) return;
  for (int64_t lo = 1; lo <= rows; lo += rowBlock) {
    const int64_t hi = lo + rowBlock <= rows + 1 ? lo + rowBlock : rows + 1;
    int64_t j = 0;
    for (; columns - j >= 4; j += 4) {
      double* c[4];
      __m256d f[4];
      for (int q = 0; q < 4; ++q) c[q] = target + (j + q) * stride, f[q] = _mm256_set1_pd(0.0 - c[q][0]);
      Group4(source, c, f, lo, hi, masks);
    }
    if (columns - j >= 2) {
      double* c[2] = {target + j * stride, target + (j + 1) * stride};
      const double f[2] = {0.0 - c[0][0], 0.0 - c[1][0]};
      Narrow<2>(source, c, f, lo, hi);
      j += 2;
    }
    if (j < columns) {
      double* c[1] = {target + j * stride};
      const double f[1] = {0.0 - c[0][0]};
      Narrow<1>(source, c, f, lo, hi);
    }
  }
  _mm256_zeroupper();
}

}  // namespace qor::linalg

QOR_EXTERN_C QOR_AVX void QORLinearCombineAvx(int64_t, int64_t begin, int64_t end, double* pivot, int64_t count,
                                              int64_t ld, QORAvxMaskRow* masks) {
  if (begin >= end) return;
  qor::linalg::CombineColumnsAvx(pivot, pivot + (begin + 1) * ld, ld, end - begin, count, kRowBlock, masks);
}
