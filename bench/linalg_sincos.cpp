// Sine and cosine of arrays: the SSE2, SSE4.1 and AVX forms (the AVX one run
// directly, since the layer never picks it on AMD) beside the C library's
// sincos over the same arguments, in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORMathSincos.h"
#include "linalg/trig/QORSincosForms.h"

namespace {

struct Arrays {
  explicit Arrays(int n) : x(size_t(n)), c(size_t(n)), s(size_t(n)) {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-100, 100);
    for (double& v : x) v = u(rng);
  }
  std::vector<double> x, c, s;
};

template <class Form>
void Run(benchmark::State& state, Form form) {
  Arrays a(int(state.range(0)));
  for (auto _ : state) {
    form(a.x.data(), a.c.data(), a.s.data(), int(a.x.size()));
    benchmark::DoNotOptimize(a.c.data());
    benchmark::DoNotOptimize(a.s.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_QORSincosSSE2(benchmark::State& state) { Run(state, &QORSincosSSE2); }

void BM_QORSincosSSE41(benchmark::State& state) {
  if (!__builtin_cpu_supports("sse4.1")) return state.SkipWithError("no SSE4.1");
  Run(state, &qor::linalg::SincosSSE41);
}

void BM_QORSincosAvx(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx")) return state.SkipWithError("no AVX");
  const void* block = QORSincosInit();
  Run(state, [block](const double* x, double* c, double* s, int n) { QORSincosAvx(x, c, s, n, block); });
}

void BM_LibmSincos(benchmark::State& state) {
  Run(state, [](const double* x, double* c, double* s, int n) {
    for (int i = 0; i < n; ++i) sincos(x[i], s + i, c + i);
  });
}

BENCHMARK(BM_QORSincosSSE2)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_QORSincosSSE41)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_QORSincosAvx)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_LibmSincos)->Arg(16)->Arg(1024)->Arg(65536);

}  // namespace
