// The AVX road of the dense elimination, on the padded form (A and B on
// 32-byte boundaries, ld = (n+3)&~3). For the same pivots it makes the SSE2
// road's operations in the same order (factors 0 - x, one product and one
// sum per element, the back substitution four components at a time), and its
// pivot scan follows the same lane rule, so the two give the same bits.
#include <immintrin.h>

#include <cmath>

#include "linalg/kernels/QORAvxKernels.h"

namespace {

#define QOR_AVX __attribute__((target("avx")))

// One lane pair of running maxima with their rows (rows as doubles, exact).
struct Lanes {
  __m128d m, r;
};

// A lane moves only on a strictly greater magnitude: NaN never wins.
QOR_AVX inline void Update(Lanes& l, __m128d v, __m128d row) {
  const __m128d gt = _mm_cmpgt_pd(v, l.m);
  l.m = _mm_blendv_pd(l.m, v, gt);
  l.r = _mm_blendv_pd(l.r, row, gt);
}

// Merges a second pair into the first as if its candidates had been read in
// row order: it wins on a greater magnitude, or an equal one in an upper row.
QOR_AVX inline void Merge(Lanes& a, const Lanes& b) {
  const __m128d take =
      _mm_or_pd(_mm_cmpgt_pd(b.m, a.m), _mm_and_pd(_mm_cmpeq_pd(b.m, a.m), _mm_cmplt_pd(b.r, a.r)));
  a.m = _mm_blendv_pd(a.m, b.m, take);
  a.r = _mm_blendv_pd(a.r, b.r, take);
}

QOR_AVX inline __m128d Abs(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }

// Rows i, i+1 above a block of four: (x + (c1 f1 + c2 f2)) + (c3 f3 + c4 f4).
QOR_AVX inline void RowPair(double* x, const double* const* c, const __m128d* f, int64_t i) {
  const __m128d s12 = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(c[0] + i), f[0]), _mm_mul_pd(_mm_loadu_pd(c[1] + i), f[1]));
  const __m128d s34 = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(c[2] + i), f[2]), _mm_mul_pd(_mm_loadu_pd(c[3] + i), f[3]));
  _mm_storeu_pd(x + i, _mm_add_pd(_mm_add_pd(_mm_loadu_pd(x + i), s12), s34));
}

// The rows above a block of four, two per 16-byte vector.
QOR_AVX void RowsAbove(double* x, const double* const* c, const double* f, int64_t rows) {
  const __m128d v[4] = {_mm_set1_pd(f[0]), _mm_set1_pd(f[1]), _mm_set1_pd(f[2]), _mm_set1_pd(f[3])};
  int64_t i = 0;
  for (; i + 8 <= rows; i += 8) {
    _mm_prefetch(reinterpret_cast<const char*>(x + i) + 256, _MM_HINT_T2);
    for (int q = 0; q < 4; ++q) _mm_prefetch(reinterpret_cast<const char*>(c[q] + i) + 192, _MM_HINT_NTA);
    RowPair(x, c, v, i), RowPair(x, c, v, i + 2), RowPair(x, c, v, i + 4), RowPair(x, c, v, i + 6);
  }
  if (i + 4 <= rows) RowPair(x, c, v, i), RowPair(x, c, v, i + 2), i += 4;
  if (i + 2 <= rows) RowPair(x, c, v, i), i += 2;
  if (i < rows) x[i] = (x[i] + (c[0][i] * f[0] + c[1][i] * f[1])) + (c[2][i] * f[2] + c[3][i] * f[3]);
}

}  // namespace

namespace qor::linalg {

QOR_AVX int64_t PivotAvx(const double* col, int64_t rows, double& best) {
  if (rows == 1) {
    best = std::fabs(col[0]);
    return 0;
  }
  if (rows == 2) {
    const double m0 = std::fabs(col[0]), m1 = std::fabs(col[1]);
    best = m0 > m1 ? m0 : m1;
    return m0 > m1 ? 0 : 1;
  }
  Lanes a{Abs(_mm_loadu_pd(col)), _mm_set_pd(1.0, 0.0)};
  int64_t i = 2;
  if ((reinterpret_cast<uintptr_t>(col + 2) & 15) != 0) {  // the third row joins lane 0 alone
    Update(a, _mm_set_pd(-1.0, std::fabs(col[2])), _mm_set_pd(0.0, 2.0));
    i = 3;
  }
  if (i + 8 <= rows || i + 4 <= rows) {
    Lanes b{_mm_set1_pd(-1.0), _mm_set1_pd(double(rows))};  // loses to every candidate
    for (; i + 8 <= rows; i += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(col + i) + 256, _MM_HINT_NTA);
      const __m128d r0 = _mm_set_pd(double(i + 1), double(i));
      Update(a, Abs(_mm_load_pd(col + i)), r0);
      Update(b, Abs(_mm_load_pd(col + i + 2)), _mm_add_pd(r0, _mm_set1_pd(2.0)));
      Update(a, Abs(_mm_load_pd(col + i + 4)), _mm_add_pd(r0, _mm_set1_pd(4.0)));
      Update(b, Abs(_mm_load_pd(col + i + 6)), _mm_add_pd(r0, _mm_set1_pd(6.0)));
    }
    if (i + 4 <= rows) {
      const __m128d r0 = _mm_set_pd(double(i + 1), double(i));
      Update(a, Abs(_mm_load_pd(col + i)), r0);
      Update(b, Abs(_mm_load_pd(col + i + 2)), _mm_add_pd(r0, _mm_set1_pd(2.0)));
      i += 4;
    }
    Merge(a, b);
  }
  if (i + 2 <= rows) {
    Update(a, Abs(_mm_load_pd(col + i)), _mm_set_pd(double(i + 1), double(i)));
    i += 2;
  }
  if (i < rows) Update(a, _mm_set_pd(-1.0, std::fabs(col[i])), _mm_set_pd(0.0, double(i)));
  double m[2], r[2];
  _mm_storeu_pd(m, a.m);
  _mm_storeu_pd(r, a.r);
  const int lane = m[0] > m[1] ? 0 : 1;
  best = m[lane];
  return int64_t(r[lane]);
}

void AvxSolveRoad::Trailing(double* pivot, int64_t r, int64_t ld) const {
  CombineColumnsAvx(pivot, pivot + ld, ld, r, r, 1024, masks);
}

// The combine's column loops over B, all rows in one sweep.
void AvxSolveRoad::RightHandSides(const double* pivot, double* b, int64_t ld, int64_t nrhs, int64_t r) const {
  CombineColumnsAvx(pivot, b, ld, nrhs, r, r, masks);
}

void AvxSolveRoad::BackSubstitute(const double* A, int64_t ld, double* x, int64_t n) const {
  BackSubstituteWith(A, ld, x, n, &RowsAbove);
}

}  // namespace qor::linalg
