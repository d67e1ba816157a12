// Square matrix product C = A*B of order n = 500 to 4000 at 1 and 8 threads,
// beside OpenBLAS dgemm (twice: with the environment's OPENBLAS_CORETYPE, the
// machine's default, and with it unset, its best kernel for the processor) and
// BLIS and Eigen (one thread: it is built without OpenMP), in one run. Start
// the run with OMP_NUM_THREADS=8: the math pool is sized once; one-thread
// products restrict it to one thread.
// GFLOP/s counts 2n^3 operations per product; "peak" is the ratio to 51.2
// GFLOP/s per thread used: this machine's core, 16 double-precision operations
// per cycle (two 4-lane multiply and two add pipes) at 3.2 GHz.
// Narrow shapes (few rows, few columns or a shallow depth, A plain or
// transposed) run on one thread beside OpenBLAS with its best kernel: they
// are bound by memory, so GFLOP/s counts 2mnk.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMatrixMult.h"

#ifdef QOR_HAVE_BLIS
#include <blis.h>
#endif
#ifdef QOR_HAVE_EIGEN
#include <Eigen/Core>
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

constexpr double kPeakPerThread = 51.2e9;

void Rate(benchmark::State& state, int n, int threads) {
  const double flops = 2.0 * n * n * n;
  state.counters["GFLOPS"] = benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak"] =
      benchmark::Counter(flops / (kPeakPerThread * threads), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QORMatrixMult(benchmark::State& state) {
  int n = int(state.range(0)), trans = 0, acc = 0;
  const int threads = int(state.range(1));
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  if (threads > pool->GetMaxThreads()) {
    state.SkipWithError("start the run with OMP_NUM_THREADS=8");
    return;
  }
  if (threads == 1)
    pool->SetLogThreads(0);
  else
    pool->ResetMaxThreads();
  Operands o = Make(n);
  for (auto _ : state) {
    QORMatrixMult(o.A.data(), o.B.data(), o.C.data(), &n, &n, &n, &n, &n, &n, &trans, &acc);
    benchmark::DoNotOptimize(o.C.data());
  }
  pool->ResetMaxThreads();
  Rate(state, n, threads);
}

// One OpenBLAS instance in a namespace of its own, loaded with the core type
// it reads at load time.
struct OpenBlas {
  using Gemm = void (*)(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                        const int*, const double*, const int*, const double*, double*, const int*, size_t, size_t);
  Gemm dgemm = nullptr;
  void (*setThreads)(int) = nullptr;
};

OpenBlas LoadOpenBlas(const char* coreType) {
  OpenBlas o;
  const char* keptCore = std::getenv("OPENBLAS_CORETYPE");
  const char* keptL2 = std::getenv("OPENBLAS_L2_SIZE");
  const std::string core = keptCore != nullptr ? keptCore : "", l2 = keptL2 != nullptr ? keptL2 : "";
  if (coreType == nullptr) {
    unsetenv("OPENBLAS_CORETYPE");
    unsetenv("OPENBLAS_L2_SIZE");
  }
  void* lib = dlmopen(LM_ID_NEWLM, "libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
  if (keptCore != nullptr) setenv("OPENBLAS_CORETYPE", core.c_str(), 1);
  if (keptL2 != nullptr) setenv("OPENBLAS_L2_SIZE", l2.c_str(), 1);
  if (lib == nullptr) return o;
  o.dgemm = reinterpret_cast<OpenBlas::Gemm>(dlsym(lib, "dgemm_"));
  o.setThreads = reinterpret_cast<void (*)(int)>(dlsym(lib, "openblas_set_num_threads"));
  return o;
}

// The environment's core type (this machine's default) and none (its best).
const OpenBlas& OpenBlasDefault() {
  static const OpenBlas o = LoadOpenBlas("");
  return o;
}
const OpenBlas& OpenBlasBest() {
  static const OpenBlas o = LoadOpenBlas(nullptr);
  return o;
}

void RunOpenBlas(benchmark::State& state, const OpenBlas& blas) {
  const int n = int(state.range(0)), threads = int(state.range(1));
  if (blas.dgemm == nullptr || blas.setThreads == nullptr) {
    state.SkipWithError("libopenblas.so.0 could not be loaded");
    return;
  }
  blas.setThreads(threads);
  Operands o = Make(n);
  const double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    blas.dgemm("N", "N", &n, &n, &n, &one, o.A.data(), &n, o.B.data(), &n, &zero, o.C.data(), &n, 1, 1);
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n, threads);
}

void BM_OpenBLASDefaultCore(benchmark::State& state) { RunOpenBlas(state, OpenBlasDefault()); }
void BM_OpenBLASBestCore(benchmark::State& state) { RunOpenBlas(state, OpenBlasBest()); }

#ifdef QOR_HAVE_BLIS
void BM_BLIS(benchmark::State& state) {
  const int n = int(state.range(0)), threads = int(state.range(1));
  bli_thread_set_num_threads(threads);
  Operands o = Make(n);
  double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    bli_dgemm(BLIS_NO_TRANSPOSE, BLIS_NO_TRANSPOSE, n, n, n, &one, o.A.data(), 1, n, o.B.data(), 1, n, &zero,
              o.C.data(), 1, n);
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n, threads);
}
#endif

#ifdef QOR_HAVE_EIGEN
void BM_Eigen(benchmark::State& state) {
  const int n = int(state.range(0)), threads = int(state.range(1));
  if (threads > Eigen::nbThreads()) {
    state.SkipWithError("Eigen is built without OpenMP: one thread only");
    return;
  }
  Operands o = Make(n);
  const Eigen::Map<const Eigen::MatrixXd> A(o.A.data(), n, n), B(o.B.data(), n, n);
  Eigen::Map<Eigen::MatrixXd> C(o.C.data(), n, n);
  for (auto _ : state) {
    C.noalias() = A * B;
    benchmark::DoNotOptimize(o.C.data());
  }
  Rate(state, n, threads);
}
#endif

// The narrow shapes: m, n, k, A transposed.
constexpr int kNarrow[][4] = {{4, 2000, 2000, 0}, {2000, 4, 2000, 1}, {2000, 2000, 4, 0}, {7, 2000, 2000, 1},
                              {2000, 6, 2000, 0}, {2000, 2000, 4, 1}};

struct NarrowOperands {
  int m, n, k, trans, lda;
  std::vector<double> A, B, C;
};

NarrowOperands MakeNarrow(int64_t index) {
  const int* s = kNarrow[index];
  NarrowOperands o{s[0], s[1], s[2], s[3], s[3] != 0 ? s[2] : s[0], {}, {}, {}};
  o.A.resize(size_t(o.m) * o.k), o.B.resize(size_t(o.k) * o.n), o.C.resize(size_t(o.m) * o.n);
  std::mt19937_64 rng{uint64_t(index + 1)};
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& x : o.A) x = u(rng);
  for (double& x : o.B) x = u(rng);
  return o;
}

void NarrowRate(benchmark::State& state, const NarrowOperands& o) {
  const double flops = 2.0 * o.m * o.n * o.k;
  state.counters["GFLOPS"] = benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(o.m) + "x" + std::to_string(o.n) + "x" + std::to_string(o.k) +
                 (o.trans != 0 ? " T" : " N"));
}

void BM_QORMatrixMultNarrow(benchmark::State& state) {
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  pool->SetLogThreads(0);
  NarrowOperands o = MakeNarrow(state.range(0));
  int acc = 0;
  for (auto _ : state) {
    QORMatrixMult(o.A.data(), o.B.data(), o.C.data(), &o.m, &o.n, &o.k, &o.lda, &o.k, &o.m, &o.trans, &acc);
    benchmark::DoNotOptimize(o.C.data());
  }
  pool->ResetMaxThreads();
  NarrowRate(state, o);
}

void BM_OpenBLASNarrow(benchmark::State& state) {
  const OpenBlas& blas = OpenBlasBest();
  if (blas.dgemm == nullptr || blas.setThreads == nullptr) {
    state.SkipWithError("libopenblas.so.0 could not be loaded");
    return;
  }
  blas.setThreads(1);
  NarrowOperands o = MakeNarrow(state.range(0));
  const double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    blas.dgemm(o.trans != 0 ? "T" : "N", "N", &o.m, &o.n, &o.k, &one, o.A.data(), &o.lda, o.B.data(), &o.k, &zero,
               o.C.data(), &o.m, 1, 1);
    benchmark::DoNotOptimize(o.C.data());
  }
  NarrowRate(state, o);
}

void NarrowShapes(benchmark::internal::Benchmark* b) {
  for (int64_t i = 0; i < int64_t(sizeof(kNarrow) / sizeof(kNarrow[0])); ++i) b->Args({i});
  b->ArgNames({"shape"});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 8})
    for (int n : {500, 1000, 2000, 4000}) b->Args({n, threads});
  b->ArgNames({"n", "threads"});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
}

}  // namespace

BENCHMARK(BM_QORMatrixMult)->Apply(Sizes);
BENCHMARK(BM_OpenBLASDefaultCore)->Apply(Sizes);
BENCHMARK(BM_OpenBLASBestCore)->Apply(Sizes);
#ifdef QOR_HAVE_BLIS
BENCHMARK(BM_BLIS)->Apply(Sizes);
#endif
#ifdef QOR_HAVE_EIGEN
BENCHMARK(BM_Eigen)->Apply(Sizes);
#endif
BENCHMARK(BM_QORMatrixMultNarrow)->Apply(NarrowShapes);
BENCHMARK(BM_OpenBLASNarrow)->Apply(NarrowShapes);
