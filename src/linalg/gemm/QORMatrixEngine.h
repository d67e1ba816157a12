// The matrix-product engine: the slot table of kernel objects, the per-thread
// work areas and parameter blocks, and the process-wide state of the product.
//
// The kernels are specialised at compile time: every shape a kernel can be
// adapted to is a function of its own, and a slot's object swaps the function
// it calls when a block's key differs from the last one. No code is copied or
// written at run time.
#ifndef QOR_linalg_gemm_QORMatrixEngine_h
#define QOR_linalg_gemm_QORMatrixEngine_h

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "linalg/kernels/QORMatrixBlock.h"

class QORMathPoolThread;

// Base of the slot objects: the function the drivers call and the keys of the
// shape it was last adapted to.
class QORMatrixKernelPatch {
 public:
  QORMatrixKernelPatch(QORMatrixKernelFunction code, int64_t windowStart, int64_t windowLength);
  virtual ~QORMatrixKernelPatch() = default;
  virtual void Patch(int64_t kb, int64_t accumulate, double* C, int64_t ldc);

  QORMatrixKernelFunction code;
  int32_t savedProtection = 0;  // nothing is ever made writable
  int32_t lastDepth = -1;
  int64_t lastAccumulate = 1;   // the stored forms load C
  int32_t key2 = 1, key3 = 1;
  int64_t rewrites = 0;         // times the kernel was swapped, for tests
};

// Kernels switched between adding into C and overwriting it.
class QORMatrixAccumulatePatch : public QORMatrixKernelPatch {
 public:
  QORMatrixAccumulatePatch(QORMatrixKernelFunction loadForm, QORMatrixKernelFunction clearForm,
                           int64_t windowStart, int64_t windowLength, bool keepsDepth);
  void Patch(int64_t kb, int64_t accumulate, double* C, int64_t ldc) override;

 private:
  QORMatrixKernelFunction forms_[2];  // [0] clears, [1] loads
  bool keepsDepth_;
};

class QORMatrixPatchSlot4 : public QORMatrixAccumulatePatch {
 public:
  QORMatrixPatchSlot4();
};
class QORMatrixPatchSlot7 : public QORMatrixAccumulatePatch {
 public:
  explicit QORMatrixPatchSlot7(bool amd);
};

// Slot 1: depth key floor((kb-1)/2), C alignment, accumulate state.
class QORMatrixPatchSlot1 : public QORMatrixKernelPatch {
 public:
  QORMatrixPatchSlot1();
  void Patch(int64_t kb, int64_t accumulate, double* C, int64_t ldc) override;

 protected:
  explicit QORMatrixPatchSlot1(bool amd);

 private:
  bool amd_;
  bool avx_;  // the wide-vector road: the store keys only count rewrites
};
class QORMatrixPatchSlot1Amd : public QORMatrixPatchSlot1 {
 public:
  QORMatrixPatchSlot1Amd();
};
using QORMatrixPanelPatch = QORMatrixPatchSlot1;
using QORMatrixDotPatch = QORMatrixPatchSlot7;

// Kernels without a patch point (slots 6 and 8).
class QORMatrixKernelWindow : public QORMatrixKernelPatch {
 public:
  using QORMatrixKernelPatch::QORMatrixKernelPatch;
};

// Copy kind of each slot: 0, 1, 2 have one object per thread, -1 is shared.
extern "C" const int QORMatrixCopyKind[64];

constexpr int64_t kMatrixAreaStretch = 5534784;

class QORMatrixEngine {
 public:
  QORMatrixEngine();
  ~QORMatrixEngine();
  QORMatrixEngine(const QORMatrixEngine&) = delete;
  QORMatrixEngine& operator=(const QORMatrixEngine&) = delete;

  // False when the work areas or records could not be had.
  bool MakeThreadAreas();
  void Menage();
  bool Reactivate();

  double* areas[4] = {};
  QORMatrixThreadBlock* records = nullptr;  // T records when T >= 2
  unsigned char* block = nullptr;           // all work areas
  QORMatrixKernelPatch* slots[64] = {};
  int64_t windowStart[64] = {};
  int64_t windowLength[64] = {};
  void* copyBuffers[64] = {};               // stays empty: nothing is copied
  QORMathPoolThread* pool = nullptr;
  int areasPresent = 0;
  int threadCount = 1;
  // op(A) packed whole for the wide road of a parallel product, kept for the
  // next one (and freed with the areas); null while none could be had.
  double* sharedA = nullptr;
  int64_t sharedACapacity = 0;  // doubles
  double* SharedA(int64_t doubles);

 private:
  void FreeThreadAreas();
};

// Planner context of the parallel product, one per process.
struct QORMatrixPlan {
  QORMatrixEngine* engine = nullptr;
  QORMathPoolThread* pool = nullptr;
  double* A = nullptr;
  double* B = nullptr;
  double* C = nullptr;
  const int64_t* dims = nullptr;
  const int64_t* lds = nullptr;
  int32_t transA = 0, acc = 0;
  const signed char* tablePlane = nullptr;
  int64_t aDepthStep = 0, aRowStep = 0, bColumnStep = 0, cColumnStep = 0;
  QORMatrixPackFunction pack1 = nullptr, pack2 = nullptr;
  int64_t log2m = 0, log2n = 0;
  int64_t section = 0;
  int64_t kStride = 0;
  int32_t forcedSlot = -1;  // the product's forced slot, -1 for the tables
  int64_t columnPieces = 1; // pieces each column tile is cut into
  const double* packedA = nullptr;  // op(A)'s blocks, packed once, or null
  int64_t depthBlocks = 0;
  int64_t granules = 0;     // row tiles times pieces times column tiles
  int64_t claimers = 1;     // threads taking granules
  // The next granule not yet taken: threads take runs of granules as they
  // come free, so a thread on a slower core takes fewer.
  // Its own line: the plan's alignment rounds the plan's size up past it.
  alignas(64) std::atomic<int64_t> nextGranule{0};
};

// Tuning table: four sections of 2048 (2^s threads); inside a section the
// slot of a block is at a + 16*b + 256*c (row, column and depth classes).
struct QORMatrixAlgoTable {
  signed char entry[8192];
};

extern "C" {
extern QORMatrixAlgoTable QORMatrixAlgoTableN;  // A untransposed
extern QORMatrixAlgoTable QORMatrixAlgoTableT;  // A transposed
int QORMatrixInitEngine(void);
void QORMatrixMultParallel(double* A, double* B, double* C, const int64_t* dims, const int64_t* lds, int transA,
                           int acc);
}

namespace qor::linalg::gemm {

// Process-wide state, made by QORMatrixInitEngine. The made flag is published
// last (release), so a reader that sees it set sees the rest.
extern std::atomic<bool> g_engineMade;
extern bool g_portable;
extern QORMatrixEngine* g_engine;
extern QORMatrixPlan* g_plan;
extern int g_forcedSlot;
extern int g_forcedAmd;

// Allocation of the work areas and records; tests replace it to fail.
extern void* (*g_allocate)(size_t);

// Slots that have an object in the engine.
inline bool SlotHasKernel(int slot) {
  return slot == 0 || slot == 1 || slot == 3 || slot == 4 || slot == 6 || slot == 7 || slot == 8 || slot == 30;
}

// Shape classes of a block: row class of a full 256-row block from the whole
// count, else of the rest; likewise 1024 columns (10) and 128 depth steps (7).
int64_t FloorLog2(int64_t x);
inline int64_t RowClass(int64_t m, int64_t mb) { return mb == 256 ? (FloorLog2(m) < 10 ? FloorLog2(m) : 10) : FloorLog2(mb); }
inline int64_t ColumnClass(int64_t nb) { return nb == 1024 ? 10 : FloorLog2(nb); }
inline int64_t DepthClass(int64_t kb) { return kb == 128 ? 7 : FloorLog2(kb); }

// The packing routines of a transposition and vendor flag (words 5 and 6).
void PackersFor(int transA, int amd, QORMatrixPackFunction* pack1, QORMatrixPackFunction* pack2);

// The blocked loop over one product: column tiles of 1024, depth of 128, rows
// of 256 (B's packed quads serve every row tile). A block's slot object is the
// shared one, or with `perThread` the block's own object of the slot's copy kind.
struct BlockedRoad {
  const signed char* table;   // section 0 of the orientation's table
  QORMatrixThreadBlock* block;
  QORMatrixKernelPatch* const* shared;
  bool perThread;             // kinds 0..2 come from the block's copies
  int amd;                    // the vendor set of the packers and forms
};
void RunBlocked(const BlockedRoad& road, const double* A, const double* B, double* C, int64_t m, int64_t n,
                int64_t k, int64_t lda, int64_t ldb, int64_t ldc, int transA, int acc);

// One product's operands and kernels as a thread runs its pieces.
struct PieceRoad {
  const signed char* plane;  // the table's section: an entry -d is read d sections lower
  int forced;                // the product's forced slot, -1 for the tables
  int amd;
  QORMatrixThreadBlock* block;
  QORMatrixKernelPatch* const* shared;
  bool perThread;
  const double* A;
  const double* B;
  double* C;
  int64_t m, n, k, lda, ldb, ldc;
  int transA, acc;
  // op(A)'s block (row tile r, depth block d) packed for the wide road at
  // packedA + (r * depthBlocks + d) * kPackedABlock, or null: packed per use.
  const double* packedA;
  int64_t depthBlocks;
};
constexpr int64_t kPackedABlock = 256 * 128;
// Row tiles [firstRowTile, endRowTile) of column tile `columnTile`, its
// columns [firstColumn, endColumn): the first a multiple of 4, the end one
// too or the tile's width.
struct MatrixPiece {
  int64_t columnTile, firstColumn, endColumn, firstRowTile, endRowTile;
};
void RunPiece(const PieceRoad& road, const MatrixPiece& piece);

// Slot 1's wide road: B's column quads packed (nq a multiple of 4), op(A)'s
// block packed into area 0 (unless `packedA` holds it already) and the quads'
// elements computed; the last one to three columns of a block through the
// SSE2 kernel. PairQuads gives the packed op(A) it read; PairTail, given it
// (`sixRows`), takes its pair panels from there instead of packing A again.
void PairPackB(int amd, double* dst, const double* B, int64_t nq, int64_t kb, int64_t ldb);
void PairPackA(double* dst, const double* A, int64_t mb, int64_t kb, int64_t lda, int transA);
const double* PairQuads(QORMatrixThreadBlock* block, const double* A, const double* packedA, const double* packedB,
                        double* C, int64_t mb, int64_t nq, int64_t kb, int64_t lda, int64_t ldc, bool load);
void PairTail(int amd, bool load, const double* A, const double* B, double* C, int64_t mb, int64_t nb, int64_t kb,
              int64_t lda, int64_t ldb, int64_t ldc, QORMatrixThreadBlock* block, const double* sixRows);

// The portable products with the caller's accumulate flag.
void RunPortable(const double* A, const double* B, double* C, int64_t m, int64_t n, int64_t k, int64_t lda,
                 int64_t ldb, int64_t ldc, int transA, int acc);

// Work areas and adaptable slot objects of a product that finds the engine's
// kernels busy: it runs the same kernels with the same blocking on these, so
// its bits are those of the product made alone.
struct QORMatrixWorkSet {
  QORMatrixThreadBlock block{};  // areas and copies; the rest is set per product
  unsigned char* stretch = nullptr;
  QORMatrixWorkSet* next = nullptr;
};
// A spare set, or a new one; null when one cannot be had (out of memory).
QORMatrixWorkSet* TakeWorkSet();
void GiveWorkSet(QORMatrixWorkSet* set);
// Frees the spare sets (QORMatrixMenage gives the memory back).
void FreeSpareWorkSets();

// On an engine of two or more threads, an OpenMP thread whose number has no
// record runs the portable product, whoever holds the engine.
bool OmpThreadWithoutRecord(const QORMatrixEngine& engine);

// Slot 1 on 256-bit vectors (when the processor has them): the same trees as
// the SSE2 block kernel, one form per vendor set and accumulate state.
bool PairRoadAvx();
// Tests turn the wide road off before the engine is made, to pin the SSE2
// kernels' bits on processors that have wider vectors.
extern bool g_pairRoadOff;
QORMatrixKernelFunction PairBlockAvxForm(int amd, int accumulate);

// Makes the engine when it is missing (serialised); false when it could not.
bool EnsureEngine();
// The engine's kernels serve one product at a time.
std::unique_lock<std::mutex> TryLockEngine();
std::unique_lock<std::mutex> LockEngine();

}  // namespace qor::linalg::gemm

#endif
