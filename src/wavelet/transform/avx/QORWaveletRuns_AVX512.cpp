// The float runs of QORWaveletRowOps.h sixteen samples at a time (512-bit
// adds, subtractions and products, per lane the scalar operations, never
// fused). Built with -mavx512f and entered only when the processor and the
// system have it; every function and type here is local to this file.
#include <immintrin.h>

#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

namespace qor::wavelet::avx {

namespace {

struct F16 {
  static constexpr int32_t kLanes = 16;
  __m512 v;
  explicit F16(__m512 x) : v(x) {}
  explicit F16(float c) : v(_mm512_set1_ps(c)) {}
  static F16 Load(const float* p) { return F16(_mm512_loadu_ps(p)); }
  void Store(float* p) const { _mm512_storeu_ps(p, v); }
  friend F16 operator+(F16 a, F16 b) { return F16(_mm512_add_ps(a.v, b.v)); }
  friend F16 operator-(F16 a, F16 b) { return F16(_mm512_sub_ps(a.v, b.v)); }
  friend F16 operator*(F16 a, F16 b) { return F16(_mm512_mul_ps(a.v, b.v)); }
};

}  // namespace

int32_t FloatRuns16(const RunOp& op, float* x, const float* a, const float* b, int32_t n) {
  int32_t done = 0;
  runs::ForFloat(op, [&](auto f) { done = WholeVectors<F16>(x, a, b, n, f); });
  return done;
}

}  // namespace qor::wavelet::avx
