#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathLocalConnectChecker.h"
#include "QORMathematics/QORTolerance.h"

namespace {

using V = QORMathVector;
constexpr double kPi = 3.14159265358979323846;

QORMathCurveGData Curve(V d1, V d2, int orientation = 1, V d3 = V(), QORMathPoint p = QORMathPoint()) {
  QORMathCurveGData c(15);
  c.SetPoint(p), c.SetFirstDeriv(d1), c.SetSecDeriv(d2), c.SetThirdDeriv(d3);
  c.SetTangentOrientation(orientation);
  return c;
}

// Sphere R(cos u cos v, sin u cos v, sin v) at u = 0, v = phi.
QORMathSurfaceGData Sphere(double R, double phi, int orientation = 1) {
  const double c = std::cos(phi), s = std::sin(phi);
  QORMathSurfaceGData g(15);
  QORMathPoint p(R * c, 0, R * s);
  V Su(0, R * c, 0), Sv(-R * s, 0, R * c), Suu(-R * c, 0, 0), Suv(0, -R * s, 0), Svv(-R * c, 0, -R * s);
  V t1(0, -R * c, 0), t2(0, 0, 0), t3(0, 0, 0), t4(0, 0, 0);
  g.SetPoint(p), g.SetFirstDerivs(Su, Sv, orientation), g.SetSecDerivs(Suu, Suv, Svv);
  g.SetThirdDerivs(t1, t2, t3, t4);
  return g;
}

// Cylinder (R cos u, R sin u, v) at u = 0, v = 0: the sphere's equator.
QORMathSurfaceGData Cylinder(double R) {
  QORMathSurfaceGData g(15);
  QORMathPoint p(R, 0, 0);
  V Su(0, R, 0), Sv(0, 0, 1), Suu(-R, 0, 0), zero;
  V Suuu(0, -R, 0);
  g.SetPoint(p), g.SetFirstDerivs(Su, Sv, 1), g.SetSecDerivs(Suu, zero, zero);
  g.SetThirdDerivs(Suuu, zero, zero, zero);
  return g;
}

class CheckerTest : public ::testing::Test {
 protected:
  QORMathLocalConnectChecker checker{QORGetDefaultTolerance(), 0};
};

TEST_F(CheckerTest, UnitToleranceFieldsAndSetters) {
  EXPECT_EQ(checker.GetZeroSquare(), 1e-18);
  EXPECT_DOUBLE_EQ(checker.GetMinCurvature(), 1e-7);
  EXPECT_DOUBLE_EQ(checker.GetMaxCurvature(), 1e7);
  EXPECT_EQ(checker.GetNumericalTolerance(), 1e-12);
  EXPECT_DOUBLE_EQ(checker.GetResolution(), 1e-3);
  checker.SetZero3D(1e-6);
  EXPECT_DOUBLE_EQ(checker.GetZeroSquare(), 1e-12);
  for (auto bad : {std::pair{0.0, 1.0}, std::pair{2.0, 1.0}, std::pair{-1.0, 5.0}}) {
    checker.SetCurvatureTolerances(bad.first, bad.second);
    EXPECT_DOUBLE_EQ(checker.GetMinCurvature(), 1e-7);
    EXPECT_DOUBLE_EQ(checker.GetMaxCurvature(), 1e7);
  }
  checker.SetCurvatureTolerances(1e-5, 1e5);
  EXPECT_EQ(checker.GetMinCurvature(), 1e-5);
}

TEST_F(CheckerTest, G0AndG1) {
  QORMathCurveGData a(2), b(2);
  double d = 42;
  EXPECT_EQ(checker.ComputeG0Continuity(a, b, d), 0);
  EXPECT_EQ(d, 42);
  auto c1 = Curve(V(1, 0, 0), V(), 1, V(), QORMathPoint(0, 0, 0));
  auto c2 = Curve(V(1, 0, 0), V(), -1, V(), QORMathPoint(3, 4, 0));
  EXPECT_EQ(checker.ComputeG0Continuity(c1, c2, d), 1);
  EXPECT_DOUBLE_EQ(d, 5);
  double angle = -1;
  EXPECT_EQ(checker.ComputeG1Continuity(c1, c2, angle), 1);
  EXPECT_DOUBLE_EQ(angle, kPi);
  auto c0 = Curve(V(1, 0, 0), V(), 0);
  EXPECT_EQ(checker.ComputeG1Continuity(c1, c0, angle), 0);

  auto sphere = Sphere(2, 0);
  auto along = Curve(V(0, 1, 0), V(-1, 0, 0)), across = Curve(V(1, 0, 0), V());
  EXPECT_EQ(checker.ComputeG1Continuity(along, sphere, angle), 1);
  EXPECT_NEAR(angle, 0, 1e-15);
  EXPECT_EQ(checker.ComputeG1Continuity(across, sphere, angle), 1);
  EXPECT_NEAR(angle, kPi / 2, 1e-15);
  auto tilted = Sphere(2, 0.3), flipped = Sphere(2, 0, -1);
  EXPECT_EQ(checker.ComputeG1Continuity(sphere, tilted, angle), 1);
  EXPECT_NEAR(angle, 0.3, 1e-15);
  EXPECT_EQ(checker.ComputeG1Continuity(sphere, flipped, angle), 1);
  EXPECT_NEAR(angle, kPi, 1e-15);
}

TEST_F(CheckerTest, G2CurvePairs) {
  // Unit circle and the circle of radius 2 about the same centre.
  auto c1 = Curve(V(0, 1, 0), V(-1, 0, 0)), c2 = Curve(V(0, 2, 0), V(-2, 0, 0));
  double pct = -1, angle = -1, dev = -1, ratio = -1;
  EXPECT_EQ(checker.ComputeG2Continuity(c1, c2, pct, angle, &dev, &ratio), 1);
  EXPECT_NEAR(pct, 50, 1e-12);
  EXPECT_NEAR(angle, 0, 1e-15);
  EXPECT_NEAR(dev, 0.5, 1e-12);
  EXPECT_NEAR(ratio, 1 / 1.5, 1e-12);
  // The same circle travelled both ways, reparametrised: G2.
  auto c3 = Curve(V(0, -3, 0), V(-9, 0, 0), -1);
  EXPECT_EQ(checker.ComputeG2Continuity(c1, c3, pct, angle, &dev, &ratio), 1);
  EXPECT_NEAR(pct, 0, 1e-12);
  EXPECT_NEAR(dev, 0, 1e-12);
  // Bending the other way: same curvature, opposite normals.
  auto c4 = Curve(V(0, 1, 0), V(1, 0, 0));
  EXPECT_EQ(checker.ComputeG2Continuity(c1, c4, pct, angle, &dev, &ratio), 1);
  EXPECT_NEAR(angle, kPi, 1e-15);
  EXPECT_NEAR(dev, 2, 1e-12);
  double untouched = 7;
  EXPECT_EQ(checker.ComputeG2Continuity(c1, c2, pct, angle, &untouched, nullptr), 1);
  EXPECT_EQ(untouched, 7);

  auto l1 = Curve(V(1, 0, 0), V()), l2 = Curve(V(2, 0, 0), V());
  l1.SetIsALine(1), l2.SetIsALine(1);
  EXPECT_EQ(checker.ComputeG2Continuity(l1, l2, pct, angle, &dev, &ratio), 1);
  EXPECT_EQ(pct, 0);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(dev, 0);
  EXPECT_EQ(ratio, 1);
  auto straight = Curve(V(1, 0, 0), V());  // not flagged: no main normal
  EXPECT_EQ(checker.ComputeG2Continuity(c1, straight, pct, angle, &dev, &ratio), 0);
}

TEST_F(CheckerTest, G2CurveOnSurface) {
  const double R = 2;
  for (double phi : {0.0, 0.6}) {
    // A latitude circle lies on the sphere: its normal curvature is the sphere's.
    auto sphere = Sphere(R, phi);
    auto circle = Curve(V(0, R * std::cos(phi), 0), V(-R * std::cos(phi), 0, 0));
    double pct = -1;
    int same = -1;
    EXPECT_EQ(checker.ComputeG2Continuity(circle, sphere, pct, same), 1);
    EXPECT_NEAR(pct, 0, 1e-10);
    EXPECT_EQ(same, 1);
  }
  auto sphere = Sphere(R, 0);
  auto outward = Curve(V(0, R, 0), V(R, 0, 0));
  auto flatter = Curve(V(0, 1, 0), V(-0.25, 0, 0));
  double pct = -1;
  int same = -1;
  EXPECT_EQ(checker.ComputeG2Continuity(outward, sphere, pct, same), 1);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(checker.ComputeG2Continuity(flatter, sphere, pct, same), 1);
  EXPECT_NEAR(pct, 50, 1e-10);
  EXPECT_EQ(same, 1);
}

TEST_F(CheckerTest, G2SurfacePairs) {
  auto a = Sphere(2, 0), b = Sphere(2, 0);
  double pct = -1, k1 = -1, k2 = -1;
  int same = -1;
  EXPECT_EQ(checker.ComputeG2Continuity(a, b, pct, same, &k1, &k2), 0);  // no edge tangent
  EXPECT_EQ(pct, -1);
  EXPECT_EQ(same, -1);
  V edge(0, 1, 0);
  a.SetEdgeTangent(edge);
  EXPECT_EQ(checker.ComputeG2Continuity(a, b, pct, same, &k1, &k2), 1);
  EXPECT_NEAR(pct, 0, 1e-12);
  EXPECT_EQ(same, 1);
  EXPECT_NEAR(k1, 0.5, 1e-12);
  // A cylinder capped by a sphere of its radius is only G1 across the equator.
  auto cyl = Cylinder(2);
  cyl.SetEdgeTangent(edge);
  EXPECT_EQ(checker.ComputeG2Continuity(cyl, b, pct, same, &k1, &k2), 1);
  EXPECT_NEAR(pct, 100, 1e-4);
  EXPECT_DOUBLE_EQ(k1, 1e-7);
  // A sphere of twice the radius, tangent at the point: 50 %; seen from
  // outside (flipped orientation) the radii point to opposite sides.
  auto big = Sphere(4, 0, -1);
  EXPECT_EQ(checker.ComputeG2Continuity(a, big, pct, same, nullptr, nullptr), 1);
  EXPECT_NEAR(pct, 50, 1e-12);
  EXPECT_EQ(same, 1);
}

TEST_F(CheckerTest, G3Curves) {
  // Helix (cos t, sin t, t / 2) against itself travelled the other way.
  const double b = 0.5;
  auto helix = Curve(V(0, 1, b), V(-1, 0, 0), 1, V(0, -1, 0));
  auto reversed = Curve(V(0, -1, -b), V(-1, 0, 0), -1, V(0, 1, 0));
  double angle = -1;
  EXPECT_EQ(checker.ComputeG3Continuity(helix, reversed, angle), 1);
  EXPECT_NEAR(angle, 0, 1e-12);
  // The parabola (t, t^2 / 2) at t = 1 and its osculating circle share T, N
  // and k = 2^-1.5 but not dk/ds = -3/8: R = -T + 3N against -T.
  auto parabola = Curve(V(1, 1, 0), V(0, 1, 0), 1, V(0, 0, 0));
  auto circle = Curve(V(1, 1, 0), V(-0.5, 0.5, 0), 1, V(-0.25, -0.25, 0));
  EXPECT_EQ(checker.ComputeG3Continuity(parabola, circle, angle), 1);
  EXPECT_NEAR(angle, std::atan(3.0), 1e-12);
  EXPECT_EQ(checker.ComputeG3Continuity(circle, circle, angle), 1);
  EXPECT_NEAR(angle, 0, 1e-12);
  QORMathCurveGData partial(7);
  EXPECT_EQ(checker.ComputeG3Continuity(helix, partial, angle), 0);
}

TEST_F(CheckerTest, G3SurfacePairs) {
  auto a = Sphere(2, 0), b = Sphere(2, 0);
  V edge(0, 1, 0);
  a.SetEdgeTangent(edge), b.SetEdgeTangent(edge);
  double angle = -1, pct = -1;
  int same = -1;
  EXPECT_EQ(checker.ComputeG3Continuity(a, b, angle, &pct, &same), 1);
  EXPECT_NEAR(angle, 0, 1e-12);
  EXPECT_NEAR(pct, 0, 1e-12);
  EXPECT_EQ(same, 1);
  QORMathSurfaceGData none(7);
  EXPECT_EQ(checker.ComputeG3Continuity(a, none, angle, &pct, &same), 0);
}

}  // namespace
