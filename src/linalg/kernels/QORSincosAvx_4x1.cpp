// Sine and cosine of arrays on 4-lane AVX vectors, sixteen values a step in
// four independent groups, the recombination by lane masks. Full groups use
// aligned loads wherever x allows; the ends go through the block's lane masks,
// so nothing outside the three arrays is read or written.
//
// Compiled with -mavx (see CMakeLists.txt) and entered only when the processor
// has AVX; it includes no header that could emit a shared inline function with
// that flag. No FMA: it would change the rounding.
#include <immintrin.h>

#include "QORMathematics/QORSincosKernels.h"
#include "linalg/kernels/QORSincosLanes.h"

namespace {

using qor::linalg::SincosBlock;

struct Avx {
  using D = __m256d;
  using I = __m128i;
  static D Set1(double v) { return _mm256_set1_pd(v); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D And(D a, D b) { return _mm256_and_pd(a, b); }
  static D AndNot(D a, D b) { return _mm256_andnot_pd(a, b); }
  static D Xor(D a, D b) { return _mm256_xor_pd(a, b); }
  // Masks are whole lanes: and/or blends. GCC turns vblendvpd on a mask made
  // from integers into 64-bit sign tests, which AVX without AVX2 does lane by
  // lane through general registers.
  static D Blend(D a, D b, D m) { return _mm256_or_pd(_mm256_and_pd(m, b), _mm256_andnot_pd(m, a)); }
  static D EqualInf(D a) { return _mm256_cmp_pd(a, _mm256_set1_pd(__builtin_huge_val()), _CMP_EQ_OQ); }
  static I Truncate(D v) { return _mm256_cvttpd_epi32(v); }
  static D ToDouble(I j) { return _mm256_cvtepi32_pd(j); }
  static I EvenUp(I t) { return _mm_and_si128(_mm_add_epi32(t, _mm_set1_epi32(1)), _mm_set1_epi32(~1)); }
  static D BitMask(I j, int bit) {
    const I b = _mm_set1_epi32(bit);
    const I m = _mm_cmpeq_epi32(_mm_and_si128(j, b), b);
    const __m256i wide =
        _mm256_insertf128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(m, m)), _mm_unpackhi_epi32(m, m), 1);
    return _mm256_castsi256_pd(wide);
  }
};

inline __m256i Mask(const SincosBlock* block, int row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(block->masks[row]));
}

// Lanes [lo, hi) of the 16 lanes from x hold values (0 <= lo < hi <= 16):
// partial groups through masks, empty groups as zero and never touched.
void MaskedStep(const double* x, double* c, double* s, int64_t lo, int64_t hi, const SincosBlock* block) {
  __m256d vx[4], vc[4], vs[4];
  __m256i m[4];
  int kind[4];  // 0 empty, 1 partial, 2 full
  for (int g = 0; g < 4; ++g) {
    const int64_t a = lo > 4 * g ? lo - 4 * g : 0, b = hi < 4 * g + 4 ? hi - 4 * g : 4;
    if (b <= a) {
      kind[g] = 0, vx[g] = _mm256_setzero_pd();
    } else if (a == 0 && b == 4) {
      kind[g] = 2, vx[g] = _mm256_loadu_pd(x + 4 * g);
    } else {
      kind[g] = 1;
      m[g] = _mm256_castpd_si256(
          _mm256_and_pd(_mm256_castsi256_pd(Mask(block, int(3 + a))), _mm256_castsi256_pd(Mask(block, int(b - 1)))));
      vx[g] = _mm256_maskload_pd(x + 4 * g, m[g]);
    }
  }
  for (int g = 0; g < 4; ++g) SincosLanes<Avx>(vx[g], vc[g], vs[g]);
  for (int g = 0; g < 4; ++g) {
    if (kind[g] == 2) {
      _mm256_storeu_pd(c + 4 * g, vc[g]), _mm256_storeu_pd(s + 4 * g, vs[g]);
    } else if (kind[g] == 1) {
      _mm256_maskstore_pd(c + 4 * g, m[g], vc[g]), _mm256_maskstore_pd(s + 4 * g, m[g], vs[g]);
    }
  }
}

// Sixteen values from a 32-byte aligned x.
inline void AlignedStep(const double* x, double* c, double* s) {
  __m256d vc[4], vs[4];
  for (int g = 0; g < 4; ++g) SincosLanes<Avx>(_mm256_load_pd(x + 4 * g), vc[g], vs[g]);
  for (int g = 0; g < 4; ++g) _mm256_storeu_pd(c + 4 * g, vc[g]), _mm256_storeu_pd(s + 4 * g, vs[g]);
}

}  // namespace

QOR_EXTERN_C void QORSincosAvx(const double* x, double* cosine, double* sine, int count, const void* coefficients) {
  const auto* block = static_cast<const SincosBlock*>(coefficients);
  int64_t n = count;
  if (n <= 0) return;
  const int64_t k = int64_t(reinterpret_cast<uintptr_t>(x) & 31) >> 3;
  if (n >= 16 && k != 0) {
    if (n < 32) {
      MaskedStep(x, cosine, sine, 0, 16, block);  // one step of unaligned loads
      x += 16, cosine += 16, sine += 16, n -= 16;
    } else {
      // From the boundary below x; the results addressed k doubles early.
      x -= k, cosine -= k, sine -= k, n += k;
      MaskedStep(x, cosine, sine, k, 16, block);
      x += 16, cosine += 16, sine += 16, n -= 16;
    }
  }
  if ((reinterpret_cast<uintptr_t>(x) & 31) == 0)
    for (; n >= 16; n -= 16, x += 16, cosine += 16, sine += 16) AlignedStep(x, cosine, sine);
  if (n > 0) MaskedStep(x, cosine, sine, 0, n < 16 ? n : 16, block);
  _mm256_zeroupper();
}
