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

// Takes the next run of granules: about the remaining share of twice the
// threads, so that runs shrink as the product ends, never past its piece (a
// run inside one piece packs B once per depth block).
bool Claim(QORMatrixPlan* plan, int64_t rowTiles, int64_t* g0, int64_t* g1) {
  int64_t g = plan->nextGranule.load(std::memory_order_relaxed), run = 0;
  do {
    if (g >= plan->granules) return false;
    const int64_t share = (plan->granules - g) / (2 * plan->claimers);
    run = Min(share > 1 ? share : 1, (g / rowTiles + 1) * rowTiles - g);
  } while (!plan->nextGranule.compare_exchange_weak(g, g + run, std::memory_order_relaxed));
  *g0 = g, *g1 = g + run;
  return true;
}

// Granules number the row tiles of one piece first, then the pieces of a
// column tile, then the column tiles. Whoever runs a granule, each element
// takes the same kernels and tree: the bits do not depend on the claims.
void RunGranules(QORMatrixPlan* plan, int64_t thread) {
  const int64_t m = plan->dims[0], n = plan->dims[1];
  const PieceRoad road{plan->tablePlane, plan->forcedSlot, ReadShared(QORLinearIsAmd), Record(plan, thread),
                       plan->engine->slots, true, plan->A, plan->B, plan->C, m, n, plan->dims[2], plan->lds[0],
                       plan->lds[1], plan->lds[2], plan->transA, plan->acc, plan->packedA, plan->depthBlocks};
  const int64_t rowTiles = (m + 255) / 256, pieces = plan->columnPieces;
  for (int64_t g0 = 0, g1 = 0; Claim(plan, rowTiles, &g0, &g1);) {
    const int64_t q = g0 / rowTiles, r0 = g0 % rowTiles, r1 = r0 + (g1 - g0);
    const int64_t jt = q / pieces, p = q % pieces;
    const int64_t nb = Min(1024, n - 1024 * jt), width = ((nb + pieces - 1) / pieces + 3) & ~int64_t(3);
    const int64_t u0 = Min(nb, p * width), u1 = Min(nb, u0 + width);
    // An overwritten C is zeroed inside the piece, block by block where a kernel adds.
    RunPiece(road, MatrixPiece{jt, u0, u1, r0, r1});
  }
}

extern "C" void QORMatrixRowsThread(void* context, int64_t thread, int64_t, int64_t) {
  RunGranules(static_cast<QORMatrixPlan*>(context), thread);
}

// Blocks [b0, b1) of op(A), numbered by depth within each row tile.
extern "C" void QORMatrixPackAThread(void* context, int64_t, int64_t b0, int64_t b1) {
  const QORMatrixPlan* plan = static_cast<const QORMatrixPlan*>(context);
  const int64_t m = plan->dims[0], k = plan->dims[2], lda = plan->lds[0];
  for (int64_t b = b0; b < b1; ++b) {
    const int64_t i0 = 256 * (b / plan->depthBlocks), l0 = 128 * (b % plan->depthBlocks);
    const double* Ab = plan->transA != 0 ? plan->A + l0 + i0 * lda : plan->A + i0 + l0 * lda;
    PairPackA(const_cast<double*>(plan->packedA) + b * kPackedABlock, Ab, Min(256, m - i0), Min(128, k - l0), lda,
              plan->transA);
  }
}

// Every column piece of a row tile packs the same blocks of op(A): on the
// wide road they are packed once, over the threads, when they fit in a
// bounded buffer (m and k up to 2048 take 32 MiB). Without it, each run
// packs them again.
constexpr int64_t kSharedALimit = int64_t(4) << 20;  // doubles

void PackSharedA(QORMatrixPlan* plan) {
  plan->packedA = nullptr;
  const int64_t m = plan->dims[0], k = plan->dims[2];
  plan->depthBlocks = (k + 127) / 128;
  const int64_t blocks = ((m + 255) / 256) * plan->depthBlocks;
  const bool slotOne = plan->forcedSlot < 0 || plan->forcedSlot == 1;
  if (!PairRoadAvx() || !slotOne || blocks * kPackedABlock > kSharedALimit) return;
  double* area = plan->engine->SharedA(blocks * kPackedABlock);
  if (area == nullptr) return;
  plan->packedA = area;
  plan->pool->SetStobAlgo(plan, &QORMatrixPackAThread);
  plan->pool->OwordDispatcher(blocks);
}

// Pieces per column tile: about sixteen granules a thread, so that the
// claims even out threads of unequal speed, none narrower than 64 columns
// (each piece packs its op(A) again); narrower, down to 16, only where the
// threads would otherwise not all have a granule.
int64_t ColumnPieces(int64_t tiles, int64_t threads, int64_t n) {
  const int64_t w = Min(n, 1024);
  int64_t pieces = Min((16 * threads + tiles - 1) / tiles, (w + 63) / 64);
  if (tiles * pieces < threads) pieces = Min((threads + tiles - 1) / tiles, (w + 15) / 16);
  return pieces;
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
  PackSharedA(plan);
  pool->SetStobAlgo(plan, &QORMatrixRowsThread);
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &plan->pack1, &plan->pack2);
  plan->aDepthStep = plan->transA != 0 ? 128 : 128 * lda;
  plan->aRowStep = plan->transA != 0 ? 256 * lda : 256;
  plan->bColumnStep = 1024 * ldb;
  plan->cColumnStep = 1024 * ldc;
  // Pieces of the one-thread grid's tiles: a cut inside a tile falls on a
  // multiple of 4 columns from its start, which moves no element's tree.
  const int64_t tiles = ((m + 255) / 256) * ((n + 1023) / 1024), threads = pool->GetNbThreads();
  plan->columnPieces = ColumnPieces(tiles, threads, n);
  plan->granules = tiles * plan->columnPieces;
  plan->claimers = Min(threads, plan->granules);
  plan->nextGranule.store(0, std::memory_order_relaxed);
  pool->OwordDispatcher(plan->claimers);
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
