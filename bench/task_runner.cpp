// Cost of one ParallelRun: items that do (almost) nothing, so what is
// measured is the hand-out, the wake-up of the workers and the end of the
// run; beside the same loop on one thread and OpenMP's dynamic schedule.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "QORMathematics/QORZULMultithread.h"

#ifdef QOR_HAVE_OPENMP
#include <omp.h>
#endif

namespace {

// About `work` nanoseconds of arithmetic per item.
inline uint64_t Work(uint32_t item, int64_t work) {
  uint64_t x = item + 1;
  for (int64_t i = 0; i < work / 2; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  return x;
}

// Each item writes its own word: no shared line beyond the runner's own.
struct Items final : zul::multithread::Task {
  Items(uint32_t n, int64_t work, std::vector<uint64_t>& out) : Task(n), work(work), out(out) {}
  void RunItem(uint32_t i) override { out[i] = Work(i, work); }
  int64_t work;
  std::vector<uint64_t>& out;
};

void Args(benchmark::internal::Benchmark* b) {
  for (int64_t items : {1, 15, 1000, 100000})
    for (int64_t work : {0, 100, 10000}) {
      if (items * work > 100000000) continue;
      b->Args({items, work});
    }
  b->ArgNames({"items", "ns"})->UseRealTime();
}

void BM_ParallelRun(benchmark::State& state) {
  std::vector<uint64_t> out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Items t(static_cast<uint32_t>(state.range(0)), state.range(1), out);
    t.ParallelRun();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_ParallelRun)->Apply(Args);

void BM_OneThreadLoop(benchmark::State& state) {
  std::vector<uint64_t> out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(state.range(0)); ++i) out[i] = Work(i, state.range(1));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_OneThreadLoop)->Apply(Args);

#ifdef QOR_HAVE_OPENMP
void BM_OpenMPDynamic(benchmark::State& state) {
  std::vector<uint64_t> out(static_cast<size_t>(state.range(0)));
  const int n = static_cast<int>(state.range(0));
  const int64_t work = state.range(1);
  for (auto _ : state) {
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = Work(static_cast<uint32_t>(i), work);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_OpenMPDynamic)->Apply(Args);
#endif

}  // namespace
