// The loop of the AVX runs over whole eight-lane vectors, for the value
// types of one file (V::Load, V::Store); included only by files built for
// the instruction set of their types, which are local to them.
#ifndef QOR_wavelet_transform_avx_QORWaveletWholeVectors_h
#define QOR_wavelet_transform_avx_QORWaveletWholeVectors_h

#include <cstdint>

namespace qor::wavelet::avx {

// x[j] = f(x[j], a[j], b[j]) for j below n rounded down to 8; returns that.
template <class V, class T, class F>
inline int32_t WholeVectors(T* x, const T* a, const T* b, int32_t n, F f) {
  int32_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const V v0 = f(V::Load(x + j), V::Load(a + j), V::Load(b + j));
    const V v1 = f(V::Load(x + j + 8), V::Load(a + j + 8), V::Load(b + j + 8));
    v0.Store(x + j);
    v1.Store(x + j + 8);
  }
  if (j + 8 <= n) {
    f(V::Load(x + j), V::Load(a + j), V::Load(b + j)).Store(x + j);
    j += 8;
  }
  return j;
}

}  // namespace qor::wavelet::avx

#endif
