/*
 * Checks points, vectors, directions and the constants they rely on. Most tests pair an ordinary
 * case with the edges around it: null vectors, squared lengths that overflow or vanish, negative
 * zero, NaN and empty point lists. Exact comparison is used where a coordinate must be kept or
 * follow one particular rounding, and a tolerance elsewhere. A direction always has to come out
 * with length 1, whereas a vector may stay null, so the two are normalised by different rules.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "QORMathematics/QORMathPoint.h"

namespace {

struct NormCase {
  const char* name;
  double x, y, z;
  double ex, ey, ez;  // expected direction
  bool exact;         // expected bit for bit
};

// The canonical normalisation of a direction.
TEST(MathDirection, NormalisationRules) {
  // The null triple becomes the X axis, because a direction has no null state to fall back on.
  const NormCase cases[] = {
      {"exact unit kept", 0.6, 0.8, 0.0, 0.6, 0.8, 0.0, 0.36 + 0.64 == 1.0},
      {"exact zero", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, true},
      {"general", 3.0, 4.0, 0.0, 0.6, 0.8, 0.0, false},
      {"negative axis", 0.0, -5.0, 0.0, 0.0, -1.0, 0.0, true},
      {"huge", 1e300, 0.0, 0.0, 1.0, 0.0, 0.0, false},
  };
  for (const NormCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QORMathDirection d(c.x, c.y, c.z);
    if (c.exact) {
      EXPECT_EQ(d.GetX(), c.ex);
      EXPECT_EQ(d.GetY(), c.ey);
      EXPECT_EQ(d.GetZ(), c.ez);
    } else {
      EXPECT_NEAR(d.GetX(), c.ex, 1e-15);
      EXPECT_NEAR(d.GetY(), c.ey, 1e-15);
      EXPECT_NEAR(d.GetZ(), c.ez, 1e-15);
    }
    // Holds without tolerance for each case, the huge one included.
    EXPECT_EQ(d.Norm(), 1.0);
    QORMathDirection s;
    // The setter and the constructor from a vector must give the same bits as the constructor from
    // three numbers.
    s.SetCoord(c.x, c.y, c.z);
    EXPECT_EQ(s.GetX(), d.GetX());
    EXPECT_EQ(s.GetY(), d.GetY());
    EXPECT_EQ(QORMathDirection(QORMathVector(c.x, c.y, c.z)).GetY(), d.GetY());
  }
  // The reciprocal is taken once: the result is x * (1/n), not x / n.
  const QORMathDirection g(3.0, 4.0, 0.0);
  // The two formulas differ in the last bit: 3.0 * 0.2 gives 0.6000000000000001, while 3.0 / 5.0
  // gives 0.6.
  const double r = 1.0 / std::sqrt(25.0);
  EXPECT_EQ(g.GetX(), 3.0 * r);
  // Out of range squared norms: an overflow would give (0, 0, 0), a
  // subnormal one an inaccurate length.
  const QORMathDirection huge(0.0, 3e300, 4e300);
  // 3e300 squared would be 9e600, far above the largest double, about 1.8e308.
  EXPECT_NEAR(huge.GetY(), 0.6, 1e-15);
  EXPECT_NEAR(huge.GetZ(), 0.8, 1e-15);
  // The squares are near 1e-319, below the normal range, where few significant bits are left.
  const QORMathDirection small(0.0, 3e-160, 4e-160);
  EXPECT_NEAR(small.GetY(), 0.6, 1e-15);
  QORMathVector hv(0.0, 0.0, -1e300);
  hv.Normalize();
  EXPECT_EQ(hv.GetZ(), -1.0);
  // A squared norm that underflows to exactly 0 is the degenerate case.
  const QORMathDirection tiny(0.0, 1e-200, 0.0);
  // 1e-200 squared is 1e-400, which rounds to 0, so the Y coordinate is lost and the X axis is
  // returned.
  EXPECT_EQ(tiny.GetX(), 1.0);
}

TEST(MathDirection, SingleCoordinateSettersAlwaysRescale) {
  QORMathDirection d;
  // Clearing X leaves a null triple, which turns into the X axis again.
  d.SetX(0.0);
  EXPECT_EQ(d.GetX(), 1.0);
  EXPECT_EQ(d.GetY(), 0.0);
  d.SetY(1.0);  // (1, 1, 0) rescaled
  EXPECT_NEAR(d.GetX(), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(d.GetY(), std::sqrt(0.5), 1e-15);
  const QORMathDirection m = -QORMathI;
  EXPECT_EQ(m.GetX(), -1.0);
  // With radius and height both 0 the angle still decides the result, instead of the fixed X axis.
  d.SetCylindricalCoord(0.0, 0.5, 0.0);
  EXPECT_NEAR(d.GetX(), std::cos(0.5), 1e-15);
  EXPECT_EQ(d.GetZ(), 0.0);
  d.SetCylindricalCoord(3.0, 0.0, 4.0);
  EXPECT_NEAR(d.GetX(), 0.6, 1e-15);
  EXPECT_NEAR(d.GetZ(), 0.8, 1e-15);
}

TEST(MathVector, NormalizeKeepsNullAndNearUnit) {
  QORMathVector v;
  v.Normalize();
  EXPECT_EQ(v.SquareNorm(), 0.0);
  QORMathVector n(1.0 + 2e-16, 0.0, 0.0);
  n.Normalize();
  // The literal rounds to the first double above 1, so an exact comparison shows whether any
  // rescaling took place.
  EXPECT_EQ(n.GetX(), 1.0 + 2e-16);  // within 1e-15 of unit: unchanged
  QORMathVector two(2.0, 0.0, 0.0);
  two.Normalize();
  EXPECT_EQ(two.GetX(), 1.0);
  QORMathVector par, perp;
  // The length 2 of the reference vector must not matter: (3, 4, 5) splits into (0, 0, 5) and (3,
  // 4, 0).
  QORMathVector(3.0, 4.0, 5.0).OrthoComponents(QORMathVector(0.0, 0.0, 2.0), par, perp);
  EXPECT_EQ(par.GetZ(), 5.0);
  EXPECT_EQ(perp.GetZ(), 0.0);
  EXPECT_EQ(perp.GetX(), 3.0);
}

TEST(MathVector, AnglesOnFixedCases) {
  const QORMathVector i(1, 0, 0), j(0, 1, 0), mi(-1, 0, 0), mj(0, -1, 0), k(0, 0, 1), null;
  EXPECT_DOUBLE_EQ(i.GetAngleTo(mi), QORPI);
  EXPECT_DOUBLE_EQ(i.GetAngleTo(j), QORPIBY2);
  EXPECT_EQ(i.GetAngleTo(null), 0.0);
  // The third vector sets the sense of rotation and widens the range to a full turn. The product i
  // ^ mj points along -k, so the angle is 2 pi - pi / 2. Without it the angle stays within 0 to
  // pi.
  EXPECT_DOUBLE_EQ(i.GetAngleTo(mj, k), 3.0 * QORPIBY2);
  EXPECT_DOUBLE_EQ(i.GetAngleTo(j, k), QORPIBY2);
  EXPECT_DOUBLE_EQ(i.AngleTo(j), 90.0);
  // A NaN orientation counts as negative.
  EXPECT_DOUBLE_EQ(i.GetAngleTo(j, QORMathVector(NAN, 0, 0)), QOR2PI - QORPIBY2);
}

TEST(MathVector, ParallelAndOrthogonal) {
  const QORMathVector i(1, 0, 0), j(0, 1, 0), null;
  EXPECT_TRUE(i.IsOrthogonal(j));
  EXPECT_FALSE(i.IsParallel(j));
  EXPECT_TRUE(i.IsParallel(QORMathVector(-3, 0, 0)));
  // A null vector counts as both parallel and orthogonal to any other, so a caller that needs a
  // real direction has to test for null itself.
  EXPECT_TRUE(i.IsParallel(null));
  EXPECT_TRUE(i.IsOrthogonal(null));
  EXPECT_TRUE(i.IsParallel(QORMathVector(1e-20, 1.0, 0)) == 0);
  // Negligible against the other: both tests true.
  EXPECT_TRUE(QORMathVector(1e-16, 0, 0).IsOrthogonal(QORMathVector(0, 1e16, 0)));
  // The limit on the sine of the angle lies between 1e-9 and 1e-7.
  EXPECT_TRUE(QORMathVector(1, 1e-9, 0).IsParallel(i));
  EXPECT_FALSE(QORMathVector(1, 1e-7, 0).IsParallel(i));
}

TEST(MathVector, ProductsAndOperators) {
  const QORMathVector u(1, 2, 3), v(4, 5, 6);
  EXPECT_EQ(u * v, 32.0);
  const QORMathVector c = u ^ v;
  EXPECT_EQ(c.GetX(), -3.0);
  EXPECT_EQ(c.GetY(), 6.0);
  EXPECT_EQ(c.GetZ(), -3.0);
  EXPECT_EQ((u / 4.0).GetY(), 2.0 * 0.25);
  const QORMathPoint p(1, 1, 1);
  const QORMathPoint q = p + v;
  EXPECT_EQ((q - p).GetZ(), 6.0);
  EXPECT_EQ((q - v).GetX(), 1.0);
  EXPECT_EQ((2.0 * u).GetZ(), 6.0);
}

TEST(MathPoint, ClosestPointSearches) {
  // The last three points are all at distance 1 from the origin, which makes the tie at positions
  // 1, 2 and 3.
  const QORMathPoint pts[] = {{5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  int index = 99;
  EXPECT_DOUBLE_EQ(QORMathO.DistanceTo(pts, 4, index), 1.0);
  EXPECT_EQ(index, 1);  // ties keep the lowest position
  // The count limits the search to the first point, although closer ones follow in the array.
  EXPECT_DOUBLE_EQ(QORMathO.DistanceTo(pts, 1, index), 5.0);
  EXPECT_EQ(index, 0);
  // No points: nothing is read.
  EXPECT_EQ(QORMathO.DistanceTo(nullptr, 3, index), QORdoubleMax);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(QORMathO.DistanceTo(pts, 0, index), QORdoubleMax);

  const QORMathPoint b[] = {{10, 0, 0}, {0, 3, 0}, {2, 0, 0}};
  int ia = 9, ib = 9;
  // The nearest pair is (1, 0, 0) and (2, 0, 0), at positions 1 and 2 of their own lists.
  EXPECT_DOUBLE_EQ(QORMathDistancePtsPts(pts, 4, b, 3, ia, ib), 1.0);
  EXPECT_EQ(ia, 1);
  EXPECT_EQ(ib, 2);
  // One empty list is enough to give the largest double and position -1.
  EXPECT_EQ(QORMathDistancePtsPts(pts, 4, b, 0, ia, ib), QORdoubleMax);
  EXPECT_EQ(ia, -1);
}

TEST(MathPoint, CoordinateConversions) {
  double r, t, z;
  QORMathPoint(0, 0, 5).GetCylindricalCoord(r, t, z);
  EXPECT_EQ(r, 0.0);
  // On the Z axis the angle has no meaning, and the point form gives 0.
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(z, 5.0);
  double rho, th, phi;
  QORMathO.GetSphericalCoord(rho, th, phi);
  EXPECT_EQ(rho + th + phi, 0.0);
  // The vector form calls atan2 directly.
  QORMathVector(-0.0, 0.0, 0.0).GetCylindricalCoord(r, t, z);
  // atan2(0.0, -0.0) is pi, so here the sign of a zero shows in the angle.
  EXPECT_DOUBLE_EQ(t, QORPI);
  QORMathPoint p;
  p.SetSphericalCoord(2.0, QORPIBY2, 0.0);
  // The first angle turns from X towards Y and the second is the height above the XY plane: Y = 2
  // * sin(pi / 2) * cos(0) = 2.
  EXPECT_NEAR(p.GetY(), 2.0, 1e-15);
  p.GetSphericalCoord(rho, th, phi);
  EXPECT_DOUBLE_EQ(rho, 2.0);
  EXPECT_DOUBLE_EQ(th, QORPIBY2);
  // A null pointer builds the origin.
  EXPECT_EQ(QORMathPoint(nullptr).SquareDistanceToOrigin(), 0.0);
}

TEST(MathConstants, Values) {
  EXPECT_EQ(QORSqrtEpsilon, std::sqrt(1e-15));
  EXPECT_EQ(QORPI, M_PI);
  // This is a finite length limit, not the floating-point infinity.
  EXPECT_EQ(QORMathInfinite, 1e12);
  EXPECT_EQ(QORdoubleMax, DBL_MAX);
  EXPECT_EQ(QORRadianToDegree * QORDegreeToRadian, 1.0);
  EXPECT_EQ(QORMathK.GetZ(), 1.0);
  EXPECT_EQ(QORMathJf.GetY(), 1.0);
}

}  // namespace
