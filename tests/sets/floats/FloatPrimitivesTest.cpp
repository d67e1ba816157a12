/*
 * Checks single-precision 3D points, vectors and directions, and their conversions to and from the
 * double-precision types. The constructors normalise directions, whereas conversions and the raw
 * setter store what they are given, and the tests hold that difference in place. Results whose
 * rounding matters are compared exactly, the others within a few units in the last place or 1e-6.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "QORMathematics/QORMathPointf.h"
#include "QORMathematics/QORMathTools.h"

namespace {

constexpr double kPi = 3.141592653589793;

void ExpectXYZ(float x, float y, float z, float ex, float ey, float ez) {
  EXPECT_FLOAT_EQ(x, ex);
  EXPECT_FLOAT_EQ(y, ey);
  EXPECT_FLOAT_EQ(z, ez);
}

TEST(FloatPrimitives, DefaultsAndNormalisingConstructors) {
  const QORMathVectorf v;
  ExpectXYZ(v.x, v.y, v.z, 1, 0, 0);
  const QORMathPointf p;
  ExpectXYZ(p.x, p.y, p.z, 0, 0, 0);
  // Input without a direction, such as the zero vector or two coincident points, gives the X axis.
  // Otherwise the length is divided out: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  const struct {
    QORMathDirectionf d;
    float x, y, z;
  } cases[] = {
      {QORMathDirectionf(0, 0, 0), 1, 0, 0},
      {QORMathDirectionf(2, 0, 0), 1, 0, 0},
      {QORMathDirectionf(3, 4, 0), 0.6f, 0.8f, 0},
      {QORMathDirectionf(QORMathVectorf(0, 0, -5)), 0, 0, -1},
      {QORMathDirectionf(QORMathPointf(1, 1, 1), QORMathPointf(1, 1, 1)), 1, 0, 0},
      {-QORMathDirectionf(0, 3, 4), 0, -0.6f, -0.8f},
  };
  for (const auto& c : cases) ExpectXYZ(c.d.GetX(), c.d.GetY(), c.d.GetZ(), c.x, c.y, c.z);

  // A converted double direction keeps its coordinates, and so does a copy.
  QORMathDirection wide;
  wide.SetCoord(0.0, 1.0, 0.0);
  const QORMathDirectionf narrow(wide);
  const QORMathDirectionf copy(narrow);
  ExpectXYZ(copy.GetX(), copy.GetY(), copy.GetZ(), 0, 1, 0);
}

TEST(FloatPrimitives, NormalisationRoundsTheRootThroughDouble) {
  QORMathVectorf v(1, 2, 3);
  v.Normalize();
  // The root is taken in double, narrowed to float and then inverted in float. The exact
  // comparisons below fail if Normalize rounds in another order.
  const float k = 1.0f / static_cast<float>(std::sqrt(14.0));
  EXPECT_EQ(v.x, 1.0f * k);
  EXPECT_EQ(v.z, 3.0f * k);
  EXPECT_EQ(QORMathVectorf(3, 4, 0).Norm(), 5.0f);
  EXPECT_EQ(QORMathPointf(1, 1, 1).DistanceTo(QORMathPointf(4, 5, 1)), 5.0f);
  // The L1 distance sums absolute differences: 3 + 6 + 0 = 9.
  EXPECT_EQ(QORMathPointf(1, 1, 1).DistanceL1To(QORMathPointf(4, -5, 1)), 9.0f);
}

TEST(FloatPrimitives, Angles) {
  const QORMathVectorf i(1, 0, 0), j(0, 1, 0), zero(0, 0, 0);
  // The third argument is the axis from which the turn is seen. From -Z the quarter turn from i to
  // j counts as three quarters, so the result is 3 pi/2 instead of pi/2.
  EXPECT_NEAR(i.AngleTo(j, QORMathVectorf(0, 0, -1)), 3 * kPi / 2, 1e-6);
  EXPECT_NEAR(i.AngleTo(j, QORMathVectorf(0, 0, 1)), kPi / 2, 1e-6);
  // With a reference axis, equal vectors give a full turn and not 0.
  EXPECT_EQ(i.AngleTo(i, j), 6.283185307179586);
  EXPECT_NEAR(i.AngleTo(-i, j), kPi, 1e-6);
  EXPECT_EQ(i.AngleTo(zero, j), 0.0);
  EXPECT_EQ(zero.AngleTo(j), 0.0);
  EXPECT_NEAR(i.AngleTo(QORMathVectorf(1, 1, 0)), kPi / 4, 1e-6);
}

TEST(FloatPrimitives, ArithmeticAndExtremes) {
  const QORMathPointf a(1, 2, 3), b(4, 6, 3);
  const QORMathVectorf d = b - a;
  ExpectXYZ(d.x, d.y, d.z, 3, 4, 0);
  const QORMathPointf back = a + d;
  ExpectXYZ(back.x, back.y, back.z, 4, 6, 3);
  EXPECT_EQ(d * QORMathVectorf(1, 1, 1), 7.0f);
  const QORMathVectorf c = QORMathVectorIf ^ QORMathVectorJf;
  ExpectXYZ(c.x, c.y, c.z, 0, 0, 1);
  const QORMathVectorf s = 2.0f * QORMathDirectionf(0, 1, 0);
  ExpectXYZ(s.x, s.y, s.z, 0, 2, 0);

  QORMathPointf m(1, 5, 3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN coordinate leaves the old value in place: (1, 5, 3) against (nan, 7, 2) gives (1, 7, 3),
  // and the minimum with (0, nan, 2) then gives (0, 7, 2).
  m.GetMaximum(QORMathPointf(nan, 7, 2));
  ExpectXYZ(m.x, m.y, m.z, 1, 7, 3);
  m.GetMinimum(QORMathPointf(0, nan, 2));
  ExpectXYZ(m.x, m.y, m.z, 0, 7, 2);
}

TEST(FloatPrimitives, ConversionsToDouble) {
  QORMathDirection d;
  QORMathDirectionf f;
  // This setter does not normalise, so f really holds a zero vector. The conversion to double does
  // normalise, which turns zero into the X axis and (0, 3, 4) into (0, 0.6, 0.8).
  QORMathTools::SetNormalizedDirectionf(0, 0, 0, f);
  EXPECT_EQ(f.GetX(), 0.0f);  // stored as given
  f.GetValue(d);
  EXPECT_EQ(d.GetX(), 1.0);
  QORMathTools::SetNormalizedDirectionf(0, 3, 4, f);
  f.GetValue(d);
  EXPECT_DOUBLE_EQ(d.GetY(), 0.6);
  EXPECT_DOUBLE_EQ(d.GetZ(), 0.8);
  QORMathPoint p;
  QORMathPointf(0.5f, 1, 2).GetValue(p);
  EXPECT_EQ(p.GetX(), 0.5);
  const QORMathVectorf v(QORMathVector(0.1, 0, 0));
  EXPECT_EQ(v.x, 0.1f);
}

TEST(FloatPrimitives, DumpRightAlignsAndRestoresTheFlags) {
  std::ostringstream os;
  // Left alignment is set beforehand so that the test sees both effects: Dump must still pad on
  // the left, and must put this flag back.
  os.setf(std::ios_base::left, std::ios_base::adjustfield);
  QORMathPointf(1, 2, 3).Dump(&os);
  EXPECT_EQ(os.str(), "(              1 ,              2 ,              3 )\n");
  EXPECT_TRUE(os.flags() & std::ios_base::left);
}

}  // namespace
