// Min-max block twins: four 2x2 blocks of a row pair per step (eight
// columns), split into even and odd columns by shuffles.
#include "wavelet/transform/QORWaveletMinMax.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

namespace {

// Samples p0 to p7 become even = p0 p2 p4 p6 and odd = p1 p3 p5 p7, so lane k of each belongs to
// block k.
inline void Split(const float* p, F4& even, F4& odd) {
  __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
  even = F4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  odd = F4(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Undoes Split by interleaving: even0 odd0 even1 odd1 go to the first four floats, the rest to the
// next four.
inline void Join(float* p, F4 even, F4 odd) {
  _mm_storeu_ps(p, _mm_unpacklo_ps(even.v, odd.v));
  _mm_storeu_ps(p + 4, _mm_unpackhi_ps(even.v, odd.v));
}

template <bool Max>
void Region(float* x, int32_t w, int32_t h, ptrdiff_t stride, bool inverse) {
  // Columns covered by whole steps of eight: w = 21 gives 16.
  const int32_t wide = w & ~7;
  // An odd last row has no partner and is not visited here.
  for (int32_t r = 0; r + 1 < h; r += 2) {
    float* top = x + r * stride;
    float* bottom = top + stride;
    for (int32_t c = 0; c < wide; c += 8) {
      F4 s0, s1, s2, s3, o0, o1, o2, o3;
      // All four vectors are read before either Join writes, so the blocks can be transformed in
      // place.
      Split(top + c, s0, s1);
      Split(bottom + c, s2, s3);
      if (inverse)
        BlockInverse<Max>(s0, s1, s2, s3, o0, o1, o2, o3);
      else
        BlockForward<Max>(s0, s1, s2, s3, o0, o1, o2, o3);
      Join(top + c, o0, o1);
      Join(bottom + c, o2, o3);
    }
  }
  // Takes the blocks from column wide on, where the vector loop stopped.
  MinMaxBlocks<Max>(x, w, h, stride, wide, inverse);
  // Gets the whole region without wide, because the block loop never touches an odd last row or
  // column.
  MinMaxPairs<Max>(x, w, h, stride, inverse);
}

}  // namespace

void MinForward(float* x, int32_t w, int32_t h, ptrdiff_t s) { Region<false>(x, w, h, s, false); }
void MinInverse(float* x, int32_t w, int32_t h, ptrdiff_t s) { Region<false>(x, w, h, s, true); }
void MaxForward(float* x, int32_t w, int32_t h, ptrdiff_t s) { Region<true>(x, w, h, s, false); }
void MaxInverse(float* x, int32_t w, int32_t h, ptrdiff_t s) { Region<true>(x, w, h, s, true); }

}  // namespace qor::wavelet::sse2
