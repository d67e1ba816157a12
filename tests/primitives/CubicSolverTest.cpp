#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "HostRunner.h"

#include "QORMathematics/QORMathCubicSolver.h"

namespace {

struct Case {
  double a, b, c, d;
  int count;
  std::vector<double> roots;  // in the solver's order
};

TEST(CubicSolver, RootsInTheirOrder) {
  const Case cases[] = {
      {2, -4, -22, 24, 3, {4, -3, 1}},  // trigonometric form
      {1, -6, 11, -6, 3, {2, 1, 3}},    // R = 0
      {1, -4, 5, -2, 3, {2, 1, 1}},     // discriminant 0
      {1, -3, 3, -1, 3, {1, 1, 1}},     // triple root
      {1, 0, 0, -8, 1, {2}},            // one real root
      {1, 0, -1, 0, 3, {0, -1, 1}},     // d = 0
      {1, 0, 1, 0, 1, {0}},
      {0, 1, -3, 2, 2, {2, 1}},         // quadratic
      {0, 1, 0, 1, 0, {}},
      {1, -2, 1, 0, 3, {0, 1, 1}},
      {1e-13, 1, -3, 2, 2, {2, 1}},     // negligible leading coefficient
      {0, 0, 2, -3, 1, {1.5}},          // linear: b = 0 is not divided by
      {0, 0, 0, 5, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a << " " << k.b << " " << k.c << " " << k.d);
    int count = -1;
    double roots[3] = {NAN, NAN, NAN};
    Solver(k.a, k.b, k.c, k.d, count, roots);
    ASSERT_EQ(count, k.count);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(roots[i], k.roots[i], 1e-9) << i;
  }
  // 1e-11 is not negligible: a true cubic with three roots.
  int count = 0;
  double roots[3];
  Solver(1e-11, 1, -3, 2, count, roots);
  EXPECT_EQ(count, 3);
}

// Roots substituted back; a cluster of close roots must never give NaN.
TEST(CubicSolver, RootsSatisfyThePolynomialAndAreFinite) {
  std::mt19937_64 gen(12345);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  std::uniform_real_distribution<double> tiny(-1e-6, 1e-6);
  for (int n = 0; n < 20000; ++n) {
    const double r1 = u(gen);
    const double r2 = (n % 3 == 0) ? r1 + tiny(gen) : u(gen);
    const double r3 = (n % 5 == 0) ? r2 + tiny(gen) : u(gen);
    const double a = (n % 7 == 0) ? -1.0 : 1.0 + std::fabs(u(gen));
    const double b = -a * (r1 + r2 + r3), c = a * (r1 * r2 + r1 * r3 + r2 * r3), d = -a * r1 * r2 * r3;
    int count = -1;
    double roots[3];
    Solver(a, b, c, d, count, roots);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(std::isfinite(roots[i])) << n;
      const double x = roots[i];
      const double scale = std::fabs(a) * (std::fabs(x) + 10) * (std::fabs(x) + 10) * (std::fabs(x) + 10);
      EXPECT_LT(std::fabs(((a * x + b) * x + c) * x + d), 1e-6 * scale) << n;
    }
  }
}

}  // namespace

namespace {

// The switch is read at load, behind the developer gate (development stage
// and the internal marker in the runtime view).
TEST(CubicSolver, DiscriminantModeSwitch) {
  const std::string root = qortest::MakeTempDir("solver-gate");
  const std::string marker = root + "/code/QORInternalVQ";
  ASSERT_EQ(std::system(("mkdir -p " + marker + " && touch " + marker + "/GVQTST.marker").c_str()), 0);
  const std::map<std::string, std::string> gate = {{"QORDevelopmentStage", "1"}, {"QORRuntimeView", root}};
  EXPECT_EQ(qortest::RunHost("primitives_solver_mode").out, "count=3\n");
  EXPECT_EQ(qortest::RunHost("primitives_solver_mode", {}, {gate, ""}).out, "count=3\n");
  auto withSwitch = gate;
  withSwitch["QORPolyDeg3_SolverTol"] = "1";
  EXPECT_EQ(qortest::RunHost("primitives_solver_mode", {}, {withSwitch, ""}).out, "count=1\n");
  // With the gate closed the switch is not read.
  withSwitch.erase("QORDevelopmentStage");
  EXPECT_EQ(qortest::RunHost("primitives_solver_mode", {}, {withSwitch, ""}).out, "count=3\n");
}

}  // namespace
