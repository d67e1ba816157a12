// The product's road on an engine of two or more threads: the serial variant,
// the three tiny shapes, and the split of C's rows or columns over the pool.
#include "QORMathematics/QORMathDotProducts.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMatrixMult.h"
#include "linalg/gemm/QORMatrixEngine.h"
#include "linalg/solve/QORLinearSetup.h"
#include "platform/os/QOROsThreads.h"

using namespace qor::linalg::gemm;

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

// One thread's share [lo, hi) of the rows (blocks of 256) or the columns
// (blocks of 1024); inside, the depth blocks, then the other direction over
// the whole of C.
void RunShare(const QORMatrixPlan* plan, int64_t thread, int64_t lo, int64_t hi, bool byRows) {
  QORMatrixThreadBlock* block = Record(plan, thread);
  const int64_t k = plan->dims[2], ldb = plan->lds[1], ldc = plan->lds[2];
  const int64_t outerStep = byRows ? 256 : 1024, innerStep = byRows ? 1024 : 256;
  const int64_t innerEnd = byRows ? plan->dims[1] : plan->dims[0];
  for (int64_t o0 = lo; o0 < hi; o0 += outerStep) {
    const int64_t ob = Min(outerStep, hi - o0);
    block->accumulate = plan->acc;
    for (int64_t l0 = 0; l0 < k; l0 += 128) {
      const int64_t kb = Min(128, k - l0);
      const int64_t c = kb == 128 ? 7 * 256 : plan->depthClass;
      for (int64_t x0 = 0; x0 < innerEnd; x0 += innerStep) {
        const int64_t xb = Min(innerStep, innerEnd - x0);
        const int64_t i0 = byRows ? o0 : x0, mb = byRows ? ob : xb;
        const int64_t j0 = byRows ? x0 : o0, nb = byRows ? xb : ob;
        const int64_t a = mb == 256 ? plan->log2m : plan->rowClass;
        const int64_t b = nb == 1024 ? 10 * 16 : plan->columnClass;
        RunBlock(plan, block, a + b + c, ABlock(plan, i0, l0), plan->B + l0 + j0 * ldb, plan->C + i0 + j0 * ldc, mb,
                 nb, kb);
      }
      block->accumulate = 1;
    }
  }
}

extern "C" void QORMatrixRowsThread(void* context, int64_t thread, int64_t r0, int64_t r1) {
  RunShare(static_cast<const QORMatrixPlan*>(context), thread, r0, r1, true);
}

extern "C" void QORMatrixColumnsThread(void* context, int64_t thread, int64_t j0, int64_t j1) {
  RunShare(static_cast<const QORMatrixPlan*>(context), thread, j0, j1, false);
}

// Partial sums of the tiny shapes: two doubles per thread, 128 bytes apart.
double* Partial(const QORMatrixPlan* plan, int64_t thread) { return plan->partialSums + 16 * thread; }

int64_t KStride(const QORMatrixPlan* plan) { return plan->transA != 0 ? 1 : plan->lds[0]; }

double Dot(const double* x, const double* y, int64_t count, int64_t stride) {
  if (count >= 8) return QORScalProdMono(const_cast<double*>(x), const_cast<double*>(y), count, stride);
  double s = 0.0;
  for (int64_t l = 0; l < count; ++l) s += x[l * stride] * y[l];
  return s;
}

// pair += (sum x*y1, sum x*y2) over a contiguous run.
void DotPair(const double* x, const double* y1, const double* y2, double* pair, int64_t count) {
  if (count >= 8) return QORScalProdBi64(const_cast<double*>(x), const_cast<double*>(y1), const_cast<double*>(y2),
                                         pair, uint32_t(count));
  for (int64_t l = 0; l < count; ++l) pair[0] += x[l] * y1[l];
  for (int64_t l = 0; l < count; ++l) pair[1] += x[l] * y2[l];
}

extern "C" void QORMatrixDot1x1Thread(void* context, int64_t thread, int64_t begin, int64_t end) {
  const auto* plan = static_cast<const QORMatrixPlan*>(context);
  const int64_t stride = KStride(plan);
  Partial(plan, thread)[0] = Dot(plan->A + stride * begin, plan->B + begin, end - begin, stride);
}

extern "C" void QORMatrixDot1x2Thread(void* context, int64_t thread, int64_t begin, int64_t end) {
  const auto* plan = static_cast<const QORMatrixPlan*>(context);
  const int64_t stride = KStride(plan), ldb = plan->lds[1];
  double* pair = Partial(plan, thread);
  const double* a = plan->A + stride * begin;
  const double* b = plan->B + begin;
  if (stride == 1) return DotPair(a, b, b + ldb, pair, end - begin);
  for (int64_t l = 0; l < end - begin; ++l) {
    pair[0] += b[l] * a[l * stride];
    pair[1] += b[l + ldb] * a[l * stride];
  }
}

extern "C" void QORMatrixDot2x1Thread(void* context, int64_t thread, int64_t begin, int64_t end) {
  const auto* plan = static_cast<const QORMatrixPlan*>(context);
  const int64_t lda = plan->lds[0];
  double* pair = Partial(plan, thread);
  const double* b = plan->B + begin;
  if (plan->transA != 0) return DotPair(b, plan->A + begin, plan->A + lda + begin, pair, end - begin);
  const double* a = plan->A + begin * lda;
  for (int64_t l = 0; l < end - begin; ++l) {
    pair[0] += b[l] * a[l * lda];
    pair[1] += b[l] * a[l * lda + 1];
  }
}

// The parallel form of a tiny shape: per-thread partial sums over [0, k).
void DispatchDepth(QORMatrixPlan* plan, QORPoolRangeFunction fn) {
  QORMathPoolThread* pool = plan->pool;
  const int64_t T = plan->engine->threadCount;
  for (int64_t t = 0; t < T; ++t) Partial(plan, t)[0] = Partial(plan, t)[1] = 0.0;
  pool->SetStobAlgo(plan, fn);
  pool->QwordDispatcher(plan->dims[2]);
}

}  // namespace

extern "C" void QORMatrixMultSerial(QORMatrixPlan* plan) {
  QORMatrixEngine* engine = plan->engine;
  const int64_t m = plan->dims[0], n = plan->dims[1], k = plan->dims[2];
  const int64_t lda = plan->lds[0], ldb = plan->lds[1], ldc = plan->lds[2];
  const int omp = qor::os::OmpThreadNum();
  // An OpenMP thread number beyond the engine's records has no record of its
  // own: that caller runs the portable product.
  if (omp < 0 || omp >= engine->threadCount)
    return RunPortable(plan->A, plan->B, plan->C, m, n, k, lda, ldb, ldc, plan->transA, plan->acc);
  const int64_t thread = omp != 0 ? omp : plan->pool->RetrieveTid();
  QORMatrixThreadBlock* block = &engine->records[thread < engine->threadCount ? thread : 0];
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &block->pack1, &block->pack2);
  const BlockedRoad road{(plan->transA != 0 ? QORMatrixAlgoTableT : QORMatrixAlgoTableN).entry, block, engine->slots,
                         true};
  RunBlocked(road, plan->A, plan->B, plan->C, m, n, k, lda, ldb, ldc, plan->transA, plan->acc);
}

extern "C" void QORMatrixMult1x1(QORMatrixPlan* plan, int64_t k) {
  const double* A = plan->A;
  const double* B = plan->B;
  const int64_t stride = KStride(plan), T = plan->engine->threadCount;
  const double s = plan->acc != 0 ? plan->C[0] : 0.0;
  if (k < 32 * T) {
    if (k == 1) plan->C[0] = A[0] * B[0] + s;
    else if (k < 8) {
      double x = s;
      for (int64_t l = 0; l < k; ++l) x += A[l * stride] * B[l];
      plan->C[0] = x;
    } else {
      plan->C[0] = QORScalProdMono(plan->A, plan->B, k, stride) + s;
    }
    return;
  }
  plan->pool->RedOrange();
  DispatchDepth(plan, &QORMatrixDot1x1Thread);
  double x = s;
  for (int64_t t = T - 1; t >= 0; --t) x += Partial(plan, t)[0];
  plan->C[0] = x;
  plan->pool->ReturnToRed();
}

extern "C" void QORMatrixMult1x2(QORMatrixPlan* plan, int64_t k) {
  const double* A = plan->A;
  const double* B = plan->B;
  double* C = plan->C;
  const int64_t stride = KStride(plan), ldb = plan->lds[1], ldc = plan->lds[2], T = plan->engine->threadCount;
  double s[2] = {plan->acc != 0 ? C[0] : 0.0, plan->acc != 0 ? C[ldc] : 0.0};
  if (k < 32 * T) {
    if (k == 1) {
      s[0] += A[0] * B[0];
      s[1] += A[0] * B[ldb];
    } else if (stride == 1) {
      DotPair(A, B, B + ldb, s, k);
    } else {
      for (int64_t l = 0; l < k; ++l) {
        s[0] += B[l] * A[l * stride];
        s[1] += B[l + ldb] * A[l * stride];
      }
    }
  } else {
    plan->pool->RedOrange();
    DispatchDepth(plan, &QORMatrixDot1x2Thread);
    for (int64_t t = T - 1; t >= 0; --t) s[1] += Partial(plan, t)[1];
    for (int64_t t = T - 1; t >= 0; --t) s[0] += Partial(plan, t)[0];
    plan->pool->ReturnToRed();
  }
  C[0] = s[0];
  C[ldc] = s[1];
}

extern "C" void QORMatrixMult2x1(QORMatrixPlan* plan, int64_t k) {
  const double* A = plan->A;
  const double* B = plan->B;
  double* C = plan->C;
  const int64_t lda = plan->lds[0], T = plan->engine->threadCount;
  if (plan->acc == 0) C[0] = C[1] = 0.0;
  const bool contiguous = plan->transA != 0;
  const double* row1 = contiguous ? A + lda : A + 1;
  if (k < 32 * T) {
    if (k == 1) {
      C[0] += B[0] * A[0];
      C[1] += B[0] * row1[0];
    } else if (contiguous && k >= 8) {
      double pair[2] = {0.0, 0.0};
      DotPair(B, A, row1, pair, k);
      C[0] += pair[0];
      C[1] += pair[1];
    } else if (contiguous) {
      for (int64_t l = 0; l < k; ++l) C[0] += B[l] * A[l];
      for (int64_t l = 0; l < k; ++l) C[1] += B[l] * row1[l];
    } else {
      for (int64_t l = 0; l < k; ++l) {
        C[0] += B[l] * A[l * lda];
        C[1] += B[l] * A[l * lda + 1];
      }
    }
    return;
  }
  plan->pool->RedOrange();
  DispatchDepth(plan, &QORMatrixDot2x1Thread);
  for (int64_t t = T - 1; t >= 0; --t) C[1] += Partial(plan, t)[1];
  for (int64_t t = T - 1; t >= 0; --t) C[0] += Partial(plan, t)[0];
  plan->pool->ReturnToRed();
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
  const int64_t shift = FloorLog2(pool->GetNbThreads());
  if (byRows) {
    plan->rowClass = FloorLog2((m >> shift) & 255);
    plan->columnClass = 16 * FloorLog2(n % 1024);
  } else {
    plan->columnClass = 16 * FloorLog2((n >> shift) & 1023);
    plan->rowClass = FloorLog2(m % 256);
  }
  plan->depthClass = 256 * c;
  PackersFor(plan->transA, ReadShared(QORLinearIsAmd), &plan->pack1, &plan->pack2);
  plan->aDepthStep = plan->transA != 0 ? 128 : 128 * lda;
  plan->aRowStep = plan->transA != 0 ? 256 * lda : 256;
  plan->bColumnStep = 1024 * ldb;
  plan->cColumnStep = 1024 * ldc;
  if (plan->acc == 0) QORZeroMatrix(plan->C, m, n, ldc);
  if (byRows)
    pool->QwordDispatcher(m);
  else
    pool->CacheDispatcher(n, plan->C, ldc * 8, (ldc - m) * 8);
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
  plan->partialSums = plan->engine->records[0].area[2];
  if (serial) return QORMatrixMultSerial(plan);
  const int64_t log = FloorLog2(pool->GetNbThreads());
  plan->section = log < 3 ? log : 3;
  if (m == 1 && n == 1) return QORMatrixMult1x1(plan, k);
  if (m + n == 3) return m == 1 ? QORMatrixMult1x2(plan, k) : QORMatrixMult2x1(plan, k);
  const int64_t mask = plan->engine->threadCount - 1;
  const bool mDivides = (m & mask) == 0, nDivides = (n & mask) == 0;
  const bool rows = m >= 16 && ((mDivides && (m > n || !nDivides)) || (!mDivides && m > n && !nDivides));
  if (rows)
    QORMatrixMultByRows(plan);
  else
    QORMatrixMultByColumns(plan);
}
