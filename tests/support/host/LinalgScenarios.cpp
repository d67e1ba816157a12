// Scenarios of the dense linear algebra: what is fixed once per process.
#include <xmmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "platform/os/QOROsThreads.h"
#include "linalg/solve/QORLinearSetup.h"

namespace {

int g_failAt = 0;
int g_calls = 0;

int FailingCreate(pthread_t* t, const pthread_attr_t* a, void* (*fn)(void*), void* arg) {
  return ++g_calls == g_failAt ? EAGAIN : pthread_create(t, a, fn, arg);
}

void CountRange(void* counter, int64_t, int64_t b, int64_t e) {
  __atomic_fetch_add(static_cast<int64_t*>(counter), e - b, __ATOMIC_SEQ_CST);
}

}  // namespace

// Fails the args[0]-th thread creation of the pool, then dispatches.
QOR_HOST_SCENARIO(linalg_pool_failing_threads) {
  g_failAt = args.empty() ? 0 : std::atoi(args[0].c_str());
  qor::os::g_createThread = &FailingCreate;
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  int64_t done = 0;
  pool->SetStobAlgo(&done, &CountRange);
  pool->RedOrange();
  pool->QwordDispatcher(1000);
  pool->ReturnToRed();
  pool->QwordDispatcher(1000);
  std::printf("threads %d\n", pool->GetMaxThreads());
  return done == 2000 ? 0 : 1;
}

// Prints whether the dense layer's set-up unmasked the invalid-operation and
// division-by-zero exceptions of this thread.
QOR_HOST_SCENARIO(linalg_setup_mxcsr) {
  QORLinearInitForAsm(0);
  std::printf("%s\n", (_mm_getcsr() & 0x280u) == 0 ? "unmasked" : "masked");
  return 0;
}

// Before the pool context exists the pool bracket and the dispatch do nothing;
// the first set-up with the pool makes it, closing frees it.
QOR_HOST_SCENARIO(linalg_no_context) {
  double pivot[4] = {1, 2, 3, 4};
  if (qor::linalg::LinearCombineDispatch(pivot, 1, 2, 0) != -1) return 1;
  if (QORAwakeCores() != 0) return 2;
  QORAsleepCores();
  if (QORLinearInitForAsm(1) != 0 || QORLinearContext == nullptr) return 3;
  if (QORLinearMaxThreads != QORMathPoolThread::Get()->GetMaxThreads()) return 4;
  QORLinearCloseForAsm();
  if (QORLinearContext != nullptr || QORLinearReady != 0) return 5;
  if (qor::linalg::LinearCombineDispatch(pivot, 1, 2, 0) != -1) return 6;
  return 0;
}
