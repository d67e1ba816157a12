// The SSE2 twins of the portable kernels. Line twins transform four lines at
// once (lane j starts lineStep samples after lane j - 1), each lane with the
// portable kernel's operations; block twins take four blocks of a row pair
// at once. SSE2 is part of every x86-64 processor: no check is needed.
#ifndef QOR_wavelet_transform_sse2_QORWaveletSse2_h
#define QOR_wavelet_transform_sse2_QORWaveletSse2_h

#include <cstddef>
#include <cstdint>

namespace qor::wavelet::sse2 {

using FloatLines4 = void (*)(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
using IntLines4 = void (*)(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);

void Cdf97Forward0(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void Cdf97Inverse0(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
// Without the folded end step: the portable inverse's bits.
void Cdf97Inverse0Unfolded(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void Cdf97Inverse1Unfolded(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void Cdf97Forward1(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void Cdf97Inverse1(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void LeGallForward32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void LeGallInverse32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void LeGallScaledForward32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void LeGallScaledInverse32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void HaarForward32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void HaarInverse32f(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);

void LeGallForward32(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void LeGallInverse32(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void STransformForward32(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void STransformInverse32(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);

// Sixteen adjacent lines whose samples lie stride floats apart (the strip
// road's scratch); the same bits as four four-line calls.
using FloatLines16 = void (*)(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Forward0x16(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Forward1x16(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse0x16(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse1x16(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse0Unfoldedx16(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse1Unfoldedx16(float* x, int32_t n, ptrdiff_t stride);
void LeGallForward32fx16(float* x, int32_t n, ptrdiff_t stride);
void LeGallInverse32fx16(float* x, int32_t n, ptrdiff_t stride);
void LeGallScaledForward32fx16(float* x, int32_t n, ptrdiff_t stride);
void LeGallScaledInverse32fx16(float* x, int32_t n, ptrdiff_t stride);
void HaarForward32fx16(float* x, int32_t n, ptrdiff_t stride);
void HaarInverse32fx16(float* x, int32_t n, ptrdiff_t stride);

// Block twins: the same signature and results as the portable block kernels.
void MinForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MinInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);

}  // namespace qor::wavelet::sse2

#endif
