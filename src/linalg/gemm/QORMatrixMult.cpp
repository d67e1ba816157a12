// The matrix product's entry: argument checks, the choice of road, the
// single-thread blocked loop, the override switches, the zero fill and the
// portable products.
#include "QORMathematics/QORMatrixMult.h"

#include <emmintrin.h>

#include <mutex>

#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/kernels/QORMatrixKernels.h"
#include "linalg/solve/QORLinearSetup.h"

namespace qor::linalg::gemm {

int g_forcedSlot = -1;
int g_forcedAmd = 0;

int64_t FloorLog2(int64_t x) { return x <= 1 ? 0 : 63 - __builtin_clzll(uint64_t(x)); }

void PackersFor(int transA, int amd, QORMatrixPackFunction* pack1, QORMatrixPackFunction* pack2) {
  if (transA != 0) {
    *pack1 = amd ? &QORPackColPairsAmd : &QORPackColPairs;
    *pack2 = amd ? &QORPackColQuadsAmd : &QORPackColQuads;
  } else {
    *pack1 = amd ? &QORPackRowPairsAmd : &QORPackRowPairs;
    *pack2 = amd ? &QORPackRowQuadsAmd : &QORPackRowQuads;
  }
}

void RunBlocked(const BlockedRoad& road, const double* A, const double* B, double* C, int64_t m, int64_t n,
                int64_t k, int64_t lda, int64_t ldb, int64_t ldc, int transA, int acc) {
  // A forced slot without a kernel would leave blocks undone: the table decides.
  const int forced = g_forcedSlot >= 0 && g_forcedSlot < 64 && SlotHasKernel(g_forcedSlot) ? g_forcedSlot : -1;
  // An overwritten C is zeroed block by block, only where a kernel adds into it.
  const PieceRoad pieces{road.table, forced, road.amd, road.block, road.shared, road.perThread,
                         A, B, C, m, n, k, lda, ldb, ldc, transA, acc, nullptr, 0};
  const int64_t rowTiles = (m + 255) / 256;
  for (int64_t jt = 0; 1024 * jt < n; ++jt) {
    const int64_t nb = n - 1024 * jt < 1024 ? n - 1024 * jt : 1024;
    RunPiece(pieces, MatrixPiece{jt, 0, nb, 0, rowTiles});
  }
}

namespace {

// Serialises engine creation, menage and reactivation, and keeps a second
// product off the engine's own areas and kernel objects while one runs.
std::mutex& EngineMutex() {
  static std::mutex m;
  return m;
}

// The one-thread road on a parameter block's areas: the engine's shared slot
// objects, or with `ownCopies` the block's objects of the adaptable slots.
void RunOnBlock(QORMatrixEngine* engine, QORMatrixThreadBlock* block, bool ownCopies, const double* A,
                const double* B, double* C, int64_t m, int64_t n, int64_t k, int64_t lda, int64_t ldb, int64_t ldc,
                int transA, int acc) {
  const int amd = g_forcedSlot >= 0 ? g_forcedAmd : ReadShared(QORLinearIsAmd);
  PackersFor(transA, amd, &block->pack1, &block->pack2);
  BlockedRoad road{(transA != 0 ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry, block, engine->slots, ownCopies,
                   amd};
  RunBlocked(road, A, B, C, m, n, k, lda, ldb, ldc, transA, acc);
}

void SingleThread(QORMatrixEngine* engine, const double* A, const double* B, double* C, int64_t m, int64_t n,
                  int64_t k, int64_t lda, int64_t ldb, int64_t ldc, int transA, int acc) {
  QORMatrixThreadBlock block{};
  for (int w = 0; w < 4; ++w) block.area[w] = engine->areas[w];
  RunOnBlock(engine, &block, false, A, B, C, m, n, k, lda, ldb, ldc, transA, acc);
}

// A product that finds the engine busy: the one-thread road's kernels and
// blocking on a work set of its own, which gives the bits of the product made
// alone (every road does). False when no set can be had.
bool Beside(QORMatrixEngine* engine, const double* A, const double* B, double* C, int64_t m, int64_t n, int64_t k,
            int64_t lda, int64_t ldb, int64_t ldc, int transA, int acc) {
  if (OmpThreadWithoutRecord(*engine)) {
    RunPortable(A, B, C, m, n, k, lda, ldb, ldc, transA, acc);
    return true;
  }
  QORMatrixWorkSet* set = TakeWorkSet();
  if (set == nullptr) return false;
  RunOnBlock(engine, &set->block, true, A, B, C, m, n, k, lda, ldb, ldc, transA, acc);
  GiveWorkSet(set);
  return true;
}

}  // namespace

void RunPortable(const double* A, const double* B, double* C, int64_t m, int64_t n, int64_t k, int64_t lda,
                 int64_t ldb, int64_t ldc, int transA, int acc) {
  const int64_t wide = acc;  // the caller's flag is an int: never read 8 bytes of it
  if (transA != 0)
    QORMatrixMultTransC(A, B, C, m, n, k, lda, ldb, ldc, &wide);
  else
    QORMatrixMultC(A, B, C, m, n, k, lda, ldb, ldc, &wide);
}

bool EnsureEngine() {
  if (!g_engineMade.load(std::memory_order_acquire)) QORMatrixInitEngine();
  return g_engineMade.load(std::memory_order_acquire);
}

std::unique_lock<std::mutex> TryLockEngine() { return std::unique_lock<std::mutex>(EngineMutex(), std::try_to_lock); }
std::unique_lock<std::mutex> LockEngine() { return std::unique_lock<std::mutex>(EngineMutex()); }

}  // namespace qor::linalg::gemm

using namespace qor::linalg::gemm;
using qor::linalg::ReadShared;

QOR_EXTERN_C void QORMatrixMult(double* A, double* B, double* C, int* m, int* n, int* k, int* lda, int* ldb,
                                int* ldc, int* transA, int* acc) {
  const bool made = EnsureEngine();
  const int64_t M = *m, N = *n, K = *k;
  const int trans = *transA, accumulate = *acc;
  if (M < 1 || N < 1 || K < 1) return;
  const int64_t LDA = *lda, LDB = *ldb, LDC = *ldc;
  // Leading dimensions below the stored row counts are refused, as BLAS does.
  if (LDA < (trans != 0 ? K : M) || LDB < K || LDC < M) return;
  if (!made || g_portable) return RunPortable(A, B, C, M, N, K, LDA, LDB, LDC, trans, accumulate);
  QORMatrixEngine* engine = g_engine;
  auto lock = TryLockEngine();
  if (!lock.owns_lock()) {
    if (Beside(engine, A, B, C, M, N, K, LDA, LDB, LDC, trans, accumulate)) return;
    // No memory for a set of its own: wait for the engine. Nothing that
    // holds it waits for this thread, so this cannot deadlock.
    lock = LockEngine();
  }
  // A product after QORMatrixMenage builds the areas again first.
  if (engine->areasPresent == 0 && !engine->Reactivate())
    return RunPortable(A, B, C, M, N, K, LDA, LDB, LDC, trans, accumulate);
  // The planner needs the per-thread records, which only an engine of two or
  // more threads has.
  if (ReadShared(QORLinearMaxThreads) >= 2 && engine->records != nullptr) {
    const int64_t dims[3] = {M, N, K}, lds[3] = {LDA, LDB, LDC};
    QORMatrixMultParallel(A, B, C, dims, lds, trans, accumulate);
    return;
  }
  SingleThread(engine, A, B, C, M, N, K, LDA, LDB, LDC, trans, accumulate);
}

QOR_EXTERN_C void QORMatrixFixAlgo(int slot) { g_forcedSlot = slot; }
QOR_EXTERN_C void QORMatrixFixAmd(int flag) { g_forcedAmd = flag; }

namespace {

// +0.0 into n contiguous doubles with aligned 16-byte stores.
void ZeroRun(double* p, int64_t count) {
  if (count <= 0) return;
  if ((reinterpret_cast<uintptr_t>(p) & 15) != 0) *p++ = 0.0, --count;
  const __m128d z = _mm_setzero_pd();
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(p + i) + 512, _MM_HINT_NTA);
    for (int u = 0; u < 16; u += 2) _mm_store_pd(p + i + u, z);
  }
  for (; i + 2 <= count; i += 2) _mm_store_pd(p + i, z);
  if (i < count) p[i] = 0.0;
}

}  // namespace

QOR_EXTERN_C void QORZeroMatrix(double* C, int64_t m, int64_t n, int64_t ld) {
  if (m <= 0 || n <= 0) return;
  if (ld == m) return ZeroRun(C, m * n);
  for (int64_t j = 0; j < n; ++j) ZeroRun(C + j * ld, m);
}

QOR_EXTERN_C void QORMatrixMultC(const double* A, const double* B, double* C, int64_t m, int64_t n, int64_t k,
                                 int64_t lda, int64_t ldb, int64_t ldc, const int64_t* acc) {
  const bool add = *acc != 0;
  for (int64_t j = 0; j < n; ++j) {
    double* c = C + j * ldc;
    const double* b = B + j * ldb;
    if (!add)
      for (int64_t i = 0; i < m; ++i) c[i] = 0.0;
    // Each element still takes its products in increasing l, one rounding each.
    for (int64_t l = 0; l < k; ++l) {
      const double x = b[l];
      const double* a = A + l * lda;
      int64_t i = 0;
      for (; i + 4 <= m; i += 4) {
        c[i] += a[i] * x;
        c[i + 1] += a[i + 1] * x;
        c[i + 2] += a[i + 2] * x;
        c[i + 3] += a[i + 3] * x;
      }
      for (; i < m; ++i) c[i] += a[i] * x;
    }
  }
}

QOR_EXTERN_C void QORMatrixMultTransC(const double* A, const double* B, double* C, int64_t m, int64_t n,
                                      int64_t k, int64_t lda, int64_t ldb, int64_t ldc, const int64_t* acc) {
  const bool add = *acc != 0;
  for (int64_t j = 0; j < n; ++j) {
    const double* b = B + j * ldb;
    for (int64_t i = 0; i < m; ++i) {
      const double* a = A + i * lda;
      double s = add ? C[i + j * ldc] : 0.0;
      int64_t l = 0;
      for (; l + 4 <= k; l += 4) {
        s += a[l] * b[l];
        s += a[l + 1] * b[l + 1];
        s += a[l + 2] * b[l + 2];
        s += a[l + 3] * b[l + 3];
      }
      for (; l < k; ++l) s += a[l] * b[l];
      C[i + j * ldc] = s;
    }
  }
}
