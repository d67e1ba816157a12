// Slot 1 of the product: op(A) packed in pair panels (word 5), B in quad
// panels, then 2 rows x 4 columns of C at a time over the whole depth. Both
// orientations of A; the AMD set differs in prefetch only.
//
// Each element's summation tree is fixed by its place: the main rule (one
// accumulator from C0, depth pairs in order, lo + hi), the two-set rule of the
// last row in the two-column panel and of the row pairs in the last column,
// and the four-set rule of the corner element. The forms of the kernel are the
// accumulator start (C0 or zero) and the width of the stores of even and odd
// columns (one aligned 16-byte store, or two 8-byte ones).
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

inline __m128d Start(bool load, const double* c) { return load ? _mm_load_sd(c) : _mm_setzero_pd(); }
inline double Finish(__m128d x) { return _mm_cvtsd_f64(_mm_add_sd(x, _mm_unpackhi_pd(x, x))); }
// (x0.lo + x0.hi, x1.lo + x1.hi).
inline __m128d FinishPair(__m128d x0, __m128d x1) {
  return _mm_add_pd(_mm_unpacklo_pd(x0, x1), _mm_unpackhi_pd(x0, x1));
}
inline __m128d Mul(const double* a, const double* b) { return _mm_mul_pd(_mm_load_pd(a), _mm_load_pd(b)); }

template <bool kSplit>
inline void StorePair(double* c, __m128d v) {
  if constexpr (kSplit) {
    _mm_storel_pd(c, v);
    _mm_storeh_pd(c + 1, v);
  } else {
    _mm_store_pd(c, v);
  }
}

// Main rule, a row pair by a column quad: eight accumulators kept in registers.
template <bool kAcc, bool kEven, bool kOdd, bool kAmd>
void RowPairQuad(const double* ap, const double* bp, double* c, int64_t ldc, int64_t P) {
  __m128d x00 = Start(kAcc, c), x10 = Start(kAcc, c + 1);
  __m128d x01 = Start(kAcc, c + ldc), x11 = Start(kAcc, c + 1 + ldc);
  __m128d x02 = Start(kAcc, c + 2 * ldc), x12 = Start(kAcc, c + 1 + 2 * ldc);
  __m128d x03 = Start(kAcc, c + 3 * ldc), x13 = Start(kAcc, c + 1 + 3 * ldc);
  const double* a = ap;
  const double* b = bp;
  for (int64_t t = 0; t < P; ++t, a += 4, b += 8) {
    if ((t & 1) == 0) _mm_prefetch(reinterpret_cast<const char*>(a) + 288, kAmd ? _MM_HINT_T2 : _MM_HINT_T0);
    const __m128d a0 = _mm_load_pd(a), a1 = _mm_load_pd(a + 2);
    const __m128d b0 = _mm_load_pd(b), b1 = _mm_load_pd(b + 2), b2 = _mm_load_pd(b + 4), b3 = _mm_load_pd(b + 6);
    x00 = _mm_add_pd(x00, _mm_mul_pd(a0, b0));
    x10 = _mm_add_pd(x10, _mm_mul_pd(a1, b0));
    x01 = _mm_add_pd(x01, _mm_mul_pd(a0, b1));
    x11 = _mm_add_pd(x11, _mm_mul_pd(a1, b1));
    x02 = _mm_add_pd(x02, _mm_mul_pd(a0, b2));
    x12 = _mm_add_pd(x12, _mm_mul_pd(a1, b2));
    x03 = _mm_add_pd(x03, _mm_mul_pd(a0, b3));
    x13 = _mm_add_pd(x13, _mm_mul_pd(a1, b3));
  }
  StorePair<kEven>(c, FinishPair(x00, x10));
  StorePair<kOdd>(c + ldc, FinishPair(x01, x11));
  StorePair<kEven>(c + 2 * ldc, FinishPair(x02, x12));
  StorePair<kOdd>(c + 3 * ldc, FinishPair(x03, x13));
}

// Main rule, kR rows (1 or 2) by kW columns (1, 2 or 4) of a panel of width kW.
template <bool kAcc, int kR, int kW>
void MainRule(const double* ap, const double* bp, double* c, int64_t ldc, int64_t P, double out[2][4]) {
  __m128d x[kR][kW];
  for (int r = 0; r < kR; ++r)
    for (int j = 0; j < kW; ++j) x[r][j] = Start(kAcc, c + r + j * ldc);
  for (int64_t t = 0; t < P; ++t)
    for (int r = 0; r < kR; ++r)
      for (int j = 0; j < kW; ++j)
        x[r][j] = _mm_add_pd(x[r][j], Mul(ap + 2 * kR * t + 2 * r, bp + 2 * kW * t + 2 * j));
  for (int r = 0; r < kR; ++r)
    for (int j = 0; j < kW; ++j) out[r][j] = Finish(x[r][j]);
}

// Two-set rule of one element: even-numbered pairs below 2*floor(P/2) to Y,
// odd-numbered to X, a last odd pair to X; (X.lo + Y.lo) + (X.hi + Y.hi).
inline double TwoSet(const double* a, int64_t as, const double* b, int64_t bs, const double* c, bool acc,
                     int64_t P) {
  __m128d x = Start(acc, c), y = _mm_setzero_pd();
  const int64_t even = P & ~int64_t(1);
  for (int64_t t = 0; t < even; t += 2) {
    y = _mm_add_pd(y, Mul(a + as * t, b + bs * t));
    x = _mm_add_pd(x, Mul(a + as * (t + 1), b + bs * (t + 1)));
  }
  if (P & 1) x = _mm_add_pd(x, Mul(a + as * even, b + bs * even));
  return Finish(_mm_add_pd(x, y));
}

// Four-set rule of the corner element.
inline double FourSet(const double* a, const double* b, const double* c, bool acc, int64_t P) {
  __m128d u = Start(acc, c), v = _mm_setzero_pd(), w = _mm_setzero_pd(), z = _mm_setzero_pd();
  const int64_t L = P / 12;
  int64_t t = 0;
  for (; t < 12 * L; t += 4) {
    u = _mm_add_pd(u, Mul(a + 2 * t, b + 2 * t));
    v = _mm_add_pd(v, Mul(a + 2 * t + 2, b + 2 * t + 2));
    w = _mm_add_pd(w, Mul(a + 2 * t + 4, b + 2 * t + 4));
    z = _mm_add_pd(z, Mul(a + 2 * t + 6, b + 2 * t + 6));
  }
  const int64_t R = P - 12 * L, E = R & ~int64_t(1);
  for (int64_t s = 0; s < E; ++s, ++t) {
    const __m128d p = Mul(a + 2 * t, b + 2 * t);
    if (s == E - 2)
      v = _mm_add_pd(v, p);
    else if (s == E - 1)
      w = _mm_add_pd(w, p);
    else if ((s & 1) == 0)
      u = _mm_add_pd(u, p);
    else
      z = _mm_add_pd(z, p);
  }
  if (R & 1) u = _mm_add_pd(u, Mul(a + 2 * t, b + 2 * t));
  return Finish(_mm_add_pd(u, z)) + Finish(_mm_add_pd(v, w));
}

template <bool kAcc, bool kEven, bool kOdd, bool kAmd>
void Panel(QOR_MATRIX_KERNEL_ARGS) {
  double* pa = block->area[0];
  double* pb = block->area[1];
  block->pack1(pa, A, mb, kb, lda);
  (kAmd ? &QORPackColQuadsAmd : &QORPackColQuads)(pb, B, nb, kb, ldb);
  const int64_t P = (kb + 1) >> 1, qe = 2 * P, pairs = mb >> 1;
  const bool lastRow = (mb & 1) != 0;
  const double* lastA = pa + pairs * 2 * qe;
  double out[2][4];
  int64_t j = 0;
  const double* bp = pb;
  for (; j + 4 <= nb; j += 4, bp += 4 * qe) {
    double* c = C + j * ldc;
    for (int64_t r = 0; r < pairs; ++r) {
      if (r + 2 < pairs)
        for (int q = 0; q < 4; ++q) _mm_prefetch(reinterpret_cast<const char*>(c + 2 * r + 4 + q * ldc), _MM_HINT_NTA);
      RowPairQuad<kAcc, kEven, kOdd, kAmd>(pa + r * 2 * qe, bp, c + 2 * r, ldc, P);
    }
    if (lastRow) {
      MainRule<kAcc, 1, 4>(lastA, bp, c + 2 * pairs, ldc, P, out);
      for (int q = 0; q < 4; ++q) c[2 * pairs + q * ldc] = out[0][q];
    }
    _mm_prefetch(reinterpret_cast<const char*>(bp + 4 * qe), _MM_HINT_T2);
  }
  if (j + 2 <= nb) {
    double* c = C + j * ldc;
    for (int64_t r = 0; r < pairs; ++r) {
      MainRule<kAcc, 2, 2>(pa + r * 2 * qe, bp, c + 2 * r, ldc, P, out);
      StorePair<kEven>(c + 2 * r, _mm_set_pd(out[1][0], out[0][0]));
      StorePair<kOdd>(c + 2 * r + ldc, _mm_set_pd(out[1][1], out[0][1]));
    }
    if (lastRow)
      for (int q = 0; q < 2; ++q)
        c[2 * pairs + q * ldc] = TwoSet(lastA, 2, bp + 2 * q, 4, c + 2 * pairs + q * ldc, kAcc, P);
    j += 2, bp += 2 * qe;
  }
  if (j < nb) {
    double* c = C + j * ldc;
    for (int64_t r = 0; r < pairs; ++r) {
      const double* ap = pa + r * 2 * qe;
      const double v0 = TwoSet(ap, 4, bp, 2, c + 2 * r, kAcc, P);
      const double v1 = TwoSet(ap + 2, 4, bp, 2, c + 2 * r + 1, kAcc, P);
      StorePair<kEven>(c + 2 * r, _mm_set_pd(v1, v0));
    }
    if (lastRow) c[2 * pairs] = FourSet(lastA, bp, c + 2 * pairs, kAcc, P);
  }
}

template <bool kAmd>
constexpr QORMatrixKernelFunction kForms[2][2][2] = {
    {{&Panel<false, false, false, kAmd>, &Panel<false, false, true, kAmd>},
     {&Panel<false, true, false, kAmd>, &Panel<false, true, true, kAmd>}},
    {{&Panel<true, false, false, kAmd>, &Panel<true, false, true, kAmd>},
     {&Panel<true, true, false, kAmd>, &Panel<true, true, true, kAmd>}}};

}  // namespace

extern "C" QORMatrixKernelFunction QORMatrixKernel1Form(int amd, int accumulate, int evenSplit, int oddSplit) {
  const int a = accumulate != 0, e = evenSplit != 0, o = oddSplit != 0;
  return amd != 0 ? kForms<true>[a][e][o] : kForms<false>[a][e][o];
}
