// The float runs of QORWaveletRowOps.h sixteen samples at a time (512-bit
// operations, per lane those of the scalar expressions, never fused). Built
// with -mavx512f and entered only when the processor and the system have it;
// every function and type here is local to this file.
#include <immintrin.h>

#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

#define QOR_WIDE_PS(op) _mm512_##op##_ps
#define QOR_WIDE_REG __m512
#define QOR_WIDE_LANES 16
#define QOR_WIDE_RUNS FloatRuns16
#include "wavelet/transform/avx/QORWaveletFloatRuns.inc"
