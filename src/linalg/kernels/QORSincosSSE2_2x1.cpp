// Sine and cosine of arrays on 2-lane SSE2 vectors, eight values a step; the
// recombination is chosen per lane by and/or masks on the bits of j.
#include "QORMathematics/QORSincosKernels.h"
#include "linalg/kernels/QORSincosLanes.h"

namespace {

struct Sse2 : Lanes2 {
  static D Blend(D a, D b, D m) { return _mm_or_pd(_mm_and_pd(m, b), _mm_andnot_pd(m, a)); }
};

}  // namespace

QOR_EXTERN_C void QORSincosSSE2(const double* x, double* cosine, double* sine, int count) {
  SincosArray2<Sse2>(x, cosine, sine, count);
}
