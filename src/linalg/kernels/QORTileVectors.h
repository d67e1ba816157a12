// The vector types of the tile loops (QORTileBodies.h). Each is defined only
// in a kernel file compiled whole for its instruction set (CMakeLists.txt);
// only kernels chosen by the processor probe use them.
#ifndef QOR_linalg_kernels_QORTileVectors_h
#define QOR_linalg_kernels_QORTileVectors_h

#include <immintrin.h>

namespace qor::linalg::tiles {
namespace {

#ifdef __AVX__
struct Avx4 {
  using Reg = __m256d;
  static constexpr int kLanes = 4;
  static Reg Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, Reg v) { _mm256_storeu_pd(p, v); }
  static Reg Splat(const double* p) { return _mm256_broadcast_sd(p); }
  static Reg Pair(const double* p) { return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p)); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_pd(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm256_mul_pd(a, b); }
};
#endif

#ifdef __AVX512F__
struct Avx512x8 {
  using Reg = __m512d;
  static constexpr int kLanes = 8;
  static Reg Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, Reg v) { _mm512_storeu_pd(p, v); }
  static Reg Splat(const double* p) { return _mm512_set1_pd(*p); }
  static Reg Pair(const double* p) {
    return _mm512_castps_pd(_mm512_maskz_broadcast_f32x4(__mmask16(0xFFFF), _mm_castpd_ps(_mm_loadu_pd(p))));
  }
  static Reg Add(Reg a, Reg b) { return _mm512_add_pd(a, b); }
  static Reg Mul(Reg a, Reg b) { return _mm512_mul_pd(a, b); }
};
#endif

}  // namespace
}  // namespace qor::linalg::tiles

#endif
