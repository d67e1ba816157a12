// The runs of QORWaveletRowOps.h four samples at a time, the rest one by
// one with the same expressions; and the split of a row into its even and
// odd samples and back, which moves bits only (floats and ints alike).
#include <emmintrin.h>

#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

namespace {

// Load and Store are overloaded on the element type so that Each is written once for floats and
// integers. They accept unaligned addresses.
inline F4 Load(const float* p) { return F4(_mm_loadu_ps(p)); }
inline void Store(float* p, F4 v) { _mm_storeu_ps(p, v.v); }
inline I4 Load(const int32_t* p) { return I4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
inline void Store(int32_t* p, I4 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.v); }

inline float Scalar(float v) { return v; }
inline float Unwrap(float v) { return v; }
// Integers go through WrapInt in the one-by-one tail, so sums there wrap like the vector lanes
// instead of overflowing a signed int.
inline WrapInt Scalar(int32_t v) { return WrapInt(v); }
inline int32_t Unwrap(WrapInt v) { return v.v; }

// Sets x[j] = f(x[j], a[j], b[j]) for j below n. With n = 15 the loop does 8 samples, the single
// vector 4 and the tail 3; n of 0 does nothing.
template <class T, class F>
void Each(T* x, const T* a, const T* b, int32_t n, F f) {
  int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    auto v0 = f(Load(x + j), Load(a + j), Load(b + j));
    auto v1 = f(Load(x + j + 4), Load(a + j + 4), Load(b + j + 4));
    Store(x + j, v0);
    Store(x + j + 4, v1);
  }
  // Fewer than eight samples remain, so one vector of four is the most that can fit.
  if (j + 4 <= n) {
    Store(x + j, f(Load(x + j), Load(a + j), Load(b + j)));
    j += 4;
  }
  for (; j < n; ++j) x[j] = Unwrap(f(Scalar(x[j]), Scalar(a[j]), Scalar(b[j])));
}

}  // namespace

void FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  // ForFloat hands over the expression for op. The lambda is generic because each expression has
  // its own type, and f must accept both F4 and float.
  runs::ForFloat(op, [&](auto f) { Each(x, a, b, n, f); });
}

void IntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n) {
  runs::ForInt(op, [&](auto f) { Each(x, a, b, n, f); });
}

namespace {

// With n = 5, h0 is 3 and out becomes in0 in2 in4 in1 in3. The rows must not overlap: the odd half
// is written at h0 while samples there may still be unread.
template <class T>
void Split(const T* in, int32_t n, T* out) {
  // The shuffles move 32-bit lanes, so another element size would be torn apart.
  static_assert(sizeof(T) == 4);
  const int32_t h0 = (n + 1) / 2;
  T* odd = out + h0;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(in + i));
    const __m128 q = _mm_loadu_ps(reinterpret_cast<const float*>(in + i + 4));
    _mm_storeu_ps(reinterpret_cast<float*>(out + i / 2), _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(reinterpret_cast<float*>(odd + i / 2), _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  // Here i / 2 is the index within either half: sample 9 goes to odd[4].
  for (; i < n; ++i) {
    if (i & 1)
      odd[i / 2] = in[i];
    else
      out[i / 2] = in[i];
  }
}

// Must compute h0 exactly as Split does, or an odd n would shift the second half by one sample.
template <class T>
void Join(const T* in, int32_t n, T* out) {
  const int32_t h0 = (n + 1) / 2;
  const T* odd = in + h0;
  int32_t i = 0;
  // Each step takes four samples from both halves and writes eight.
  for (; i + 8 <= n; i += 8) {
    const __m128 e = _mm_loadu_ps(reinterpret_cast<const float*>(in + i / 2));
    const __m128 o = _mm_loadu_ps(reinterpret_cast<const float*>(odd + i / 2));
    _mm_storeu_ps(reinterpret_cast<float*>(out + i), _mm_unpacklo_ps(e, o));
    _mm_storeu_ps(reinterpret_cast<float*>(out + i + 4), _mm_unpackhi_ps(e, o));
  }
  for (; i < n; ++i) out[i] = (i & 1) ? odd[i / 2] : in[i / 2];
}

}  // namespace

void SplitRow(const float* in, int32_t n, float* out) { Split(in, n, out); }
void SplitRow(const int32_t* in, int32_t n, int32_t* out) { Split(in, n, out); }
void JoinRow(const float* in, int32_t n, float* out) { Join(in, n, out); }
void JoinRow(const int32_t* in, int32_t n, int32_t* out) { Join(in, n, out); }

}  // namespace qor::wavelet::sse2
