// Side of a level region, shared by the transform, the coders and the
// quantisation, so that all three cut an image into the same levels.
#ifndef QOR_wavelet_transform_QORWaveletLevels_h
#define QOR_wavelet_transform_QORWaveletLevels_h

#include <cstdint>

namespace qor::wavelet {

// ceil(size / 2^level): the arithmetic shift plus one when a low bit is
// lost. The shift count is taken modulo 32, as the stored streams were made
// (the transform itself never asks for a level of 32 or more).
inline int32_t LevelSide(int32_t size, int32_t level) {
  const unsigned sh = static_cast<unsigned>(level) & 31u;
  const uint32_t lowMask = sh ? ((1u << sh) - 1u) : 0u;
  return (size >> sh) + ((static_cast<uint32_t>(size) & lowMask) ? 1 : 0);
}

}  // namespace qor::wavelet

#endif
