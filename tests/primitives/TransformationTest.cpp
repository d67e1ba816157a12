/*
 * Checks affine maps, one-dimensional maps and quaternions against values worked out by hand.
 * Points, vectors and frames are sent through maps built in different ways, and the results are
 * compared coordinate by coordinate or sent back through the inverse map. Refused input is tested
 * in two forms: some methods return E_FAIL, while others raise an error whose id and source line
 * are compared. The matrix tag is read along the way because it tells how the map was classified.
 * The tests share one constant map and no changing state, so they do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathQuaternion.h"
#include "QORMathematics/QORMathTransformation.h"

namespace {

// The tolerance is absolute and applies to each coordinate separately, so results with larger
// coordinates may need a looser one than the default.
void ExpectPoint(const QORMathPoint& p, double x, double y, double z, double tol = 1e-15) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
  EXPECT_NEAR(p.GetZ(), z, tol);
}

// Quarter turn about z followed by the translation (1, 2, 3), so (x, y, z) goes to (1 - y, 2 + x,
// 3 + z). The coefficient and frame checks below rely on these numbers.
const QORMathTransformation kRotZ90(QORMath3x3Matrix(QORMathVector(0, 0, 1), QORPIBY2), QORMathVector(1, 2, 3));

TEST(MathTransformation, CompositionOrderAndInverse) {
  const QORMathTransformation shift(QORMathVector(10, 0, 0));
  const QORMathTransformation scale(QORMathPoint(0, 0, 0), 2.0);
  const QORMathPoint p(1, 1, 1);
  // T1.T2 applies T2 first.
  ExpectPoint((shift * scale) * p, 12, 2, 2);
  // The shift comes first here: (1, 1, 1) becomes (11, 1, 1), and doubling gives (22, 2, 2). The
  // other order doubles to (2, 2, 2) and then shifts to (12, 2, 2).
  ExpectPoint((scale * shift) * p, 22, 2, 2);
  // Applying the two maps one after the other gives (0, 13, 4), which the composed map must
  // reproduce.
  const QORMathPoint q = kRotZ90 * (shift * p);
  ExpectPoint((kRotZ90 * shift) * p, q.GetX(), q.GetY(), q.GetZ(), 1e-14);

  const QORMathTransformation inv = kRotZ90.Inverse();
  ExpectPoint((inv * kRotZ90) * p, 1, 1, 1, 1e-15);
  ExpectPoint((kRotZ90 * inv) * p, 1, 1, 1, 1e-15);
  // Inverting a rotation gives a rotation, so the inverse must still carry the isometry tag 1.
  EXPECT_EQ(inv.GetDataMatrix().GetTag(), 1);

  // Scaling about c by 1 is the identity; by -1 the point reflection.
  const QORMathTransformation one(QORMathPoint(4, 5, 6), 1.0);
  // A ratio of exactly 1 is tagged 3, the identity, and its translation c - 1 * c is exactly null.
  EXPECT_EQ(one.GetDataMatrix().GetTag(), 3);
  EXPECT_EQ(one.GetVector().SquareNorm(), 0.0);
  const QORMathTransformation minus(QORMathPoint(1, 0, 0), -1.0);
  EXPECT_EQ(minus.GetDataMatrix().GetTag(), -1);
  // The reflection sends x to 2 * 1 - x, so 3 becomes -1.
  ExpectPoint(minus * QORMathPoint(3, 0, 0), -1, 0, 0);

  // Mirror about the plane x = 1.
  const QORMathTransformation mirror(QORMathPoint(1, 0, 0), QORMathVector(5, 0, 0));
  // The normal (5, 0, 0) is not a unit vector, yet the map is a pure reflection, so the length of
  // the normal must not enter the matrix.
  EXPECT_EQ(mirror.GetDataMatrix().GetTag(), -1);
  ExpectPoint(mirror * QORMathPoint(3, 7, 0), -1, 7, 0);
  EXPECT_EQ(QORMathTransformation(QORMathO, QORMathVector()).GetDataMatrix().GetTag(), 1);  // identity matrix
  // Vectors take the matrix only. With the mirror's translation of 2 added, the result would be 1
  // instead of -1.
  EXPECT_EQ((mirror * QORMathVector(1, 0, 0)).GetX(), -1.0);

  // Scaling along the directions of an axis.
  const double ratios[3] = {2, 1, 1};
  const QORMathTransformation stretch(QORMathAxis(QORMathPoint(1, 0, 0)), ratios);
  // Only the offset from the axis origin is scaled: 1 + 2 * (3 - 1) = 5, while the ratios of 1
  // keep y and z.
  ExpectPoint(stretch * QORMathPoint(3, 4, 5), 5, 4, 5);
}

TEST(MathTransformation, SingularInverseRaises) {
  const QORMathTransformation flat(QORMath3x3Matrix(1.0, 1.0, 0.0), QORMathVector(1, 1, 1));
  QORMathTransformation out(QORMathVector(7, 7, 7));
  EXPECT_EQ(flat.ComputeInverse(out), E_FAIL);
  // The output was preset to 7 and must still hold it, because a failed inversion writes nothing
  // to it.
  EXPECT_EQ(out.GetVector().GetX(), 7.0);
  EXPECT_FALSE(flat.Inverse(out));
  try {
    // This form returns the map itself and has no status to give back, so it reports the singular
    // matrix by raising.
    flat.Inverse();
    ADD_FAILURE();
  } catch (const QORInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20001u);
    EXPECT_EQ(e->GetSourceLineNumber(), 1205);
  }
}

TEST(MathTransformation, CoefficientExchange) {
  double c12[12], c16[16];
  ASSERT_EQ(kRotZ90.GetCoefficients(c12, 12), S_OK);
  ASSERT_EQ(kRotZ90.GetCoefficients(c16, 16), S_OK);
  // The 16-value layout adds a fourth value to each group of three. Indexes 3, 7 and 11 close the
  // matrix columns with 0, and index 15 closes the translation with 1.
  EXPECT_EQ(c16[3], 0.0);
  EXPECT_EQ(c16[7], 0.0);
  EXPECT_EQ(c16[11], 0.0);
  EXPECT_EQ(c16[15], 1.0);
  EXPECT_EQ(c12[9], 1.0);  // translation after the three columns
  // The translation starts at index 12 in this layout, so its y value is at 13.
  EXPECT_EQ(c16[13], 2.0);
  double untouched[13] = {};
  // Only the counts 12 and 16 are accepted here. Another count fails before anything is written,
  // which the zero-filled array makes visible.
  EXPECT_EQ(kRotZ90.GetCoefficients(untouched, 13), E_FAIL);
  for (double v : untouched) EXPECT_EQ(v, 0.0);

  QORMathTransformation a, b;
  ASSERT_EQ(a.SetCoefficients(c12, 12), S_OK);
  ASSERT_EQ(b.SetCoefficients(c16, 16), S_OK);
  double r[12];
  // Both layouts must lead to the same map. Exact comparison works because the coefficients are
  // only copied, not recalculated.
  for (const QORMathTransformation* t : {&a, &b}) {
    t->GetCoef(r, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(r[i], c12[i]) << i;
    // The arrays carry no tag, so the value 1 has to come from classifying the matrix that was
    // read.
    EXPECT_EQ(t->GetDataMatrix().GetTag(), 1);
  }
  EXPECT_EQ(QORMathTransformation(c16, 16).GetVector().GetZ(), 3.0);
  EXPECT_EQ(a.SetCoefficients(nullptr, 12), E_FAIL);

  const struct {
    int line;
    const char* method;
    // A plain function pointer is enough because the lambdas capture nothing; kRotZ90 can be used
    // in them since it is at namespace scope.
    void (*call)();
  } bad[] = {
      {1055, "QORMathTransformation::QORMathTransformation",
       [] { QORMathTransformation t(static_cast<const double*>(nullptr), 9); }},
      {1089, "QORMathTransformation::GetCoef",
       [] {
         double x[9];
         kRotZ90.GetCoef(x, 9);
       }},
      {1102, "QORMathTransformation::SetCoef",
       [] {
         QORMathTransformation t;
         const double x[9] = {};
         t.SetCoef(x, 9);
       }},
  };
  for (const auto& k : bad) {
    try {
      k.call();
      ADD_FAILURE() << k.method;
    } catch (const QORMathInputError::ThrowSmartPtr& e) {
      EXPECT_EQ(e->GetId(), 0x20006u);
      EXPECT_EQ(e->GetSourceLineNumber(), k.line);
      // The message must name the method that refused the count, so renaming a method also changes
      // this table.
      EXPECT_NE(e->GetMessageText().find(k.method), std::string::npos) << e->GetMessageText();
    }
  }
}

TEST(MathTransformation, FrameChanges) {
  const QORMathAxis A(QORMathPoint(1, 2, 3), QORMathVector(0, 1, 0), QORMathVector(-1, 0, 0), QORMathVector(0, 0, 1));
  QORMathTransformation T, U;
  ASSERT_EQ(T.Set(QORMathOIJK, A), S_OK);
  // The map takes coordinates along A to world coordinates: (1, 2, 3) plus one unit of A's first
  // direction (0, 1, 0) gives (1, 3, 3).
  ExpectPoint(T * QORMathPoint(1, 0, 0), 1, 3, 3);
  ASSERT_EQ(U.SetFromOIJKToAxis(A), S_OK);
  double t[12], u[12];
  T.GetCoef(t, 12);
  U.GetCoef(u, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(t[i], u[i], 1e-15) << i;
  QORMathTransformation back;
  ASSERT_EQ(back.SetFromAxisToOIJK(A), S_OK);
  // The two maps undo each other: (4, 5, 6) goes to (-4, 6, 9) and comes back.
  ExpectPoint(back * (U * QORMathPoint(4, 5, 6)), 4, 5, 6);
  QORMathTransformation same;
  ASSERT_EQ(same.Set(A, A), S_OK);
  ExpectPoint(same * QORMathPoint(4, 5, 6), 4, 5, 6);
  // The image of a frame.
  const QORMathAxis img = kRotZ90 * QORMathOIJK;
  // The origin of the image takes the translation, but its directions are only turned, so x
  // becomes y.
  ExpectPoint(img.GetOrigin(), 1, 2, 3);
  const QORMathDirection d1 = img.GetFirstDirection();
  EXPECT_NEAR(d1.GetY(), 1.0, 1e-15);
  QORMathAxis out;
  EXPECT_EQ(kRotZ90.ApplyTo(QORMathOIJK, out), S_OK);
  const QORMathAxis moved = QORMathTransformation(QORMathVector(1, 1, 1)) * A;
  ExpectPoint(moved.GetOrigin(), 2, 3, 4);
  // A degenerate image raises 0x20003.
  const QORMathTransformation line(QORMathVector(1, 0, 0) % QORMathVector(1, 1, 1), QORMathVector());
  // The matrix is a product of two vectors and has rank one. The three image directions fall on
  // one line and cannot form a frame.
  EXPECT_EQ(line.ApplyToAxis(QORMathOIJK, out), E_FAIL);
  try {
    line * QORMathOIJK;
    ADD_FAILURE();
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20003u);
  }
}

TEST(MathTransformation1D, MapsAndSet) {
  // The arguments are pairs of a value and its image: 0 goes to 1 and 2 goes to 5. The map is
  // therefore 1 + 2x, which gives 3 at x = 1.
  const QORMathTransformation1D t(0, 1, 2, 5);
  EXPECT_EQ(t.Apply(1), 3.0);
  QORMathTransformation1D s;
  // The same pair given twice leaves the slope open, and the result is the translation with slope
  // 1 and offset 1.
  EXPECT_EQ(s.Set(1, 2, 1, 2), S_OK);
  double c[2];
  s.GetCoef(c);
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 1.0);
  // One value cannot have the two images 2 and 3, so the call fails.
  EXPECT_EQ(s.Set(1, 2, 1, 3), E_FAIL);
  const QORMathTransformation1D u = t * QORMathTransformation1D(0, 0, 1, 10);  // second first
  // The inner map turns 1 into 10, and both sides then give 1 + 2 * 10 = 21.
  EXPECT_EQ(u.Apply(1), t.Apply(10));
}

TEST(MathQuaternion, RotationsRoundTrip) {
  const QORMathQuaternion q(QORMathVector(0, 0, 2), QORPIBY2);
  double c[4];
  q.GetCoord(c);
  // Half the angle is stored. The axis has length 2, so an axis that was not normalized would
  // double the last coordinate.
  EXPECT_DOUBLE_EQ(c[0], std::cos(QORPIBY4));
  EXPECT_DOUBLE_EQ(c[3], std::sin(QORPIBY4));
  QORMath3x3Matrix M;
  q.QuaternionToRotMatrix(M);
  const QORMathVector im = M * QORMathVector(1, 0, 0);
  EXPECT_NEAR(im.GetX(), 0.0, 1e-15);
  EXPECT_NEAR(im.GetY(), 1.0, 1e-15);
  QORMathPoint r;
  q.Rotate(QORMathPoint(1, 0, 0), r);
  ExpectPoint(r, 0, 1, 0);
  (2.0 * q).Rotate(QORMathPoint(1, 0, 0), r);  // not unit: no scaling
  ExpectPoint(r, 0, 1, 0);

  // Matrix -> quaternion -> matrix over rotations that take each branch.
  const struct {
    QORMathVector axis;
    double angle;
  } rotations[] = {
      {{1, 0, 0}, QORPI},       {{0, 1, 0}, QORPI},       {{0, 0, 1}, QORPI}, {{1, 2, 3}, 0.3},
      {{1, -1, 0.5}, 2.9},      {{0.2, 1, 0}, 3.1},       {{0, 0.1, 1}, 3.0}, {{1, 1, 1}, 0.0},
  };
  // Near a half turn the scalar part cos(angle / 2) almost vanishes, for example about 0.02 at
  // 3.1, so the conversion must work from the vector part there.
  for (const auto& k : rotations) {
    const QORMath3x3Matrix R(k.axis, k.angle);
    QORMathQuaternion from;
    from.RotMatrixToQuaternion(R);
    EXPECT_NEAR(from.Norm(), 1.0, 1e-15);
    QORMath3x3Matrix back;
    from.QuaternionToRotMatrix(back);
    EXPECT_LT((back - R).InfiniteNorm(), 1e-14) << k.angle;
    // Same rotation as the axis-angle quaternion, up to sign.
    const QORMathQuaternion direct(k.axis, k.angle);
    // q and -q describe the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(direct.Dot(from)), 1.0, 1e-14);
  }
  QORMath3x3Matrix half;
  QORMathQuaternion(0, 1, 0, 0).QuaternionToRotMatrix(half);
  QORMathQuaternion h;
  h.RotMatrixToQuaternion(half);
  h.GetCoord(c);
  EXPECT_EQ(c[0], 0.0);
  // The exact half turn about x also fixes the sign: +1 is expected, although -1 would describe
  // the same rotation.
  EXPECT_EQ(c[1], 1.0);
}

TEST(MathQuaternion, ConventionsAndEdges) {
  const double a[4] = {1, 2, 3, 4};
  double s, out[4];
  QORMathQuaternion q1(a, QuaternionConvention_XYZS);
  // The same array is read in two ways: with XYZS the scalar is the last value, 4, and by default
  // it is the first, 1.
  q1.GetScalar(s);
  EXPECT_EQ(s, 4.0);
  q1.GetCoord(out, QuaternionConvention_XYZS);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], a[i]);
  QORMathQuaternion q0(a);
  q0.GetScalar(s);
  EXPECT_EQ(s, 1.0);
  QORMathQuaternion n(static_cast<const double*>(nullptr));
  n.GetScalar(s);
  EXPECT_EQ(s, 1.0);
  // A null array means different things here: the constructor gives a scalar of 1, while SetCoord
  // clears all four coordinates.
  n.SetCoord(static_cast<const double*>(nullptr));
  EXPECT_EQ(n.SquareNorm(), 0.0);
  // A zero quaternion has no direction to keep, so normalizing it gives a scalar of 1 instead of
  // dividing by zero.
  n.Normalize();
  n.GetScalar(s);
  EXPECT_EQ(s, 1.0);
  double angle = 9;
  QORMathVector axis;
  QORMathQuaternion().GetRotationData(angle, axis);
  EXPECT_EQ(angle, 0.0);
  // A null rotation has no axis of its own, so x is returned as a usable unit vector.
  EXPECT_EQ(axis.GetX(), 1.0);
  QORMathQuaternion(QORMathVector(0, 1, 0), 1.2).GetRotationData(angle, axis);
  EXPECT_NEAR(angle, 1.2, 1e-15);
  EXPECT_NEAR(axis.GetY(), 1.0, 1e-15);

  // Hamilton product and inverse.
  const QORMathQuaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
  (i * j).GetCoord(out);
  // The product does not commute; j * i would give -1 here.
  EXPECT_EQ(out[3], 1.0);  // ij = k
  QORMathQuaternion p(1, 2, 3, 4);
  (p / p).GetCoord(out);
  EXPECT_NEAR(out[0], 1.0, 1e-15);
  EXPECT_NEAR(out[1], 0.0, 1e-15);

  // Slerp between opposite quaternions with shortest set stays put.
  const QORMathQuaternion one, minusOne(-1, 0, 0, 0);
  // The dot product is -1, so the end is negated and equals the start. The angle between them is
  // then 0, which must not lead to a division by its sine.
  for (double t : {0.0, 0.3, 1.0}) {
    QORMathQuaternion r;
    one.GetSlerp(minusOne, r, t, 1);
    r.GetCoord(out);
    EXPECT_EQ(out[0], 1.0);
  }
  QORMathQuaternion r;
  one.GetLerp(QORMathQuaternion(-2, 0, 0, 0.1), r, 0.0, 1);
  r.GetScalar(s);
  // The dot product is -2, and here the start is the one that changes sign, unlike in the slerp
  // above. The result -1 still describes the same rotation as 1.
  EXPECT_EQ(s, -1.0);
  // Halfway between two rotations about z is the half rotation.
  const QORMathQuaternion qa(QORMathVector(0, 0, 1), 0.2), qb(QORMathVector(0, 0, 1), 1.0);
  qa.GetSlerp(qb, r, 0.5, 1);
  r.GetRotationData(angle, axis);
  EXPECT_NEAR(angle, 0.6, 1e-14);
  // The flag for the shortest way is off, but the dot product cos(0.4) is positive, so it makes no
  // difference. Midway between two quaternions of equal length, the linear result has the same
  // direction as the slerp.
  qa.GetLerp(qb, r, 0.5, 0);
  r.GetRotationData(angle, axis);
  EXPECT_NEAR(angle, 0.6, 1e-14);
}

}  // namespace
