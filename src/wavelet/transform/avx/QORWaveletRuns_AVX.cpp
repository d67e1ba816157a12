// The float runs of QORWaveletRowOps.h eight samples at a time (256-bit
// adds, subtractions and products: per lane the operations of the scalar
// expressions, never fused). Built with -mavx and entered only when the
// processor has it; every function and type here is local to this file, so
// no shared inline code is emitted with AVX encodings.
#include <immintrin.h>

#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

namespace qor::wavelet::avx {

namespace {

struct F8 {
  static constexpr int32_t kLanes = 8;
  __m256 v;
  explicit F8(__m256 x) : v(x) {}
  explicit F8(float c) : v(_mm256_set1_ps(c)) {}
  static F8 Load(const float* p) { return F8(_mm256_loadu_ps(p)); }
  void Store(float* p) const { _mm256_storeu_ps(p, v); }
  friend F8 operator+(F8 a, F8 b) { return F8(_mm256_add_ps(a.v, b.v)); }
  friend F8 operator-(F8 a, F8 b) { return F8(_mm256_sub_ps(a.v, b.v)); }
  friend F8 operator*(F8 a, F8 b) { return F8(_mm256_mul_ps(a.v, b.v)); }
};

}  // namespace

int32_t FloatRuns(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  int32_t done = 0;
  runs::ForFloat(op, [&](auto f) { done = WholeVectors<F8>(x, a, b, n, f); });
  return done;
}

}  // namespace qor::wavelet::avx
