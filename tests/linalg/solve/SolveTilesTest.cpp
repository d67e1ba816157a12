// The blocked elimination with and without its 512-bit tiles against the step
// road, bit for bit: on a processor with AVX-512 the 8-row tiles would
// otherwise only see the rows left over by the 16-row ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "linalg/solve/QORSolveBlocked.h"

namespace {

struct Outcome {
  int result;
  std::vector<double> A, B;
};

// minOrder 0 is the step road.
Outcome SolveWith(const std::vector<double>& A, const std::vector<double>& B, int n, int nrhs, int ld, int64_t minOrder,
              bool avx512) {
  Outcome r{0, A, B};
  qor::linalg::SetBlockedRoad(minOrder, 0);
  qor::linalg::SetBlockedTiles(avx512);
  r.result = QORLinearSolve(r.A.data(), r.B.data(), 0.0, n, nrhs, ld);
  qor::linalg::SetBlockedTiles(true);
  qor::linalg::SetBlockedRoad(128, 0);
  return r;
}

TEST(SolveTiles, BothTileWidthsKeepTheStepRoadBits) {
  QORLinearInitForAsm(0);
#ifdef __SANITIZE_ADDRESS__
  const int orders[] = {129, 200, 263};
#else
  const int orders[] = {129, 200, 263, 520, 1001};
#endif
  for (int n : orders) {
    const int ld = n + 1, nrhs = 3;
    std::mt19937_64 rng{unsigned(n)};
    std::uniform_real_distribution<double> u(-1.0, 1.0), decade(-8.0, 8.0);
    std::vector<double> A(size_t(ld) * n), B(size_t(ld) * nrhs);
    for (double& v : A) v = u(rng) * std::pow(10.0, decade(rng));
    for (double& v : B) v = u(rng);
    const Outcome step = SolveWith(A, B, n, nrhs, ld, 0, true);
    for (bool avx512 : {false, true}) {
      const Outcome blocked = SolveWith(A, B, n, nrhs, ld, 1, avx512);
      EXPECT_EQ(blocked.result, step.result) << "n " << n << " avx512 " << avx512;
      EXPECT_EQ(std::memcmp(blocked.A.data(), step.A.data(), A.size() * sizeof(double)), 0) << "n " << n;
      EXPECT_EQ(std::memcmp(blocked.B.data(), step.B.data(), B.size() * sizeof(double)), 0) << "n " << n;
    }
  }
}

}  // namespace
