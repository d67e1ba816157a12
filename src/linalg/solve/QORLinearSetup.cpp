// Set-up of the dense layer, the pool-use bracket and the dispatch of an
// elimination step's trailing update to the math thread pool.
#include "linalg/solve/QORLinearSetup.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/cpu/QORFloatMode.h"
#include "linalg/kernels/QORAvxKernels.h"
#include "linalg/pool/QORPoolSystem.h"

extern "C" {
// Doubles as the gate of the fast path in QORLinearInitForAsm: it turns 1 only after the prefetch
// word and the mask table are filled, so whoever reads 1 with acquire sees both.
int QORLinearReady = 0;
int QORLinearIsAmd = 0;
int QORLinearMaxThreads = 0;
QORLinearPoolContext* QORLinearContext = nullptr;
}

namespace {

// Never destroyed (used at unload), and made in static storage: the first
// call of the layer may come with the heap exhausted.
std::mutex& SetupLock() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  static std::mutex* lock = new (storage) std::mutex;
  return *lock;
}

// A flag and not a mutex, since a caller that finds it set doesn't wait but runs its work
// serially.
std::atomic<bool> g_poolTaken{false};

}  // namespace

namespace qor::linalg {

// The claim comes before the IsInParallel question, so every refusal after it has to hand the
// claim back. On true the caller owes one GivePoolBack.
bool TakePool() {
  QORLinearPoolContext* ctx = __atomic_load_n(&QORLinearContext, __ATOMIC_ACQUIRE);
  if (ctx == nullptr || ReadShared(QORLinearMaxThreads) < 2) return false;
  bool expected = false;
  if (!g_poolTaken.compare_exchange_strong(expected, true, std::memory_order_acquire)) return false;
  if (ctx->pool->IsInParallel()) {
    GivePoolBack();
    return false;
  }
  return true;
}

// The release pairs with the acquire in TakePool: the next holder sees the context's task fields
// as this one left them.
void GivePoolBack() { g_poolTaken.store(false, std::memory_order_release); }

// Each halving of m is worth two steps, and a remainder of at least 80 one more. With limit and a
// large enough, n = 320 goes 320, 160, 80 and gives 4 + 1 = 5, while n = 300 ends at 75 and gives
// 4.
int InitialThreadExponent(int n, int limit, int a) {
  int t = 0, m = n;
  while (m >= 113 && t < limit) t += 2, m /= 2;
  if (m >= 80) t += 1;
  return std::min(t, a);
}

// The task fields must be in place before the dispatcher starts, because the range functions get
// only the context and read the step from it. After a 0 the solver treats the trailing update as
// done; -1 makes it run the update itself.
int LinearCombineDispatch(double* pivot, int count, int ld, int t) {
  QORLinearPoolContext* ctx = QORLinearContext;
  if (ctx == nullptr) return -1;
  QORMathPoolThread* pool = ctx->pool;
  pool->SetLogThreads(t);
  ctx->taskPointer = pivot;
  ctx->taskCount = count;
  ctx->taskStride = ld;
  pool->SetStobAlgo(ctx, ctx->portable ? &QORLinearCombineRangeC : &QORLinearCombineRange);
  if (QORIsAVX)
    pool->DwordDispatcher(count);
  else
    pool->QwordDispatcher(count);
  return 0;
}

}  // namespace qor::linalg

QOR_EXTERN_C void QORLinearCombineRange(void* context, int64_t thread, int64_t begin, int64_t end) {
  auto* ctx = static_cast<QORLinearPoolContext*>(context);
  if (QORIsAVX)
    QORLinearCombineAvx(thread, begin, end, ctx->taskPointer, ctx->taskCount, ctx->taskStride, QORAvxTailMasks);
  else
    QORLinearCombineThread(thread, begin, end, ctx->taskPointer, ctx->taskCount, ctx->taskStride);
}

QOR_EXTERN_C void QORLinearCombineRangeC(void* context, int64_t thread, int64_t begin, int64_t end) {
  auto* ctx = static_cast<QORLinearPoolContext*>(context);
  QORLinearCombineC(thread, begin, end, ctx->taskPointer, ctx->taskCount, ctx->taskStride);
}

// Returns -1 only when the pool or its context cannot be had; the serial set-up is complete by
// then and stays valid. A layer first set up without the pool gets it on a later call with
// withPool set.
QOR_EXTERN_C int QORLinearInitForAsm(int withPool) {
  if (QORIsAVX) QORChipWarmUp();
  if (__atomic_load_n(&QORLinearReady, __ATOMIC_ACQUIRE) != 0 &&
      (withPool == 0 || __atomic_load_n(&QORLinearContext, __ATOMIC_ACQUIRE) != nullptr))
    return 0;
  // First calls may come from several threads at once.
  std::lock_guard<std::mutex> hold(SetupLock());
  if (QORLinearReady == 0) {
    QORLinearIsAmd = QORInitIsAmd();
    if (QORLinearIsAmd == 0) QORInitIsSSE3();
  }
  if (QORLinearReady == 0) {
    // Unmasking traps ends the host process on Linux: only in the test mode.
    qor::linalg::GuardedRadarOn(qor::linalg::FPExceptionsTestMode());
    QORLinearPrefetch = QORPrefetchDistance;
    // Rows 0 to 2 set the lanes above m, rows 4 to 6 the lowest m - 3 lanes, and row 3 stays zero.
    // So m = 1 sets lanes 2 and 3, and m = 5 lanes 0 and 1.
    for (int m = 0; m < 7; ++m)
      for (int l = 0; l < 4; ++l)
        QORAvxTailMasks[m][l] = ((m < 3 && l > m) || (m > 3 && l < m - 3)) ? ~uint64_t(0) : 0;
    __atomic_store_n(&QORLinearReady, 1, __ATOMIC_RELEASE);
  }
  if (withPool != 0 && QORLinearContext == nullptr) {
    // Out of memory is "cannot be had" (-1): the caller then runs serially
    // and a later call tries again.
    QORMathPoolThread* pool = qor::linalg::pool::TryGetPool();
    if (pool == nullptr) return -1;
    auto* ctx = new (std::nothrow) QORLinearPoolContext;
    if (ctx == nullptr) return -1;
    ctx->pool = pool;
    qor::linalg::KeepShared(QORLinearMaxThreads, int(QORMathPoolThread::_MaxThreads));
    // Published last: TakePool reads the thread count and the pool pointer once it sees a non-null
    // context.
    __atomic_store_n(&QORLinearContext, ctx, __ATOMIC_RELEASE);
  }
  return 0;
}

// Frees the context but not the pool; a later QORLinearInitForAsm builds a new context. No solve
// may be using the pool meanwhile, as the claim is not checked here.
QOR_EXTERN_C void QORLinearCloseForAsm(void) {
  std::lock_guard<std::mutex> hold(SetupLock());
  if (QORLinearReady != 1) return;
  __atomic_store_n(&QORLinearReady, 0, __ATOMIC_RELEASE);
  qor::linalg::GuardedRadarOff();
  QORLinearPoolContext* ctx = QORLinearContext;
  __atomic_store_n(&QORLinearContext, static_cast<QORLinearPoolContext*>(nullptr), __ATOMIC_RELEASE);
  delete ctx;
}

// Gives the cap for the thread exponent, one higher when the thread count is no power of two: a
// _LogMax of 2 gives 2 for 4 threads and 3 for 6.
QOR_EXTERN_C int QORAwakeCores(void) {
  QORLinearPoolContext* ctx = QORLinearContext;
  if (ctx == nullptr) return 0;
  ctx->pool->ResetMaxThreads();
  const int64_t log = QORMathPoolThread::_LogMax;
  const int a = int(log) + ((int64_t(1) << log) != qor::linalg::ReadShared(QORLinearMaxThreads) ? 1 : 0);
  ctx->pool->RedOrange();
  return a;
}

// Belongs before GivePoolBack, while the caller still owns the pool.
QOR_EXTERN_C void QORAsleepCores(void) {
  QORLinearPoolContext* ctx = QORLinearContext;
  if (ctx == nullptr) return;
  ctx->pool->ResetMaxThreads();
  ctx->pool->ReturnToRed();
}
