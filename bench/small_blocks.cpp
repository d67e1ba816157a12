// qorzulnew/qorzuldel of 24- to 256-byte cells against glibc malloc/free and
// mimalloc, one thread and 8 threads, the same batches of 256 blocks.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

constexpr int kBatch = 256;

// mimalloc is opened privately: linking it would replace glibc's malloc in
// the whole program, and glibc is one of the peers.
struct Mimalloc {
  void* (*alloc)(size_t) = nullptr;
  void (*release)(void*) = nullptr;
  Mimalloc() {
    void* h = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    alloc = reinterpret_cast<void* (*)(size_t)>(dlsym(h, "mi_malloc"));
    release = reinterpret_cast<void (*)(void*)>(dlsym(h, "mi_free"));
  }
};
const Mimalloc& Mi() {
  static Mimalloc m;
  return m;
}

QORZULNewMetaBloc* ClassFor(size_t bytes) {
  static std::mutex m;
  static QORZULNewMetaBloc* classes[257] = {};
  std::lock_guard<std::mutex> g(m);
  if (!classes[bytes]) classes[bytes] = qorzulinit(bytes, 8, 5, "Bench", qorzulPoolTEMP);
  return classes[bytes];
}

// Each benchmark thread works as a worker of a parallel run, on its own slot,
// and keeps one cell of another size alive, as a process always has some:
// otherwise every batch would give the slot's whole chunk back.
struct Worker {
  QORZULNewMetaBloc* resident = ClassFor(8);
  void* cell;
  explicit Worker(const benchmark::State& state) {
    qor::memory::testing::SetThreadIndex(state.threads() > 1 ? (uint32_t)state.thread_index() : 0);
    qor::memory::testing::SetParallelActive(state.threads() > 1);
    cell = qorzulnew(resident, 8);
  }
  ~Worker() { qorzuldel(resident, cell); }
};

void BM_qorzulnew(benchmark::State& state) {
  const size_t bytes = (size_t)state.range(0);
  QORZULNewMetaBloc* cls = ClassFor(bytes);
  Worker worker(state);
  std::vector<void*> cells(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) cells[i] = qorzulnew(cls, bytes);
    benchmark::DoNotOptimize(cells.data());
    for (int i = kBatch; i-- > 0;) qorzuldel(cls, cells[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_malloc(benchmark::State& state) {
  const size_t bytes = (size_t)state.range(0);
  std::vector<void*> cells(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) cells[i] = std::malloc(bytes);
    benchmark::DoNotOptimize(cells.data());
    for (int i = kBatch; i-- > 0;) std::free(cells[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_mimalloc(benchmark::State& state) {
  const Mimalloc& mi = Mi();
  if (!mi.alloc) {
    state.SkipWithError("libmimalloc.so.2 not found");
    return;
  }
  const size_t bytes = (size_t)state.range(0);
  std::vector<void*> cells(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) cells[i] = mi.alloc(bytes);
    benchmark::DoNotOptimize(cells.data());
    for (int i = kBatch; i-- > 0;) mi.release(cells[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

#define QOR_SIZES ->Arg(24)->Arg(64)->Arg(128)->Arg(256)
BENCHMARK(BM_qorzulnew) QOR_SIZES->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_malloc) QOR_SIZES->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_mimalloc) QOR_SIZES->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
