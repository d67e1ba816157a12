/*
 * Binds the float lifting templates to plain float samples reached through a stride, so one kernel
 * serves rows and columns, in place. Each inverse undoes its forward's steps in reverse order, up
 * to rounding. Lines need two samples, as the mirrored ends read x[1] and x[n-2].
 */
#include "wavelet/transform/QORWaveletLiftFloat.h"

namespace qor::wavelet {

namespace {
inline StridedLine<float> Line(float* x, ptrdiff_t stride) { return {x, stride}; }
}  // namespace

void Cdf97Forward0(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Forward<float>(Line(x, s), n, Cdf97::low0, Cdf97::high0);
}
void Cdf97Inverse0(float* x, int32_t n, ptrdiff_t s) {
  // With folding off, the last even sample takes the ordinary scale and delta steps, and the 0.0f
  // is not read.
  Cdf97Inverse<float>(Line(x, s), n, Cdf97::low0, Cdf97::high0, false, 0.0f);
}
void Cdf97Forward1(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Forward<float>(Line(x, s), n, Cdf97::low1, Cdf97::high1);
}
void Cdf97Inverse1(float* x, int32_t n, ptrdiff_t s) {
  Cdf97Inverse<float>(Line(x, s), n, Cdf97::low1, Cdf97::high1, false, 0.0f);
}
void LeGallForward32f(float* x, int32_t n, ptrdiff_t s) { LeGallForward<float>(Line(x, s), n); }
void LeGallInverse32f(float* x, int32_t n, ptrdiff_t s) { LeGallInverse<float>(Line(x, s), n); }
void LeGallScaledForward32f(float* x, int32_t n, ptrdiff_t s) {
  LeGallScaledForward<float>(Line(x, s), n);
}
void LeGallScaledInverse32f(float* x, int32_t n, ptrdiff_t s) {
  LeGallScaledInverse<float>(Line(x, s), n);
}
void HaarForward32f(float* x, int32_t n, ptrdiff_t s) { HaarForward<float>(Line(x, s), n); }
void HaarInverse32f(float* x, int32_t n, ptrdiff_t s) { HaarInverse<float>(Line(x, s), n); }

}  // namespace qor::wavelet
