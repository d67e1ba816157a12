// The integer runs of QORWaveletRowOps.h eight samples at a time: wrapping
// 32-bit sums, halves and quarters truncated toward zero as in the SSE2 and
// portable forms. Built with -mavx2 and entered only when the processor has
// it; every function and type here is local to this file.
#include <immintrin.h>

#include "wavelet/transform/avx/QORWaveletAvx.h"
#include "wavelet/transform/avx/QORWaveletWholeVectors.h"

namespace qor::wavelet::avx {

namespace {

struct Avx2 {
  using Reg = __m256i;
  using Elem = int32_t;
  static constexpr int32_t kLanes = 8;
  static Reg Set(int32_t c) { return _mm256_set1_epi32(c); }
  static Reg Load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(int32_t* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
};

using I8 = Lanes<Avx2>;

// Negative lanes are biased by divisor - 1 before the arithmetic shift.
I8 Half(I8 a) { return I8(_mm256_srai_epi32(_mm256_add_epi32(a.v, _mm256_srli_epi32(a.v, 31)), 1)); }
I8 Quarter(I8 a) {
  const __m256i bias = _mm256_srli_epi32(_mm256_srai_epi32(a.v, 31), 30);
  return I8(_mm256_srai_epi32(_mm256_add_epi32(a.v, bias), 2));
}

}  // namespace

int32_t IntRuns(const RunOp& op, int32_t* x, const int32_t* a, const int32_t* b, int32_t n) {
  return IntRunsWith<I8>(op, x, a, b, n);
}

}  // namespace qor::wavelet::avx
