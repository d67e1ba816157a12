// Dense solve of order n = 100 to 2000 at 1 and 8 threads, beside LAPACK's
// blocked dgesv and the unblocked dgetf2 + dgetrs of OpenBLAS, in one run.
// The AVX road (padded form, QORIsAVX forced, since the layer never takes it
// on AMD) runs beside the SSE2 road when the processor has AVX.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathProcessor.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/solve/QORLinearSetup.h"
#include "linalg/solve/QORSolveBlocked.h"

#ifdef QOR_HAVE_OPENBLAS
extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb, int* info);
void dgetf2_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info);
void openblas_set_num_threads(int);
}
#endif

namespace {

struct Problem {
  std::vector<double> A, B;
};

const Problem& MakeProblem(int n) {
  static std::vector<std::pair<int, Problem>> made;
  for (auto& [size, p] : made)
    if (size == n) return p;
  Problem p;
  p.A.resize(size_t(n) * n);
  p.B.resize(size_t(n));
  std::mt19937_64 rng{static_cast<uint64_t>(n)};
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& v : p.A) v = u(rng);
  for (double& v : p.B) v = u(rng);
  made.emplace_back(n, std::move(p));
  return made.back().second;
}

void UsePool() {
  setenv("OMP_NUM_THREADS", "8", 0);  // before the pool is made
  QORLinearInitForAsm(1);
}

void BM_QORLinearSolve(benchmark::State& state) {
  UsePool();
  const int n = int(state.range(0)), threads = int(state.range(1));
  const int saved = QORLinearMaxThreads;
  if (threads == 1) QORLinearMaxThreads = 1;  // every step on the calling thread
  const Problem& p = MakeProblem(n);
  std::vector<double> A, B;
  for (auto _ : state) {
    state.PauseTiming();
    A = p.A, B = p.B;
    state.ResumeTiming();
    benchmark::DoNotOptimize(QORLinearSolve(A.data(), B.data(), 0.0, n, 1, n));
  }
  QORLinearMaxThreads = saved;
}

// The step-by-step road that the blocked one replaces, same bits.
void BM_QORLinearSolveStepRoad(benchmark::State& state) {
  qor::linalg::SetBlockedRoad(0, 0);
  BM_QORLinearSolve(state);
  qor::linalg::SetBlockedRoad(128, 0);
}

// The same solve on the padded form with the AVX road forced.
void BM_QORLinearSolveAvx(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx")) {
    state.SkipWithError("no AVX");
    return;
  }
  UsePool();
  const int n = int(state.range(0)), threads = int(state.range(1));
  const int saved = QORLinearMaxThreads, savedAvx = QORIsAVX;
  if (threads == 1) QORLinearMaxThreads = 1;
  const Problem& p = MakeProblem(n);
  void* buffer = nullptr;
  int capacity = 0;
  double* alignedB = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    double* alignedA = QORAlignSqVector(p.A.data(), p.B.data(), &buffer, &alignedB, &capacity, n, 1, n);
    QORIsAVX = 6;
    state.ResumeTiming();
    benchmark::DoNotOptimize(QORLinearSolve(alignedA, alignedB, 0.0, n, 1, 0));
    state.PauseTiming();
    QORIsAVX = savedAvx;
    state.ResumeTiming();
  }
  std::free(buffer);
  QORLinearMaxThreads = saved;
}

#ifdef QOR_HAVE_OPENBLAS
// Times solve(A, ipiv, B) on fresh copies of the problem with OpenBLAS on the
// benchmark's thread count.
template <class Solve>
void RunOpenBLAS(benchmark::State& state, Solve solve) {
  const int n = int(state.range(0));
  openblas_set_num_threads(int(state.range(1)));
  const Problem& p = MakeProblem(n);
  std::vector<double> A, B;
  std::vector<int> ipiv(static_cast<size_t>(n));
  for (auto _ : state) {
    state.PauseTiming();
    A = p.A, B = p.B;
    state.ResumeTiming();
    solve(n, A.data(), ipiv.data(), B.data());
  }
}

void BM_OpenBLASDgesv(benchmark::State& state) {
  RunOpenBLAS(state, [](int n, double* A, int* ipiv, double* B) {
    const int one = 1;
    int info = 0;
    dgesv_(&n, &one, A, &n, ipiv, B, &n, &info);
  });
}

void BM_OpenBLASDgetf2Dgetrs(benchmark::State& state) {
  RunOpenBLAS(state, [](int n, double* A, int* ipiv, double* B) {
    const int one = 1;
    int info = 0;
    dgetf2_(&n, &n, A, &n, ipiv, &info);
    dgetrs_("N", &n, &one, A, &n, ipiv, B, &n, &info);
  });
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 8})
    for (int n : {100, 500, 1000, 2000}) b->Args({n, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_QORLinearSolve)->Apply(Sizes);
BENCHMARK(BM_QORLinearSolveStepRoad)->Apply(Sizes);
BENCHMARK(BM_QORLinearSolveAvx)->Apply(Sizes);
#ifdef QOR_HAVE_OPENBLAS
BENCHMARK(BM_OpenBLASDgesv)->Apply(Sizes);
BENCHMARK(BM_OpenBLASDgetf2Dgetrs)->Apply(Sizes);
#endif

}  // namespace
