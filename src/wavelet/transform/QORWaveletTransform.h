// The multi-level 2D transform driver behind the exported transform members
// of QORWaveletCompression: which levels run, the region of each level, the
// row and column passes, the rearrangement into sub-bands and the choice of
// the portable or the SSE2 kernels.
#ifndef QOR_wavelet_transform_QORWaveletTransform_h
#define QOR_wavelet_transform_QORWaveletTransform_h

#include <cstdint>

#include "wavelet/transform/QORWaveletLevels.h"

namespace qor::wavelet {

// Auto takes the line road (QORWaveletLineRoad.h) for every image, with the
// AVX or SSE2 runs; only a 16-byte aligned square image of power-of-two side
// gets the folded type 0 and 1 inverse end on its lines of 8 samples or more,
// as the four-line twins have always given it; all others get the portable
// bits. Portable and Sse2 run the line-by-line road with the portable kernels
// or with the four-line twins (folded), so tests and benchmarks may force
// either on any image.
enum class Road { Auto, Portable, Sse2 };

// Smallest L with 2^L >= max(width, height); 0 for a 1 x 1 image.
uint32_t LevelCount(int32_t width, int32_t height);

// Returns false for an unsupported type (float: 0..6, int: 2 and 4), a null
// image, or scratch memory that cannot be had; the image is then untouched.
bool TransformFloat(float* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                    int32_t toLevel, bool inverse, Road road = Road::Auto);
bool TransformInt(int32_t* image, int32_t width, int32_t height, int32_t type, int32_t fromLevel,
                  int32_t toLevel, bool inverse, Road road = Road::Auto);

}  // namespace qor::wavelet

#endif
