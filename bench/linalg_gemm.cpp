// Square matrix product C = A*B of order n = 100 to 2000 on one thread,
// beside OpenBLAS dgemm and Eigen, in one run; a transposed-A product at 500.
// GFLOP/s counts 2n^3 floating-point operations per product.
// OpenBLAS picks its kernels from OPENBLAS_CORETYPE at load: run once with it
// unset (its best on this processor) and once set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "QORMathematics/QORMatrixMult.h"

#ifdef QOR_HAVE_OPENBLAS
extern "C" {
void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, size_t, size_t);
void openblas_set_num_threads(int);
}
#endif
#ifdef QOR_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

struct Operands {
  std::vector<double> A, B, C;
};

Operands Make(int n) {
  Operands o{std::vector<double>(size_t(n) * n), std::vector<double>(size_t(n) * n), std::vector<double>(size_t(n) * n)};
  std::mt19937_64 rng{uint64_t(n)};
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& x : o.A) x = u(rng);
  for (double& x : o.B) x = u(rng);
  return o;
}

void Rate(benchmark::State& state, int n) {
  state.counters["GFLOPS"] =
      benchmark::Counter(2.0 * n * n * n * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QORMatrixMult(benchmark::State& state) {
  int n = int(state.range(0)), trans = int(state.range(1)), acc = 0;
  Operands o = Make(n);
  for (auto _ : state) {
    QORMatrixMult(o.A.data(), o.B.data(), o.C.data(), &n, &n, &n, &n, &n, &n, &trans, &acc);
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n);
}

#ifdef QOR_HAVE_OPENBLAS
void BM_OpenBLASDgemm(benchmark::State& state) {
  const int n = int(state.range(0));
  const char* trans = state.range(1) != 0 ? "T" : "N";
  openblas_set_num_threads(1);
  Operands o = Make(n);
  const double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    dgemm_(trans, "N", &n, &n, &n, &one, o.A.data(), &n, o.B.data(), &n, &zero, o.C.data(), &n, 1, 1);
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n);
}
#endif

#ifdef QOR_HAVE_EIGEN
void BM_Eigen(benchmark::State& state) {
  const int n = int(state.range(0));
  Operands o = Make(n);
  Eigen::Map<const Eigen::MatrixXd> A(o.A.data(), n, n), B(o.B.data(), n, n);
  Eigen::Map<Eigen::MatrixXd> C(o.C.data(), n, n);
  for (auto _ : state) {
    if (state.range(1) != 0)
      C.noalias() = A.transpose() * B;
    else
      C.noalias() = A * B;
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n);
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 500, 1000, 2000}) b->Args({n, 0});
  b->Args({500, 1});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

}  // namespace

BENCHMARK(BM_QORMatrixMult)->Apply(Sizes);
#ifdef QOR_HAVE_OPENBLAS
BENCHMARK(BM_OpenBLASDgemm)->Apply(Sizes);
#endif
#ifdef QOR_HAVE_EIGEN
BENCHMARK(BM_Eigen)->Apply(Sizes);
#endif
