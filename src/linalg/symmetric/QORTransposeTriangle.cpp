// The mirror of a matrix's strict upper triangle onto its lower one, serially
// or in bands of rows of equal triangle area over the math thread pool, with
// the row kernel of the road table below. Exact moves: -0.0 and NaN payloads
// survive, whichever kernel runs.
#include <cmath>

#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "QORMathematics/QORLinearSolve.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORMirrorRows.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

using qor::linalg::MirrorRowsKernel;

// The mirror's roads, best first: the first whose processor test passes
// serves every serial mirror and every band of the pooled one.
struct MirrorRoad {
  bool (*usable)();
  MirrorRowsKernel rows;
};
constexpr MirrorRoad kMirrorRoads[] = {
    {&qor::linalg::HasAvx256, &qor::linalg::MirrorBlocksAvx_4x4},
    {nullptr, &qor::linalg::MirrorRowsSSE2_2x1},
};

MirrorRowsKernel ChosenMirrorKernel() {
  static const MirrorRowsKernel chosen = [] {
    for (const MirrorRoad& road : kMirrorRoads)
      if (road.usable == nullptr || road.usable()) return road.rows;
    return &qor::linalg::MirrorRowsSSE2_2x1;
  }();
  return chosen;
}

void MirrorRows(double* A, int64_t ld, int64_t lo, int64_t hi) { ChosenMirrorKernel()(A, ld, lo, hi); }

void MirrorRowsC(double* A, int64_t ld, int64_t lo, int64_t hi) { qor::linalg::MirrorRowsC_4x1(A, ld, lo, hi); }

// The band split over the pool; false when the pool cannot run it in bands
// (no context, or called from inside pool work or off the owner thread,
// where the dispatcher would run band 0 alone).
bool Dispatch(double* A, int n, int ld) {
  QORLinearPoolContext* ctx = QORLinearContext;
  if (ctx == nullptr) return false;
  QORMathPoolThread* pool = ctx->pool;
  if (pool->IsInParallel()) return false;
  const int T = qor::linalg::ReadShared(QORLinearMaxThreads);
  if (n < 4 * T) {
    int L = 0;
    while (!(n < (4 << L)) && (1 << L) < T) ++L;
    if (L < QORMathPoolThread::_LogMax)
      pool->SetLogThreads(L);
    else
      pool->ResetMaxThreads();
  } else {
    pool->ResetMaxThreads();
  }
  QORTriangleRepartition(n, pool->GetNbThreads(), &ctx->bands.bandCount, ctx->bands.bounds, ctx->bands.table);
  ctx->taskPointer = A;
  ctx->taskCount = n;
  ctx->taskStride = ld;
  pool->SetStobAlgo(ctx, ctx->portable ? &QORTransposeTriRangeC : &QORTransposeTriRange);
  pool->OwordDispatcher(T);
  return true;
}

}  // namespace

QOR_EXTERN_C void QORTriangleRepartition(int n, int threads, int64_t* bandCount, int* bounds, float* table) {
  const int p = threads < 1 ? 1 : threads > 64 ? 64 : threads;
  if (*bandCount != p) {
    // Exact square roots: the bounds then do not depend on the processor's
    // approximation instructions.
    *bandCount = p;
    table[0] = 0.0f;
    table[p] = 1.0f;
    for (int i = 1; i < p; ++i) table[i] = std::sqrt(float(i) / float(p));
  }
  bounds[0] = 0;
  for (int i = 1; i < p; ++i) bounds[i] = int(table[i] * float(n));
  bounds[p] = n;
}

QOR_EXTERN_C void QORTransposeTriThread(int64_t t, double* A, int64_t ld, int* bounds) {
  MirrorRows(A, ld, bounds[t], bounds[t + 1]);
}

QOR_EXTERN_C void QORTransposeTriRange(void* context, int64_t thread, int64_t, int64_t) {
  auto* ctx = static_cast<QORLinearPoolContext*>(context);
  QORTransposeTriThread(thread, ctx->taskPointer, ctx->taskStride, ctx->bands.bounds);
}

QOR_EXTERN_C void QORTransposeTriRangeC(void* context, int64_t thread, int64_t, int64_t) {
  auto* ctx = static_cast<QORLinearPoolContext*>(context);
  MirrorRowsC(ctx->taskPointer, ctx->taskStride, ctx->bands.bounds[thread], ctx->bands.bounds[thread + 1]);
}

// The pool and its context serve the holder of the pool claim only; a mirror
// that cannot take it runs on this thread.
QOR_EXTERN_C int QORTransposeTriDispatch(double* A, int n, int ld) {
  if (!qor::linalg::TakePool()) return -1;
  const bool done = Dispatch(A, n, ld);
  qor::linalg::GivePoolBack();
  return done ? 0 : -1;
}

QOR_EXTERN_C void QORTransposeTriangle(double* A, int n, int ld) {
  if (n <= 1) return;
  if (n >= 64) {
    const bool fresh = __atomic_load_n(&QORLinearContext, __ATOMIC_ACQUIRE) == nullptr;
    if (fresh) QORLinearInitForAsm(1);
    if (qor::linalg::TakePool()) {
      if (fresh) QORAwakeCores();
      const bool done = Dispatch(A, n, ld);
      if (fresh) QORAsleepCores();
      qor::linalg::GivePoolBack();
      if (done) return;
    }
  }
  MirrorRows(A, ld, 0, n);
}

QOR_EXTERN_C void QORTransposeTriangC(double* A, int n, int ld) {
  if (n <= 1) return;
  if (n >= 64) {
    QORLinearInitForAsm(1);
    if (qor::linalg::TakePool()) {
      QORLinearPoolContext* ctx = QORLinearContext;
      QORAwakeCores();
      ctx->portable = 1;
      const bool done = Dispatch(A, n, ld);
      QORAsleepCores();
      ctx->portable = 0;
      qor::linalg::GivePoolBack();
      if (done) return;
    }
  }
  MirrorRowsC(A, ld, 0, n);
}
