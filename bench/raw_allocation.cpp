// Booking and clearing raw blocks against glibc malloc/free, same sizes and
// the same order of operations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "QORMathematics/QORZULemory.h"

namespace {

constexpr int kBatch = 256;

void BM_QORZULemBook(benchmark::State& state) {
  const size_t bytes = (size_t)state.range(0);
  // A process always holds some small blocks: without one, each batch would
  // give the pool's whole chunk back.
  void* resident = QORZULemBook(8, 'x');
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = QORZULemBook(bytes, 'x');
    benchmark::DoNotOptimize(blocks.data());
    for (int i = 0; i < kBatch; ++i) QORZULemClear(blocks[i], 'x');
  }
  QORZULemClear(resident, 'x');
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc(benchmark::State& state) {
  const size_t bytes = (size_t)state.range(0);
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(bytes);
    benchmark::DoNotOptimize(blocks.data());
    for (int i = 0; i < kBatch; ++i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Small blocks go to the size classes, medium ones to the C heap with a header.
BENCHMARK(BM_QORZULemBook)->Arg(16)->Arg(64)->Arg(200)->Arg(1024)->Arg(8192);
BENCHMARK(BM_Malloc)->Arg(16)->Arg(64)->Arg(200)->Arg(1024)->Arg(8192);

}  // namespace
