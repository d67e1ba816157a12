/*
 * Replaces each full 2x2 block of an image in place by its extreme and three signed distances, or
 * puts the samples back. The four kernels run the blocks first, then the pairs that an odd last
 * row or column leaves over. Blocks and pairs share no sample, and the inverse finds the extreme's
 * place from the signs alone.
 */
#include "wavelet/transform/QORWaveletMinMax.h"

namespace qor::wavelet {

template <bool Max>
void MinMaxBlocks(float* x, int32_t w, int32_t h, ptrdiff_t stride, int32_t c0, bool inverse) {
  for (int32_t r = 0; r + 1 < h; r += 2) {
    float* top = x + r * stride;
    float* bottom = top + stride;
    for (int32_t c = c0; c + 1 < w; c += 2) {
      float a = top[c], b = top[c + 1], d = bottom[c], e = bottom[c + 1];
      if (inverse)
        BlockInverse<Max>(a, b, d, e, top[c], top[c + 1], bottom[c], bottom[c + 1]);
      else
        BlockForward<Max>(a, b, d, e, top[c], top[c + 1], bottom[c], bottom[c + 1]);
    }
  }
}

namespace {

// The sign of the distance tells where the extreme stood: for the minimum, (5, 3) becomes (3, -2),
// and PairInverse takes the -2 as a swap and gives back (5, 3).
template <bool Max>
void PairForward(float& first, float& second) {
  using namespace minmax;
  float f = first, s = second;
  if (Better<Max>(s, f)) {
    first = s;
    second = -Distance<Max>(f, s);
  } else {
    first = f;
    second = Distance<Max>(s, f);
  }
}

template <bool Max>
void PairInverse(float& first, float& second) {
  using namespace minmax;
  float e = first, d = second;
  if (d < 0.0f) {
    second = e;
    first = Restore<Max>(e, -d);
  } else {
    first = e;
    second = Restore<Max>(e, d);
  }
}

}  // namespace

// With both sides odd the corner sample has no partner and stays as it is: in a 5 x 3 region row 2
// pairs columns 0-1 and 2-3, column 4 pairs rows 0-1, and column 4 of row 2 is untouched.
template <bool Max>
void MinMaxPairs(float* x, int32_t w, int32_t h, ptrdiff_t stride, bool inverse) {
  auto pair = inverse ? PairInverse<Max> : PairForward<Max>;
  if (h & 1) {
    float* row = x + (h - 1) * stride;
    for (int32_t c = 0; c + 1 < w; c += 2) pair(row[c], row[c + 1]);
  }
  if (w & 1) {
    float* col = x + (w - 1);
    for (int32_t r = 0; r + 1 < h; r += 2) pair(col[r * stride], col[(r + 1) * stride]);
  }
}

template void MinMaxBlocks<false>(float*, int32_t, int32_t, ptrdiff_t, int32_t, bool);
template void MinMaxBlocks<true>(float*, int32_t, int32_t, ptrdiff_t, int32_t, bool);
template void MinMaxPairs<false>(float*, int32_t, int32_t, ptrdiff_t, bool);
template void MinMaxPairs<true>(float*, int32_t, int32_t, ptrdiff_t, bool);

void MinForward(float* x, int32_t w, int32_t h, ptrdiff_t s) {
  MinMaxBlocks<false>(x, w, h, s, 0, false);
  MinMaxPairs<false>(x, w, h, s, false);
}
void MinInverse(float* x, int32_t w, int32_t h, ptrdiff_t s) {
  MinMaxBlocks<false>(x, w, h, s, 0, true);
  MinMaxPairs<false>(x, w, h, s, true);
}
void MaxForward(float* x, int32_t w, int32_t h, ptrdiff_t s) {
  MinMaxBlocks<true>(x, w, h, s, 0, false);
  MinMaxPairs<true>(x, w, h, s, false);
}
void MaxInverse(float* x, int32_t w, int32_t h, ptrdiff_t s) {
  MinMaxBlocks<true>(x, w, h, s, 0, true);
  MinMaxPairs<true>(x, w, h, s, true);
}

}  // namespace qor::wavelet
