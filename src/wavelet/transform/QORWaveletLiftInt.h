// Integer lifting line kernels of wavelet types 2 (reversible 5/3) and 4
// (S-transform), written once over a line accessor and a value type V whose
// sums wrap at 32 bits and whose halves and quarters truncate toward zero.
// Every step changes one parity from the other, so the inverse undoes it
// exactly even where a sum wraps.
#ifndef QOR_wavelet_transform_QORWaveletLiftInt_h
#define QOR_wavelet_transform_QORWaveletLiftInt_h

#include <cstddef>
#include <cstdint>

#include "wavelet/transform/QORWaveletLiftFloat.h"

namespace qor::wavelet {

// One 32-bit sample with wrapping sums (signed overflow is undefined in C++).
struct WrapInt {
  int32_t v;
  WrapInt() = default;
  constexpr explicit WrapInt(int32_t x) : v(x) {}
  friend WrapInt operator+(WrapInt a, WrapInt b) {
    return WrapInt(static_cast<int32_t>(static_cast<uint32_t>(a.v) + static_cast<uint32_t>(b.v)));
  }
  friend WrapInt operator-(WrapInt a, WrapInt b) {
    return WrapInt(static_cast<int32_t>(static_cast<uint32_t>(a.v) - static_cast<uint32_t>(b.v)));
  }
  friend WrapInt Half(WrapInt a) { return WrapInt(a.v / 2); }
  friend WrapInt Quarter(WrapInt a) { return WrapInt(a.v / 4); }
};

struct StridedIntLine {
  int32_t* p;
  ptrdiff_t stride;
  WrapInt get(ptrdiff_t i) const { return WrapInt(p[i * stride]); }
  void set(ptrdiff_t i, WrapInt v) const { p[i * stride] = v.v; }
};

namespace ilift {

template <bool Plus, class V, class X>
inline void Predict(const X& x, int32_t n) {
  for (int32_t i = 1; i + 1 < n; i += 2) {
    V t = Half(x.get(i - 1) + x.get(i + 1));
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  if ((n & 1) == 0) {
    V t = x.get(n - 2);
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

template <bool Plus, class V, class X>
inline void Update(const X& x, int32_t n) {
  const V two(2);
  for (int32_t i = 2; i + 1 < n; i += 2) {
    V t = Quarter(x.get(i - 1) + x.get(i + 1) + two);
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  V a = x.get(1);
  V t0 = Quarter(a + a + two);
  x.set(0, Plus ? x.get(0) + t0 : x.get(0) - t0);
  if (n & 1) {
    V b = x.get(n - 2);
    V t = Quarter(b + b + two);
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

template <bool Plus, class V, class X>
inline void SUpdate(const X& x, int32_t n) {
  for (int32_t i = 0; i + 1 < n; i += 2) {
    V t = Half(x.get(i + 1));
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  if (n & 1) {
    V t = Half(x.get(n - 2));
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

}  // namespace ilift

template <class V, class X>
inline void LeGallForwardInt(const X& x, int32_t n) {
  ilift::Predict<false, V>(x, n);
  ilift::Update<true, V>(x, n);
}

template <class V, class X>
inline void LeGallInverseInt(const X& x, int32_t n) {
  ilift::Update<false, V>(x, n);
  ilift::Predict<true, V>(x, n);
}

template <class V, class X>
inline void STransformForward(const X& x, int32_t n) {
  for (int32_t i = 1; i < n; i += 2) x.set(i, x.get(i) - x.get(i - 1));
  ilift::SUpdate<true, V>(x, n);
}

template <class V, class X>
inline void STransformInverse(const X& x, int32_t n) {
  ilift::SUpdate<false, V>(x, n);
  for (int32_t i = 1; i < n; i += 2) x.set(i, x.get(i) + x.get(i - 1));
}

using IntLineKernel = void (*)(int32_t* x, int32_t n, ptrdiff_t stride);
void LeGallForward32(int32_t* x, int32_t n, ptrdiff_t stride);
void LeGallInverse32(int32_t* x, int32_t n, ptrdiff_t stride);
void STransformForward32(int32_t* x, int32_t n, ptrdiff_t stride);
void STransformInverse32(int32_t* x, int32_t n, ptrdiff_t stride);

}  // namespace qor::wavelet

#endif
