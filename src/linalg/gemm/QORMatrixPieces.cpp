// A piece of the product: some row tiles of one column tile of the
// one-thread grid (256 rows by 1024 columns), all or part of its columns,
// over the whole depth. Every block keeps its tile's classes and slot, and a
// cut inside a tile falls on a multiple of 4 columns from the tile's start,
// the last piece keeping the tile's odd columns: every slot's kernels treat
// whole column quads alike, so each element keeps its tree.
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"

namespace qor::linalg::gemm {

namespace {

int64_t Min(int64_t x, int64_t y) { return x < y ? x : y; }

int SlotOf(const PieceRoad& road, int64_t at) {
  if (road.forced >= 0) return road.forced;
  int slot = road.plane[at];
  if (slot < 0) slot = road.plane[at - 2048 * int64_t(-slot)];
  return slot;
}

// Slots whose kernels have an overwrite form: their first depth block writes
// every element, so C need not be zeroed before it. The others always add.
bool Overwrites(int slot) { return slot == 1 || slot == 3 || slot == 4 || slot == 7 || slot == 8; }

}  // namespace

void RunPiece(const PieceRoad& road, const MatrixPiece& piece) {
  QORMatrixThreadBlock* block = road.block;
  const int64_t j0 = 1024 * piece.columnTile, nb = Min(1024, road.n - j0);
  const int64_t u0 = piece.firstColumn, width = piece.endColumn - u0;
  if (width <= 0 || piece.endRowTile <= piece.firstRowTile) return;
  // Columns [u0, quadEnd) go through the pair kernel on the wide road.
  const int64_t quadEnd = piece.endColumn == nb ? (nb & ~int64_t(3)) : piece.endColumn;
  const int64_t nq = quadEnd > u0 ? quadEnd - u0 : 0;
  const bool wide = PairRoadAvx();
  const int64_t b = ColumnClass(nb);
  double* packedB = block->area[2];
  for (int64_t l0 = 0; l0 < road.k; l0 += 128) {
    const int64_t kb = Min(128, road.k - l0), c = DepthClass(kb);
    const int64_t acc = l0 == 0 ? road.acc : 1;
    const double* Bb = road.B + l0 + (j0 + u0) * road.ldb;
    bool packed = false;
    for (int64_t rt = piece.firstRowTile; rt < piece.endRowTile; ++rt) {
      const int64_t i0 = 256 * rt, mb = Min(256, road.m - i0);
      const int slot = SlotOf(road, RowClass(road.m, mb) + 16 * b + 256 * c);
      double* Cb = road.C + i0 + (j0 + u0) * road.ldc;
      const bool pair = slot == 1 && wide;
      QORMatrixKernelPatch* object = nullptr;
      if (!pair && slot >= 0 && slot < 64) {
        const int kind = QORMatrixCopyKind[slot];
        object = road.perThread && kind >= 0 ? block->copies[kind] : road.shared[slot];
      }
      // An overwritten C is zeroed unless a kernel's overwrite form writes it.
      if (acc == 0 && !pair && (object == nullptr || !Overwrites(slot))) QORZeroMatrix(Cb, mb, width, road.ldc);
      if (!pair && object == nullptr) continue;
      const double* Ab = road.transA != 0 ? road.A + l0 + i0 * road.lda : road.A + i0 + l0 * road.lda;
      block->accumulate = acc;
      if (pair) {
        const double* sixRows = nullptr;
        if (nq > 0) {
          // B's quads are packed once for all the piece's row tiles.
          if (!packed) PairPackB(road.amd, packedB, Bb, nq, kb, road.ldb), packed = true;
          const double* pa = road.packedA != nullptr
                                 ? road.packedA + (rt * road.depthBlocks + l0 / 128) * kPackedABlock
                                 : nullptr;
          sixRows = PairQuads(block, Ab, pa, packedB, Cb, mb, nq, kb, road.lda, road.ldc, acc != 0);
        }
        if (nq < width)
          PairTail(road.amd, acc != 0, Ab, Bb + nq * road.ldb, Cb + nq * road.ldc, mb, width - nq, kb, road.lda,
                   road.ldb, road.ldc, block, sixRows);
        continue;
      }
      object->Patch(kb, acc, Cb, road.ldc);
      object->code(Ab, Bb, Cb, mb, width, kb, road.lda, road.ldb, road.ldc, block);
    }
  }
}

}  // namespace qor::linalg::gemm
