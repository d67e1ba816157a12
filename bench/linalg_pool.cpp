// Round trip of an empty dispatch on the math thread pool at 2, 4 and 8
// threads, beside an OpenMP parallel-for of the same (empty) work.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "QORMathematics/QORMathPoolThread.h"

#ifdef QOR_HAVE_OPENMP
#include <omp.h>
#endif

namespace {

QORMathPoolThread* Pool() {
  setenv("OMP_NUM_THREADS", "8", 0);  // before the pool is made; an explicit value wins
  return QORMathPoolThread::Get();
}

void Nothing(void* sink, int64_t, int64_t b, int64_t e) { benchmark::DoNotOptimize(b + e + (sink != nullptr)); }

void BM_PoolEmptyDispatch(benchmark::State& state) {
  QORMathPoolThread* pool = Pool();
  const int64_t threads = state.range(0);
  if (pool->GetMaxThreads() < threads) {
    state.SkipWithError("pool has fewer threads");
    return;
  }
  int64_t log = 0;
  while ((int64_t(1) << (log + 1)) <= threads) ++log;
  pool->RedOrange();
  pool->SetLogThreads(log);
  pool->SetStobAlgo(nullptr, &Nothing);
  for (auto _ : state) pool->QwordDispatcher(threads * 2);
  pool->ResetMaxThreads();
  pool->ReturnToRed();
}
BENCHMARK(BM_PoolEmptyDispatch)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

#ifdef QOR_HAVE_OPENMP
void BM_OpenMPEmptyParallelFor(benchmark::State& state) {
  const int threads = int(state.range(0));
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int i = 0; i < threads * 2; ++i) benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(BM_OpenMPEmptyParallelFor)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
#endif

}  // namespace
