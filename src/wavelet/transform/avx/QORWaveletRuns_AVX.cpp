// The float runs of QORWaveletRowOps.h eight samples at a time (256-bit
// adds, subtractions and products: per lane the operations of the scalar
// expressions, never fused). Built with -mavx and entered only when the
// processor has it; every function and type here is local to this file, so
// no shared inline code is emitted with AVX encodings.
#include <immintrin.h>

#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"

namespace qor::wavelet::avx {

namespace {

struct F8 {
  __m256 v;
  explicit F8(__m256 x) : v(x) {}
  explicit F8(float c) : v(_mm256_set1_ps(c)) {}
  friend F8 operator+(F8 a, F8 b) { return F8(_mm256_add_ps(a.v, b.v)); }
  friend F8 operator-(F8 a, F8 b) { return F8(_mm256_sub_ps(a.v, b.v)); }
  friend F8 operator*(F8 a, F8 b) { return F8(_mm256_mul_ps(a.v, b.v)); }
};

inline F8 Load(const float* p) { return F8(_mm256_loadu_ps(p)); }

template <class F>
int32_t Each(float* x, const float* a, const float* b, int32_t n, F f) {
  int32_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const F8 v0 = f(Load(x + j), Load(a + j), Load(b + j));
    const F8 v1 = f(Load(x + j + 8), Load(a + j + 8), Load(b + j + 8));
    _mm256_storeu_ps(x + j, v0.v);
    _mm256_storeu_ps(x + j + 8, v1.v);
  }
  if (j + 8 <= n) {
    _mm256_storeu_ps(x + j, f(Load(x + j), Load(a + j), Load(b + j)).v);
    j += 8;
  }
  return j;
}

}  // namespace

int32_t FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  int32_t done = 0;
  runs::ForFloat(op, [&](auto f) { done = Each(x, a, b, n, f); });
  return done;
}

}  // namespace qor::wavelet::avx
