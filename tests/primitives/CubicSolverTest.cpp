#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "HostRunner.h"

#include "BitsDigest.h"
#include "QORMathematics/QORMathCubicSolver.h"

namespace {

struct Case {
  double a, b, c, d;
  int count;
  std::vector<double> roots;  // in the solver's order
};

using qortest::Bits;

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

// The bits of ordinary cubics (roots and coefficients well inside the double
// range) as they have always come out: every branch, quadratics and clusters
// of close roots included.
struct Coefficients {
  double a, b, c, d;
};

std::vector<Coefficients> OrdinaryCubics() {
  std::vector<Coefficients> out;
  for (double a : {1.0, -2.0, 0.5, 3.0})
    for (int r1 = -3; r1 <= 3; ++r1)
      for (int r2 = r1; r2 <= 3; ++r2)
        for (int r3 = r2; r3 <= 3; ++r3)
          out.push_back({a, -a * (r1 + r2 + r3), a * (r1 * r2 + r1 * r3 + r2 * r3), -a * r1 * r2 * r3});
  std::mt19937_64 gen(48);
  auto u = [&](double lo, double hi) { return lo + (hi - lo) * double(gen() >> 11) * 0x1p-53; };
  for (int n = 0; n < 6000; ++n) {
    const double scale = std::ldexp(1.0, int(u(-30, 30)));
    const double r1 = u(-10, 10) * scale;
    const double r2 = (n % 3 == 0) ? r1 * (1 + u(-1e-7, 1e-7)) : u(-10, 10) * scale;
    const double r3 = (n % 5 == 0) ? r2 * (1 + u(-1e-7, 1e-7)) : u(-10, 10) * scale;
    const double a = (n % 7 == 0) ? -1.0 : u(0.001, 1000);
    if (n % 4 == 3) {  // one real root and a complex pair
      const double re = u(-10, 10) * scale, im = u(0.01, 10) * scale;
      out.push_back({a, -a * (r1 + 2 * re), a * (2 * r1 * re + re * re + im * im), -a * r1 * (re * re + im * im)});
    } else {
      out.push_back({a, -a * (r1 + r2 + r3), a * (r1 * r2 + r1 * r3 + r2 * r3), -a * r1 * r2 * r3});
    }
  }
  for (int n = 0; n < 500; ++n) out.push_back({u(-1e-12, 1e-12), u(-100, 100), u(-100, 100), u(-100, 100)});
  for (int n = 0; n < 500; ++n) out.push_back({u(-100, 100), u(-100, 100), u(-100, 100), u(-100, 100)});
  return out;
}

TEST(CubicSolver, OrdinaryCubicsKeepTheirBits) {
  const Case pinned[] = {
      {0x1.8p+1, -0x1.8p+0, -0x1.dp+2, 0x1p-3, 3, {0x1.d136935f8a9f2p+0, -0x1.559ca421bc024p+0, 0x1.1984308c58cap-6}},
      {-0x1.6666666666666p-1, 0x1.0cccccccccccdp+1, 0x1.3333333333333p-2, -0x1.e666666666666p+0, 3,
       {0x1.677c23afed493p+1, -0x1.c8b17bb75671dp-1, 0x1.1560767bd0a6ap+0}},
      {0x1p+0, -0x1.800000d6bf94dp+1, 0x1.800001ad7f29bp+1, -0x1.000001ad7f29bp+0, 3,
       {0x1.0000008f2a633p+0, 0x1.0000008f2a633p+0, 0x1.0000008f2a633p+0}},
      {0x1.47ae147ae147bp-8, 0x1.f4p+9, -0x1.4p+1, 0x1.cp+2, 1, {-0x1.86a00051ebd03p+17}},
      {0x1p+0, 0x1.e848p+19, 0x1.0c6f7a0b5ed8dp-20, -0x1.f4p+9, 3,
       {0x1.030df815ad3bfp-5, -0x1.e848000000665p+19, -0x1.030d91cp-5}},
      {0x1.c25c268497682p-44, 0x1p+0, -0x1.8p+1, 0x1p+1, 2, {0x1p+1, 0x1p+0}},
  };
  for (const Case& k : pinned) {
    int count = -1;
    double roots[3];
    Solver(k.a, k.b, k.c, k.d, count, roots);
    ASSERT_EQ(count, k.count) << k.a << " " << k.b << " " << k.c << " " << k.d;
    for (int i = 0; i < count; ++i) EXPECT_EQ(Bits(roots[i]), Bits(k.roots[i])) << k.a << " " << i;
  }
  // Counts and root bits of every ordinary cubic, folded (FNV-1a).
  qortest::Digest digest;
  const std::vector<Coefficients> all = OrdinaryCubics();
  for (const Coefficients& k : all) {
    int count = -1;
    double roots[3];
    Solver(k.a, k.b, k.c, k.d, count, roots);
    digest.Fold(static_cast<uint64_t>(count));
    for (int i = 0; i < count; ++i) digest.Fold(Bits(roots[i]));
  }
  EXPECT_EQ(all.size(), 7336u);
  EXPECT_EQ(digest.Value(), 0x4574f952c15ac910ull);
}

// Checked in long double, whose range holds every term: no root is NaN, an
// infinite one lies beyond the double range by the bound on the roots, and
// the largest finite one solves the polynomial to the size of its terms (the
// smaller ones may carry the closed form's cancellation).
void CheckRoots(double a, double b, double c, double d, int count, const double* roots) {
  const bool quadratic = std::fabs(a) < 1e-12;
  const long double A = quadratic ? 0.0L : a, B = b, C = c, D = d;
  // Fujiwara's bound on the magnitude of the roots of what is solved.
  long double bound = 0;
  if (!quadratic)
    bound = 2 * std::max({std::fabs(B / A), std::sqrt(std::fabs(C / A)), std::cbrt(std::fabs(D / A))});
  else if (B != 0)
    bound = 2 * std::max(std::fabs(C / B), std::sqrt(std::fabs(D / B)));
  else if (C != 0)
    bound = std::fabs(D / C);
  const ::testing::Message where = ::testing::Message() << a << " " << b << " " << c << " " << d;
  int largest = -1;
  for (int i = 0; i < count; ++i) {
    ASSERT_FALSE(std::isnan(roots[i])) << where << " root " << i;
    if (std::isinf(roots[i]))
      EXPECT_GT(bound, static_cast<long double>(DBL_MAX)) << where << " root " << i;
    else if (largest < 0 || std::fabs(roots[i]) > std::fabs(roots[largest]))
      largest = i;
  }
  if (largest < 0 || roots[largest] == 0.0) return;
  const long double X = roots[largest];
  const long double residual = std::fabs(((A * X + B) * X + C) * X + D);
  const long double size = std::fabs(A * X * X * X) + std::fabs(B * X * X) + std::fabs(C * X) + std::fabs(D);
  // A root among the subnormals holds fewer digits.
  const long double slope = std::fabs((3 * A * X + 2 * B) * X + C);
  EXPECT_LE(residual, 1e-9L * size + slope * DBL_TRUE_MIN) << where << " root " << largest << " = " << X;
}

// Coefficients at the ends of the double range and in its subnormals: no
// root is NaN, each finite one solves the polynomial.
TEST(CubicSolver, CoefficientsAtTheEndsOfTheRange) {
  const double values[] = {DBL_MAX, -DBL_MAX, 1e300, 1e155, 1e100, 5e-324, DBL_MIN / 3, 1e-300, 0.0, -0.0, 1, -2.5};
  for (double a : values)
    for (double b : values)
      for (double c : values)
        for (double d : values) {
          int count = -1;
          double roots[3];
          Solver(a, b, c, d, count, roots);
          ASSERT_TRUE(count >= 0 && count <= 3);
          CheckRoots(a, b, c, d, count, roots);
        }
  // Coefficients out of the range are solved as they come.
  for (double bad : {NAN, INFINITY, -INFINITY})
    for (int at = 0; at < 4; ++at) {
      double k[4] = {1, -2.5, 1e155, 5e-324};
      k[at] = bad;
      int count = -1;
      double roots[3];
      Solver(k[0], k[1], k[2], k[3], count, roots);
      EXPECT_TRUE(count >= 0 && count <= 3);
    }
  // Random significands and exponents over the whole range.
  std::mt19937_64 gen(4848);
  auto coefficient = [&gen]() {
    if (gen() % 8 == 0) return 0.0;
    const double m = 1.0 + double(gen() >> 11) * 0x1p-53;
    return std::ldexp(gen() % 2 ? m : -m, static_cast<int>(gen() % 2098) - 1074);
  };
  for (int n = 0; n < 50000; ++n) {
    const double a = coefficient(), b = coefficient(), c = coefficient(), d = coefficient();
    int count = -1;
    double roots[3];
    Solver(a, b, c, d, count, roots);
    CheckRoots(a, b, c, d, count, roots);
  }
}

// The ordinary cubics with their roots scaled by 2^t, and the ordinary
// quadratics multiplied by 2^s: their terms leave the double range on the
// way, the roots come out as the ordinary ones scaled.
TEST(CubicSolver, ScaledPolynomialsGiveScaledRoots) {
  auto normal = [](double v) { return v == 0.0 || std::fabs(v) >= DBL_MIN; };
  int compared = 0;
  for (const Coefficients& k : OrdinaryCubics()) {
    int n0 = -1;
    double r0[3];
    Solver(k.a, k.b, k.c, k.d, n0, r0);
    const bool quadratic = std::fabs(k.a) < 1e-12;
    if (quadratic && k.b == 0.0) continue;
    for (int shift : {-1000, -300, 300, 900}) {
      if (!quadratic && (shift == -1000 || shift == 900)) continue;
      if (quadratic && (shift == -300 || shift == 300)) continue;
      // Cubic: x -> x / 2^shift; quadratic: the coefficients times 2^shift.
      const double s[4] = {quadratic ? 0.0 : k.a, std::ldexp(k.b, shift), std::ldexp(k.c, quadratic ? shift : 2 * shift),
                           std::ldexp(k.d, quadratic ? shift : 3 * shift)};
      if (!normal(s[1]) || !normal(s[2]) || !normal(s[3])) continue;
      int n = -1;
      double r[3];
      Solver(s[0], s[1], s[2], s[3], n, r);
      ASSERT_EQ(n, n0) << k.a << " " << k.b << " " << k.c << " " << k.d << " shifted " << shift;
      const int rootShift = quadratic ? 0 : shift;
      double largest = 0.0;
      for (int i = 0; i < n0; ++i) largest = std::max(largest, std::fabs(r0[i]));
      for (int i = 0; i < n0; ++i)
        EXPECT_NEAR(std::ldexp(r[i], -rootShift), r0[i], 1e-12 * largest)
            << k.a << " " << k.b << " " << k.c << " " << k.d << " shifted " << shift << " root " << i;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
  // Integer roots far from 1 come out exact.
  const double tiny = std::ldexp(1.0, -350), huge = std::ldexp(1.0, 300);
  const Case exact[] = {
      {1, -6 * tiny, 11 * tiny * tiny, -6 * tiny * tiny * tiny, 3, {2 * tiny, tiny, 3 * tiny}},
      {1, -6 * huge, 11 * huge * huge, -6 * huge * huge * huge, 3, {2 * huge, huge, 3 * huge}},
  };
  for (const Case& k : exact) {
    int count = -1;
    double roots[3];
    Solver(k.a, k.b, k.c, k.d, count, roots);
    ASSERT_EQ(count, k.count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(roots[i], k.roots[i]) << k.b << " " << i;
  }
}

// A root beyond the range is an infinity of its sign; beside it the others
// keep their digits, or are 0 when below the band of its size.
TEST(CubicSolver, RootsBeyondTheRangeAreInfinite) {
  const Case cases[] = {
      {1e-300, 1e-300, 1e100, 1e100, 2, {-1, -INFINITY}},  // solved as b x^2 + c x + d: -1 and -1e400
      {0, 1e-300, -1e100, 1e100, 2, {INFINITY, 1}},
      {1e-11, 1e300, 0, 0, 3, {0, -INFINITY, 0}},
      {-1e-11, 1e300, 0, 1e300, 3, {0, 0, INFINITY}},
      {1, -DBL_MAX, -DBL_MAX, DBL_MAX, 3, {0, 0, DBL_MAX}},  // the largest root just in range
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a << " " << k.b << " " << k.c << " " << k.d);
    int count = -1;
    double roots[3];
    Solver(k.a, k.b, k.c, k.d, count, roots);
    ASSERT_EQ(count, k.count);
    for (int i = 0; i < count; ++i) {
      if (std::isinf(k.roots[i]) || k.roots[i] == 0.0)
        EXPECT_EQ(roots[i], k.roots[i]) << i;
      else
        EXPECT_NEAR(roots[i], k.roots[i], 1e-15 * std::fabs(k.roots[i])) << i;
    }
  }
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
