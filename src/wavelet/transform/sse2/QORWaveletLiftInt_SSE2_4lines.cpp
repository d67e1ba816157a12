// Integer lifting twins, four lines per call.
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

namespace {

template <class Fn>
inline void OnLines(int32_t* x, ptrdiff_t stride, ptrdiff_t lineStep, Fn fn) {
  OnFourLines<I4>(x, stride, lineStep, fn);
}

}  // namespace

void LeGallForward32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnLines(x, s, ls, [n](const auto& l) { LeGallForwardInt<I4>(l, n); });
}
void LeGallInverse32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnLines(x, s, ls, [n](const auto& l) { LeGallInverseInt<I4>(l, n); });
}
void STransformForward32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnLines(x, s, ls, [n](const auto& l) { STransformForward<I4>(l, n); });
}
void STransformInverse32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnLines(x, s, ls, [n](const auto& l) { STransformInverse<I4>(l, n); });
}

}  // namespace qor::wavelet::sse2
