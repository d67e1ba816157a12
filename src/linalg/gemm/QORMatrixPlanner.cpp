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

QORMatrixThreadBlock* Record(const QORMatrixPlan* plan, int64_t thread) {
  QORMatrixThreadBlock* block = &plan->engine->records[thread];
  block->pack1 = plan->pack1;
  block->pack2 = plan->pack2;
  return block;
}

// A thread's granules [t0, t1). Granules number the row tiles of one piece
// first, then the pieces of a column tile, then the column tiles; a run of
// the range inside one piece is run as one, its B packed once per depth block.
void RunGranules(const QORMatrixPlan* plan, int64_t thread, int64_t t0, int64_t t1) {
  const int64_t m = plan->dims[0], n = plan->dims[1];
  const PieceRoad road{plan->tablePlane, plan->forcedSlot, ReadShared(QORLinearIsAmd), Record(plan, thread),
                       plan->engine->slots, true, plan->A, plan->B, plan->C, m, n, plan->dims[2], plan->lds[0],
                       plan->lds[1], plan->lds[2], plan->transA, plan->acc};
  const int64_t rowTiles = (m + 255) / 256, pieces = plan->columnPieces;
  for (int64_t g = t0; g < t1;) {
    const int64_t q = g / rowTiles, r0 = g % rowTiles, r1 = Min(rowTiles, r0 + (t1 - g));
    const int64_t jt = q / pieces, p = q % pieces;
    const int64_t nb = Min(1024, n - 1024 * jt), width = ((nb + pieces - 1) / pieces + 3) & ~int64_t(3);
    const int64_t u0 = Min(nb, p * width);
    RunPiece(road, MatrixPiece{jt, u0, Min(nb, u0 + width), r0, r1});
    g += r1 - r0;
  }
}

extern "C" void QORMatrixRowsThread(void* context, int64_t thread, int64_t t0, int64_t t1) {
  RunGranules(static_cast<const QORMatrixPlan*>(context), thread, t0, t1);
}

int64_t Gcd(int64_t x, int64_t y) {
  while (y != 0) {
    const int64_t r = x % y;
    x = y, y = r;
  }
  return x;
}

// Pieces per column tile: enough for the granules to share out evenly over
// `threads`, none narrower than 16 columns.
int64_t ColumnPieces(int64_t tiles, int64_t threads, int64_t n) {
  int64_t pieces = threads / Gcd(tiles, threads);
  const int64_t widest = (Min(n, 1024) + 15) / 16;
  return pieces < widest ? pieces : widest;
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
                         true, ReadShared(QORLinearIsAmd)};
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
  pool->SetStobAlgo(plan, &QORMatrixRowsThread);
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &plan->pack1, &plan->pack2);
  plan->aDepthStep = plan->transA != 0 ? 128 : 128 * lda;
  plan->aRowStep = plan->transA != 0 ? 256 * lda : 256;
  plan->bColumnStep = 1024 * ldb;
  plan->cColumnStep = 1024 * ldc;
  if (plan->acc == 0) QORZeroMatrix(plan->C, m, n, ldc);
  // Pieces of the one-thread grid's tiles: a cut inside a tile falls on a
  // multiple of 4 columns from its start, which moves no element's tree.
  const int64_t tiles = ((m + 255) / 256) * ((n + 1023) / 1024);
  plan->columnPieces = ColumnPieces(tiles, pool->GetNbThreads(), n);
  pool->OwordDispatcher(tiles * plan->columnPieces);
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
