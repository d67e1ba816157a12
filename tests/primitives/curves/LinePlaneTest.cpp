/*
 * Tests lines and planes in space, and the transformations built from them or applied to them. A
 * line keeps a unit direction and a positive scale, so its parameter counts in units of the scale,
 * while a plane is described by an origin and two perpendicular unit directions. Most results are
 * checked by hand-made numbers or by evaluating both partners at the returned parameters. Calls
 * with a status are paired with constructors, setters or operators that raise, and for these the
 * error code and source line must match. Failed calls are also checked for what they leave in the
 * object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathTransformation.h"

namespace {

void ExpectXYZ(const QORMathCoord3D& p, double x, double y, double z, double tol = 1e-15) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
  EXPECT_NEAR(p.GetZ(), z, tol);
}

// Runs f, which must raise QORMathInputError `code` at `line`.
void ExpectRaise(const std::function<void()>& f, uint32_t code, int line) {
  // An error of another type is not caught here and fails the calling test by itself. The expected
  // line tells apart raising places that share one code.
  try {
    f();
    ADD_FAILURE() << "nothing raised";
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), code);
    EXPECT_EQ(e->GetSourceLineNumber(), line);
  }
}

// The default line starts at the origin, runs along x and has scale 1, so its parameter is simply
// x.
const QORMathLine kXAxis;

QORMathLine LineOf(double ox, double oy, double oz, double dx, double dy, double dz) {
  return QORMathLine(QORMathPoint(ox, oy, oz), QORMathVector(dx, dy, dz));
}

}  // namespace

TEST(MathLine, SetEvaluateProject) {
  QORMathLine L;
  ASSERT_EQ(L.Set(QORMathPoint(0, 0, 0), QORMathPoint(0, 0, 2)), S_OK);
  QORMathVector d;
  L.GetDirection(d);
  ExpectXYZ(d, 0, 0, 1);
  // Set from two points stores their distance as the scale and the unit vector as the direction,
  // so t = 0 and t = 1 give the two points.
  EXPECT_EQ(L.GetScale(), 2.0);
  ExpectXYZ(L.EvalPoint(1), 0, 0, 2);
  double t;
  L.Project(QORMathPoint(5, 5, 1), t);
  // The foot is at height 1 and the scale is 2, so the parameter is 0.5.
  EXPECT_EQ(t, 0.5);
  QORMathPoint q;
  L.Project(QORMathPoint(5, 5, 1), q);
  ExpectXYZ(q, 0, 0, 1);
  // Only the offset at right angles to the line counts, here 3 and 4, which gives 5; the height 9
  // plays no part.
  EXPECT_EQ(L.DistanceTo(QORMathPoint(3, 4, 9)), 5.0);
  EXPECT_EQ(Distance(QORMathPoint(3, 4, 9), L), 5.0);
}

TEST(MathLine, RefusedDirectionKeepsTheScale) {
  QORMathLine L = LineOf(0, 0, 0, 0, 0, 3);
  const QORMathPoint p(4, 5, 6);
  EXPECT_EQ(L.Set(p, p), E_FAIL);
  QORMathPoint o;
  L.GetOrigin(o);
  // The origin is replaced before the direction is refused, so a failed Set moves the line but
  // keeps its old direction and scale.
  ExpectXYZ(o, 4, 5, 6);
  EXPECT_EQ(L.GetScale(), 3.0);  // never left at 0
  ExpectXYZ(L.GetDirection(), 0, 0, 1);
  double t;
  L.Project(QORMathPoint(4, 5, 12), t);
  // Projection divides by the scale: (12 - 6) / 3 = 2. With a stored scale of 0 this would be a
  // division by zero.
  EXPECT_EQ(t, 2.0);

  // The constructor from two equal points raises, because it cannot return a status as Set does
  // above. Each raising method reports its own source line.
  ExpectRaise([&] { QORMathLine bad(p, p); }, 0x20004, 410);
  ExpectRaise([&] { QORMathLine bad(p, QORMathVector()); }, 0x20004, 396);
  ExpectRaise([&] { L.SetDirection(QORMathVector()); }, 0x20004, 422);
  ExpectRaise([&] { L.SetScale(0.0); }, 0x20004, 445);
  ExpectRaise([&] { L.SetLength(1e-31); }, 0x20004, 489);
  // A direction this short counts as null. The status form returns E_FAIL, where SetDirection
  // would raise.
  EXPECT_EQ(L.SetLineDirection(QORMathVector(0, 1e-31, 0)), E_FAIL);
}

TEST(MathLine, ScaleSignAndReverse) {
  QORMathLine L;
  ASSERT_EQ(L.SetLineScale(-3), S_OK);
  // A negative scale is stored as its absolute value and the direction is turned round instead.
  // Each t still gives the same point, and the scale stays positive.
  EXPECT_EQ(L.GetScale(), 3.0);
  ExpectXYZ(L.GetDirection(), -1, 0, 0);
  EXPECT_EQ(L.SetLineScale(0), E_FAIL);
  ASSERT_EQ(L.SetLineDirection(QORMathVector(0, 4, 0)), S_OK);
  // Setting a direction also replaces the scale by the vector's length, so the earlier 3 is gone.
  EXPECT_EQ(L.GetLength(), 4.0);
  ExpectXYZ(L.GetDirection(), 0, 1, 0);

  QORMathLine R;
  R.ReverseDirection();
  QORMathPoint o;
  R.GetOrigin(o);
  // The new origin is the old point at t = 1, so the segment from 0 to 1 covers the same points in
  // the opposite sense.
  ExpectXYZ(o, 1, 0, 0);
  ExpectXYZ(R.GetDirection(), -1, 0, 0);
  // The old t is the new 1 - t.
  QORMathLine S = LineOf(1, 2, 3, 0, 2, 0);
  const QORMathPoint before = S.EvalPoint(0.25);
  S.ReverseDirection();
  // The point at 0.25 is (1, 2.5, 3). After the reversal the line starts at (1, 4, 3) and goes
  // down 2 per unit, so 0.75 gives the same point.
  ExpectXYZ(S.EvalPoint(0.75), before.GetX(), before.GetY(), before.GetZ());
}

TEST(MathLine, GetParamClampsToTheRange) {
  double t = -1;
  EXPECT_EQ(kXAxis.GetParam(QORMathPoint(5, 0, 0), &t, 1.0, 0, 2), 0);
  // The foot at 5 is clamped to the upper bound 2, and this value is written although the call
  // returns 0.
  EXPECT_EQ(t, 2.0);
  // The distance is measured from the clamped point: 5 - 2 = 3 is within 4 but not within 1.
  EXPECT_EQ(kXAxis.GetParam(QORMathPoint(5, 0, 0), &t, 4.0, 0, 2), 1);
}

TEST(MathLine, DistanceBetweenLines) {
  struct Case {
    QORMathLine other;
    double distance;
    int diagnostic;
  } cases[] = {
      {LineOf(0, 0, 1, 0, 1, 0), 1.0, 1},
      {kXAxis, 0.0, 2},
      {LineOf(0, 1, 0, 1, 0, 0), 1.0, 0},
      {LineOf(0, 1, 0, -2, 0, 0), 1.0, 0},
  };
  for (const Case& c : cases) {
    double t1 = 9, t2 = 9;
    int diag = -1;
    EXPECT_DOUBLE_EQ(kXAxis.DistanceTo(c.other, t1, t2, diag), c.distance);
    // The diagnostic tells the cases apart: 1 for a single closest pair, 2 for the same line and 0
    // for parallel lines, also when they run in opposite directions.
    EXPECT_EQ(diag, c.diagnostic);
    // Parallel and identical lines have no single closest pair, so both parameters are set to 0.
    // The preset 9 shows that they are written.
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(t2, 0.0);
  }
  // Skew lines: the parameters of the closest points, in each line's units.
  const QORMathLine A = LineOf(0, 0, 0, 2, 0, 0);
  const QORMathLine B = LineOf(3, -1, 5, 0, 4, 0);
  double tA, tB;
  int diag;
  // The closest points are (3, 0, 0) and (3, 0, 5). On A the scale 2 gives 3 / 2 = 1.5, and on B
  // one unit from y = -1 at scale 4 gives 0.25.
  EXPECT_DOUBLE_EQ(Distance(A, B, tA, tB, diag), 5.0);  // tA on A, tB on B
  EXPECT_DOUBLE_EQ(tA, 1.5);
  EXPECT_DOUBLE_EQ(tB, 0.25);
  EXPECT_EQ(diag, 1);
}

TEST(MathLine, IntersectWithinRanges) {
  const QORMathLine Y = LineOf(0, 0, 0, 0, 1, 0);
  double tO = 7, tT = 7;
  EXPECT_EQ(kXAxis.Intersect(Y, -1, 1, -1, 1, 1e-6, tO, tT), 1);
  // Both lines cross at 0 and have equal ranges, so these member calls do not show which value
  // belongs to which line. The free function below uses different values for that.
  EXPECT_EQ(tO, 0.0);
  EXPECT_EQ(tT, 0.0);
  tO = tT = 7;
  EXPECT_EQ(kXAxis.Intersect(Y, 2, 3, 2, 3, 1e-6, tO, tT), 0);
  // The crossing at 0 lies outside [2, 3], so nothing is found and the output keeps its preset
  // value.
  EXPECT_EQ(tO, 7.0);
  EXPECT_EQ(kXAxis.Intersect(kXAxis, -1, 1, -1, 1, 1e-6, tO, tT), 0);  // parallel

  // The free function takes the first line's values first.
  const QORMathLine A = LineOf(1, 0, 0, 2, 0, 0);  // hits (3, 1, 0) at t = 1
  const QORMathLine B = LineOf(3, 5, 0, 0, -1, 0);  // at t = 5
  double t1, t2;
  // The lines meet at (3, 0, 0): A gets there with 1 + 2 * 1 = 3 in x, and B with 5 - 5 = 0 in y.
  ASSERT_EQ(Intersect(A, B, 0, 10, 0, 10, 1e-9, t1, t2), 1);
  EXPECT_DOUBLE_EQ(t1, 1.0);
  EXPECT_DOUBLE_EQ(t2, 5.0);
}

TEST(MathLine, TypeCodes) {
  EXPECT_STREQ(kXAxis.IsA(), "QORMathLine");
  EXPECT_EQ(kXAxis.GetMathType(), 0x3500003u);
  EXPECT_TRUE(kXAxis.IsATypeOf(0x3500003));
  EXPECT_FALSE(kXAxis.IsATypeOf(0x3310004));
  // The last hex digit is a level and tells how many leading digits of the eight-digit code must
  // agree. Level 3 compares 035 with 033 here and fails.
  EXPECT_FALSE(kXAxis.IsATypeOf(0x3300003));
  // At level 2 only the digits 03 are compared, so the line belongs to this type; at level 0
  // nothing is compared and the answer is true.
  EXPECT_TRUE(kXAxis.IsATypeOf(0x3500002));
  EXPECT_TRUE(kXAxis.IsATypeOf(0));
  // Levels above 7 name no type.
  EXPECT_FALSE(kXAxis.IsATypeOf(0x3500008));
  EXPECT_FALSE(kXAxis.IsATypeOf(0xF));
  QORMathCurve* c = new QORMathLine(kXAxis);
  EXPECT_STREQ(c->IsA(), "QORMathLine");
  // Deleting through the base pointer requires QORMathCurve to have a virtual destructor.
  delete c;
}

TEST(MathPlane, BuiltFromPointsVectorsAndNormals) {
  QORMathVector f, s;
  const QORMathPlane z(QORMathPoint(1, 2, 3), QORMathVector(0, 0, 1));
  z.GetDirections(f, s);
  // From a normal along z the plane takes x and y as directions, and from one along x it takes y
  // and z, so that first cross second gives the normal.
  ExpectXYZ(f, 1, 0, 0);
  ExpectXYZ(s, 0, 1, 0);
  const QORMathPlane x(QORMathPoint(), QORMathVector(5, 0, 0));
  x.GetDirections(f, s);
  ExpectXYZ(f, 0, 1, 0);
  ExpectXYZ(s, 0, 0, 1);
  ExpectXYZ(x.GetNormal(), 1, 0, 0);
  const QORMathPlane null(QORMathPoint(0, 0, 0), QORMathVector(0, 0, 0));
  null.GetNormal(f);
  // A null normal is kept as it is and raises nothing, so a plane made this way has no usable
  // normal.
  EXPECT_EQ(f.SquareNorm(), 0.0);

  QORMathPlane P;
  ASSERT_EQ(P.Set(QORMathPoint(), QORMathVector(1, 0, 0), QORMathVector(1, 1, 0)), S_OK);
  P.GetDirections(f, s);
  ExpectXYZ(f, 1, 0, 0);
  // The second vector only has to lie in the plane: the part of (1, 1, 0) along x is removed and y
  // remains.
  ExpectXYZ(s, 0, 1, 0);
  ASSERT_EQ(P.Set(QORMathPoint(), QORMathVector(2, 0, 0), QORMathVector(0, 3, 0)), S_OK);
  P.GetDirections(f, s);
  ExpectXYZ(f, 1, 0, 0);
  ExpectXYZ(s, 0, 1, 0);
  ASSERT_EQ(P.Set(QORMathPoint(0, 0, 1), QORMathPoint(2, 0, 1), QORMathPoint(3, 3, 1)), S_OK);
  P.GetDirections(f, s);
  // The first direction goes from the first point to the second. The third point only fixes the
  // side, as (3, 3, 0) from the first point leaves y.
  ExpectXYZ(f, 1, 0, 0);
  ExpectXYZ(s, 0, 1, 0);

  // Collinear points: the origin moves, the directions stay.
  ASSERT_EQ(P.SetVectors(QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)), S_OK);
  EXPECT_EQ(P.Set(QORMathPoint(7, 0, 0), QORMathPoint(8, 0, 0), QORMathPoint(9, 0, 0)), E_FAIL);
  // The origin is stored before the points are found to be collinear, so a failed Set still moves
  // the plane.
  ExpectXYZ(P.GetOrigin(), 7, 0, 0);
  ExpectXYZ(P.GetFirstDirection(), 0, 1, 0);
  EXPECT_EQ(P.SetVectors(QORMathVector(1, 0, 0), QORMathVector(-2, 0, 0)), E_FAIL);
  // Opposite vectors are as unusable as equal ones, and the refused call leaves the second
  // direction from before.
  ExpectXYZ(P.GetSecondDirection(), 0, 0, 1);
  // Two equal points do not fail by themselves.
  EXPECT_EQ(P.Set(QORMathPoint(), QORMathPoint(), QORMathPoint(0, 1, 0)), S_OK);

  // The points lie on one line. The constructor raises 0x20003 where Set returned E_FAIL, and the
  // constructor from two vectors has its own source line.
  ExpectRaise([] { QORMathPlane bad(QORMathPoint(), QORMathPoint(1, 1, 1), QORMathPoint(2, 2, 2)); }, 0x20003, 450);
  ExpectRaise([] { QORMathPlane bad(QORMathPoint(), QORMathVector(1, 0, 0), QORMathVector(3, 0, 0)); }, 0x20003,
              435);
  ExpectRaise([&] { P.SetDirections(QORMathVector(), QORMathVector(1, 0, 0)); }, 0x20003, 464);
}

TEST(MathPlane, CanonicalPlanes) {
  struct Case {
    const QORMathPlane& plane;
    double f[3], s[3];
  } cases[] = {
      {QORMathOIJ, {1, 0, 0}, {0, 1, 0}},
      {QORMathOJK, {0, 1, 0}, {0, 0, 1}},
      {QORMathOKI, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    QORMathVector f, s;
    c.plane.GetDirections(f, s);
    // Tolerance 0 asks for exact values, so the canonical planes must come from constants and not
    // from rounded calculations.
    ExpectXYZ(f, c.f[0], c.f[1], c.f[2], 0);
    ExpectXYZ(s, c.s[0], c.s[1], c.s[2], 0);
  }
  const QORMathPlane none(static_cast<QORCanonicalPlane>(3));
  QORMathVector f, s;
  none.GetDirections(f, s);
  // A value outside the three canonical planes gives null directions and no error.
  EXPECT_EQ(f.SquareNorm() + s.SquareNorm(), 0.0);
}

TEST(MathPlane, DistanceAndProjection) {
  EXPECT_EQ(QORMathOIJ.DistanceTo(QORMathPoint(1, 2, 3)), 3.0);
  double u, v;
  Projection(QORMathPoint(1, 2, 3), QORMathOIJ, u, v);
  EXPECT_EQ(u, 1.0);
  EXPECT_EQ(v, 2.0);
  // Projecting on the plane x = 0 sets only x to 0. The form above returns the two plane
  // parameters instead of the point.
  ExpectXYZ(Projection(QORMathPoint(1, 2, 3), QORMathOJK), 0, 2, 3);
  // The first direction is z and the second is x, so the parameters (2, 5) give z = 2 and x = 5.
  ExpectXYZ(QORMathOKI.EvalPoint(2, 5), 5, 0, 2);
}

TEST(MathPlane, IntersectPlanes) {
  QORMathLine L = LineOf(9, 9, 9, 0, 0, 3);
  ASSERT_EQ(Intersect(QORMathOIJ, QORMathOJK, L), 1);
  // The direction is the first normal cross the second, z cross x = y, so swapping the planes
  // would turn the line round. The odd starting line shows that origin, direction and scale are
  // replaced.
  ExpectXYZ(L.GetDirection(), 0, 1, 0);
  ExpectXYZ(L.GetOrigin(), 0, 0, 0);

  // Shifted planes: x = 2 and z = -1 meet on the line through (2, *, -1).
  const QORMathPlane X2(QORMathPoint(2, 5, 5), QORMathVector(1, 0, 0));
  const QORMathPlane Zm1(QORMathPoint(7, 7, -1), QORMathVector(0, 0, 1));
  ASSERT_EQ(X2.Intersect(Zm1, L), 1);
  QORMathPoint o;
  L.GetOrigin(o);
  EXPECT_NEAR(o.GetX(), 2, 1e-15);
  EXPECT_NEAR(o.GetZ(), -1, 1e-15);
  // The planes leave y free, and the origin returned is the point of the line nearest to the world
  // origin, (2, 0, -1).
  EXPECT_NEAR(o.GetY(), 0, 1e-15);

  const QORMathPlane Z1(QORMathPoint(0, 0, 1), QORMathVector(0, 0, 1));
  L = LineOf(9, 9, 9, 0, 0, 3);
  EXPECT_EQ(QORMathOIJ.Intersect(Z1, L), 0);
  // Parallel planes share no line. The output is not left alone: its scale 3 has been reset to 1.
  EXPECT_EQ(L.GetScale(), 1.0);  // the default line
  const QORMathPlane sameFlipped(QORMathPoint(4, 4, 0), QORMathVector(0, 0, -1));
  // Planes are the same when they hold the same points, so another origin and an opposite normal
  // still give 2.
  EXPECT_EQ(QORMathOIJ.Intersect(sameFlipped, L), 2);
}

TEST(MathPlane, IntersectLine) {
  double t, u, v;
  QORMathLine L = LineOf(0, 0, 5, 0, 0, -2);
  ASSERT_EQ(QORMathOIJ.Intersect(L, t, u, v, 1e-6), 1);
  // The height 5 - 2t reaches 0 at t = 2.5, counted in the line's own scale factor.
  EXPECT_EQ(t, 2.5);
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(v, 0.0);
  // An oblique line: the results satisfy L(t) = P(u, v).
  const QORMathPlane P(QORMathPoint(1, 1, 1), QORMathVector(1, 0, 0), QORMathVector(0, 1, 1));
  L = LineOf(3, -2, 0.5, 1, 2, -3);
  ASSERT_EQ(P.Intersect(L, t, u, v, 1e-6), 1);
  // The points of P satisfy y = z, so 0.5 - 3s = -2 + 2s gives s = 0.5 before the line's scale is
  // applied, and the meeting point is (3.5, -1, -1).
  const QORMathPoint a = L.EvalPoint(t), b = P.EvalPoint(u, v);
  ExpectXYZ(a, b.GetX(), b.GetY(), b.GetZ(), 1e-14);
  // Argument order of the two free forms.
  double a1, b1, c1;
  ASSERT_EQ(Intersect(L, P, a1, b1, c1, 1e-6), 1);
  EXPECT_EQ(a1, t);
  EXPECT_EQ(b1, u);
  ASSERT_EQ(Intersect(P, L, a1, b1, c1, 1e-6), 1);
  // The results follow the order of the arguments: plane first gives u, v, t, and line first gives
  // t, u, v.
  EXPECT_EQ(a1, u);
  EXPECT_EQ(b1, v);
  EXPECT_EQ(c1, t);

  t = u = v = 9;
  EXPECT_EQ(QORMathOIJ.Intersect(kXAxis, t, u, v, 1e-6), 2);
  // A line lying in the plane has no single crossing, so 2 is returned and the three results are
  // cleared from their preset 9.
  EXPECT_EQ(t + u + v, 0.0);
  EXPECT_EQ(QORMathOIJ.Intersect(LineOf(0, 0, 1, 1, 0, 0), t, u, v, 1e-6), 0);
}

TEST(MathTransformation, MirrorsAndAffinitiesAboutPlanes) {
  const QORMathPlane Z3(QORMathPoint(5, 6, 3), QORMathVector(0, 0, 1));
  const QORMathTransformation mirror(Z3);
  EXPECT_EQ(mirror.GetDataMatrix().GetTag(), -1);
  // The mirror keeps x and y and sends z to 2 * 3 - z, so 5 becomes 1.
  ExpectXYZ(mirror * QORMathPoint(1, 2, 5), 1, 2, 1);
  const QORMathTransformation flatten(Z3, 0.0);
  ExpectXYZ(flatten * QORMathPoint(1, 2, 5), 1, 2, 3);
  const QORMathTransformation stretch(Z3, 2.0);
  // The distance from the plane is multiplied by the ratio: 3 + 2 * (5 - 3) = 7. Ratio 0 puts each
  // point on the plane.
  ExpectXYZ(stretch * QORMathPoint(1, 2, 5), 1, 2, 7);
  // Ratio 1: the identity map, classified as an isometry (classification
  // never gives the identity tag).
  const QORMathTransformation same(Z3, 1.0);
  EXPECT_EQ(same.GetDataMatrix().GetTag(), 1);
  ExpectXYZ(same * QORMathPoint(1, 2, 5), 1, 2, 5);
}

TEST(MathTransformation, RotationAboutALine) {
  const QORMathLine L = LineOf(1, 0, 0, 0, 0, 1);
  const QORMathTransformation r(QORPIBY2, L);
  // Relative to the axis the point is at (1, 0, 0); a quarter turn gives (0, 1, 0), and adding the
  // axis position gives (1, 1, 0).
  ExpectXYZ(r * QORMathPoint(2, 0, 0), 1, 1, 0);
  EXPECT_EQ(r.GetDataMatrix().GetTag(), 1);
  // The order of the arguments selects the unit: the angle first is in radians, and the line first
  // means degrees.
  const QORMathTransformation deg(L, 90.0);
  ExpectXYZ(deg * QORMathPoint(2, 0, 0), 1, 1, 0);
  ExpectXYZ(deg * QORMathPoint(1, 0, 4), 1, 0, 4);
}

TEST(MathTransformation, ImagesOfLinesAndPlanes) {
  const QORMathLine L = LineOf(1, 0, 0, 0, 2, 0);
  const QORMathTransformation rot(QORPIBY2, LineOf(0, 0, 0, 0, 0, 1));
  const QORMathLine image = rot * L;
  EXPECT_DOUBLE_EQ(image.GetScale(), 1.0);  // the unit direction's image
  ExpectXYZ(image.GetOrigin(), 0, 1, 0);
  ExpectXYZ(image.GetDirection(), -1, 0, 0);
  const QORMathTransformation twice(QORMathPoint(), 2.0);
  QORMathLine out;
  ASSERT_EQ(twice.ApplyTo(L, out), S_OK);
  // The image's scale is the length of the mapped unit direction. The line's own scale 2 is not
  // carried over, or the result would be 4.
  EXPECT_EQ(out.GetScale(), 2.0);
  ExpectXYZ(out.GetOrigin(), 2, 0, 0);

  const QORMathTransformation flat(QORMath3x3Matrix(1.0, 0.0, 0.0), QORMathVector());
  // The map keeps only x, so a direction along y becomes null and no line is left. The status form
  // fails and the operator raises.
  EXPECT_EQ(flat.ApplyToLine(LineOf(0, 0, 0, 0, 1, 0), out), E_FAIL);
  ExpectRaise([&] { flat * LineOf(0, 0, 0, 0, 1, 0); }, 0x20004, 1223);

  QORMathPlane P;
  ASSERT_EQ(rot.ApplyTo(QORMathOJK, P), S_OK);
  // The plane's directions y and z become -x and z, and their cross product is y.
  ExpectXYZ(P.GetNormal(), 0, 1, 0, 1e-15);
  const QORMathPlane moved = QORMathTransformation(QORMathVector(0, 0, 4)) * QORMathOIJ;
  ExpectXYZ(moved.GetOrigin(), 0, 0, 4);
  // A null image direction still makes a plane (it passes the orthogonality
  // test); two equal ones do not.
  const QORMathTransformation ontoX(QORMath3x3Matrix(QORMathVector(1, 0, 0), QORMathVector(1, 0, 0),
                                                     QORMathVector(1, 0, 0)),
                                    QORMathVector());
  // The image of y is null, and its dot product with x is 0, which is why the plane is accepted.
  EXPECT_EQ(flat.ApplyToPlane(QORMathOIJ, P), S_OK);
  ExpectRaise([&] { ontoX * QORMathOIJ; }, 0x20003, 1241);
}
