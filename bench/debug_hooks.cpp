// A counting hook beside the floor it cannot beat (one shared atomic
// increment), and the NaN check, from 1 to 8 threads: the hooks sit on the
// allocation and error paths, and their process-wide counters are shared
// cache lines under parallel work.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

#include "QORMathematics/QORMathFP.h"
#include "QORMathematics/QORZULDebugHooks.h"

namespace {

std::atomic<int64_t> g_floor{0};

void BM_SharedAtomicIncrement(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_floor.fetch_add(1));
}
BENCHMARK(BM_SharedAtomicIncrement)->ThreadRange(1, 8);

void BM_CountingHook(benchmark::State& state) {
  for (auto _ : state) qorcxtol();
}
BENCHMARK(BM_CountingHook)->ThreadRange(1, 8);

void BM_IsAGoodNumber(benchmark::State& state) {
  double x = 1.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(QORMathIsAGoodNumber(x, 0));
  }
}
BENCHMARK(BM_IsAGoodNumber)->ThreadRange(1, 8);

void BM_StdIsNaN(benchmark::State& state) {
  double x = 1.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(std::isnan(x));
  }
}
BENCHMARK(BM_StdIsNaN)->ThreadRange(1, 8);

}  // namespace
