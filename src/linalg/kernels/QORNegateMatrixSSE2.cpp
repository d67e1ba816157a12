// Sign flip of a column-major block: an exact move of every sign bit, so NaN
// payloads, infinities and zeros keep everything but their sign.
#include <emmintrin.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "QORMathematics/QORMathDotProducts.h"

namespace {

// Flips the sign of p runs of q adjacent doubles, run starts ld apart, by XOR on the top bit. One
// entry point walks each run with aligned 16-byte vectors and single-element ends, the other
// element by element.
inline void FlipOne(double* v) {
  uint64_t bits;
  std::memcpy(&bits, v, 8);
  bits ^= 0x8000000000000000ull;
  std::memcpy(v, &bits, 8);
}

void NegateRunSSE2(double* a, int64_t len) {
  const __m128d sign = _mm_castsi128_pd(_mm_set1_epi64x(int64_t(0x8000000000000000ull)));
  int64_t i = 0;
  // Aligned loads and stores follow, so an odd 8-byte start is stepped over first.
  if ((reinterpret_cast<uintptr_t>(a) & 15) != 0 && len > 0) FlipOne(a), i = 1;
  for (; i + 16 <= len; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(a + i) + 192, _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(a + i) + 256, _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(a + i) + 320, _MM_HINT_NTA);
    for (int k = 0; k < 16; k += 2) _mm_store_pd(a + i + k, _mm_xor_pd(_mm_load_pd(a + i + k), sign));
  }
  // Fewer than 16 remain, so each size runs at most once: 15 goes as 8, 4, 2, then the single.
  for (int block : {8, 4, 2})
    if (i + block <= len) {
      for (int k = 0; k < block; k += 2) _mm_store_pd(a + i + k, _mm_xor_pd(_mm_load_pd(a + i + k), sign));
      i += block;
    }
  if (i < len) FlipOne(a + i);
}

}  // namespace

QOR_EXTERN_C void QORNegateMatrix(double* A, int p, int q, int ld, int swap) {
  // Only the counts trade places; ld still separates the runs.
  if (swap != 0) std::swap(p, q);
  for (int64_t r = 0; r < p; ++r) NegateRunSSE2(A + r * ld, q);
}

QOR_EXTERN_C void QORNegateMatrixC(double* A, int p, int q, int ld, int swap) {
  if (swap != 0) std::swap(p, q);
  for (int64_t r = 0; r < p; ++r) {
    double* a = A + r * ld;
    for (int64_t i = 0; i < q; ++i) FlipOne(a + i);
  }
}
