// The float runs of QORWaveletRowOps.h eight samples at a time (256-bit
// adds, subtractions and products: per lane the operations of the scalar
// expressions, never fused). Built with -mavx and entered only when the
// processor has it; every function and type here is local to this file, so
// no shared inline code is emitted with AVX encodings.
#include <immintrin.h>

#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

#define QOR_WIDE_PS(op) _mm256_##op##_ps
#define QOR_WIDE_REG __m256
#define QOR_WIDE_LANES 8
#define QOR_WIDE_RUNS FloatRuns
#include "wavelet/transform/avx/QORWaveletFloatRuns.inc"
