// The SSE2 twins of the portable kernels. Line twins transform four lines at
// once (lane j starts lineStep samples after lane j - 1), each lane with the
// portable kernel's operations; block twins take four blocks of a row pair
// at once. SSE2 is part of every x86-64 processor: no check is needed.
#ifndef QOR_wavelet_transform_sse2_QORWaveletSse2_h
#define QOR_wavelet_transform_sse2_QORWaveletSse2_h

#include <cstddef>
#include <cstdint>

#include "wavelet/transform/QORWaveletRowOps.h"

namespace qor::wavelet::sse2 {

using FloatLines4 = void (*)(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
using IntLines4 = void (*)(int32_t* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);

void Cdf97Forward0(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
void Cdf97Inverse0(float* x, int32_t n, ptrdiff_t stride, ptrdiff_t lineStep);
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

// The runs of QORWaveletRowOps.h, four samples at a time.
void FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n);
void IntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n);

// A row of n samples into its even samples, then its odd ones (out holds
// (n + 1) / 2 and then n / 2 samples), and back.
void SplitRow(const float* in, int32_t n, float* out);
void SplitRow(const int32_t* in, int32_t n, int32_t* out);
void JoinRow(const float* in, int32_t n, float* out);
void JoinRow(const int32_t* in, int32_t n, int32_t* out);

// Block twins: the same signature and results as the portable block kernels.
void MinForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MinInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);

}  // namespace qor::wavelet::sse2

#endif
