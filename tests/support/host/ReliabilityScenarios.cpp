// Scenarios of the reliability checks: dense solves from several threads at
// once, with a pool of several threads (OMP_NUM_THREADS set by the test).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORLinearSolve.h"

namespace {

struct Problem {
  int n, ld;
  std::vector<double> A, B;
};

Problem Make(int n, unsigned seed) {
  Problem p{n, n + 3, {}, {}};
  p.A.assign(size_t(p.ld) * n, 0.0);
  p.B.assign(size_t(p.ld) * 3, 0.0);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) p.A[size_t(i) + size_t(j) * p.ld] = u(rng) + (i == j ? 4.0 : 0.0);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < n; ++i) p.B[size_t(i) + size_t(c) * p.ld] = u(rng);
  return p;
}

}  // namespace

// args: thread count, rounds. Every thread solves its own systems with both
// solvers, over and over, and checks the bits against a solve made alone.
QOR_HOST_SCENARIO(linalg_concurrent_solves) {
  const int threads = args.size() > 0 ? std::atoi(args[0].c_str()) : 4;
  const int rounds = args.size() > 1 ? std::atoi(args[1].c_str()) : 20;
  using Solver = int (*)(double*, double*, double, int, int, int);
  const Solver solvers[2] = {&QORLinearSolve, &QORLinearSolveC};
  // Alone first, on this thread: it makes the pool and owns it.
  std::vector<Problem> reference;
  for (int k = 0; k < threads; ++k)
    for (int s = 0; s < 2; ++s) {
      Problem p = Make(90 + 37 * k, 100u + unsigned(k));
      if (solvers[s](p.A.data(), p.B.data(), 0.0, p.n, 3, p.ld) >= 0) return 3;
      reference.push_back(std::move(p));
    }
  std::atomic<int> wrong{0}, failed{0};
  auto work = [&](int k) {
    for (int r = 0; r < rounds; ++r)
      for (int s = 0; s < 2; ++s) {
        Problem p = Make(90 + 37 * k, 100u + unsigned(k));
        if (solvers[s](p.A.data(), p.B.data(), 0.0, p.n, 3, p.ld) >= 0) ++failed;
        const Problem& ref = reference[size_t(2 * k + s)];
        if (std::memcmp(p.B.data(), ref.B.data(), p.B.size() * sizeof(double)) != 0 ||
            std::memcmp(p.A.data(), ref.A.data(), p.A.size() * sizeof(double)) != 0)
          ++wrong;
      }
  };
  std::vector<std::thread> pool;
  for (int k = 1; k < threads; ++k) pool.emplace_back(work, k);
  work(0);  // the owner thread takes part too
  for (auto& t : pool) t.join();
  std::printf("wrong %d failed %d\n", wrong.load(), failed.load());
  return wrong.load() == 0 && failed.load() == 0 ? 0 : 1;
}
