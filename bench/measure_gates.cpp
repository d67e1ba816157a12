// Cost of a measured operation with the measurement off (this process sets
// no options): the start and end entry points beside the floor of a guarded
// pointer read, the usual form of a disabled instrumentation point.
#include <benchmark/benchmark.h>

#include <atomic>

#include "QORMathematics/QORPEVMeasure.h"

namespace {

std::atomic<void*> g_collector{nullptr};

void IdleStartEnd(benchmark::State& state) {
  QORPEVMeasureNode node("Bench", QORPEVMeasureDomain_Feat, nullptr);
  for (auto _ : state) {
    QORPEVMeasure::StartPush(node);
    QORPEVMeasure::EndPop(node);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(IdleStartEnd)->ThreadRange(1, 8);

void IdleObjectCount(benchmark::State& state) {
  for (auto _ : state) {
    QORPEVMeasure::GMObjectCreations("Body");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(IdleObjectCount);

// Floor: two relaxed loads and branches on a null collector.
void FloorGuardedPointer(benchmark::State& state) {
  for (auto _ : state) {
    if (void* c = g_collector.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(c);
    if (void* c = g_collector.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FloorGuardedPointer)->ThreadRange(1, 8);

}  // namespace

BENCHMARK_MAIN();
