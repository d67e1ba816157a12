/*
 * Pins down the 2D single-precision vectors, directions, points and their lists: defaults,
 * normalisation, signed angles, arithmetic, printed form and tolerant equality. The tests are
 * independent of one another and share nothing but the constant kPi.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "QORMathematics/QORListValQORMathPoint2Df.h"
#include "QORMathematics/QORMathPoint2Df.h"

namespace {

constexpr double kPi = 3.141592653589793;

TEST(FloatPrimitives2D, DefaultsAndDirections) {
  const QORMathVector2Df v;
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 0.0f);
  // A zero-length input falls back to (1, 0), while (3, -4) is divided by its length 5.
  const QORMathDirection2Df d(0, 0), e(3, -4);
  EXPECT_EQ(d.GetX(), 1.0f);
  EXPECT_FLOAT_EQ(e.GetX(), 0.6f);
  EXPECT_FLOAT_EQ(e.GetY(), -0.8f);

  // A converted double direction keeps its length; its copy is normalised.
  QORMathDirection2D wide;
  wide.SetCoord(0.0, 1.0);
  QORMathDirection2Df narrow(wide);
  EXPECT_EQ(narrow.GetY(), 1.0f);
  const QORMathDirection2Df copy(narrow);
  EXPECT_EQ(copy.GetY(), 1.0f);
}

TEST(FloatPrimitives2D, AnglesAndArithmetic) {
  // The angle carries a sign: a clockwise quarter turn gives -pi/2, opposite vectors give +pi, and
  // a null vector gives 0.
  EXPECT_NEAR(QORMathVector2Df(1, 0).AngleTo(QORMathVector2Df(0, -1)), -kPi / 2, 1e-6);
  EXPECT_NEAR(QORMathVector2Df(1, 0).AngleTo(QORMathVector2Df(-1, 0)), kPi, 1e-6);
  EXPECT_EQ(QORMathVector2Df(1, 0).AngleTo(QORMathNullVector2Df), 0.0);
  EXPECT_EQ(QORMathVectorX ^ QORMathVectorY, 1.0f);
  const QORMathPoint2Df a(1, 1), b(4, 5);
  EXPECT_EQ(a.DistanceTo(b), 5.0f);
  EXPECT_EQ(a.DistanceL1To(b), 7.0f);
  const QORMathPoint2Df c = a + (b - a) * 2.0f;
  EXPECT_EQ(c.x, 7.0f);
  EXPECT_EQ(c.y, 9.0f);
  QORMathPoint2Df m(1, 1);
  // NaN never wins the comparison, so x keeps 1 while y rises from 1 to 3.
  m.GetMaximum(QORMathPoint2Df(NAN, 3));
  EXPECT_EQ(m.x, 1.0f);
  EXPECT_EQ(m.y, 3.0f);
}

TEST(FloatPrimitives2D, DumpEndsWithASpaceBeforeTheNewline) {
  std::ostringstream os;
  QORMathPoint2Df(1, 2).Dump(&os);
  EXPECT_EQ(os.str(), "(              1 ,              2 ) \n");
}

TEST(FloatPrimitives2D, ListsCompareByTheRelativeRule) {
  QORListValQORMathVector2Df a, b;
  a.Append(QORMathVector2Df(0, 1));
  b.Append(QORMathVector2Df(1e-20f, 1));
  EXPECT_EQ(a == b, 1);
  // The lengths are now 1 and 2, which makes the lists differ whatever the tolerance.
  b.Append(QORMathVector2Df(0, 0));
  EXPECT_EQ(a != b, 1);
  QORListValQORMathPoint2Df p, q;
  p.Append(QORMathPoint2Df(1, 2));
  q.Append(QORMathPoint2Df(1, 2.001f));
  EXPECT_EQ(p != q, 1);
  q = p;
  EXPECT_EQ(p == q, 1);
}

}  // namespace
