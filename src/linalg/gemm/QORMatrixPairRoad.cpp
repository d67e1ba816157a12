// Slot 1's blocks on the wide-vector road: op(A) in quad panels, B's columns
// in whole quads through the pair-panel kernel, the last one to three
// columns through the SSE2 block kernel, whose edge trees they follow.
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORMatrixKernels.h"
#include "linalg/kernels/QORMatrixPairPanel.h"

namespace qor::linalg::gemm {

namespace {

template <bool kAcc, bool kAmd>
void PairBlock(QOR_MATRIX_KERNEL_ARGS) {
  const int64_t nq = nb & ~int64_t(3);
  if (nq > 0) {
    double* pa = block->area[0];
    double* pb = block->area[1];
    block->pack2(pa, A, mb, kb, lda);
    (kAmd ? &QORPackColQuadsAmd : &QORPackColQuads)(pb, B, nq, kb, ldb);
    MatrixPairPanelAvx_4x4(pa, pb, C, mb, nq, (kb + 1) >> 1, ldc, kAcc);
  }
  if (nq == nb) return;
  double* tail = C + nq * ldc;
  const int even = (reinterpret_cast<uintptr_t>(tail) & 8) != 0 ? 1 : 0;
  const int odd = int(ldc & 1) ^ even;
  QORMatrixKernel1Form(kAmd, kAcc, even, odd)(A, B + nq * ldb, tail, mb, nb - nq, kb, lda, ldb, ldc, block);
}

}  // namespace

bool PairRoadAvx() { return HasAvx256(); }

QORMatrixKernelFunction PairBlockAvxForm(int amd, int accumulate) {
  if (amd != 0) return accumulate != 0 ? &PairBlock<true, true> : &PairBlock<false, true>;
  return accumulate != 0 ? &PairBlock<true, false> : &PairBlock<false, false>;
}

}  // namespace qor::linalg::gemm
