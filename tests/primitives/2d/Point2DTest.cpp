/*
 * Checks the plane directions, vectors and points on small values with known results. Directions
 * are held at unit length through each constructor and setter tried here, while vectors and points
 * keep their coordinates as given. Exact comparison is used where the arithmetic is exact, and a
 * tolerance of a few units in the last place where a root is involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathPoint2D.h"

namespace {

TEST(MathDirection2D, NormalisationDividesByTheNorm) {
  // A null direction cannot be divided by its norm, so it becomes (1, 0).
  const QORMathDirection2D z(0.0, 0.0);
  EXPECT_EQ(z.GetX(), 1.0);
  EXPECT_EQ(z.GetY(), 0.0);
  const QORMathDirection2D d(3.0, 4.0);
  EXPECT_EQ(d.GetX(), 3.0 / 5.0);  // a true division
  EXPECT_EQ(d.GetY(), 4.0 / 5.0);
  QORMathDirection2D s;
  s.SetCoord(0.0, 0.0);
  EXPECT_EQ(s.GetX(), 1.0);
  s.SetY(1.0);  // (1, 1)
  EXPECT_DOUBLE_EQ(s.GetX(), std::sqrt(0.5));
  const QORMathDirection2D v(QORMathVector2D(0.6, 0.8));
  // The exact comparison needs a norm that rounds to 1.
  if (0.36 + 0.64 == 1.0) {
    EXPECT_EQ(v.GetX(), 0.6);
  }
  EXPECT_EQ(QORMathDirection2D(QORMathVector2D()).GetX(), 1.0);
  const QORMathDirection2D m = -QORMathI2D;
  EXPECT_EQ(m.GetX(), -1.0);
  EXPECT_EQ(QORMathJ2D.GetY(), 1.0);
  EXPECT_EQ(QORMathO2D.GetX(), 0.0);
}

TEST(MathVector2D, SignedAnglesAndTests) {
  const QORMathVector2D i(1, 0), j(0, 1), null;
  // Angles are signed, counterclockwise positive; AngleTo gives degrees.
  EXPECT_DOUBLE_EQ(i.GetAngleTo(j), QORPIBY2);
  EXPECT_DOUBLE_EQ(j.GetAngleTo(i), -QORPIBY2);
  EXPECT_DOUBLE_EQ(j.AngleTo(i), -90.0);
  EXPECT_EQ(i.GetAngleTo(null), 0.0);
  EXPECT_TRUE(i.IsParallel(QORMathVector2D(-2, 0)));
  EXPECT_TRUE(i.IsOrthogonal(null));
  EXPECT_FALSE(i.IsParallel(j));
  EXPECT_TRUE(OldIsParallel(i, null));  // no null test in the older rule
  EXPECT_FALSE(OldIsParallel(i, j));
  EXPECT_EQ(i ^ j, 1.0);
  EXPECT_EQ(QORMathVector2D(0.6, 0.8).Norm(), 0.36 + 0.64 == 1.0 ? 1.0 : std::sqrt(0.36 + 0.64));
  // The plane rule leaves only an exact unit alone.
  QORMathVector2D n(1.0 + 4e-16, 0.0);
  n.Normalize();
  EXPECT_EQ(n.GetX(), 1.0);
}

TEST(MathPoint2D, Arithmetic) {
  const QORMathPoint2D p(1, 2), q(4, 6);
  EXPECT_EQ(p.DistanceTo(q), 5.0);
  EXPECT_EQ(p.SquareDistanceTo(q), 25.0);
  // (4, 6) - (1, 2) = (3, 4), hence the distance 5 above.
  const QORMathVector2D v = q - p;
  EXPECT_EQ(v.GetX(), 3.0);
  EXPECT_EQ((p + v).GetY(), 6.0);
  EXPECT_EQ((p - v).GetY(), -2.0);
  EXPECT_EQ((2.0 * QORMathI2D).GetX(), 2.0);
  EXPECT_EQ(QORMathPoint2D(nullptr).GetX(), 0.0);
  QORMathPoint2D r(5, 5);
  r.SetCoord(nullptr);
  EXPECT_EQ(r.GetY(), 0.0);
}

}  // namespace
