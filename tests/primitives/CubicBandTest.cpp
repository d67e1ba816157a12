// The solver's bands against exact roots: coefficients formed in double from
// roots at scales 1e-6 to 1e6 with spacings 1e-1 to 1e-12, their exact roots
// and attainable accuracy from cubic_reference.py (mpmath, 60 digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathCubicSolver.h"

namespace {

struct Root {
  double re, im;
};
struct Reference {
  const char* name;
  double a, b, c, d;
  Root roots[3];
  double attainable;
};

const Reference kTable[] = {
#include "CubicReferenceTable.inc"
};

// Every real root (a pair whose imaginary part is within the attainable
// accuracy counts as a real double root) is found within that accuracy, and
// nothing else is reported.
TEST(CubicSolverBands, WithinTheAttainableAccuracyOverScalesAndSpacings) {
  for (const Reference& r : kTable) {
    SCOPED_TRACE(r.name);
    double size = 0.0;
    for (const Root& z : r.roots) size = std::max(size, std::hypot(z.re, z.im));
    const double tol = r.attainable + 16 * 2.220446049250313e-16 * size;
    std::vector<double> expected;
    for (const Root& z : r.roots)
      if (std::fabs(z.im) <= tol) expected.push_back(z.re);
    int count = -1;
    double roots[3] = {NAN, NAN, NAN};
    Solver(r.a, r.b, r.c, r.d, count, roots);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    std::vector<double> got(roots, roots + count);
    std::sort(got.begin(), got.end());
    for (int i = 0; i < count; ++i) EXPECT_NEAR(got[i], expected[i], tol) << i;
  }
}

// Three eigenvalues at a relative spacing near 1e-4: two almost equal, the
// third 2.5e-3 away. Bands that do not follow the spread of the roots took
// them for three equally spaced values 1.4e-3 apart.
TEST(CubicSolverBands, CloseEigenvaluesOfASymmetricMatrix) {
  const double lambda[3] = {8.89851502868, 8.89851502930, 8.90097384711};
  // Q diag(lambda) Q^T with Q an exact rotation (Pythagorean entries).
  const double q[3][3] = {{2.0 / 3, -2.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3, -2.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}};
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) m[i][j] += q[i][k] * lambda[k] * q[j][k];
    }
  const QORMath3x3Matrix M(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
  int count = 0;
  double values[3];
  QORMathVector vectors[3];
  M.EigenVectors(count, values, vectors);
  ASSERT_EQ(count, 3);
  // The rounding of the characteristic polynomial alone moves these roots by
  // about 1e-8 (the two almost equal ones are one double root to it).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], lambda[i], 1e-7) << i;
}

}  // namespace
