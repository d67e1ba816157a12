/*
 * Exercises plane transformations as a matrix plus a translation: built from a centre, a line, two
 * frames, raw coefficients or three point pairs, then applied to points, lines and axes. The
 * classification queries are run on the results to recover the angle, ratio and centre that went
 * in. Operations that can fail come in two forms: one returns a status and leaves its target
 * unchanged, the other throws an input error, checked through a shared helper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathTransformation2D.h"

namespace {

// A tolerance of 0 demands equality, used where the products and sums are exact.
void ExpectPoint(const QORMathPoint2D& p, double x, double y, double tol = 1e-15) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
}

// The call is a plain function pointer, so the lambdas passed here cannot capture and must build
// their own data. The id and the line must both match; an exception of another type is not caught
// here.
void ExpectInputError(uint32_t id, int line, void (*call)()) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), id);
    EXPECT_EQ(e->GetSourceLineNumber(), line);
  }
}

TEST(MathTransformation2D, IdentityIsARotationAndAScaling) {
  const QORMathTransformation2D T;
  ExpectPoint(T * QORMathPoint2D(3, -4), 3, -4, 0);
  // The outputs start at values other than the expected ones, so a query that returned true
  // without writing them would be noticed.
  double angle = 9, ratio = 9;
  QORMathPoint2D c(5, 5);
  EXPECT_TRUE(T.IsRotation(angle, c));
  EXPECT_EQ(angle, 0.0);
  ExpectPoint(c, 0, 0, 0);
  EXPECT_TRUE(T.IsScaling(c, ratio));
  EXPECT_EQ(ratio, 1.0);
  EXPECT_TRUE(T.IsSimilitude(ratio));
  // A pure translation is neither.
  const QORMathTransformation2D shift(QORMathVector2D(1, 0));
  EXPECT_FALSE(shift.IsRotation(angle, c));
  EXPECT_FALSE(shift.IsScaling(c, ratio));
}

TEST(MathTransformation2D, RotationAndHomothetyAboutACentre) {
  // The argument order selects the unit: centre first means degrees, angle first means radians.
  // About (1, 0), the point (2, 0) has offset (1, 0), which turns to (0, 1) and lands on (1, 1).
  const QORMathTransformation2D deg(QORMathPoint2D(1, 0), 90.0, QORMathRotation);
  const QORMathTransformation2D rad(QORPIBY2, QORMathPoint2D(1, 0), QORMathRotation);
  ExpectPoint(deg * QORMathPoint2D(2, 0), 1, 1);
  ExpectPoint(rad * QORMathPoint2D(2, 0), 1, 1);
  double angle;
  QORMathPoint2D c;
  ASSERT_TRUE(rad.IsRotation(angle, c));
  EXPECT_NEAR(angle, QORPIBY2, 1e-15);
  ExpectPoint(c, 1, 0);
  // The query follows the same convention: with the centre first, the angle comes back in degrees.
  ASSERT_TRUE(deg.IsRotation(c, angle));
  EXPECT_NEAR(angle, 90.0, 1e-13);

  const QORMathTransformation2D h(QORMathPoint2D(1, 1), 2.0, QORMathScaling);
  // (1, 1) + 2 * (1, 0) = (3, 1).
  ExpectPoint(h * QORMathPoint2D(2, 1), 3, 1, 0);
  double ratio;
  ASSERT_TRUE(h.IsScaling(c, ratio));
  EXPECT_EQ(ratio, 2.0);
  ExpectPoint(c, 1, 1, 0);
  EXPECT_FALSE(h.IsRotation(angle, c));

  const QORMathTransformation2D neg(QORMathPoint2D(1, 1), -2.0, QORMathScaling);
  // Ratios 2 and -2 both give determinant 4, so only the sign of the trace separates them.
  EXPECT_EQ(neg.GetMatrix().GetTag(), 2);
  EXPECT_FALSE(neg.IsScaling(c, ratio));  // trace -4 against 2r = 4

  const QORMathTransformation2D other(QORMathPoint2D(1, 1), 2.0, QORMathMirror);
  // With this kind the point stays in place, whereas QORMathScaling with the same arguments moves
  // it to (3, 1).
  ExpectPoint(other * QORMathPoint2D(2, 1), 2, 1, 0);
}

TEST(MathTransformation2D, MirrorAndFrames) {
  const QORMathTransformation2D m(QORMathLine2D(QORMathPoint2D(0, 0), QORMathDirection2D(1, 0)));
  ExpectPoint(m * QORMathPoint2D(1, 2), 1, -2, 0);
  EXPECT_EQ(m.GetMatrix().GetTag(), -1);
  EXPECT_FALSE(m.IsDirect());
  double ratio;
  EXPECT_TRUE(m.IsSimilitude(ratio));
  // The ratio carries the orientation: a mirror keeps lengths but reports -1.
  EXPECT_EQ(ratio, -1.0);
  const QORMathTransformation2D off(QORMathLine2D(QORMathPoint2D(0, 1), QORMathDirection2D(1, 0)));
  // The line is y = 1, so y = 3 goes to 1 - (3 - 1) = -1.
  ExpectPoint(off * QORMathPoint2D(5, 3), 5, -1);

  const QORMathAxis2D canonical;
  const QORMathAxis2D turned(QORMathPoint2D(1, 2), QORMathVector2D(0, 1), QORMathVector2D(-1, 0));
  const QORMathTransformation2D T(canonical, turned);
  // The map carries the first frame onto the second: (1, 0) becomes the origin (1, 2) plus the
  // first direction (0, 1).
  ExpectPoint(T * QORMathPoint2D(1, 0), 1, 3);
  EXPECT_EQ(T.GetMatrix().GetTag(), 1);
  const QORMathTransformation2D same(turned, turned);
  ExpectPoint(same * QORMathPoint2D(7, -3), 7, -3, 1e-15);
  const QORMathAxis2D image = T * canonical;
  ExpectPoint(image.GetOrigin(), 1, 2, 0);
  EXPECT_NEAR(image.GetSecondDirection().GetX(), -1.0, 1e-15);
}

TEST(MathTransformation2D, CompositionInverseAndCoefficients) {
  const QORMathTransformation2D R(QORMathPoint2D(1, 0), 30.0, QORMathRotation);
  const QORMathTransformation2D S(QORMathVector2D(3, 4));
  const QORMathPoint2D p(2, -1);
  // In a product the right factor acts first.
  const QORMathPoint2D a = (R * S) * p, b = R * (S * p);
  ExpectPoint(a, b.GetX(), b.GetY());
  ExpectPoint(R.Inverse() * (R * p), 2, -1);

  // The first four values are the matrix and the last two the translation, so (1, 1) goes to (2 +
  // 1, 3 + 1).
  const double c[6] = {2, 0, 0, 3, 1, 1};  // diag(2, 3) and (1, 1)
  QORMathTransformation2D G;
  G.SetCoef(c);
  EXPECT_EQ(G.GetMatrix().GetTag(), 0);
  ExpectPoint(G * QORMathPoint2D(1, 1), 3, 4, 0);
  double back[6];
  G.GetCoef(back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], c[i]);
  // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse.
  const double sing[6] = {1, 2, 2, 4, 0, 0};
  QORMathTransformation2D Z;
  Z.SetCoef(sing);
  QORMathTransformation2D out(QORMathVector2D(9, 9));
  EXPECT_EQ(Z.Inverse(out), 0);
  EXPECT_EQ(out.GetVector().GetX(), 9.0);
  ExpectInputError(0x20001, 430, [] {
    const double s[6] = {1, 2, 2, 4, 0, 0};
    QORMathTransformation2D T;
    T.SetCoef(s);
    (void)T.Inverse();
  });
}

TEST(MathTransformation2D, AffineMapThroughThreePairs) {
  // Points are stored flat as x, y pairs. The images differ from that of the origin by (2, 0) and
  // (0, 3), which fixes the matrix, and the origin's image (1, 1) is the translation.
  const double from[6] = {0, 0, 1, 0, 0, 1};
  const double to[6] = {1, 1, 3, 1, 1, 4};
  QORMathTransformation2D T;
  ASSERT_EQ(T.Set(from, to), S_OK);
  ExpectPoint(T * QORMathPoint2D(0, 0), 1, 1, 1e-15);
  ExpectPoint(T * QORMathPoint2D(1, 0), 3, 1, 1e-15);
  ExpectPoint(T * QORMathPoint2D(0, 1), 1, 4, 1e-15);

  // Three points on one line do not determine an affine map.
  const double line[6] = {0, 0, 1, 1, 2, 2};
  QORMathTransformation2D U(QORMathVector2D(5, 6));
  EXPECT_EQ(U.Set(line, to), E_FAIL);
  EXPECT_EQ(U.GetVector().GetX(), 5.0);
  EXPECT_EQ(U.Set(nullptr, to), E_FAIL);
  ExpectInputError(0x20001, 395, [] {
    const double l[6] = {0, 0, 1, 1, 2, 2}, t[6] = {0, 0, 1, 0, 0, 1};
    QORMathTransformation2D V(l, t);
  });
}

TEST(MathTransformation2D, ImagesOfLines) {
  QORMathLine2D L(QORMathPoint2D(1, 1), QORMathVector2D(5, 0));
  ASSERT_EQ(L.GetScale(), 5.0);
  const QORMathLine2D same = QORMathTransformation2D() * L;
  // The image's scale is measured from the unit direction, so the 5 of L is not carried over;
  // under the homothety below it is 3, not 15.
  EXPECT_EQ(same.GetScale(), 1.0);
  ExpectPoint(same.GetOrigin(), 1, 1, 0);
  const QORMathTransformation2D h(QORMathPoint2D(0, 0), 3.0, QORMathScaling);
  QORMathLine2D out;
  EXPECT_EQ(h.ApplyTo(L, out), S_OK);
  EXPECT_EQ(out.GetScale(), 3.0);
  ExpectPoint(out.GetOrigin(), 3, 3, 0);
  // Ratio 0 sends every direction to the null vector, so a line has no image line.
  const QORMathTransformation2D flat(QORMathPoint2D(0, 0), 0.0, QORMathScaling);
  QORMathLine2D kept(QORMathPoint2D(7, 7), QORMathDirection2D(0, 1));
  EXPECT_EQ(flat.ApplyToLine(L, kept), E_FAIL);
  ExpectPoint(kept.GetOrigin(), 7, 7, 0);
  ExpectInputError(0x20004, 492, [] {
    const QORMathTransformation2D f(QORMathPoint2D(0, 0), 0.0, QORMathScaling);
    (void)(f * QORMathLine2D());
  });
}

}  // namespace
