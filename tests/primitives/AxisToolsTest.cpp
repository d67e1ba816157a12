/*
 * Checks 3D axis systems and the numeric tools beside them: a seeded random generator, powers of
 * ten and decimal rounding, and the repair of frames that are not orthonormal. The axis setters
 * report refusal by a status, the constructors by an input error. The random functions advance the
 * seed passed to them, so the order of calls and each reset of the seed decide the expected
 * values. The frame tests store raw vectors in one axis, then read the repaired directions from
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathTools.h"

namespace {

// With the default tolerance of 0 the components must be equal.
void ExpectVec(const QORMathVector& v, double x, double y, double z, double tol = 0.0) {
  EXPECT_NEAR(v.GetX(), x, tol);
  EXPECT_NEAR(v.GetY(), y, tol);
  EXPECT_NEAR(v.GetZ(), z, tol);
}

TEST(MathAxis, SetVectorsRule) {
  QORMathAxis a;
  QORMathVector d1, d2, d3;
  // Vectors already orthogonal are only scaled to unit length.
  ASSERT_EQ(a.SetVectors(QORMathVector(2, 0, 0), QORMathVector(0, 3, 0), QORMathVector(0, 0, -1)), S_OK);
  a.GetDirections(d1, d2, d3);
  ExpectVec(d1, 1, 0, 0);
  ExpectVec(d2, 0, 1, 0);
  ExpectVec(d3, 0, 0, -1);  // left-handed: the third follows w
  // Here v is not orthogonal to u, so it loses its part along u: (1, 1, 0) - (1, 0, 0) = (0, 1,
  // 0). The third direction is normal to both, on the side of w, hence z = -1.
  ASSERT_EQ(a.SetVectors(QORMathVector(1, 0, 0), QORMathVector(1, 1, 0), QORMathVector(0, 0, -5)), S_OK);
  a.GetDirections(d1, d2, d3);
  ExpectVec(d2, 0, 1, 0, 1e-15);
  ExpectVec(d3, 0, 0, -1, 1e-15);
  // Parallel u and v, or w in their plane: refused and unchanged.
  EXPECT_EQ(a.SetVectors(QORMathVector(1, 0, 0), QORMathVector(2, 0, 0), QORMathVector(0, 0, 1)), E_FAIL);
  EXPECT_EQ(a.SetVectors(QORMathVector(1, 0, 0), QORMathVector(1, 1, 0), QORMathVector(1, 2, 0)), E_FAIL);
  EXPECT_EQ(a.SetVectors(QORMathVector(), QORMathVector(), QORMathVector()), E_FAIL);
  a.GetDirections(d1, d2, d3);
  ExpectVec(d3, 0, 0, -1, 1e-15);
  // A null vector passes the orthogonality tests and is stored null.
  ASSERT_EQ(a.SetVectors(QORMathVector(), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)), S_OK);
  a.GetFirstDirection(d1);
  EXPECT_EQ(d1.SquareNorm(), 0.0);
  // The form that returns a direction gives x = 1 for the same stored null vector, so the two
  // getters differ here.
  EXPECT_EQ(a.GetFirstDirection().GetX(), 1.0);
  // Set replaces the origin even when the vectors are refused.
  EXPECT_EQ(a.Set(QORMathPoint(1, 2, 3), QORMathVector(1, 0, 0), QORMathVector(2, 0, 0)), E_FAIL);
  EXPECT_EQ(a.GetOrigin().GetZ(), 3.0);
}

TEST(MathAxis, ConstructorsRaiseColinearDirections) {
  const QORMathPoint o(1, 2, 3);
  // Three null vectors are not an error: the axis takes the canonical directions and keeps the
  // given origin.
  const QORMathAxis canon(o, QORMathVector(), QORMathVector(), QORMathVector());
  EXPECT_EQ(canon.GetThirdDirection().GetZ(), 1.0);
  EXPECT_EQ(canon.GetOrigin().GetY(), 2.0);
  // One row for each constructor form, with one, two and three vectors. All share the error id, so
  // the line number tells which of them raised it.
  const struct {
    int line;
    void (*make)();
  } cases[] = {
      {211, [] { QORMathAxis(QORMathO, QORMathVector(0, 1, 0)); }},
      {226, [] { QORMathAxis(QORMathO, QORMathVector(1, 0, 0), QORMathVector(3, 0, 0)); }},
      {255, [] { QORMathAxis(QORMathO, QORMathVector(1, 0, 0), QORMathVector(2, 0, 0), QORMathVector(0, 0, 1)); }},
  };
  for (const auto& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << c.line;
    } catch (const QORMathInputError::ThrowSmartPtr& e) {
      EXPECT_EQ(e->GetId(), 0x20003u);
      EXPECT_EQ(e->GetSourceLineNumber(), c.line);
    }
  }
  QORMath3x3Matrix m;
  // The canonical frame's matrix has tag 1.
  QORMathOIJK.GetDirections(m);
  EXPECT_EQ(m.GetTag(), 1);
}

TEST(MathTools, RandomSequence) {
  int32_t seed = 1, v = 0;
  // Each draw multiplies the seed by 16807 modulo 2147483647 and returns the new seed: 1 gives
  // 16807, then 16807 * 16807 = 282475249, still below the modulus.
  QORMathTools::Rand(seed, &v);
  EXPECT_EQ(v, 16807);
  QORMathTools::Rand(seed, &v);
  EXPECT_EQ(v, 282475249);
  seed = 1;
  double d;
  QORMathTools::Rand(seed, &d);
  // The double form is the same integer times the reciprocal of 2147483647, so it lies strictly
  // between 0 and 1.
  EXPECT_EQ(d, 16807 * 4.656612875245797e-10);
  // The same generator as std::minstd_rand0.
  std::minstd_rand0 ref(42);
  seed = 42;
  double values[1000];
  QORMathTools::Rand(seed, 1000, values);
  for (double x : values) ASSERT_EQ(x, static_cast<int32_t>(ref()) * 4.656612875245797e-10);
  seed = 2147483646;  // the largest valid seed
  QORMathTools::Rand(seed, &v);
  // The product is formed in 64 bits because it exceeds 32; the result is 2147483647 - 16807 =
  // 2147466840.
  EXPECT_EQ(static_cast<uint32_t>(v), 16807ull * 2147483646ull % 2147483647ull);

  int perm[8];
  seed = 1;
  // A permutation of one element still consumes one draw, while a length of 0 leaves the seed
  // alone.
  QORMathTools::RandPerm(seed, 1, perm);
  EXPECT_EQ(perm[0], 0);
  EXPECT_EQ(seed, 16807);
  QORMathTools::RandPerm(seed, 0, perm);
  EXPECT_EQ(seed, 16807);
  QORMathTools::RandPerm(seed, 8, perm);
  int seen = 0;
  // Each value sets its own bit, so a repeated value would leave another bit clear and the mask
  // short of 0xff.
  for (int p : perm) seen |= 1 << p;
  EXPECT_EQ(seen, 0xff);
}

TEST(MathTools, DecimalExponentAndRounding) {
  double p = 0;
  // The exponent is that of the largest power of ten not above the magnitude: 1000 <= 1234.5 <
  // 10000 gives 3. The sign is ignored, and the power is optional, so a null pointer is accepted.
  EXPECT_EQ(QORMathTools::GetExponentOfTen(1234.5, &p), 3);
  EXPECT_EQ(p, 1000.0);
  EXPECT_EQ(QORMathTools::GetExponentOfTen(0.05, &p), -2);
  EXPECT_EQ(p, 0.01);  // exact: 1/10^2, not 0.1*0.1
  EXPECT_EQ(QORMathTools::GetExponentOfTen(1000, nullptr), 3);
  // Zero has no decimal exponent; it is given 0 and the power 1.
  EXPECT_EQ(QORMathTools::GetExponentOfTen(0.0, &p), 0);
  EXPECT_EQ(p, 1.0);
  EXPECT_EQ(QORMathTools::GetExponentOfTen(-7e-5, &p), -5);
  EXPECT_EQ(p, 1e-5);
  // These used to search for ever.
  EXPECT_EQ(QORMathTools::GetExponentOfTen(INFINITY, &p), 0);
  EXPECT_EQ(p, INFINITY);
  // The least subnormal is about 4.94e-324, while 1e-324 itself rounds to 0 as a double.
  EXPECT_EQ(QORMathTools::GetExponentOfTen(std::numeric_limits<double>::denorm_min(), &p), -324);
  EXPECT_EQ(QORMathTools::GetExponentOfTen(1e-310, &p), -310);
  EXPECT_EQ(QORMathTools::GetExponentOfTen(1.7e308, &p), 308);

  // x is rounded to the nearest multiple of 10^k: with k = 2, 56 goes to 100 and 44 to 0; with k =
  // -1, 0.375 goes to 0.4.
  const struct {
    double x;
    int k;
    double r;
  } cases[] = {
      {1234.5678, 2, 1200}, {56, 2, 100}, {44, 2, 0}, {5, 3, 0}, {-37.6, 0, -38}, {1.0e20, 2, 1.0e20},
      {0.0, 1, 0.0},        {0.375, -1, 0.4},
  };
  for (const auto& c : cases) EXPECT_NEAR(QORMathTools::RoundBaseOfTen(c.x, c.k), c.r, 1e-15) << c.x << " " << c.k;
  EXPECT_EQ(QORMathTools::RoundBaseOfTen(INFINITY, 2), INFINITY);
  EXPECT_TRUE(std::isnan(QORMathTools::RoundBaseOfTen(NAN, 2)));
  // A subnormal is far below half of 100, so it rounds to 0.
  EXPECT_EQ(QORMathTools::RoundBaseOfTen(1e-310, 2), 0.0);
}

TEST(MathTools, Reorthonormalization) {
  QORMathAxis in, out;
  QORMathTools::SetOrthonormalizedAxis(QORMathPoint(1, 1, 1), QORMathVector(2, 0, 0), QORMathVector(1, 1, 0),
                                       QORMathVector(0, 0, -5), in);
  // The skewed input gives the same directions as SetVectors above, and the origin is carried
  // over.
  ASSERT_EQ(QORMathTools::AxisReorthonormalization(in, out), S_OK);
  QORMathVector d1, d2, d3;
  out.GetDirections(d1, d2, d3);
  ExpectVec(d1, 1, 0, 0);
  ExpectVec(d2, 0, 1, 0);
  ExpectVec(d3, 0, 0, -1);
  EXPECT_EQ(out.GetOrigin().GetX(), 1.0);
  // A perturbed frame comes back orthonormal.
  QORMathTools::SetOrthonormalizedAxis(QORMathO, QORMathVector(1, 1e-4, 2e-4), QORMathVector(-3e-4, 1, 1e-4),
                                       QORMathVector(1e-4, -2e-4, 1), in);
  ASSERT_EQ(QORMathTools::AxisReorthonormalization(in, out), S_OK);
  out.GetDirections(d1, d2, d3);
  EXPECT_NEAR(d1 * d2, 0.0, 1e-15);
  EXPECT_NEAR(d1 * d3, 0.0, 1e-15);
  EXPECT_NEAR(d2 * d3, 0.0, 1e-15);
  EXPECT_NEAR(d3.Norm(), 1.0, 1e-15);
  // A positive triple product means the repaired frame is still right-handed.
  EXPECT_GT((d1 ^ d2) * d3, 0.0);
  // The canonical frame object itself is copied.
  EXPECT_EQ(QORMathTools::AxisReorthonormalization(QORMathOIJK, out), S_OK);
  // Degenerate: u null.
  QORMathTools::SetOrthonormalizedAxis(QORMathO, QORMathVector(), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1), in);
  EXPECT_EQ(QORMathTools::AxisReorthonormalization(in, out), E_FAIL);

  QORMathAxis a;
  EXPECT_EQ(QORMathTools::SetOrthogonalizedAxis(QORMathO, QORMathVector(), QORMathVector(), QORMathVector(), a), E_FAIL);
  // Orthogonal vectors are accepted whatever their lengths.
  ASSERT_EQ(QORMathTools::SetOrthogonalizedAxis(QORMathO, QORMathVector(2, 0, 0), QORMathVector(0, 3, 0),
                                                QORMathVector(0, 0, 4), a),
            S_OK);
  a.GetThirdDirection(d3);
  EXPECT_EQ(d3.GetZ(), 4.0);  // stored unchanged
}

}  // namespace
