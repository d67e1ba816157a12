// Slot 7 of the product, A transposed only: B packed in pair panels, then each
// row of op(A) (a contiguous stored column) dotted with two columns of B at a
// time. Column pairs: one accumulator from C0, depth pairs in order, a last
// odd product into lane 0, lo + hi. The last, odd column has its own trees
// (two accumulators, or three for a full depth of 128). The forms of the
// kernel are the accumulator start, C0 or zero.
#include <emmintrin.h>

#include "linalg/kernels/QORMatrixKernels.h"

namespace {

inline __m128d Start(bool load, const double* c) { return load ? _mm_load_sd(c) : _mm_setzero_pd(); }
inline double Lo(__m128d x) { return _mm_cvtsd_f64(x); }
inline double Hi(__m128d x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x)); }

// The last column, depth below 128: pair 2s to Y, 2s+1 to X, then by kb mod 4.
inline double LastColumn(const double* a, const double* b, const double* c, bool acc, int64_t kb) {
  __m128d x = Start(acc, c), y = _mm_setzero_pd();
  const int64_t q = kb >> 2, r = kb & 3;
  for (int64_t s = 0; s < q; ++s) {
    y = _mm_add_pd(y, _mm_mul_pd(_mm_loadu_pd(a + 4 * s), _mm_load_pd(b + 4 * s)));
    x = _mm_add_pd(x, _mm_mul_pd(_mm_loadu_pd(a + 4 * s + 2), _mm_load_pd(b + 4 * s + 2)));
  }
  const int64_t l = 4 * q;
  switch (r) {
    case 1: return ((Lo(x) + Lo(y)) + a[l] * b[l]) + (Hi(x) + Hi(y));
    case 2: return ((Lo(x) + Lo(y)) + a[l] * b[l]) + ((Hi(x) + Hi(y)) + a[l + 1] * b[l + 1]);
    case 3:
      y = _mm_add_pd(y, _mm_mul_pd(_mm_loadu_pd(a + l), _mm_load_pd(b + l)));
      x = _mm_add_sd(x, _mm_set_sd(a[l + 2] * b[l + 2]));
      [[fallthrough]];
    default: return (Lo(x) + Lo(y)) + (Hi(x) + Hi(y));
  }
}

// The last column, depth 128: pair t to S(t mod 3).
inline double LastColumn128(const double* a, const double* b, const double* c, bool acc) {
  __m128d s[3] = {Start(acc, c), _mm_setzero_pd(), _mm_setzero_pd()};
  for (int t = 0; t < 64; ++t) s[t % 3] = _mm_add_pd(s[t % 3], _mm_mul_pd(_mm_loadu_pd(a + 2 * t), _mm_load_pd(b + 2 * t)));
  return (Lo(s[0]) + (Lo(s[1]) + Lo(s[2]))) + (Hi(s[0]) + (Hi(s[1]) + Hi(s[2])));
}

constexpr int64_t kRowsAhead = 8;
// Up to this many columns B's pairs stay in L1 beside a row of A.
constexpr int64_t kFewColumns = 8;

// One row of op(A) (a stored column) against one column pair of B. `next`,
// when set, is a stored column of A read later from memory, a new stream lda
// apart: its lines are asked for one per four depth pairs so the requests
// never pile up.
template <bool kAcc>
inline void PairRow(const double* a, const double* bp, double* c0, double* c1, int64_t kb, const double* next) {
  const int64_t pairs = kb >> 1;
  __m128d x0 = Start(kAcc, c0), x1 = Start(kAcc, c1);
  for (int64_t t = 0; t < pairs; ++t) {
    if (next != nullptr && (t & 3) == 0) _mm_prefetch(reinterpret_cast<const char*>(next + 2 * t), _MM_HINT_T0);
    const __m128d av = _mm_loadu_pd(a + 2 * t);
    x0 = _mm_add_pd(x0, _mm_mul_pd(av, _mm_load_pd(bp + 4 * t)));
    x1 = _mm_add_pd(x1, _mm_mul_pd(av, _mm_load_pd(bp + 4 * t + 2)));
  }
  if (next != nullptr) _mm_prefetch(reinterpret_cast<const char*>(next + kb - 1), _MM_HINT_T0);
  if (kb & 1) {
    const double al = a[kb - 1];
    x0 = _mm_add_sd(x0, _mm_set_sd(al * bp[4 * pairs]));
    x1 = _mm_add_sd(x1, _mm_set_sd(al * bp[4 * pairs + 2]));
  }
  *c0 = Lo(x0) + Hi(x0);
  *c1 = Lo(x1) + Hi(x1);
}

inline double LastOf(const double* a, const double* bp, const double* c, bool acc, int64_t kb) {
  return kb == 128 ? LastColumn128(a, bp, c, acc) : LastColumn(a, bp, c, acc, kb);
}

template <bool kAcc, bool kAmd>
void Dot(QOR_MATRIX_KERNEL_ARGS) {
  double* pb = block->area[1];
  (kAmd ? &QORPackColPairsAmd : &QORPackColPairs)(pb, B, nb, kb, ldb);
  const int64_t qe = kb + (kb & 1);
  if (nb <= kFewColumns) {
    // Row by row: each stored column of A comes from memory once for all
    // the columns.
    for (int64_t i = 0; i < mb; ++i) {
      const double* a = A + i * lda;
      const double* next = i + kRowsAhead < mb ? a + kRowsAhead * lda : nullptr;
      int64_t j = 0;
      for (; j + 2 <= nb; j += 2, next = nullptr)
        PairRow<kAcc>(a, pb + j * qe, C + i + j * ldc, C + i + (j + 1) * ldc, kb, next);
      if (j < nb) {
        if (next != nullptr) _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
        C[i + j * ldc] = LastOf(a, pb + j * qe, C + i + j * ldc, kAcc, kb);
      }
    }
    return;
  }
  int64_t j = 0;
  for (; j + 2 <= nb; j += 2) {
    const double* bp = pb + j * qe;
    double* c0 = C + j * ldc;
    double* c1 = c0 + ldc;
    for (int64_t i = 0; i < mb; ++i) {
      const double* a = A + i * lda;
      // The first pair reads A from memory; later pairs find it in L2.
      const double* next = j == 0 && i + kRowsAhead < mb ? a + kRowsAhead * lda : nullptr;
      if (next == nullptr) _mm_prefetch(reinterpret_cast<const char*>(a + lda), _MM_HINT_T0);
      PairRow<kAcc>(a, bp, c0 + i, c1 + i, kb, next);
    }
  }
  if (j < nb) {
    const double* bp = pb + j * qe;
    double* c = C + j * ldc;
    for (int64_t i = 0; i < mb; ++i) c[i] = LastOf(A + i * lda, bp, c + i, kAcc, kb);
  }
}

}  // namespace

extern "C" QORMatrixKernelFunction QORMatrixKernel7Form(int amd, int accumulate) {
  if (amd != 0) return accumulate != 0 ? &Dot<true, true> : &Dot<false, true>;
  return accumulate != 0 ? &Dot<true, false> : &Dot<false, false>;
}
