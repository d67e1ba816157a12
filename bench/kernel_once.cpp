// The read path of a built once-pointer beside the two standard ways of
// building something once (a function-local static and std::call_once), and
// the hazard-pointer protect/retire cycle.
#include <benchmark/benchmark.h>

#include <mutex>

#include "kernel/parallel/QORZULHazPtr.h"
#include "kernel/parallel/QORZULOncePtr.h"

namespace {

int g_object = 7;

void OncePtrBuilt(benchmark::State& state) {
  static zul::OncePtr<int> once;
  for (auto _ : state) benchmark::DoNotOptimize(once.Get([] { return &g_object; }));
}
BENCHMARK(OncePtrBuilt)->ThreadRange(1, 8);

int* LocalStatic() {
  static int* p = &g_object;
  return p;
}
void FunctionLocalStatic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LocalStatic());
}
BENCHMARK(FunctionLocalStatic)->ThreadRange(1, 8);

void CallOnce(benchmark::State& state) {
  static std::once_flag flag;
  static int* p = nullptr;
  for (auto _ : state) {
    std::call_once(flag, [] { p = &g_object; });
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(CallOnce)->ThreadRange(1, 8);

struct Node : zul::HazPtrObjectBase {
  Node() : HazPtrObjectBase(&Free) {}
  static void Free(zul::HazPtrObjectBase* o) { delete static_cast<Node*>(o); }
};

// Protect, release and retire one object per iteration (one thread: nothing
// is protected by others, so each retirement frees the previous object).
void HazPtrProtectRetire(benchmark::State& state) {
  zul::HazPtrHolder holder;
  for (auto _ : state) {
    Node* n = new Node;
    holder.Reset(n);
    holder.Reset(nullptr);
    n->PushDelayedReclamation();
  }
  zul::ReclaimAllRetired();
}
BENCHMARK(HazPtrProtectRetire);

}  // namespace
