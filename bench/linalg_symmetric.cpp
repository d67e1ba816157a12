// Packed Cholesky beside LAPACK's dpptrf on the same array (rows of the lower
// triangle packed by rows are the columns of the upper one packed by
// columns), and the triangle mirror beside a plain loop, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "linalg/kernels/QORCholeskyRows.h"
#include "linalg/solve/QORLinearSetup.h"

#ifdef QOR_HAVE_OPENBLAS
extern "C" void dpptrf_(const char* uplo, const int* n, double* ap, int* info);
extern "C" void openblas_set_num_threads(int);
#endif

namespace {

std::vector<double> PackedSpd(int n) {
  std::mt19937_64 rng{static_cast<uint64_t>(n)};
  std::uniform_real_distribution<double> u(-1, 1);
  if (n > 2000) {
    // Past 2000 the product below takes too long: diagonally dominant instead
    // (the time does not depend on the values).
    std::vector<double> p(size_t(n) * (n + 1) / 2);
    for (int i = 0, e = 0; i < n; ++i, ++e) {
      for (int j = 0; j < i; ++j, ++e) p[size_t(e)] = u(rng);
      p[size_t(e)] = 2.0 * n;
    }
    return p;
  }
  std::vector<double> m(size_t(n) * n), p(size_t(n) * (n + 1) / 2);
  for (double& v : m) v = u(rng);
  for (int i = 0, e = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j, ++e) {
      double s = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) s += m[size_t(i * n + k)] * m[size_t(j * n + k)];
      p[size_t(e)] = s;
    }
  return p;
}

template <class Factor>
void RunFactor(benchmark::State& state, Factor factor) {
  const int n = int(state.range(0));
  const std::vector<double> original = PackedSpd(n);
  std::vector<double> a;
  for (auto _ : state) {
    state.PauseTiming();
    a = original;
    state.ResumeTiming();
    factor(n, a.data());
  }
}

void BM_Cholesky(benchmark::State& state) {
  RunFactor(state, [](int n, double* a) {
    int first = 1, info = 0;
    double eps = 0, bad = 0;
    Cholesky(nullptr, &first, &n, &eps, a, &info, &bad);
  });
}

// The row road alone (the road below the blocked one's threshold).
void BM_CholeskyRows(benchmark::State& state) {
  RunFactor(state, [](int n, double* a) {
    double bad = 0;
    qor::linalg::CholeskyRowsSSE2_1x2(a, 0, n, 0.0, &bad);
  });
}
BENCHMARK(BM_CholeskyRows)->Arg(32)->Arg(64)->Arg(128)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

#ifdef QOR_HAVE_OPENBLAS
void BM_Dpptrf(benchmark::State& state) {
  openblas_set_num_threads(1);
  RunFactor(state, [](int n, double* a) {
    int info = 0;
    dpptrf_("U", &n, a, &info);
  });
}
BENCHMARK(BM_Dpptrf)->Arg(32)->Arg(64)->Arg(100)->Arg(128)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Cholesky)->Arg(32)->Arg(64)->Arg(100)->Arg(128)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// n = range(0); the library's mirror on range(1) threads of its pool (the
// plain loop has one).
template <class Mirror>
void RunMirror(benchmark::State& state, Mirror mirror) {
  setenv("OMP_NUM_THREADS", "8", 0);  // before the pool is made
  QORLinearInitForAsm(1);
  const int n = int(state.range(0));
  const int saved = QORLinearMaxThreads;
  if (state.range(1) == 1) QORLinearMaxThreads = 1;
  std::vector<double> a(size_t(n) * n, 1.0);
  for (auto _ : state) {
    mirror(a.data(), n, n);
    benchmark::DoNotOptimize(a.data());
  }
  QORLinearMaxThreads = saved;
}

void BM_QORTransposeTriangle(benchmark::State& state) { RunMirror(state, &QORTransposeTriangle); }

void BM_PlainMirror(benchmark::State& state) {
  RunMirror(state, [](double* a, int n, int ld) {
    for (int r = 0; r < n; ++r)
      for (int k = 0; k < r; ++k) a[r + size_t(k) * ld] = a[k + size_t(r) * ld];
  });
}

void MirrorSizes(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 8})
    for (int n : {63, 500, 2000, 4000}) b->Args({n, threads});
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_QORTransposeTriangle)->Apply(MirrorSizes);
BENCHMARK(BM_PlainMirror)->Args({63, 1})->Args({500, 1})->Args({2000, 1})->Args({4000, 1})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
