// Slot 4 of the product: op(A) packed in quad panels through word 6, then dot
// products of up to four packed rows with each column of B. Each row's
// two-lane accumulator sums the even depth steps in lane 0 and the odd ones in
// lane 1, in increasing order; a last odd step goes to lane 0 alone; the
// result is lane 0 + lane 1. Rows of the two- and one-row panels also have a
// second accumulator, started at zero, taking the odd-numbered depth pairs;
// the two are added lane by lane before the lanes are.
//
// The accumulators start from C (the add form) or from zero (the overwrite
// form): two functions, chosen by the slot's object.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

inline __m128d Start(bool load, const double* c) { return load ? _mm_load_sd(c) : _mm_setzero_pd(); }
inline double Finish(__m128d x) { return _mm_cvtsd_f64(_mm_add_sd(x, _mm_unpackhi_pd(x, x))); }

// Lane 0 += a * b of the last, odd depth step.
inline __m128d AddLast(__m128d x, const double* a, const double* b) {
  return _mm_add_sd(x, _mm_mul_sd(_mm_load_sd(a), _mm_load_sd(b)));
}

// The packed panels stay in L1; each column of B is a new stream, ldb apart.
// The first panel of a column asks for the lines of a column ahead (`next`),
// one line per four depth pairs, so the requests never pile up.
template <bool kAcc>
void Quad(const double* panel, const double* b, double* c, int64_t kb, const double* next) {
  __m128d x0 = Start(kAcc, c), x1 = Start(kAcc, c + 1), x2 = Start(kAcc, c + 2), x3 = Start(kAcc, c + 3);
  const int64_t pairs = kb >> 1;
  for (int64_t t = 0; t < pairs; ++t) {
    const double* a = panel + 8 * t;
    if (next != nullptr && (t & 3) == 0) _mm_prefetch(reinterpret_cast<const char*>(next + 2 * t), _MM_HINT_T0);
    const __m128d bp = _mm_loadu_pd(b + 2 * t);
    x0 = _mm_add_pd(x0, _mm_mul_pd(_mm_load_pd(a), bp));
    x1 = _mm_add_pd(x1, _mm_mul_pd(_mm_load_pd(a + 2), bp));
    x2 = _mm_add_pd(x2, _mm_mul_pd(_mm_load_pd(a + 4), bp));
    x3 = _mm_add_pd(x3, _mm_mul_pd(_mm_load_pd(a + 6), bp));
  }
  if (next != nullptr) _mm_prefetch(reinterpret_cast<const char*>(next + kb - 1), _MM_HINT_T0);
  if (kb & 1) {
    const double* a = panel + 8 * pairs;
    const double* bl = b + 2 * pairs;
    x0 = AddLast(x0, a, bl), x1 = AddLast(x1, a + 2, bl), x2 = AddLast(x2, a + 4, bl), x3 = AddLast(x3, a + 6, bl);
  }
  c[0] = Finish(x0), c[1] = Finish(x1), c[2] = Finish(x2), c[3] = Finish(x3);
}

// kW rows (2 or 1): even-numbered pairs to x, odd-numbered to y.
template <bool kAcc, int kW>
void Narrow(const double* panel, const double* b, double* c, int64_t kb, const double* next) {
  __m128d x[kW], y[kW];
  for (int r = 0; r < kW; ++r) x[r] = Start(kAcc, c + r), y[r] = _mm_setzero_pd();
  const int64_t pairs = kb >> 1;
  int64_t t = 0;
  for (; t + 2 <= pairs; t += 2) {
    const double* a = panel + 2 * kW * t;
    if (next != nullptr && (t & 3) == 0) _mm_prefetch(reinterpret_cast<const char*>(next + 2 * t), _MM_HINT_T0);
    const __m128d b0 = _mm_loadu_pd(b + 2 * t), b1 = _mm_loadu_pd(b + 2 * t + 2);
    for (int r = 0; r < kW; ++r) {
      x[r] = _mm_add_pd(x[r], _mm_mul_pd(_mm_load_pd(a + 2 * r), b0));
      y[r] = _mm_add_pd(y[r], _mm_mul_pd(_mm_load_pd(a + 2 * kW + 2 * r), b1));
    }
  }
  if (next != nullptr) _mm_prefetch(reinterpret_cast<const char*>(next + kb - 1), _MM_HINT_T0);
  if (t < pairs) {
    const double* a = panel + 2 * kW * t;
    const __m128d b0 = _mm_loadu_pd(b + 2 * t);
    for (int r = 0; r < kW; ++r) x[r] = _mm_add_pd(x[r], _mm_mul_pd(_mm_load_pd(a + 2 * r), b0));
  }
  if (kb & 1)
    for (int r = 0; r < kW; ++r) x[r] = AddLast(x[r], panel + 2 * kW * pairs + 2 * r, b + 2 * pairs);
  for (int r = 0; r < kW; ++r) c[r] = Finish(_mm_add_pd(x[r], y[r]));
}

constexpr int64_t kAhead = 2;

template <bool kAcc>
void Kernel4(QOR_MATRIX_KERNEL_ARGS) {
  double* packed = block->area[0];
  block->pack2(packed, A, mb, kb, lda);
  const int64_t qe = kb + (kb & 1);
  for (int64_t j = 0; j < nb; ++j) {
    const double* b = B + j * ldb;
    double* c = C + j * ldc;
    const double* panel = packed;
    int64_t i = 0;
    const double* next = j + kAhead < nb ? b + kAhead * ldb : nullptr;
    for (; i + 4 <= mb; i += 4, panel += 4 * qe, next = nullptr) Quad<kAcc>(panel, b, c + i, kb, next);
    if (i + 2 <= mb) Narrow<kAcc, 2>(panel, b, c + i, kb, next), i += 2, panel += 2 * qe, next = nullptr;
    if (i < mb) Narrow<kAcc, 1>(panel, b, c + i, kb, next);
  }
}

}  // namespace

extern "C" void QORMatrixKernel4(QOR_MATRIX_KERNEL_ARGS) { Kernel4<true>(A, B, C, mb, nb, kb, lda, ldb, ldc, block); }
extern "C" void QORMatrixKernel4Clear(QOR_MATRIX_KERNEL_ARGS) {
  Kernel4<false>(A, B, C, mb, nb, kb, lda, ldb, ldc, block);
}
