// What the wide runs share: a vector of lanes over one instruction set's
// register (Isa: Reg, Elem, kLanes and its broadcast, load, store, add,
// subtract and multiply), and the loop over whole vectors. Included only by
// files built for that instruction set, whose Isa types are local to them,
// so every instantiation is too.
#ifndef QOR_wavelet_transform_avx_QORWaveletWholeVectors_h
#define QOR_wavelet_transform_avx_QORWaveletWholeVectors_h

#include <cstdint>

#include "wavelet/transform/QORWaveletRowOps.h"

namespace qor::wavelet::avx {

template <class Isa>
struct Lanes {
  using Reg = typename Isa::Reg;
  using Elem = typename Isa::Elem;
  static constexpr int32_t kLanes = Isa::kLanes;
  Reg v;
  explicit Lanes(Reg x) : v(x) {}
  explicit Lanes(Elem c) : v(Isa::Set(c)) {}
  static Lanes Load(const Elem* p) { return Lanes(Isa::Load(p)); }
  void Store(Elem* p) const { Isa::Store(p, v); }
  friend Lanes operator+(Lanes a, Lanes b) { return Lanes(Isa::Add(a.v, b.v)); }
  friend Lanes operator-(Lanes a, Lanes b) { return Lanes(Isa::Sub(a.v, b.v)); }
  friend Lanes operator*(Lanes a, Lanes b) { return Lanes(Isa::Mul(a.v, b.v)); }
};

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

// The whole vectors of a float or an integer run of op.
template <class V>
inline int32_t FloatRunsWith(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  int32_t done = 0;
  runs::ForFloat(op, [&](auto f) { done = WholeVectors<V>(x, a, b, n, f); });
  return done;
}

template <class V>
inline int32_t IntRunsWith(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n) {
  int32_t done = 0;
  runs::ForInt(op, [&](auto f) { done = WholeVectors<V>(x, a, b, n, f); });
  return done;
}

}  // namespace qor::wavelet::avx

#endif
