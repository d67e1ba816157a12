// The product's road on an engine of two or more threads: the serial variant
// and the split of the one-thread road's tiles over the pool, which gives that
// road's bits at every thread count.
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/solve/QORLinearSetup.h"
#include "platform/os/QOROsThreads.h"

using namespace qor::linalg::gemm;
using qor::linalg::ReadShared;

namespace {

int64_t Min(int64_t x, int64_t y) { return x < y ? x : y; }

// Slot of a block at index `at` of the plan's section; a negative entry -d
// sends the lookup d sections lower, which the tables keep non-negative.
int SlotAt(const QORMatrixPlan* plan, int64_t at) {
  if (plan->forcedSlot >= 0) return plan->forcedSlot;
  int slot = plan->tablePlane[at];
  if (slot < 0) slot = plan->tablePlane[at - 2048 * int64_t(-slot)];
  return slot;
}

void RunBlock(const QORMatrixPlan* plan, QORMatrixThreadBlock* block, int64_t at, const double* A, const double* B,
              double* C, int64_t mb, int64_t nb, int64_t kb) {
  const int slot = SlotAt(plan, at);
  if (slot < 0 || slot >= 64) return;
  const int kind = QORMatrixCopyKind[slot];
  QORMatrixKernelPatch* object = kind >= 0 ? block->copies[kind] : plan->engine->slots[slot];
  if (object == nullptr) return;
  const int64_t ldc = plan->lds[2];
  if (kind >= 0) object->Patch(kb, block->accumulate, C, ldc);
  object->code(A, B, C, mb, nb, kb, plan->lds[0], plan->lds[1], ldc, block);
}

QORMatrixThreadBlock* Record(const QORMatrixPlan* plan, int64_t thread) {
  QORMatrixThreadBlock* block = &plan->engine->records[thread];
  block->pack1 = plan->pack1;
  block->pack2 = plan->pack2;
  return block;
}

// The block of op(A) at rows i0 and depth l0.
const double* ABlock(const QORMatrixPlan* plan, int64_t i0, int64_t l0) {
  const int64_t lda = plan->lds[0];
  return plan->transA != 0 ? plan->A + l0 + i0 * lda : plan->A + i0 + l0 * lda;
}

// A thread's tiles [t0, t1) of the one-thread road's grid (256 rows by 1024
// columns): every block is one of that road's blocks, with its classes, slot
// and place in C, so the bits do not depend on the thread count. Tiles are
// numbered along the columns of a row block first for a rows split, along the
// rows of a column block first for a columns split.
void RunTiles(const QORMatrixPlan* plan, int64_t thread, int64_t t0, int64_t t1, bool byRows) {
  QORMatrixThreadBlock* block = Record(plan, thread);
  const int64_t m = plan->dims[0], n = plan->dims[1], k = plan->dims[2], ldb = plan->lds[1], ldc = plan->lds[2];
  const int64_t rowTiles = (m + 255) / 256, columnTiles = (n + 1023) / 1024;
  for (int64_t t = t0; t < t1; ++t) {
    const int64_t i0 = 256 * (byRows ? t / columnTiles : t % rowTiles);
    const int64_t j0 = 1024 * (byRows ? t % columnTiles : t / rowTiles);
    const int64_t mb = Min(256, m - i0), nb = Min(1024, n - j0);
    const int64_t ab = RowClass(m, mb) + 16 * ColumnClass(nb);
    block->accumulate = plan->acc;
    for (int64_t l0 = 0; l0 < k; l0 += 128) {
      const int64_t kb = Min(128, k - l0);
      RunBlock(plan, block, ab + 256 * DepthClass(kb), ABlock(plan, i0, l0), plan->B + l0 + j0 * ldb,
               plan->C + i0 + j0 * ldc, mb, nb, kb);
      block->accumulate = 1;
    }
  }
}

extern "C" void QORMatrixRowsThread(void* context, int64_t thread, int64_t t0, int64_t t1) {
  RunTiles(static_cast<const QORMatrixPlan*>(context), thread, t0, t1, true);
}

extern "C" void QORMatrixColumnsThread(void* context, int64_t thread, int64_t t0, int64_t t1) {
  RunTiles(static_cast<const QORMatrixPlan*>(context), thread, t0, t1, false);
}

}  // namespace

bool qor::linalg::gemm::OmpThreadWithoutRecord(const QORMatrixEngine& engine) {
  if (engine.records == nullptr) return false;
  const int omp = qor::os::OmpThreadNum();
  return omp < 0 || omp >= engine.threadCount;
}

extern "C" void QORMatrixMultSerial(QORMatrixPlan* plan) {
  QORMatrixEngine* engine = plan->engine;
  const int64_t m = plan->dims[0], n = plan->dims[1], k = plan->dims[2];
  const int64_t lda = plan->lds[0], ldb = plan->lds[1], ldc = plan->lds[2];
  if (OmpThreadWithoutRecord(*engine))
    return RunPortable(plan->A, plan->B, plan->C, m, n, k, lda, ldb, ldc, plan->transA, plan->acc);
  const int omp = qor::os::OmpThreadNum();
  const int64_t thread = omp != 0 ? omp : plan->pool->RetrieveTid();
  QORMatrixThreadBlock* block = &engine->records[thread < engine->threadCount ? thread : 0];
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &block->pack1, &block->pack2);
  const BlockedRoad road{(plan->transA != 0 ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry, block, engine->slots,
                         true};
  RunBlocked(road, plan->A, plan->B, plan->C, m, n, k, lda, ldb, ldc, plan->transA, plan->acc);
}

namespace {

// The common steps of the row and column splits. A table entry -d runs the
// product on 2^(log - d) threads, and on the calling thread alone at 1.
void Split(QORMatrixPlan* plan, bool byRows) {
  QORMathPoolThread* pool = plan->pool;
  const int64_t m = plan->dims[0], n = plan->dims[1], k = plan->dims[2];
  const int64_t lda = plan->lds[0], ldb = plan->lds[1], ldc = plan->lds[2];
  const int64_t c = FloorLog2(k % 128);
  if (plan->log2m > 10) plan->log2m = 10;
  if (!byRows && plan->log2n > 10) plan->log2n = 10;
  const signed char* table = (plan->transA != 0 ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry;
  plan->tablePlane = table + 2048 * plan->section;
  const int64_t b = plan->log2n < 10 ? plan->log2n : 10;
  const int whole = plan->tablePlane[plan->log2m + 16 * b + 256 * (k < 128 ? c : 7)];
  const int64_t log = FloorLog2(pool->GetNbThreads());
  bool cut = false;
  if (whole < 0) {
    const int64_t L = log - int64_t(-whole);
    if (L <= 0) return QORMatrixMultSerial(plan);
    pool->SetLogThreads(L);
    cut = true;
  }
  pool->RedOrange();
  pool->SetStobAlgo(plan, byRows ? &QORMatrixRowsThread : &QORMatrixColumnsThread);
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &plan->pack1, &plan->pack2);
  plan->aDepthStep = plan->transA != 0 ? 128 : 128 * lda;
  plan->aRowStep = plan->transA != 0 ? 256 * lda : 256;
  plan->bColumnStep = 1024 * ldb;
  plan->cColumnStep = 1024 * ldc;
  if (plan->acc == 0) QORZeroMatrix(plan->C, m, n, ldc);
  // Whole tiles of the one-thread grid, one granule each: a range cut inside
  // a block would move its elements' place in the kernels' register blocks.
  pool->OwordDispatcher(((m + 255) / 256) * ((n + 1023) / 1024));
  pool->ReturnToRed();
  if (cut) pool->ResetMaxThreads();
}

}  // namespace

extern "C" void QORMatrixMultByRows(QORMatrixPlan* plan) { Split(plan, true); }
extern "C" void QORMatrixMultByColumns(QORMatrixPlan* plan) { Split(plan, false); }

extern "C" void QORMatrixMultParallel(double* A, double* B, double* C, const int64_t* dims, const int64_t* lds,
                                      int transA, int acc) {
  QORMatrixPlan* plan = g_plan;
  // Without an engine there is nothing to plan with (the entry has already
  // taken the portable road in that case).
  if (plan == nullptr || g_portable || plan->engine == nullptr || plan->engine->records == nullptr) return;
  const int64_t m = dims[0], n = dims[1], k = dims[2];
  plan->log2m = FloorLog2(m);
  plan->log2n = FloorLog2(n);
  QORMathPoolThread* pool = plan->pool;
  // An invalid forced slot falls back to the tables, as on the single road.
  plan->forcedSlot = g_forcedSlot >= 0 && g_forcedSlot < 64 && SlotHasKernel(g_forcedSlot) ? g_forcedSlot : -1;
  const bool serial = pool->IsInParallel() != 0 ||
                      (g_forcedSlot < 0 && plan->log2m + plan->log2n + FloorLog2(k) < 10);
  plan->A = A;
  plan->B = B;
  plan->C = C;
  plan->dims = dims;
  plan->lds = lds;
  plan->transA = transA;
  plan->acc = acc;
  plan->kStride = transA != 0 ? 1 : lds[0];
  if (serial) return QORMatrixMultSerial(plan);
  const int64_t log = FloorLog2(pool->GetNbThreads());
  plan->section = log < 3 ? log : 3;
  // The 1x1, 1x2 and 2x1 shapes run on the one-thread road: per-thread
  // partial sums would round differently with every thread count.
  if (m * n <= 2) return QORMatrixMultSerial(plan);
  const int64_t mask = plan->engine->threadCount - 1;
  const bool mDivides = (m & mask) == 0, nDivides = (n & mask) == 0;
  const bool rows = m >= 16 && ((mDivides && (m > n || !nDivides)) || (!mDivides && m > n && !nDivides));
  if (rows)
    QORMatrixMultByRows(plan);
  else
    QORMatrixMultByColumns(plan);
}
