/*
 * Tests circles in space: evaluation, projection, parameter search on an arc, distance, and
 * intersection with circles and lines. A parameter t stands for the angle scale * t + shift, and
 * most cases use scale 1 and shift 0 so that parameter and angle agree. Searches take a parameter
 * range and return the number of solutions, with the parameters in caller arrays of two. The
 * intersections check those parameters by evaluating both curves or against known angles. One test
 * starts a host program instead, since the rule it covers depends on environment switches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "InternalMarkerRoot.h"
#include "QORMathematics/QORMathCircle.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORTolerance.h"

namespace {

// Taking the common coordinate type lets points and vectors use the same check.
void ExpectXYZ(const QORMathCoord3D& p, double x, double y, double z, double tol = 1e-15) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
  EXPECT_NEAR(p.GetZ(), z, tol);
}

constexpr double kPi = 3.141592653589793;

QORMathCircle UnitAt(double x, double y, double z) {
  return QORMathCircle(QORMathPoint(x, y, z), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), 1, 1, 0);
}

// The length of the direction sets the line's scale, so a direction (0, 0, 2) moves two units for
// each unit of t.
QORMathLine LineOf(double ox, double oy, double oz, double dx, double dy, double dz) {
  return QORMathLine(QORMathPoint(ox, oy, oz), QORMathVector(dx, dy, dz));
}

}  // namespace

TEST(MathCircle, EvaluateAndProject) {
  const QORMathCircle C;
  ExpectXYZ(C.EvalPoint(kPi / 2), 0, 1, 0);
  double t = -1;
  ASSERT_TRUE(C.Project(QORMathPoint(0, -2, 0), t));
  // The angle is returned as 3 * pi / 2, not -pi / 2, so it lies in the first positive turn.
  EXPECT_DOUBLE_EQ(t, 3 * kPi / 2);
  // On the circle's axis every point of the circle is equally near, so there is no projection and
  // the call returns false.
  EXPECT_FALSE(C.Project(QORMathPoint(0, 0, 5), t));
  QORMathPoint q;
  ASSERT_TRUE(C.Project(QORMathPoint(0, -2, 7), q));
  // The height 7 is dropped first, then the distance 2 from the center is reduced to the radius.
  ExpectXYZ(q, 0, -1, 0);
  EXPECT_FALSE(C.Project(QORMathPoint(0, 0, 3), q));
  // The last argument is the distance from the axis below which a point is refused: 0.01 is under
  // 0.1, and 0.2 is not.
  EXPECT_FALSE(C.Project(QORMathPoint(0.01, 0, 3), q, 0.1));
  EXPECT_TRUE(C.Project(QORMathPoint(0.2, 0, 3), q, 0.1));
  EXPECT_STREQ(C.IsA(), "QORMathCircle");
  EXPECT_TRUE(C.IsATypeOf(0x3310004));
  EXPECT_FALSE(C.IsATypeOf(0x3500003));
  EXPECT_TRUE(C.IsATypeOf(0x3300003));  // level 3, nibbles 033
  EXPECT_FALSE(LineOf(0, 0, 0, 1, 0, 0).IsATypeOf(0x3300003));

  const QORMathCircle S(QORMathPoint(), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), 1, 2, kPi);
  EXPECT_EQ(S.ConvertAngleToParam(kPi), 0.0);
  // With scale 2 and shift pi, the parameter 0.5 means the angle 2 * 0.5 + pi, and the angle pi is
  // the parameter 0.
  EXPECT_EQ(S.ConvertParamToAngle(0.5), 1 + kPi);
  ExpectXYZ(S.EvalPoint(0), -1, 0, 0);

  QORMathCircle R;
  R.ReverseDirection();
  // After the reversal the same parameter runs the other way round, so pi / 2 gives the point that
  // was at -pi / 2.
  ExpectXYZ(R.EvalPoint(kPi / 2), 0, -1, 0);
}

TEST(MathCircle, SetRefusesBadDirections) {
  QORMathCircle C;
  // The directions are parallel and span no plane. The radius is already stored when this is
  // noticed, but the center is not, so a failed Set leaves the circle partly changed.
  EXPECT_EQ(C.Set(QORMathPoint(5, 5, 5), QORMathVector(1, 0, 0), QORMathVector(1, 0, 0), 3, 2, 1), E_FAIL);
  EXPECT_EQ(C.GetRadius(), 3.0);  // stored first
  QORMathPoint c;
  C.GetCenter(c);
  ExpectXYZ(c, 0, 0, 0, 0);
  EXPECT_EQ(C.Set(QORMathPoint(), QORMathVector(), QORMathVector(0, 1, 0), 1, 1, 0), E_FAIL);
  ASSERT_EQ(C.Set(QORMathPoint(1, 2, 3), QORMathVector(2, 0, 0), QORMathVector(0, 0, 3), 1, 1, 0), S_OK);
  QORMathVector d1, d2;
  C.GetDirections(d1, d2);
  // Perpendicular directions of any nonzero length are accepted and stored as unit vectors.
  ExpectXYZ(d1, 1, 0, 0);
  ExpectXYZ(d2, 0, 0, 1);
  // The constructor does not raise.
  const QORMathCircle bad(QORMathPoint(), QORMathVector(1, 0, 0), QORMathVector(1, 1, 0), 2, 1, 0);
  // The two directions are 45 degrees apart and are refused, but the constructor has no status to
  // return. Set is the form that reports the refusal.
  EXPECT_EQ(bad.GetRadius(), 2.0);
}

TEST(MathCircle, GetParamAndDistance) {
  const QORMathCircle C;
  double params[2] = {-9, -9};
  EXPECT_EQ(C.GetParam(C.EvalPoint(0.5), params, 1e-6, 0.5, 2.0), 1);
  // At an end of the arc the given bound itself comes back, so exact comparison is possible.
  EXPECT_EQ(params[0], 0.5);
  EXPECT_EQ(C.GetParam(C.EvalPoint(2.0), params, 1e-6, 0.5, 2.0), 1);
  EXPECT_EQ(params[0], 2.0);
  EXPECT_EQ(C.GetParam(C.EvalPoint(1.2), params, 1e-6, 0.5, 2.0), 1);
  EXPECT_NEAR(params[0], 1.2, 1e-15);
  EXPECT_EQ(C.GetParam(QORMathPoint(5, 5, 0), params, 1e-6, 0, 2 * kPi), 0);
  EXPECT_EQ(C.GetParam(C.EvalPoint(3.0), params, 1e-6, 0.5, 2.0), 0);  // outside the arc
  // A full turn: the start is also the end.
  EXPECT_EQ(C.GetParam(QORMathPoint(1, 0, 0), params, 1e-6, 0, 2 * kPi), 2);
  // The arc is closed, so one point has the two parameters 0 and 2 * pi, and the array needs room
  // for both.
  EXPECT_EQ(params[1], 2 * kPi);
  // Far parameter ranges: whole periods in one step, and a range where one
  // period no longer changes the value still ends.
  ASSERT_EQ(C.GetParam(C.EvalPoint(1.0), params, 1e-6, 1e6, 1e6 + 7), 1);
  // The range is 7 long, a little more than one turn, so a solution is certain. Whole turns are
  // taken off before comparing, and the tolerance allows for doubles near 1e6 being about 1e-10
  // apart.
  EXPECT_NEAR(std::remainder(params[0] - 1.0, 2 * kPi), 0.0, 1e-9);
  // Doubles near 1e17 are 16 apart, so adding 2 * pi changes nothing and a loop that steps by
  // periods would never end. Only the return matters here, not the count.
  EXPECT_GE(C.GetParam(C.EvalPoint(1.0), params, 1e-6, 1e17, 1e17 + 7), 0);
  // An infinite bound gives no solution instead of an endless search.
  EXPECT_EQ(C.GetParam(C.EvalPoint(1.0), params, 1e-6, -INFINITY, 7), 0);

  QORMathPoint p(-1, 0.001, 0);
  double t = 0;
  EXPECT_NEAR(C.DistanceMin(p, 0, 1, t), p.DistanceTo(C.EvalPoint(1)), 1e-15);
  // The nearest point of the full circle is near angle pi, outside the arc, so the nearer end 1 is
  // taken exactly.
  EXPECT_EQ(t, 1.0);
  p = QORMathPoint(0, 2, 0);
  // The foot at pi / 2 lies inside the arc, and the distance is 2 - 1 = 1.
  EXPECT_NEAR(C.DistanceMin(p, 0, 2, t), 1.0, 1e-15);
  EXPECT_NEAR(t, kPi / 2, 1e-15);
}

TEST(MathCircle, IntersectCircles) {
  const QORMathCircle A = UnitAt(0, 0, 0), B = UnitAt(1, 0, 0);
  double t1[2], t2[2];
  ASSERT_EQ(Intersect(A, B, 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 2);
  // The first circle's parameters come first.
  const double first[2] = {t1[0], t1[1]};
  // The circles meet at x = 0.5, which is at 60 and 300 degrees on A. Sorting keeps the test
  // independent of the order of the solutions.
  EXPECT_NEAR(std::fmin(first[0], first[1]), kPi / 3, 1e-12);
  EXPECT_NEAR(std::fmax(first[0], first[1]), 5 * kPi / 3, 1e-12);
  for (int i = 0; i < 2; ++i) {
    const QORMathPoint a = A.EvalPoint(t1[i]), b = B.EvalPoint(t2[i]);
    EXPECT_LT(a.DistanceTo(b), 1e-12);
  }
  // The circles touch at (1, 0, 0) and give one solution, not the same one twice.
  ASSERT_EQ(Intersect(A, UnitAt(2, 0, 0), 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 1);
  EXPECT_NEAR(t1[0], 0, 1e-12);
  EXPECT_NEAR(t2[0], kPi, 1e-12);
  // Identical circles share infinitely many points and report 0, the same count as circles that
  // are too far apart.
  EXPECT_EQ(Intersect(A, UnitAt(0, 0, 0), 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 0);
  EXPECT_EQ(Intersect(A, UnitAt(5, 0, 0), 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 0);

  // Crossing planes: the circle of the XZ plane through (-1, 0, 0) and
  // (1, 0, 0) meets the unit circle there; one through (0, 0, 0) and
  // (2, 0, 0) does not.
  const QORMathCircle V(QORMathPoint(0, 0, 0.5), QORMathVector(1, 0, 0), QORMathVector(0, 0, 1), std::sqrt(1.25), 1,
                        0);
  ASSERT_EQ(A.Intersect(V, 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 2);
  for (int i = 0; i < 2; ++i) {
    // In the member form the argument's parameters come first: t1 belongs to V and t2 to A. The
    // free function puts its first circle first.
    const QORMathPoint v = V.EvalPoint(t1[i]);
    EXPECT_NEAR(std::fabs(v.GetX()), 1.0, 1e-12);
    EXPECT_LT(v.DistanceTo(A.EvalPoint(t2[i])), 1e-12);
  }
  const QORMathCircle W(QORMathPoint(1, 0, 0), QORMathVector(1, 0, 0), QORMathVector(0, 0, 1), 1, 1, 0);
  // W crosses the plane of A at (0, 0, 0) and (2, 0, 0), and neither point is at distance 1 from
  // the center.
  EXPECT_EQ(A.Intersect(W, 0, 2 * kPi, 0, 2 * kPi, 1e-6, t1, t2), 0);
}

TEST(MathCircle, IntersectLines) {
  const QORMathCircle C;
  double tl[2], tc[2];
  ASSERT_EQ(Intersect(LineOf(0, 0, 0, 1, 0, 0), C, -2, 2, 0, 2 * kPi, 1e-6, tl, tc), 2);
  // Solutions come with the larger line parameter first, and tl[i] and tc[i] describe the same
  // point.
  EXPECT_EQ(tl[0], 1.0);
  EXPECT_EQ(tc[0], 0.0);
  EXPECT_EQ(tl[1], -1.0);
  EXPECT_NEAR(tc[1], kPi, 1e-15);
  // The line's range [0, 2] comes before the circle's and removes the solution at -1.
  ASSERT_EQ(C.Intersect(LineOf(0, 0, 0, 1, 0, 0), 0, 2, 0, 2 * kPi, 1e-6, tl, tc), 1);
  EXPECT_EQ(tl[0], 1.0);
  // A line at right angles to the plane has at most one crossing; here it is the center, which is
  // not on the circle.
  EXPECT_EQ(C.Intersect(LineOf(0, 0, -1, 0, 0, 1), -5, 5, 0, 2 * kPi, 1e-6, tl, tc), 0);
  ASSERT_EQ(C.Intersect(LineOf(1, 0, -1, 0, 0, 1), -5, 5, 0, 2 * kPi, 1e-6, tl, tc), 1);
  EXPECT_EQ(tl[0], 1.0);
  EXPECT_EQ(tc[0], 0.0);
  // Crossing the plane off the circle, then on it (scale 2: parameter 0.5).
  EXPECT_EQ(C.Intersect(LineOf(0.5, 0, -1, 0, 0, 1), -5, 5, 0, 2 * kPi, 1e-6, tl, tc), 0);
  ASSERT_EQ(C.Intersect(LineOf(0, 1, -1, 0, 0, 2), -5, 5, 0, 2 * kPi, 1e-6, tl, tc), 1);
  EXPECT_EQ(tl[0], 0.5);
  EXPECT_NEAR(tc[0], kPi / 2, 1e-15);
  // An explicit tolerance object of the same scale gives the same answer.
  const QORTolerance& def = QORGetDefaultTolerance();
  EXPECT_EQ(C.Intersect(LineOf(0, 1, -1, 0, 0, 2), -5, 5, 0, 2 * kPi, 1e-6, def, tl, tc), 1);
}

TEST(MathCircle, OutOfRangeParametersPerSwitch) {
  // The point at angle -0.1 (parameter 2pi - 0.1) against the arc [0, 1]:
  // the plain rule clamps it to the upper end (rejected), the nearer-end
  // rule takes the lower end (accepted with a loose tolerance).
  std::map<std::string, std::string> env = {{"QORDevelopmentStage", "1"},
                                            {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  // Clamping the parameter 2 * pi - 0.1 to the upper end 1 gives a point too far away, so nothing
  // is found.
  EXPECT_EQ(qortest::RunHost("curves_circle_nearer_end", {}, {env, ""}).out, "count=0\n");
  env["MathCircleNewIntersectCircleExtremities"] = "1";
  EXPECT_EQ(qortest::RunHost("curves_circle_nearer_end", {}, {env, ""}).out, "count=1 circle=0\n");
  // The switch has an effect only while QORDevelopmentStage is set, so removing that variable
  // brings back the plain rule.
  env.erase("QORDevelopmentStage");
  EXPECT_EQ(qortest::RunHost("curves_circle_nearer_end", {}, {env, ""}).out, "count=0\n");
}
