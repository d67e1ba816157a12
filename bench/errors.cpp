// The cost of the kernel's throw path beside a bare throw and catch of a
// one-pointer object, the floor set by the C++ unwinder.
#include <benchmark/benchmark.h>

#include "QORMathematics/QORMathError.h"

namespace {

struct OnePointer {
  void* p;
};

void BM_BareThrowCatch(benchmark::State& state) {
  int sink = 0;
  for (auto _ : state) {
    try {
      throw OnePointer{&sink};
    } catch (OnePointer& e) {
      benchmark::DoNotOptimize(e.p);
    }
  }
}
BENCHMARK(BM_BareThrowCatch);

// Create, count, record, raise as the class's smart pointer, catch as the
// host base's, release.
void BM_MathInputErrorThrowCatch(benchmark::State& state) {
  for (auto _ : state) {
    try {
      QORZULThrowFunction(new QORMathInputError(0x20001), nullptr, 0)->Throw("bench", 1);
    } catch (QORError::ThrowSmartPtr& e) {
      benchmark::DoNotOptimize(e.Get());
    }
  }
}
BENCHMARK(BM_MathInputErrorThrowCatch);

// Creation and release alone, without unwinding.
void BM_MathInputErrorCreateRelease(benchmark::State& state) {
  for (auto _ : state) {
    QORError* e = new QORMathInputError(0x20001);
    benchmark::DoNotOptimize(e);
    Flush(e);
  }
}
BENCHMARK(BM_MathInputErrorCreateRelease);

}  // namespace
