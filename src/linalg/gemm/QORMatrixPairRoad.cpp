// Slot 1's blocks on the wide-vector road: op(A) in quad panels, B's columns
// in whole quads through the pair-panel kernel, the last one to three
// columns of a block through the SSE2 block kernel, whose edge trees they
// follow.
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORMatrixKernels.h"
#include "linalg/kernels/QORMatrixPairPanel.h"

namespace qor::linalg::gemm {

bool g_pairRoadOff = false;

namespace {
constexpr int64_t kTailPairsAt = 512;  // doubles: past three packed columns of depth 128
// Up to this many columns a block of A is read about once: it is packed
// straight down its columns.
constexpr int64_t kStraightColumns = 16;
}  // namespace

bool PairRoadAvx() { return !g_pairRoadOff && HasAvx256(); }

void PairPackB(int amd, double* dst, const double* B, int64_t nq, int64_t kb, int64_t ldb) {
  (amd != 0 ? &QORPackColQuadsAmd : &QORPackColQuads)(dst, B, nq, kb, ldb);
}

void PairPackA(double* dst, const double* A, int64_t mb, int64_t kb, int64_t lda, int transA) {
  MatrixPackPairRowsAvx(dst, A, mb, kb, lda, transA != 0);
}

const double* PairQuads(QORMatrixThreadBlock* block, const double* A, const double* packedA, const double* packedB,
                        double* C, int64_t mb, int64_t nq, int64_t kb, int64_t lda, int64_t ldc, bool load) {
  if (packedA == nullptr) {
    // The record's quad packer tells op(A)'s orientation.
    const bool columns = block->pack2 == &QORPackColQuads || block->pack2 == &QORPackColQuadsAmd;
    MatrixPackPairRowsAvx(block->area[0], A, mb, kb, lda, columns, nq <= kStraightColumns);
    packedA = block->area[0];
  }
  MatrixPairPanelAvx_6x4(packedA, packedB, C, mb, nq, (kb + 1) >> 1, ldc, load);
  return packedA;
}

void PairTail(int amd, bool load, const double* A, const double* B, double* C, int64_t mb, int64_t nb, int64_t kb,
              int64_t lda, int64_t ldb, int64_t ldc, QORMatrixThreadBlock* block, const double* sixRows) {
  const int even = (reinterpret_cast<uintptr_t>(C) & 8) != 0 ? 1 : 0;
  const int odd = int(ldc & 1) ^ even;
  const QORMatrixKernelFunction kernel = QORMatrixKernel1Form(amd, load ? 1 : 0, even, odd);
  if (sixRows == nullptr) {
    kernel(A, B, C, mb, nb, kb, lda, ldb, ldc, block);
    return;
  }
  // A's block is costly to read twice from memory: the kernel's pair panels
  // come from the quads' packed copy, still in cache. Area 0 may hold that
  // copy; area 1 is free once the quads are done, and the kernel packs its one
  // to three columns of B at its start, so the panels go past them.
  QORMatrixThreadBlock tail = *block;
  tail.area[0] = block->area[1] + kTailPairsAt;
  tail.pack1 = &QORPackPairsFromSixRows;
  kernel(sixRows, B, C, mb, nb, kb, lda, ldb, ldc, &tail);
}

namespace {

template <bool kAcc, bool kAmd>
void PairBlock(QOR_MATRIX_KERNEL_ARGS) {
  const int64_t nq = nb & ~int64_t(3);
  const double* sixRows = nullptr;
  if (nq > 0) {
    PairPackB(kAmd, block->area[1], B, nq, kb, ldb);
    sixRows = PairQuads(block, A, nullptr, block->area[1], C, mb, nq, kb, lda, ldc, kAcc);
  }
  if (nq < nb) PairTail(kAmd, kAcc, A, B + nq * ldb, C + nq * ldc, mb, nb - nq, kb, lda, ldb, ldc, block, sixRows);
}

}  // namespace

QORMatrixKernelFunction PairBlockAvxForm(int amd, int accumulate) {
  if (amd != 0) return accumulate != 0 ? &PairBlock<true, true> : &PairBlock<false, true>;
  return accumulate != 0 ? &PairBlock<true, false> : &PairBlock<false, false>;
}

}  // namespace qor::linalg::gemm
