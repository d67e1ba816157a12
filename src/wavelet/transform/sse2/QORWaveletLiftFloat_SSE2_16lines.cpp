// Float lifting twins on sixteen adjacent lines (a strip of sixteen columns
// whose samples lie 16 floats apart): four vectors per sample, so each
// lifting step walks the strip once and has four independent sums in flight.
// Each lane runs the portable template's operations, as in the four-line
// twins.
#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

namespace {

// One sample position across sixteen columns: a holds columns 0 to 3, b 4 to 7, c 8 to 11 and d 12
// to 15. The arithmetic never mixes lanes, so the kernel templates can use it wherever they would
// use a single value.
struct F16 {
  F4 a, b, c, d;
  F16() = default;
  F16(F4 a_, F4 b_, F4 c_, F4 d_) : a(a_), b(b_), c(c_), d(d_) {}
  // Broadcasts one lifting or scaling constant to all sixteen lanes.
  explicit F16(float k) : a(k), b(k), c(k), d(k) {}
  friend F16 operator+(const F16& x, const F16& y) { return {x.a + y.a, x.b + y.b, x.c + y.c, x.d + y.d}; }
  friend F16 operator-(const F16& x, const F16& y) { return {x.a - y.a, x.b - y.b, x.c - y.c, x.d - y.d}; }
  friend F16 operator*(const F16& x, const F16& y) { return {x.a * y.a, x.b * y.b, x.c * y.c, x.d * y.d}; }
};

// Line accessor for the kernel templates. Sample i starts at p + i * stride and covers sixteen
// adjacent floats, so with a stride of 16 sample 3 is floats 48 to 63. A stride below 16 would
// make neighbouring samples overlap.
struct SixteenLines {
  float* p;
  ptrdiff_t stride;
  F16 get(ptrdiff_t i) const {
    const float* q = p + i * stride;
    return {F4(_mm_loadu_ps(q)), F4(_mm_loadu_ps(q + 4)), F4(_mm_loadu_ps(q + 8)), F4(_mm_loadu_ps(q + 12))};
  }
  // Writes the vectors back in the order get reads them; a column would otherwise change lanes
  // between lifting steps.
  void set(ptrdiff_t i, const F16& v) const {
    float* q = p + i * stride;
    _mm_storeu_ps(q, v.a.v), _mm_storeu_ps(q + 4, v.b.v), _mm_storeu_ps(q + 8, v.c.v), _mm_storeu_ps(q + 12, v.d.v);
  }
};

}  // namespace

void Cdf97Forward0x16(float* x, int32_t n, ptrdiff_t s) { Cdf97Forward<F16>(SixteenLines{x, s}, n, Cdf97::low0, Cdf97::high0); }
void Cdf97Forward1x16(float* x, int32_t n, ptrdiff_t s) { Cdf97Forward<F16>(SixteenLines{x, s}, n, Cdf97::low1, Cdf97::high1); }
// The true flag selects the folded inverse, and deltaLow0 is the combined factor that goes with
// low0.
void Cdf97Inverse0x16(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Inverse<F16>(SixteenLines{x, s}, n, Cdf97::low0, Cdf97::high0, true, Cdf97::deltaLow0);
}
void Cdf97Inverse1x16(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Inverse<F16>(SixteenLines{x, s}, n, Cdf97::low1, Cdf97::high1, true, Cdf97::deltaLow1);
}
// The fold is switched off here and 0 stands in for the combined factor, which keeps the rounding
// of the portable inverse.
void Cdf97Inverse0Unfoldedx16(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Inverse<F16>(SixteenLines{x, s}, n, Cdf97::low0, Cdf97::high0, false, 0.0f);
}
void Cdf97Inverse1Unfoldedx16(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Inverse<F16>(SixteenLines{x, s}, n, Cdf97::low1, Cdf97::high1, false, 0.0f);
}
void LeGallForward32fx16(float* x, int32_t n, ptrdiff_t s) { LeGallForward<F16>(SixteenLines{x, s}, n); }
void LeGallInverse32fx16(float* x, int32_t n, ptrdiff_t s) { LeGallInverse<F16>(SixteenLines{x, s}, n); }
void LeGallScaledForward32fx16(float* x, int32_t n, ptrdiff_t s) { LeGallScaledForward<F16>(SixteenLines{x, s}, n); }
void LeGallScaledInverse32fx16(float* x, int32_t n, ptrdiff_t s) { LeGallScaledInverse<F16>(SixteenLines{x, s}, n); }
void HaarForward32fx16(float* x, int32_t n, ptrdiff_t s) { HaarForward<F16>(SixteenLines{x, s}, n); }
void HaarInverse32fx16(float* x, int32_t n, ptrdiff_t s) { HaarInverse<F16>(SixteenLines{x, s}, n); }

}  // namespace qor::wavelet::sse2
