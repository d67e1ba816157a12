// Kernels of slots 1, 7 and 8 in their plain form: the same products in the
// plain summation order, until the register-blocked forms replace them.
#include "linalg/kernels/QORMatrixKernels.h"

namespace {

// Element (i, l) of op(A) in pair panels (panels of 2 rows, a last single row).
inline double PairPanel(const double* panel, int64_t p, int64_t qe, int64_t i, int64_t l) {
  const int64_t w = (i >> 1) * 2 + 2 <= p ? 2 : 1;
  return panel[(i >> 1) * 2 * qe + (l >> 1) * 2 * w + (i & 1) * 2 + (l & 1)];
}

// Slot 1: packs op(A) through word 5, then C (+)= op(A)*B.
template <bool kAcc>
void Kernel1Plain(QOR_MATRIX_KERNEL_ARGS) {
  double* panel = block->area[0];
  block->pack1(panel, A, mb, kb, lda);
  const int64_t qe = kb + (kb & 1);
  for (int64_t j = 0; j < nb; ++j)
    for (int64_t i = 0; i < mb; ++i) {
      double s = kAcc ? C[i + j * ldc] : 0.0;
      for (int64_t l = 0; l < kb; ++l) s += PairPanel(panel, mb, qe, i, l) * B[l + j * ldb];
      C[i + j * ldc] = s;
    }
}

// Slots 7 and 8: C (+)= A^T*B with A stored kb x mb.
template <bool kAcc>
void KernelTransPlain(QOR_MATRIX_KERNEL_ARGS) {
  (void)block;
  for (int64_t j = 0; j < nb; ++j)
    for (int64_t i = 0; i < mb; ++i) {
      double s = kAcc ? C[i + j * ldc] : 0.0;
      for (int64_t l = 0; l < kb; ++l) s += A[l + i * lda] * B[l + j * ldb];
      C[i + j * ldc] = s;
    }
}

}  // namespace

extern "C" QORMatrixKernelFunction QORMatrixKernel1Form(int, int accumulate, int, int) {
  return accumulate != 0 ? &Kernel1Plain<true> : &Kernel1Plain<false>;
}

extern "C" QORMatrixKernelFunction QORMatrixKernel7Form(int, int accumulate) {
  return accumulate != 0 ? &KernelTransPlain<true> : &KernelTransPlain<false>;
}

extern "C" void QORMatrixKernel8(QOR_MATRIX_KERNEL_ARGS) {
  KernelTransPlain<true>(A, B, C, mb, nb, kb, lda, ldb, ldc, block);
}
