// Float lifting twins, four lines per call.
#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

// The lambda takes its accessor as auto because OnFourLines passes one of two FourLines types:
// whole-vector loads when ls is 1, sample-by-sample gathering otherwise. For columns of an image,
// s is the row stride and ls is 1; for rows, s is 1 and ls is the row stride.
void Cdf97Forward0(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { Cdf97Forward<F4>(l, n, Cdf97::low0, Cdf97::high0); });
}
// The inverse twins fold the first delta step of x[n-2] into the low-pass
// factor; the last samples of a line may differ from the portable inverse in
// rounding.
void Cdf97Inverse0(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) {
    Cdf97Inverse<F4>(l, n, Cdf97::low0, Cdf97::high0, true, Cdf97::deltaLow0);
  });
}
// Runs the same template as type 0; only the pair of scaling factors differs.
void Cdf97Forward1(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { Cdf97Forward<F4>(l, n, Cdf97::low1, Cdf97::high1); });
}
// deltaLow1 has to be paired with low1, since the fold merges a delta step into that very factor.
void Cdf97Inverse1(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) {
    Cdf97Inverse<F4>(l, n, Cdf97::low1, Cdf97::high1, true, Cdf97::deltaLow1);
  });
}
// The remaining twins pass no factors, as their templates take only the accessor and the length.
void LeGallForward32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { LeGallForward<F4>(l, n); });
}
void LeGallInverse32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { LeGallInverse<F4>(l, n); });
}
void LeGallScaledForward32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { LeGallScaledForward<F4>(l, n); });
}
void LeGallScaledInverse32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { LeGallScaledInverse<F4>(l, n); });
}
void HaarForward32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { HaarForward<F4>(l, n); });
}
void HaarInverse32f(float* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<F4>(x, s, ls, [n](const auto& l) { HaarInverse<F4>(l, n); });
}

}  // namespace qor::wavelet::sse2
