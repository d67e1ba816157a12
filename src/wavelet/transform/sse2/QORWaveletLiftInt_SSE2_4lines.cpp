// Integer lifting twins, four lines per call.
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"
#include "wavelet/transform/sse2/QORWaveletSse2Vec.h"

namespace qor::wavelet::sse2 {

// I4 gives the template wrapping sums and a Half and Quarter that truncate toward zero, so -3
// halves to -1 in a lane, where a bare arithmetic shift would give -2.
void LeGallForward32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<I4>(x, s, ls, [n](const auto& l) { LeGallForwardInt<I4>(l, n); });
}
void LeGallInverse32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<I4>(x, s, ls, [n](const auto& l) { LeGallInverseInt<I4>(l, n); });
}
// Works in place on four lines, like the LeGall pair above.
void STransformForward32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<I4>(x, s, ls, [n](const auto& l) { STransformForward<I4>(l, n); });
}
void STransformInverse32(int32_t* x, int32_t n, ptrdiff_t s, ptrdiff_t ls) {
  OnFourLines<I4>(x, s, ls, [n](const auto& l) { STransformInverse<I4>(l, n); });
}

}  // namespace qor::wavelet::sse2
