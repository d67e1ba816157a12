// Folding a call stack into the compact call-stack manager beside its two
// parts alone: glibc's backtrace (capture) and reading every frame's name
// (symbolisation), which dominates.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include "QORMathematics/QORStackTrace.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"

namespace {

void GlibcBacktrace(benchmark::State& state) {
  void* frames[128];
  for (auto _ : state) benchmark::DoNotOptimize(backtrace(frames, 128));
}
BENCHMARK(GlibcBacktrace);

void CaptureAndReadEveryFrame(benchmark::State& state) {
  char buffer[1024];
  for (auto _ : state) {
    QORStackTrace t;
    t.GetTrace();
    for (int i = 0; i < t.GetDepth(); ++i) benchmark::DoNotOptimize(t.Read(i, buffer, sizeof buffer));
  }
}
BENCHMARK(CaptureAndReadEveryFrame);

// The same stack again and again: found by its hash after the first time.
void FoldKnownStack(benchmark::State& state) {
  QORCompactCallStackManager m;
  for (auto _ : state) benchmark::DoNotOptimize(m.StackChangeConditionalBreakPoint(1.0));
  state.counters["stacks"] = m.GetNumberOfStacks();
}
BENCHMARK(FoldKnownStack);

}  // namespace

BENCHMARK_MAIN();
