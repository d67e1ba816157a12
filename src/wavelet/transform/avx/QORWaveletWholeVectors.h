// The loop of the AVX runs over whole vectors (eight or sixteen lanes), for the value
// types of one file (V::Load, V::Store); included only by files built for
// the instruction set of their types, which are local to them.
#ifndef QOR_wavelet_transform_avx_QORWaveletWholeVectors_h
#define QOR_wavelet_transform_avx_QORWaveletWholeVectors_h

#include <cstdint>

namespace qor::wavelet::avx {

// x[j] = f(x[j], a[j], b[j]) for j below n rounded down to V::kLanes;
// returns that.
template <class V, class T, class F>
inline int32_t WholeVectors(T* x, const T* a, const T* b, int32_t n, F f) {
  constexpr int32_t k = V::kLanes;
  int32_t j = 0;
  for (; j + 2 * k <= n; j += 2 * k) {
    const V v0 = f(V::Load(x + j), V::Load(a + j), V::Load(b + j));
    const V v1 = f(V::Load(x + j + k), V::Load(a + j + k), V::Load(b + j + k));
    v0.Store(x + j);
    v1.Store(x + j + k);
  }
  if (j + k <= n) {
    f(V::Load(x + j), V::Load(a + j), V::Load(b + j)).Store(x + j);
    j += k;
  }
  return j;
}

}  // namespace qor::wavelet::avx

#endif
