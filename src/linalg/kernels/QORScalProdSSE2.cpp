// Dot products with several 2-lane accumulators. The summation order follows
// the alignment of the data, so results equal the dot product up to rounding.
#include <emmintrin.h>

#include <initializer_list>

#include "QORMathematics/QORMathDotProducts.h"
#include "linalg/kernels/QORKernelState.h"

namespace {

// Computes one dot product, x with a stride, or adds two dot products sharing x onto a caller's
// pair. The single form first makes y 16-byte aligned, which the accumulator loop needs for its
// loads, then picks accumulator count and step from the stride and the alignment of x. The double
// form uses unaligned loads throughout.
inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// _mm_set_pd takes the high lane first, so x[0] lands in the low lane, matching y[0].
inline __m128d Pair(const double* x, int64_t incx) {
  return incx == 1 ? _mm_loadu_pd(x) : _mm_set_pd(x[incx], x[0]);
}

// Sum of x[i*incx]*y[i] over n elements into kAcc accumulators, kStep elements
// per loop step, then tails of 8 (up to twice), 4, 2 and 1.
template <int kAcc, int kStep>
double Accumulate(const double* x, const double* y, int64_t n, int64_t incx, double start) {
  __m128d acc[kAcc];
  for (int a = 0; a < kAcc; ++a) acc[a] = _mm_setzero_pd();
  // The already summed part enters in the low lane of one accumulator, so it is counted once.
  acc[0] = _mm_set_sd(start);
  int64_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    _mm_prefetch(reinterpret_cast<const char*>(y + i) + 128, _MM_HINT_T2);
    // With a step of 18 and five accumulators, nine pairs go round: the first four take two each,
    // the fifth one.
    for (int v = 0; v < kStep / 2; ++v)
      acc[v % kAcc] = _mm_add_pd(acc[v % kAcc], _mm_mul_pd(Pair(x + (i + 2 * v) * incx, incx), _mm_load_pd(y + i + 2 * v)));
  }
  // A step of 20 can leave 19 elements: 8, 8, 2, then the single; hence the repeated 8.
  for (int block : {8, 8, 4, 2})
    if (i + block <= n) {
      for (int v = 0; v < block / 2; ++v)
        acc[v % kAcc] = _mm_add_pd(acc[v % kAcc], _mm_mul_pd(Pair(x + (i + 2 * v) * incx, incx), _mm_load_pd(y + i + 2 * v)));
      i += block;
    }
  if (i < n) acc[0] = _mm_add_sd(acc[0], _mm_set_sd(x[i * incx] * y[i]));
  __m128d sum = _mm_add_pd(acc[0], acc[1]);
  if (kAcc >= 4) sum = _mm_add_pd(sum, _mm_add_pd(acc[2], acc[3]));
  if (kAcc == 5) sum = _mm_add_pd(sum, acc[4]);
  return _mm_cvtsd_f64(sum) + _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
}

}  // namespace

QOR_EXTERN_C double QORScalProdMono(double* x, double* y, int64_t n, int64_t incx) {
  if (n <= 0) return 0.0;
  double start = 0.0;
  // The first product is taken alone and x moves by its own stride, keeping the elements matched.
  if (!Aligned16(y)) {
    start = x[0] * y[0];
    x += incx, y += 1, n -= 1;
    if (n == 0) return start;
  }
  if (incx != 1) return Accumulate<4, 16>(x, y, n, incx, start);
  if (!Aligned16(x)) return Accumulate<5, 18>(x, y, n, 1, start);
  // Compared after the leading element, which moves both pointers equally at stride 1, so a vector
  // times itself is still recognised.
  if (x == y) return Accumulate<5, 20>(x, y, n, 1, start);
  return Accumulate<4, 16>(x, y, n, 1, start);
}

QOR_EXTERN_C void QORScalProdBi64(double* x, double* y1, double* y2, double* pair, uint32_t n) {
  if (n == 0) return;
  // The incoming pair seeds the sums, so results accumulate across calls; n of zero leaves it
  // unchanged.
  __m128d s1 = _mm_set_sd(pair[0]), s2 = _mm_set_sd(pair[1]);
  int64_t i = 0;
  // One element singly when it brings the data to a 16-byte boundary.
  const bool sameAlignment = Aligned16(y1) == Aligned16(y2);
  // Differently aligned y1 and y2 cannot both be brought to a boundary, so x decides instead.
  if ((sameAlignment && !Aligned16(y1)) || (!sameAlignment && !Aligned16(x))) {
    s1 = _mm_add_sd(s1, _mm_set_sd(x[0] * y1[0]));
    s2 = _mm_add_sd(s2, _mm_set_sd(x[0] * y2[0]));
    i = 1;
  }
  const char* ahead = reinterpret_cast<const char*>(x);
  for (; i + 8 <= int64_t(n); i += 8) {
    _mm_prefetch(ahead + 8 * i + QORLinearPrefetch, _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(y1 + i) + QORLinearPrefetch, _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(y2 + i) + QORLinearPrefetch, _MM_HINT_NTA);
    for (int v = 0; v < 8; v += 2) {
      const __m128d xv = _mm_loadu_pd(x + i + v);
      s1 = _mm_add_pd(s1, _mm_mul_pd(xv, _mm_loadu_pd(y1 + i + v)));
      s2 = _mm_add_pd(s2, _mm_mul_pd(xv, _mm_loadu_pd(y2 + i + v)));
    }
  }
  // At most 7 remain: 7 goes as 6 and 1, 5 as 4 and 1.
  for (int block : {6, 4, 2})
    if (i + block <= int64_t(n)) {
      for (int v = 0; v < block; v += 2) {
        const __m128d xv = _mm_loadu_pd(x + i + v);
        s1 = _mm_add_pd(s1, _mm_mul_pd(xv, _mm_loadu_pd(y1 + i + v)));
        s2 = _mm_add_pd(s2, _mm_mul_pd(xv, _mm_loadu_pd(y2 + i + v)));
      }
      i += block;
    }
  if (i < int64_t(n)) {
    s1 = _mm_add_sd(s1, _mm_set_sd(x[i] * y1[i]));
    s2 = _mm_add_sd(s2, _mm_set_sd(x[i] * y2[i]));
  }
  const double r1 = _mm_cvtsd_f64(s1) + _mm_cvtsd_f64(_mm_unpackhi_pd(s1, s1));
  const double r2 = _mm_cvtsd_f64(s2) + _mm_cvtsd_f64(_mm_unpackhi_pd(s2, s2));
  _mm_storeu_pd(pair, _mm_set_pd(r2, r1));  // the pair need not be 16-byte aligned
}
