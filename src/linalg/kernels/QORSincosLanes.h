// The arithmetic of one sine-cosine value, written once over a vector type so
// that every array form makes the same operations in the same order as the
// scalar forms: each product and sum rounded on its own, no fused forms.
// Included by one file per instruction set, each compiling it with its own
// flags; everything here has internal linkage for that reason.
#ifndef QOR_linalg_kernels_QORSincosLanes_h
#define QOR_linalg_kernels_QORSincosLanes_h

#include <emmintrin.h>

#include "linalg/kernels/QORSincosBlock.h"

namespace {

// V provides: D (vector of doubles), I (int32 lanes in a 128-bit register),
// Set1, Add, Mul, Sub, And, Xor, Blend(a, b, mask), EqualInf(a),
// Truncate(D) -> I, ToDouble(I) -> D, BitMask(I, bit) -> D.
template <class V>
inline void SincosLanes(typename V::D x, typename V::D& cosine, typename V::D& sine) {
  using D = typename V::D;
  const D sign = V::Set1(-0.0);
  const D a = V::AndNot(sign, x);
  const D sigma = V::And(sign, x);
  const typename V::I j = V::EvenUp(V::Truncate(V::Mul(a, V::Set1(SincosValue(qor::linalg::kEightOverPi)))));
  const D r = V::Sub(a, V::Mul(V::ToDouble(j), V::Set1(SincosValue(qor::linalg::kPiOver8))));
  const D z = V::Mul(r, r);
  auto k = [](int c) { return V::Set1(SincosValue(c)); };
  D c = V::Add(V::Mul(k(qor::linalg::kC5), z), k(qor::linalg::kC4));
  c = V::Add(V::Mul(c, z), k(qor::linalg::kC3));
  c = V::Add(V::Mul(c, z), k(qor::linalg::kC2));
  c = V::Add(V::Mul(c, z), k(qor::linalg::kC1));
  c = V::Add(V::Mul(c, z), k(qor::linalg::kC0));
  D s = V::Add(V::Mul(k(qor::linalg::kS5), z), k(qor::linalg::kS4));
  s = V::Add(V::Mul(s, z), k(qor::linalg::kS3));
  s = V::Add(V::Mul(s, z), k(qor::linalg::kS2));
  s = V::Add(V::Mul(s, z), k(qor::linalg::kS1));
  s = V::Mul(V::Add(V::Mul(s, z), k(qor::linalg::kS0)), r);
  // Multiples of pi/4, pi/2 and pi held in bits 1, 2 and 3 of j.
  const D h = k(qor::linalg::kHalfRoot2);
  const D m1 = V::BitMask(j, 2);
  const D c1 = V::Mul(V::Sub(c, s), h), s1 = V::Mul(V::Add(c, s), h);
  c = V::Blend(c, c1, m1), s = V::Blend(s, s1, m1);
  const D m2 = V::BitMask(j, 4);
  const D c2 = V::Xor(s, sign);
  s = V::Blend(s, c, m2), c = V::Blend(c, c2, m2);
  const D flip = V::And(V::BitMask(j, 8), sign);
  c = V::Xor(c, flip);
  s = V::Xor(s, V::Xor(flip, sigma));
  // An infinite argument has no sine: NaN, as for a NaN argument.
  const D inf = V::EqualInf(a);
  const D nan = V::Set1(__builtin_nan(""));
  cosine = V::Blend(c, nan, inf);
  sine = V::Blend(s, nan, inf);
}

// The 2-lane operations but the blend, which the instruction sets differ on.
struct Lanes2 {
  using D = __m128d;
  using I = __m128i;
  static D Set1(double v) { return _mm_set1_pd(v); }
  static D Add(D a, D b) { return _mm_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D And(D a, D b) { return _mm_and_pd(a, b); }
  static D AndNot(D a, D b) { return _mm_andnot_pd(a, b); }
  static D Xor(D a, D b) { return _mm_xor_pd(a, b); }
  static D EqualInf(D a) { return _mm_cmpeq_pd(a, _mm_set1_pd(__builtin_huge_val())); }
  static I Truncate(D v) { return _mm_cvttpd_epi32(v); }
  static D ToDouble(I j) { return _mm_cvtepi32_pd(j); }
  static I EvenUp(I t) { return _mm_and_si128(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_set1_epi32(~1)); }
  static D BitMask(I j, int bit) {
    const I b = _mm_set1_epi32(bit);
    const I m = _mm_cmpeq_epi32(_mm_and_si128(j, b), b);
    return _mm_castsi128_pd(_mm_unpacklo_epi32(m, m));
  }
};

// Eight values a step in four independent 2-lane groups.
template <class V>
inline void Sincos8(const double* x, double* c, double* s) {
  _mm_prefetch(reinterpret_cast<const char*>(x) + 112, _MM_HINT_NTA);
  __m128d vc[4], vs[4];
  for (int g = 0; g < 4; ++g) SincosLanes<V>(_mm_loadu_pd(x + 2 * g), vc[g], vs[g]);
  for (int g = 0; g < 4; ++g) _mm_storeu_pd(c + 2 * g, vc[g]), _mm_storeu_pd(s + 2 * g, vs[g]);
}

// The whole array; the last count mod 8 values in one padded step through a
// local buffer, so nothing outside the arrays is read or written.
template <class V>
inline void SincosArray2(const double* x, double* cosine, double* sine, int count) {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) Sincos8<V>(x + i, cosine + i, sine + i);
  const int64_t rest = count - i;
  if (rest <= 0) return;
  double xs[8] = {}, cs[8], ss[8];
  __builtin_memcpy(xs, x + i, size_t(rest) * sizeof(double));
  Sincos8<V>(xs, cs, ss);
  __builtin_memcpy(cosine + i, cs, size_t(rest) * sizeof(double));
  __builtin_memcpy(sine + i, ss, size_t(rest) * sizeof(double));
}

}  // namespace

#endif
