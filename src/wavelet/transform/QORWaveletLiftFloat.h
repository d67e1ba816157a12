// Float lifting line kernels of wavelet types 0 to 4, written once over a
// line accessor X (get/set of sample i) and a value type V (float, or a
// vector of four floats holding four lines). Every sample goes through the
// same single-precision operations in the same order whatever V is, so the
// vectorised twins give the same bits as the portable kernels.
#ifndef QOR_wavelet_transform_QORWaveletLiftFloat_h
#define QOR_wavelet_transform_QORWaveletLiftFloat_h

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qor::wavelet {

// Lifting constants; each doubled value is exactly twice its constant so
// that x*2c gives the bits of (x + x)*c at the mirrored ends.
struct Cdf97 {
  static constexpr float alpha = 1.5861343f, alpha2 = 3.1722686f;
  static constexpr float beta = 0.052980117f, beta2 = 0.105960235f;
  static constexpr float gamma = 0.8829111f, gamma2 = 1.7658222f;
  static constexpr float delta = 0.44350687f, delta2 = 0.88701373f;
  static constexpr float low0 = 1.2301741f, high0 = 0.8128931f;
  static constexpr float low1 = 1.1496044f, high1 = 0.8698644f;
  // delta times the low-pass factor, as the vectorised inverse folds them.
  static constexpr float deltaLow0 = 0.54559064f, deltaLow1 = 0.5098575f;
};
static_assert(Cdf97::alpha2 == 2.0f * Cdf97::alpha && Cdf97::beta2 == 2.0f * Cdf97::beta &&
              Cdf97::gamma2 == 2.0f * Cdf97::gamma && Cdf97::delta2 == 2.0f * Cdf97::delta);
static_assert(Cdf97::deltaLow0 == Cdf97::delta * Cdf97::low0 &&
              Cdf97::deltaLow1 == Cdf97::delta * Cdf97::low1);

// Scalar accessor: one line through a stride.
template <class T>
struct StridedLine {
  T* p;
  ptrdiff_t stride;
  T get(ptrdiff_t i) const { return p[i * stride]; }
  void set(ptrdiff_t i, T v) const { p[i * stride] = v; }
};

namespace lift {

// Odd samples from their even neighbours: x[i] +-= (x[i-1] + x[i+1]) * c.
template <bool Plus, class V, class X>
inline void OddStep(const X& x, int32_t n, float c, float c2) {
  const V vc(c);
  for (int32_t i = 1; i + 1 < n; i += 2) {
    V t = (x.get(i - 1) + x.get(i + 1)) * vc;
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  if ((n & 1) == 0) {
    V t = x.get(n - 2) * V(c2);
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

// Even samples from their odd neighbours, x[-1] mirrored to x[1].
template <bool Plus, class V, class X>
inline void EvenStep(const X& x, int32_t n, float c, float c2) {
  const V vc(c);
  for (int32_t i = 2; i + 1 < n; i += 2) {
    V t = (x.get(i - 1) + x.get(i + 1)) * vc;
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  const V vc2(c2);
  V t0 = x.get(1) * vc2;
  x.set(0, Plus ? x.get(0) + t0 : x.get(0) - t0);
  if (n & 1) {
    V t = x.get(n - 2) * vc2;
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

template <class V, class X>
inline void Scale(const X& x, int32_t n, float even, float odd) {
  const V ve(even), vo(odd);
  for (int32_t i = 0; i < n; i += 2) x.set(i, x.get(i) * ve);
  for (int32_t i = 1; i < n; i += 2) x.set(i, x.get(i) * vo);
}

// The 5/3 predict: halves of the neighbour sums, the mirrored end taking
// x[n-2] itself.
template <bool Plus, class V, class X>
inline void Predict53(const X& x, int32_t n) {
  const V half(0.5f);
  for (int32_t i = 1; i + 1 < n; i += 2) {
    V t = (x.get(i - 1) + x.get(i + 1)) * half;
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  if ((n & 1) == 0) {
    V t = x.get(n - 2);
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

// The float 5/3 update keeps the integer form's rounding offset of 2.
template <bool Plus, class V, class X>
inline void Update53Offset(const X& x, int32_t n) {
  const V quarter(0.25f), two(2.0f);
  for (int32_t i = 2; i + 1 < n; i += 2) {
    V t = ((x.get(i - 1) + x.get(i + 1)) + two) * quarter;
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  V a = x.get(1);
  V t0 = ((a + a) + two) * quarter;
  x.set(0, Plus ? x.get(0) + t0 : x.get(0) - t0);
  if (n & 1) {
    V b = x.get(n - 2);
    V t = ((b + b) + two) * quarter;
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

// Haar: the even sample from its right partner; an unpaired last sample
// takes the high-pass sample before it.
template <bool Plus, class V, class X>
inline void HaarUpdate(const X& x, int32_t n) {
  const V half(0.5f);
  for (int32_t i = 0; i + 1 < n; i += 2) {
    V t = x.get(i + 1) * half;
    x.set(i, Plus ? x.get(i) + t : x.get(i) - t);
  }
  if (n & 1) {
    V t = x.get(n - 2) * half;
    x.set(n - 1, Plus ? x.get(n - 1) + t : x.get(n - 1) - t);
  }
}

inline float Sqrt2() { return std::sqrt(2.0f); }

}  // namespace lift

template <class V, class X>
inline void Cdf97Forward(const X& x, int32_t n, float low, float high) {
  lift::OddStep<false, V>(x, n, Cdf97::alpha, Cdf97::alpha2);
  lift::EvenStep<false, V>(x, n, Cdf97::beta, Cdf97::beta2);
  lift::OddStep<true, V>(x, n, Cdf97::gamma, Cdf97::gamma2);
  lift::EvenStep<true, V>(x, n, Cdf97::delta, Cdf97::delta2);
  lift::Scale<V>(x, n, low, high);
}

// foldedEnd: the vectorised twin's treatment of the last even sample of an
// even line, computed from the stored samples with delta folded into the
// low-pass factor (deltaLow).
template <class V, class X>
inline void Cdf97Inverse(const X& x, int32_t n, float low, float high, bool foldedEnd,
                         float deltaLow) {
  foldedEnd = foldedEnd && n >= 4 && (n & 1) == 0;
  V end(0.0f);
  if (foldedEnd) end = x.get(n - 2) * V(high) - (x.get(n - 1) + x.get(n - 3)) * V(deltaLow);
  lift::Scale<V>(x, n, high, low);
  lift::EvenStep<false, V>(x, n, Cdf97::delta, Cdf97::delta2);
  if (foldedEnd) x.set(n - 2, end);
  lift::OddStep<false, V>(x, n, Cdf97::gamma, Cdf97::gamma2);
  lift::EvenStep<true, V>(x, n, Cdf97::beta, Cdf97::beta2);
  lift::OddStep<true, V>(x, n, Cdf97::alpha, Cdf97::alpha2);
}

template <class V, class X>
inline void LeGallForward(const X& x, int32_t n) {
  lift::Predict53<false, V>(x, n);
  lift::Update53Offset<true, V>(x, n);
}

template <class V, class X>
inline void LeGallInverse(const X& x, int32_t n) {
  lift::Update53Offset<false, V>(x, n);
  lift::Predict53<true, V>(x, n);
}

template <class V, class X>
inline void LeGallScaledForward(const X& x, int32_t n) {
  const float s = lift::Sqrt2(), k = 1.0f / s;
  lift::Predict53<false, V>(x, n);
  lift::EvenStep<true, V>(x, n, 0.25f, 0.5f);
  lift::Scale<V>(x, n, s, k);
}

template <class V, class X>
inline void LeGallScaledInverse(const X& x, int32_t n) {
  const float s = lift::Sqrt2(), k = 1.0f / s;
  lift::Scale<V>(x, n, k, s);
  lift::EvenStep<false, V>(x, n, 0.25f, 0.5f);
  lift::Predict53<true, V>(x, n);
}

template <class V, class X>
inline void HaarForward(const X& x, int32_t n) {
  const float s = lift::Sqrt2(), k = 1.0f / s;
  for (int32_t i = 1; i < n; i += 2) x.set(i, x.get(i) - x.get(i - 1));
  lift::HaarUpdate<true, V>(x, n);
  lift::Scale<V>(x, n, s, k);
}

template <class V, class X>
inline void HaarInverse(const X& x, int32_t n) {
  const float s = lift::Sqrt2(), k = 1.0f / s;
  lift::Scale<V>(x, n, k, s);
  lift::HaarUpdate<false, V>(x, n);
  for (int32_t i = 1; i < n; i += 2) x.set(i, x.get(i - 1) + x.get(i));
}

// Portable line kernels: (x[0], n >= 2, stride in samples).
using FloatLineKernel = void (*)(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Forward0(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse0(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Forward1(float* x, int32_t n, ptrdiff_t stride);
void Cdf97Inverse1(float* x, int32_t n, ptrdiff_t stride);
void LeGallForward32f(float* x, int32_t n, ptrdiff_t stride);
void LeGallInverse32f(float* x, int32_t n, ptrdiff_t stride);
void LeGallScaledForward32f(float* x, int32_t n, ptrdiff_t stride);
void LeGallScaledInverse32f(float* x, int32_t n, ptrdiff_t stride);
void HaarForward32f(float* x, int32_t n, ptrdiff_t stride);
void HaarInverse32f(float* x, int32_t n, ptrdiff_t stride);

}  // namespace qor::wavelet

#endif
