// 2x2 block minimum (type 5) and maximum (type 6) transforms: each block
// becomes its extreme and the distances of the other three samples from it,
// with signs that record where the extreme was. The block arithmetic is
// written once over a value type V (float, or four blocks in a vector) and
// a mask type; every candidate output is computed and the chosen one kept,
// which gives the bits of computing the chosen one alone.
#ifndef QOR_wavelet_transform_QORWaveletMinMax_h
#define QOR_wavelet_transform_QORWaveletMinMax_h

#include <cstddef>
#include <cstdint>

namespace qor::wavelet {

inline bool Less(float a, float b) { return a < b; }
inline float Select(bool m, float a, float b) { return m ? a : b; }
inline float Neg(float a) { return -a; }
inline bool MAnd(bool a, bool b) { return a && b; }
inline bool MAndNot(bool a, bool b) { return !a && b; }  // (not a) and b

namespace minmax {

// a strictly better than b: smaller for the minimum, larger for the maximum.
template <bool Max, class V>
inline auto Better(V a, V b) {
  return Max ? Less(b, a) : Less(a, b);
}

template <bool Max, class V>
inline V Distance(V v, V e) {
  return Max ? e - v : v - e;
}

template <bool Max, class V>
inline V Restore(V e, V d) {
  return Max ? e - d : e + d;
}

// k1..k3: masks of the extreme's index (k0 where none is set).
template <class M, class V>
inline V Pick(M k1, M k2, M k3, V a0, V a1, V a2, V a3) {
  return Select(k3, a3, Select(k2, a2, Select(k1, a1, a0)));
}

}  // namespace minmax

template <bool Max, class V>
inline void BlockForward(V s0, V s1, V s2, V s3, V& o0, V& o1, V& o2, V& o3) {
  using namespace minmax;
  auto mTop = Better<Max>(s1, s0);
  V top = Select(mTop, s1, s0);
  auto mBot = Better<Max>(s3, s2);
  V bot = Select(mBot, s3, s2);
  auto mB = Better<Max>(bot, top);
  V e = Select(mB, bot, top);
  auto k1 = MAndNot(mB, mTop), k2 = MAndNot(mBot, mB), k3 = MAnd(mB, mBot);
  V d0 = Distance<Max>(s0, e), d1 = Distance<Max>(s1, e);
  V d2 = Distance<Max>(s2, e), d3 = Distance<Max>(s3, e);
  o0 = e;
  o1 = Pick(k1, k2, k3, d1, d2, d3, d0);
  o2 = Pick(k1, k2, k3, d2, d3, Neg(d0), Neg(d1));
  o3 = Pick(k1, k2, k3, d3, Neg(d0), d1, Neg(d2));
}

template <bool Max, class V>
inline void BlockInverse(V e, V t, V b, V d, V& s0, V& s1, V& s2, V& s3) {
  using namespace minmax;
  const V zero(0.0f);
  auto p = Less(b, zero), q = Less(d, zero);
  auto k1 = MAndNot(p, q), k2 = MAndNot(q, p), k3 = MAnd(p, q);
  V rt = Restore<Max>(e, t);
  V rb = Restore<Max>(e, Select(p, Neg(b), b));
  V rd = Restore<Max>(e, Select(q, Neg(d), d));
  s0 = Pick(k1, k2, k3, e, rd, rb, rt);
  s1 = Pick(k1, k2, k3, rt, e, rd, rb);
  s2 = Pick(k1, k2, k3, rb, rt, e, rd);
  s3 = Pick(k1, k2, k3, rd, rb, rt, e);
}

// Portable pieces, shared with the vectorised twins: the blocks whose left
// column is at least c0, and the pairs of an odd last row or column.
template <bool Max>
void MinMaxBlocks(float* x, int32_t w, int32_t h, ptrdiff_t stride, int32_t c0, bool inverse);
template <bool Max>
void MinMaxPairs(float* x, int32_t w, int32_t h, ptrdiff_t stride, bool inverse);

// Block kernels: (x[0][0], W >= 2, H >= 2, row stride).
using BlockKernel = void (*)(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MinForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MinInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxForward(float* x, int32_t w, int32_t h, ptrdiff_t stride);
void MaxInverse(float* x, int32_t w, int32_t h, ptrdiff_t stride);

}  // namespace qor::wavelet

#endif
