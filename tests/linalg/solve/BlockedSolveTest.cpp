#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/solve/QORLinearSetup.h"
#include "linalg/solve/QORSolveBlocked.h"

namespace {

// 32-byte aligned storage, so the same system can also take the AVX road.
struct Buffer {
  double* p = nullptr;
  size_t size = 0;
  explicit Buffer(size_t n) : p(static_cast<double*>(std::aligned_alloc(32, ((n * 8 + 31) / 32) * 32 + 32))), size(n) {}
  Buffer(const Buffer& o) : Buffer(o.size) { std::memcpy(p, o.p, size * sizeof(double)); }
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { std::free(p); }
  bool operator==(const Buffer& o) const { return size == o.size && std::memcmp(p, o.p, size * sizeof(double)) == 0; }
};

enum class Kind { Random, Mixed, Singular, NearSingular, NonFinite };

struct System {
  int n, nrhs, ld;
  Buffer A, B;
  System(int n_, int nrhs_, int ld_) : n(n_), nrhs(nrhs_), ld(ld_), A(size_t(ld_) * n_ + 1), B(size_t(ld_) * (nrhs_ > 0 ? nrhs_ : 1)) {}
  double& a(int i, int j) { return A.p[size_t(i) + size_t(j) * ld]; }
};

// Mixed: magnitudes over 16 decades, so the order of the sums shows in the
// bits. Singular: a row that is the sum of two others (exact in binary
// fractions), so a late step fails. NearSingular: that row moved by 1e-13.
// NonFinite: a NaN and an infinity in the lower part.
System Make(int n, int nrhs, int ld, Kind kind, unsigned seed) {
  System s(n, nrhs, ld);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> e(-8, 8);
  for (size_t i = 0; i < s.A.size; ++i) s.A.p[i] = 3.0;  // padding that must not matter
  for (size_t i = 0; i < s.B.size; ++i) s.B.p[i] = u(rng);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double v = u(rng);
      if (kind == Kind::Singular || kind == Kind::NearSingular) v = std::round(v * 64) / 64;
      if (kind == Kind::Mixed) v = std::ldexp(v, 3 * e(rng));
      s.a(i, j) = v;
    }
  if ((kind == Kind::Singular || kind == Kind::NearSingular) && n >= 3) {
    const int r = n - 1 - int(seed % unsigned(n / 2 + 1));
    for (int j = 0; j < n; ++j) s.a(r, j) = s.a(0, j) + s.a(1, j) + (kind == Kind::NearSingular && j == 0 ? 1e-13 : 0.0);
  }
  if (kind == Kind::NonFinite && n >= 4) {
    s.a(n - 1, n / 2) = std::numeric_limits<double>::quiet_NaN();
    s.a(n / 2, 1) = std::numeric_limits<double>::infinity();
  }
  return s;
}

struct Outcome {
  int result;
  System s;
};

// The solve with the blocked road at the given panel width, or without it.
Outcome Solve(const System& in, double eps, int64_t panel, bool avx) {
  System s = in;
  qor::linalg::SetBlockedRoad(panel > 0 ? 1 : 0, panel);
  const int savedAvx = QORIsAVX;
  if (avx) QORIsAVX = 6;
  const int r = QORLinearSolve(s.A.p, s.B.p, eps, s.n, s.nrhs, s.ld);
  QORIsAVX = savedAvx;
  qor::linalg::SetBlockedRoad(128, 0);
  return {r, s};
}

void ExpectSameAsTheStepRoad(const System& in, double eps, int64_t panel, bool avx, const char* what) {
  const Outcome step = Solve(in, eps, 0, avx), blocked = Solve(in, eps, panel, avx);
  EXPECT_EQ(blocked.result, step.result) << what << " n " << in.n << " panel " << panel;
  EXPECT_TRUE(blocked.s.A == step.s.A) << what << " n " << in.n << " panel " << panel << " ld " << in.ld;
  EXPECT_TRUE(blocked.s.B == step.s.B) << what << " n " << in.n << " panel " << panel << " nrhs " << in.nrhs;
}

#ifdef __SANITIZE_ADDRESS__
constexpr int kLargest = 400;
#else
constexpr int kLargest = 2000;
#endif

TEST(SolveBlocked, SameBitsAsTheStepRoadForEveryOrderUpTo300) {
  QORLinearInitForAsm(0);
  const int64_t panels[] = {1, 3, 8, 37, 128};
  const int rhs[] = {0, 1, 2, 5};
  for (int n = 1; n <= 300; ++n) {
    const Kind kind = n % 3 == 0 ? Kind::Mixed : Kind::Random;
    const int ld = n + (n % 4 == 1 ? 3 : n % 4 == 2 ? 0 : 1);
    const System s = Make(n, rhs[n % 4], ld, kind, unsigned(n));
    ExpectSameAsTheStepRoad(s, 0.0, panels[n % 5], false, "random");
    if (HasFailure()) return;
  }
}

TEST(SolveBlocked, SameBitsOnLargeOrdersAndBothRoads) {
  QORLinearInitForAsm(0);
  for (int n : {333, 700, 1000, kLargest}) {
    if (n > kLargest) continue;
    ExpectSameAsTheStepRoad(Make(n, 3, n + 1, Kind::Mixed, 7u * n), 0.0, 128, false, "sse2");
    if (!__builtin_cpu_supports("avx") || n > 1000) continue;
    // The AVX road wants the padded form.
    ExpectSameAsTheStepRoad(Make(n, 2, (n + 3) & ~3, Kind::Mixed, 5u * n), 0.0, 96, true, "avx");
  }
}

TEST(SolveBlocked, FailingStepsLeaveTheSameMatrices) {
  QORLinearInitForAsm(0);
  for (int n : {5, 40, 130, 257, 400}) {
    for (int64_t panel : {4, 32, 128}) {
      // Rounding leaves the dependent row about 1e-16 away from zero.
      ExpectSameAsTheStepRoad(Make(n, 2, n, Kind::Singular, unsigned(n + panel)), 1e-10, panel, false, "singular");
      // eps above the smallest pivot of the near-singular system.
      ExpectSameAsTheStepRoad(Make(n, 2, n + 2, Kind::NearSingular, unsigned(n)), 1e-9, panel, false, "near");
      ExpectSameAsTheStepRoad(Make(n, 1, n + 1, Kind::NonFinite, unsigned(n)), 0.0, panel, false, "nan");
      // A large eps fails the first steps, inside the first panel or at its end.
      ExpectSameAsTheStepRoad(Make(n, 1, n, Kind::Random, unsigned(n)), 0.999, panel, false, "eps");
    }
    const Outcome o = Solve(Make(n, 2, n, Kind::Singular, unsigned(n + 4)), 1e-10, 4, false);
    EXPECT_GE(o.result, n / 2 - 1) << n;
  }
  // A zero matrix fails at once; a one-by-one system passes.
  System zero(3, 1, 3);
  std::memset(zero.A.p, 0, zero.A.size * sizeof(double));
  ExpectSameAsTheStepRoad(zero, 0.0, 2, false, "zero");
  ExpectSameAsTheStepRoad(Make(1, 1, 1, Kind::Random, 1), 0.0, 8, false, "one");
}

// Run again in processes of 1 to 4 pool threads (tests/CMakeLists.txt).
TEST(SolveThreads, BlockedRoadKeepsTheBitsOfTheSerialStepRoad) {
  QORLinearInitForAsm(1);
  for (int n : {200, 613}) {
    const System s = Make(n, 4, n + 1, Kind::Mixed, unsigned(n));
    const Outcome pooled = Solve(s, 0.0, 64, false);
    const int saved = QORLinearMaxThreads;
    QORLinearMaxThreads = 1;
    const Outcome serial = Solve(s, 0.0, 0, false);
    QORLinearMaxThreads = saved;
    EXPECT_EQ(pooled.result, serial.result);
    EXPECT_TRUE(pooled.s.A == serial.s.A) << n;
    EXPECT_TRUE(pooled.s.B == serial.s.B) << n;
  }
}

}  // namespace
