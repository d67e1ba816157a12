// The AVX twins of the transform's runs, and the processor checks that
// guard them.
#ifndef QOR_wavelet_transform_avx_QORWaveletAvx_h
#define QOR_wavelet_transform_avx_QORWaveletAvx_h

#include <cstdint>

#include "wavelet/transform/QORWaveletRowOps.h"

namespace qor::wavelet::avx {

// True when the processor and the system support 256-bit AVX registers
// (the float runs), and AVX2 on them (the integer runs).
bool Usable();
bool Usable2();
// AVX-512F with the system saving its registers (sixteen-lane float runs).
bool Usable512();

// The whole vectors of a float run (n rounded down to a multiple of 8);
// returns how many samples it did, the caller does the rest.
int32_t FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n);
int32_t IntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n);
// The same with sixteen lanes (n rounded down to a multiple of 16).
int32_t FloatRuns16(const RunOp& op, float* x, const float* a, const float* b, int32_t n);

}  // namespace qor::wavelet::avx

#endif
