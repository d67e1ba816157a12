// Four-lane SSE2 value types for the kernel templates: F4 stands for four
// floats, I4 for four wrapping 32-bit integers, each lane one line or one
// block. Their operations are the lane-wise forms of the scalar ones
// (IEEE single operations, wrapping sums, truncating halves and quarters).
#ifndef QOR_wavelet_transform_sse2_QORWaveletSse2Vec_h
#define QOR_wavelet_transform_sse2_QORWaveletSse2Vec_h

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qor::wavelet {

struct F4 {
  __m128 v;
  F4() = default;
  explicit F4(__m128 x) : v(x) {}
  explicit F4(float c) : v(_mm_set1_ps(c)) {}
  friend F4 operator+(F4 a, F4 b) { return F4(_mm_add_ps(a.v, b.v)); }
  friend F4 operator-(F4 a, F4 b) { return F4(_mm_sub_ps(a.v, b.v)); }
  friend F4 operator*(F4 a, F4 b) { return F4(_mm_mul_ps(a.v, b.v)); }
};

struct M4 {
  __m128 m;
};

inline M4 Less(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline F4 Select(M4 m, F4 a, F4 b) {
  return F4(_mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v)));
}
inline F4 Neg(F4 a) { return F4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }
inline M4 MAnd(M4 a, M4 b) { return {_mm_and_ps(a.m, b.m)}; }
inline M4 MAndNot(M4 a, M4 b) { return {_mm_andnot_ps(a.m, b.m)}; }

struct I4 {
  __m128i v;
  I4() = default;
  explicit I4(__m128i x) : v(x) {}
  explicit I4(int32_t c) : v(_mm_set1_epi32(c)) {}
  friend I4 operator+(I4 a, I4 b) { return I4(_mm_add_epi32(a.v, b.v)); }
  friend I4 operator-(I4 a, I4 b) { return I4(_mm_sub_epi32(a.v, b.v)); }
  // Truncation toward zero: negative lanes are biased by divisor - 1 before
  // the arithmetic shift.
  friend I4 Half(I4 a) { return I4(_mm_srai_epi32(_mm_add_epi32(a.v, _mm_srli_epi32(a.v, 31)), 1)); }
  friend I4 Quarter(I4 a) {
    __m128i bias = _mm_srli_epi32(_mm_srai_epi32(a.v, 31), 30);
    return I4(_mm_srai_epi32(_mm_add_epi32(a.v, bias), 2));
  }
};

// Four lines side by side: lane j is the line starting lineStep samples
// after lane j - 1. Adjacent lines (lineStep 1, the column pass) load as one
// vector; rows are gathered sample by sample.
template <class V, class T, bool Adjacent>
struct FourLines {
  T* p;
  ptrdiff_t stride;
  ptrdiff_t lineStep;

  V get(ptrdiff_t i) const {
    const T* q = p + i * stride;
    if constexpr (Adjacent) {
      if constexpr (std::is_same_v<T, float>)
        return V(_mm_loadu_ps(q));
      else
        return V(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
    } else {
      if constexpr (std::is_same_v<T, float>)
        return V(_mm_set_ps(q[3 * lineStep], q[2 * lineStep], q[lineStep], q[0]));
      else
        return V(_mm_set_epi32(q[3 * lineStep], q[2 * lineStep], q[lineStep], q[0]));
    }
  }

  void set(ptrdiff_t i, V v) const {
    T* q = p + i * stride;
    if constexpr (Adjacent) {
      if constexpr (std::is_same_v<T, float>)
        _mm_storeu_ps(q, v.v);
      else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v.v);
    } else {
      alignas(16) T lanes[4];
      if constexpr (std::is_same_v<T, float>)
        _mm_store_ps(lanes, v.v);
      else
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v.v);
      q[0] = lanes[0];
      q[lineStep] = lanes[1];
      q[2 * lineStep] = lanes[2];
      q[3 * lineStep] = lanes[3];
    }
  }
};

// Calls fn with the four-line accessor that suits lineStep.
template <class V, class T, class Fn>
inline void OnFourLines(T* x, ptrdiff_t stride, ptrdiff_t lineStep, Fn fn) {
  if (lineStep == 1)
    fn(FourLines<V, T, true>{x, stride, 1});
  else
    fn(FourLines<V, T, false>{x, stride, lineStep});
}

}  // namespace qor::wavelet

#endif
