// The SSE4.1 loop of the sine and cosine arrays: the SSE2 form's steps with
// the recombination done by lane blends. Compiled with -msse4.1 (see
// CMakeLists.txt) and entered only on processors with SSE4.1, so it includes
// no header that could emit a shared inline function with that flag.
#include <smmintrin.h>

#include "linalg/kernels/QORSincosLanes.h"

namespace {

struct Sse41 : Lanes2 {
  static D Blend(D a, D b, D m) { return _mm_blendv_pd(a, b, m); }
};

}  // namespace

void qor::linalg::SincosSSE41(const double* x, double* cosine, double* sine, int count) {
  SincosArray2<Sse41>(x, cosine, sine, count);
}
