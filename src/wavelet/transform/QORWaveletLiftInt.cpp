/*
 * Runs the integer lifting templates in place on one strided line, with WrapInt making overflowing
 * sums wrap.
 */
#include "wavelet/transform/QORWaveletLiftInt.h"

namespace qor::wavelet {

void LeGallForward32(int32_t* x, int32_t n, ptrdiff_t s) {
  LeGallForwardInt<WrapInt>(StridedIntLine{x, s}, n);
}
void LeGallInverse32(int32_t* x, int32_t n, ptrdiff_t s) {
  LeGallInverseInt<WrapInt>(StridedIntLine{x, s}, n);
}
// The pair 5, 8 becomes 6, 3: 8 - 5, then 5 + 3 / 2.
void STransformForward32(int32_t* x, int32_t n, ptrdiff_t s) {
  STransformForward<WrapInt>(StridedIntLine{x, s}, n);
}
void STransformInverse32(int32_t* x, int32_t n, ptrdiff_t s) {
  STransformInverse<WrapInt>(StridedIntLine{x, s}, n);
}

}  // namespace qor::wavelet
