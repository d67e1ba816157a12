// The integer runs of QORWaveletRowOps.h eight samples at a time: wrapping
// 32-bit sums, halves and quarters truncated toward zero as in the SSE2 and
// portable forms. Built with -mavx2 and entered only when the processor has
// it; every function and type here is local to this file.
#include <immintrin.h>

#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

namespace qor::wavelet::avx {

namespace {

struct I8 {
  static constexpr int32_t kLanes = 8;
  __m256i v;
  explicit I8(__m256i x) : v(x) {}
  explicit I8(int32_t c) : v(_mm256_set1_epi32(c)) {}
  static I8 Load(const int32_t* p) { return I8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))); }
  void Store(int32_t* p) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  friend I8 operator+(I8 a, I8 b) { return I8(_mm256_add_epi32(a.v, b.v)); }
  friend I8 operator-(I8 a, I8 b) { return I8(_mm256_sub_epi32(a.v, b.v)); }
  // Negative lanes are biased by divisor - 1 before the arithmetic shift.
  friend I8 Half(I8 a) { return I8(_mm256_srai_epi32(_mm256_add_epi32(a.v, _mm256_srli_epi32(a.v, 31)), 1)); }
  friend I8 Quarter(I8 a) {
    const __m256i bias = _mm256_srli_epi32(_mm256_srai_epi32(a.v, 31), 30);
    return I8(_mm256_srai_epi32(_mm256_add_epi32(a.v, bias), 2));
  }
};

}  // namespace

int32_t IntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n) {
  int32_t done = 0;
  runs::ForInt(op, [&](auto f) { done = WholeVectors<I8>(x, a, b, n, f); });
  return done;
}

}  // namespace qor::wavelet::avx
