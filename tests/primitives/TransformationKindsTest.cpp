/*
 * Checks how a transformation is recognised as an identity, scaling, reflection or rotation, how
 * two are interpolated, and how rotations convert to and from Euler angles and yaw, pitch and
 * roll. The usual pattern is to build a map of known nature, ask the library for its parameters
 * and compare them with the input. ExpectSameMap compares two maps by their effect on points, not
 * by their coefficients. Several tests share kRotK90AboutX1, a quarter turn about the line
 * parallel to z through (1, 0, 0). The last test launches a host program, since environment
 * variables select the behaviour it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "InternalMarkerRoot.h"

#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathQuaternion.h"
#include "QORMathematics/QORMathTools.h"
#include "QORMathematics/QORMathTransfoTools.h"
#include "QORMathematics/QORMathTransformation.h"

namespace {

// A tolerance of 0 asks for equality, since EXPECT_NEAR accepts a difference equal to its bound;
// it is used where values must come back without rounding.
void ExpectXYZ(const QORMathCoord3D& p, double x, double y, double z, double tol = 1e-14) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
  EXPECT_NEAR(p.GetZ(), z, tol);
}

// The direction is passed on as given and need not be a unit vector: (1, 2, 2), used below, has
// length 3.
QORMathLine LineOf(double ox, double oy, double oz, double dx, double dy, double dz) {
  return QORMathLine(QORMathPoint(ox, oy, oz), QORMathVector(dx, dy, dz));
}

// The origin and the three unit points determine an affine map completely, translation included;
// the fifth point adds a check with mixed coordinates.
void ExpectSameMap(const QORMathTransformation& A, const QORMathTransformation& B, double tol = 1e-14) {
  const QORMathPoint pts[] = {QORMathPoint(0, 0, 0), QORMathPoint(1, 0, 0), QORMathPoint(0, 1, 0),
                              QORMathPoint(0, 0, 1), QORMathPoint(-2, 3, 0.5)};
  for (const QORMathPoint& p : pts) {
    const QORMathPoint b = B * p;
    ExpectXYZ(A * p, b.GetX(), b.GetY(), b.GetZ(), tol);
  }
}

// The axis misses the origin, so the map has a translation part as well: by the right-hand rule
// the origin goes to (1, -1, 0).
const QORMathTransformation kRotK90AboutX1(QORPIBY2, LineOf(1, 0, 0, 0, 0, 1));

}  // namespace

TEST(TransformationKinds, Identity) {
  const QORMathTransformation I;
  EXPECT_TRUE(I.IsIdentity());
  double angle = 7;
  QORMathLine axis;
  EXPECT_FALSE(I.IsRotation(angle, axis, 0));
  // Starts away from the origin, so the zeros expected below must have been written by IsScaling.
  // The identity counts as a scaling of ratio 1 about the origin.
  QORMathPoint c(9, 9, 9);
  double r = 0;
  ASSERT_TRUE(I.IsScaling(c, r));
  EXPECT_EQ(r, 1.0);
  ExpectXYZ(c, 0, 0, 0, 0);
  r = 0;
  EXPECT_TRUE(I.IsSimilitude(r));
  EXPECT_EQ(r, 1.0);
  // Rounding noise of a product with the inverse is still the identity.
  EXPECT_TRUE((kRotK90AboutX1 * kRotK90AboutX1.Inverse()).IsIdentity());
  // A shift of 1e-6 is already more than the rounding noise that IsIdentity forgives.
  EXPECT_FALSE(QORMathTransformation(QORMathVector(1e-6, 0, 0)).IsIdentity());
  EXPECT_FALSE(kRotK90AboutX1.IsIdentity());
}

TEST(TransformationKinds, Scalings) {
  QORMathPoint c;
  double r = 0;
  // A translation has the matrix of a scaling with ratio 1, but it moves every point, so there is
  // no centre to return.
  EXPECT_FALSE(QORMathTransformation(QORMathVector(1, 0, 0)).IsScaling(c, r));
  ASSERT_TRUE(QORMathTransformation(QORMathPoint(1, 1, 1), 2.0).IsScaling(c, r));
  EXPECT_NEAR(r, 2.0, 1e-15);
  ExpectXYZ(c, 1, 1, 1);
  // A scaling of ratio k about c has the translation part (1 - k) * c, from which the centre is
  // recovered: here (0, 8, 0) / 4 = (0, 2, 0). The ratio keeps its sign.
  ASSERT_TRUE(QORMathTransformation(QORMathPoint(0, 2, 0), -3.0).IsScaling(c, r));
  EXPECT_NEAR(r, -3.0, 1e-14);
  ExpectXYZ(c, 0, 2, 0);
  // A non-uniform scaling is a similitude by its tag only when uniform.
  const double ratios[3] = {1, 2, 3};
  const QORMathTransformation stretch(QORMathOIJK, ratios);
  EXPECT_FALSE(stretch.IsScaling(c, r));
  EXPECT_FALSE(stretch.IsSimilitude(r));
  r = 0;
  EXPECT_TRUE(QORMathTransformation(QORMathPoint(), -8.0).IsSimilitude(r));
  EXPECT_DOUBLE_EQ(r, -8.0);  // the signed cube root of det = -512
  EXPECT_TRUE(kRotK90AboutX1.IsIsometry());
  EXPECT_FALSE(QORMathTransformation(QORMathPoint(), 2.0).IsIsometry());
}

TEST(TransformationKinds, Reflection) {
  const QORMathPlane Z3(QORMathPoint(5, 6, 3), QORMathVector(0, 0, 1));
  const QORMathTransformation mirror(Z3);
  QORMathPlane P;
  ASSERT_TRUE(mirror.IsReflection(P));
  // The mirror depends on the plane z = 3 alone, so the point (5, 6, 3) it was built from cannot
  // be recovered; the origin returned is the point of the plane nearest (0, 0, 0).
  ExpectXYZ(P.GetOrigin(), 0, 0, 3);
  QORMathVector n;
  P.GetNormal(n);
  // n and -n describe the same mirror, so only the size of the component is compared.
  EXPECT_NEAR(std::fabs(n.GetZ()), 1.0, 1e-15);
  double angle;
  QORMathLine axis;
  EXPECT_FALSE(mirror.IsRotation(angle, axis, 0));
  EXPECT_FALSE(kRotK90AboutX1.IsReflection(P));
  // Minus the identity reverses orientation as a mirror does, but it leaves a single point fixed
  // and not a plane.
  EXPECT_FALSE(QORMathTransformation(QORMathPoint(), -1.0).IsReflection(P));
}

TEST(TransformationKinds, Rotations) {
  double angle = 0;
  QORMathLine axis;
  ASSERT_TRUE(kRotK90AboutX1.IsRotation(angle, axis, 0));
  QORMathVector d;
  axis.GetDirection(d);
  // The eigenvector may come either way; the angle follows it.
  const double sign = d.GetZ() > 0 ? 1.0 : -1.0;
  ExpectXYZ(d, 0, 0, sign);
  EXPECT_NEAR(angle, sign * QORPIBY2, 1e-14);
  ExpectXYZ(axis.GetOrigin(), 1, 0, 0);
  double degrees = 0;
  // The overload with the axis first returns degrees. It must pick the same axis direction as the
  // call above, because sign is reused.
  ASSERT_TRUE(kRotK90AboutX1.IsRotation(axis, degrees));
  EXPECT_NEAR(degrees, sign * 90.0, 1e-12);

  const QORMathTransformation half(QORPI, LineOf(0, 2, 0, 0, 0, 1));
  // At a half turn both axis directions describe the same motion, so the angle is expected as plus
  // pi and the direction is left unchecked.
  ASSERT_TRUE(half.IsRotation(angle, axis, 0));
  EXPECT_EQ(angle, 3.141592653589793);
  ExpectXYZ(axis.GetOrigin(), 0, 2, 0);

  // A screw motion is a rotation; its pitch is the translation along the axis.
  const QORMathTransformation screw = QORMathTransformation(QORMathVector(0, 0, 5)) * kRotK90AboutX1;
  double pitch = 0;
  ASSERT_EQ(QORMathTransfoTools::GetHelicalParameters(screw, axis, angle, pitch, 0), S_OK);
  axis.GetDirection(d);
  // If the axis comes out as -z, the pitch must be -5: the same screw seen from the other end.
  EXPECT_NEAR(pitch, 5.0 * d.GetZ(), 1e-14);
  // The identity has no axis of its own, so the call fails instead of returning an arbitrary one.
  EXPECT_EQ(QORMathTransfoTools::GetHelicalParameters(QORMathTransformation(), axis, angle, pitch, 0), E_FAIL);
}

TEST(TransformationKinds, Interpolation) {
  const QORMathTransformation I;
  const QORMathTransformation rot(QORMath3x3Matrix(QORMathVector(0, 0, 1), QORPIBY2), QORMathVector());
  // Halfway to a quarter turn is an eighth turn about the same axis. Averaging the two matrices
  // would not do: it sends (1, 0, 0) to (0.5, 0.5, 0), which has length 0.71.
  const QORMathTransformation half(0.5, I, rot);
  ExpectSameMap(half, QORMathTransformation(QORMath3x3Matrix(QORMathVector(0, 0, 1), QORPIBY2 / 2), QORMathVector()));

  // The two ends, with translations.
  const QORMathTransformation A = QORMathTransformation(QORMathVector(1, 2, 3)) * kRotK90AboutX1;
  const QORMathTransformation B(0.7, LineOf(0, 1, 0, 1, 1, 0));
  QORMathTransformation T;
  // A and B differ in axis and translation, so reaching both ends checks that rotation and
  // translation are carried along together.
  ASSERT_EQ(T.Set(0.0, A, B), S_OK);
  ExpectSameMap(T, A);
  ASSERT_EQ(T.Set(1.0, A, B), S_OK);
  ExpectSameMap(T, B);

  // Opposite orientations and non-isometries cannot be interpolated.
  const QORMathTransformation mirror(QORMathOIJ);
  EXPECT_EQ(T.Set(0.5, I, mirror), E_FAIL);
  EXPECT_EQ(T.Set(0.5, I, QORMathTransformation(QORMathPoint(), 2.0)), E_FAIL);
  // A constructor has no return value, so it throws where Set returns E_FAIL. The error id and
  // source line are compared as fixed numbers, and ADD_FAILURE catches a constructor that returns
  // normally.
  try {
    QORMathTransformation bad(0.5, mirror, rot);
    ADD_FAILURE();
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    EXPECT_EQ(e->GetId(), 0x20002u);
    EXPECT_EQ(e->GetSourceLineNumber(), 1075);
  }
  // Two mirrors: their relative motion is direct.
  const QORMathTransformation mirrorX(QORMathOJK);
  // The determinants -1 and -1 multiply to 1, so a rotation can lead from one mirror to the other
  // although neither is a rotation itself.
  ASSERT_EQ(T.Set(1.0, mirror, mirrorX), S_OK);
  ExpectSameMap(T, mirrorX);
}

TEST(TransformationKinds, EulerAngles) {
  QORMathTransformation T(QORMathVector(4, 5, 6));
  ASSERT_EQ(T.ComputeMatrixFromEulerAngles(0.1, 0.2, 0.3), S_OK);
  // Only the matrix is replaced; the translation given at construction must survive unchanged,
  // hence the tolerance of 0.
  ExpectXYZ(T.GetVector(), 4, 5, 6, 0);
  // Rz(a1).Rx(a2).Ry(a3).
  const QORMath3x3Matrix expect = QORMath3x3Matrix(QORMathVector(0, 0, 1), 0.1) *
                                  QORMath3x3Matrix(QORMathVector(1, 0, 0), 0.2) *
                                  QORMath3x3Matrix(QORMathVector(0, 1, 0), 0.3);
  ExpectSameMap(T, QORMathTransformation(expect, QORMathVector(4, 5, 6)));
  double a1, a2, a3;
  ASSERT_EQ(T.GetEulerAngles(a1, a2, a3), S_OK);
  EXPECT_NEAR(a1, 0.1, 1e-15);
  EXPECT_NEAR(a2, 0.2, 1e-15);
  EXPECT_NEAR(a3, 0.3, 1e-15);
  // M32 = 1: a2 = pi/2 and a3 = 0.
  ASSERT_EQ(T.ComputeMatrixFromEulerAngles(0.4, QORPIBY2, 0.25), S_OK);
  // At this middle angle the first and third turns act about the same line, so only their sum, 0.4
  // + 0.25 = 0.65, is determined. Setting a3 to 0 makes the answer unique.
  ASSERT_EQ(T.GetEulerAngles(a1, a2, a3), S_OK);
  EXPECT_EQ(a2, 1.5707963267948966);
  EXPECT_EQ(a3, 0.0);
  EXPECT_EQ(QORMathTransformation(QORMathPoint(), 2.0).GetEulerAngles(a1, a2, a3), E_FAIL);
}

TEST(TransfoTools, EulerOrders) {
  const int xyz[3] = {0, 1, 2};
  QORMath3x3Matrix M;
  // With two angles at zero the product is a single axis rotation, which ties index 0 to x and
  // index 2 to z, and each angle to its place in the order.
  QORMathTransfoTools::EulerAnglesToMatrix(xyz, 0.3, 0, 0, M);
  ExpectSameMap(QORMathTransformation(M, QORMathVector()),
                QORMathTransformation(QORMath3x3Matrix(QORMathVector(1, 0, 0), 0.3), QORMathVector()));
  QORMathTransfoTools::EulerAnglesToMatrix(xyz, 0, 0, 0.7, M);
  ExpectSameMap(QORMathTransformation(M, QORMathVector()),
                QORMathTransformation(QORMath3x3Matrix(QORMathVector(0, 0, 1), 0.7), QORMathVector()));
  // Bad orders are {2, 0, 1}, two equal neighbours included.
  const int fallback[3] = {2, 0, 1};
  QORMath3x3Matrix ref;
  QORMathTransfoTools::EulerAnglesToMatrix(fallback, 0.3, -0.2, 0.9, ref);
  // An order is usable when its entries lie in 0 to 2 and neighbours differ: {2, 0, 2} is valid,
  // {0, 2, 2} is not.
  const int bad[][3] = {{3, 0, 1}, {1, 1, 1}, {0, 0, 1}, {0, 2, 2}};
  for (const auto& o : bad) {
    QORMathTransfoTools::EulerAnglesToMatrix(o, 0.3, -0.2, 0.9, M);
    // Tolerance 0, because the fallback must take the same computation as the explicit {2, 0, 1}.
    ExpectSameMap(QORMathTransformation(M, QORMathVector()), QORMathTransformation(ref, QORMathVector()), 0);
    EXPECT_NE(M.Determinant(), 0.0);
  }
  QORMathTransfoTools::EulerAnglesToMatrix(nullptr, 0.3, -0.2, 0.9, M);
  ExpectSameMap(QORMathTransformation(M, QORMathVector()), QORMathTransformation(ref, QORMathVector()), 0);
}

TEST(TransfoTools, EulerRoundTripsAndGimbal) {
  // Several angle triples give the same rotation, so the round trip works only for middle angles
  // in the principal range: between -pi/2 and pi/2 with three distinct axes, between 0 and pi when
  // the first axis is repeated. For {2, 0, 2}, (0.3, 0.8, -1.1) equals (0.3 + pi, -0.8, -1.1 +
  // pi), and the first form must come back.
  struct Case {
    int order[3];
    double a[3];
  } cases[] = {
      {{0, 1, 2}, {0.3, -0.4, 1.2}}, {{2, 0, 2}, {0.3, 0.8, -1.1}}, {{2, 1, 0}, {-2.0, 0.5, 2.5}},
      {{1, 0, 1}, {1.0, 2.0, -0.5}}, {{1, 2, 0}, {0.1, -1.2, 3.0}},
  };
  for (const Case& c : cases) {
    QORMath3x3Matrix M;
    QORMathTransfoTools::EulerAnglesToMatrix(c.order, c.a[0], c.a[1], c.a[2], M);
    // Each order composes the three axis rotations.
    const QORMathVector axes[3] = {QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)};
    const QORMath3x3Matrix product = QORMath3x3Matrix(axes[c.order[0]], c.a[0]) *
                                     QORMath3x3Matrix(axes[c.order[1]], c.a[1]) *
                                     QORMath3x3Matrix(axes[c.order[2]], c.a[2]);
    ExpectSameMap(QORMathTransformation(M, QORMathVector()), QORMathTransformation(product, QORMathVector()));
    double b[3];
    ASSERT_EQ(QORMathTransfoTools::GetEulerAngles(M, c.order, b[0], b[1], b[2]), S_OK);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], c.a[k], 1e-13) << k;
    // Through a quaternion.
    QORMathQuaternion q;
    // q and -q stand for the same rotation, so the angles are compared and not the quaternion
    // components.
    QORMathTransfoTools::EulerAnglesToQuaternion(c.order, c.a[0], c.a[1], c.a[2], q);
    ASSERT_EQ(QORMathTransfoTools::GetEulerAngles(q, c.order, b[0], b[1], b[2]), S_OK);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], c.a[k], 1e-13) << k;
  }
  double b[3];
  QORMath3x3Matrix M;
  const int xyz[3] = {0, 1, 2};
  // A middle angle of pi/2 lines up the first and third axes, leaving only 0.3 + 0.2 = 0.5
  // determined. The whole turn goes to the first angle and the third becomes exactly 0.
  QORMathTransfoTools::EulerAnglesToMatrix(xyz, 0.3, QORPIBY2, 0.2, M);
  ASSERT_EQ(QORMathTransfoTools::GetEulerAngles(M, xyz, b[0], b[1], b[2]), S_OK);
  EXPECT_EQ(b[1], 1.5707963267948966);
  EXPECT_EQ(b[2], 0.0);
  EXPECT_NEAR(b[0], 0.5, 1e-15);
  const int zxz[3] = {2, 0, 2};
  // With a repeated axis the singular middle angle is 0 instead of pi/2: two turns about z merge
  // into one of 0.5.
  QORMathTransfoTools::EulerAnglesToMatrix(zxz, 0.3, 0.0, 0.2, M);
  ASSERT_EQ(QORMathTransfoTools::GetEulerAngles(M, zxz, b[0], b[1], b[2]), S_OK);
  EXPECT_EQ(b[1], 0.0);
  EXPECT_EQ(b[2], 0.0);
  EXPECT_NEAR(b[0], 0.5, 1e-15);
  EXPECT_EQ(QORMathTransfoTools::GetEulerAngles(QORMathTransformation(QORMathPoint(), 2.0), xyz, b[0], b[1], b[2]),
            E_FAIL);
}

TEST(TransfoTools, Derivatives) {
  const int orders[][3] = {{0, 1, 2}, {2, 0, 2}, {1, 0, 2}};
  // The derivative matrices are compared with central differences, (f(a + h) - f(a - h)) / 2h.
  // With h = 1e-6 the truncation error is near 1e-12 and the rounding error near 1e-10, so the
  // bound of 1e-8 leaves room for both.
  const double a[3] = {0.3, -0.7, 1.1}, h = 1e-6;
  for (const auto& o : orders) {
    QORMathTransformation T;
    QORMath3x3Matrix D[3];
    QORMathTransfoTools::ComputeMatrixFromEulerAngles(o, a[0], a[1], a[2], T, &D[0], &D[1], &D[2]);
    for (int k = 0; k < 3; ++k) {
      // Fresh copies on each pass, so that only angle k is shifted and the other two stay at their
      // base values.
      double ap[3] = {a[0], a[1], a[2]}, am[3] = {a[0], a[1], a[2]};
      ap[k] += h, am[k] -= h;
      QORMath3x3Matrix Mp, Mm;
      QORMathTransfoTools::EulerAnglesToMatrix(o, ap[0], ap[1], ap[2], Mp);
      QORMathTransfoTools::EulerAnglesToMatrix(o, am[0], am[1], am[2], Mm);
      double p[9], m[9], d[9];
      Mp.GetCoef(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
      Mm.GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
      D[k].GetCoef(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8]);
      for (int i = 0; i < 9; ++i) EXPECT_NEAR(d[i], (p[i] - m[i]) / (2 * h), 1e-8) << k << " " << i;
    }
  }
}

TEST(TransfoTools, CompareAndMakeIsometries) {
  const QORMathTransformation T = QORMathTransformation(QORMathVector(1, 2, 3)) * kRotK90AboutX1;
  const QORMathTransformation Q(-0.2, LineOf(0, 0, 0, 1, 2, 2));
  // Q turns about a line through the origin, so T * Q and T send the origin to the same point and
  // differ by a turn of 0.2 radians alone: 0.1 refuses it and 0.3 accepts it.
  EXPECT_FALSE(QORMathTransfoTools::AreEqual(T * Q, T, 1e-9, 0.1));
  EXPECT_TRUE(QORMathTransfoTools::AreEqual(T * Q, T, 1e-9, 0.3));
  EXPECT_FALSE(QORMathTransfoTools::AreMathTransfosEqual(T * Q, T, 1e-9, 0.1));
  EXPECT_TRUE(QORMathTransfoTools::AreEqual(T, T, 0, 0));
  // The opposite case: equal rotations with a shift of 1e-3, which exceeds the length tolerance of
  // 1e-6.
  EXPECT_FALSE(QORMathTransfoTools::AreEqual(QORMathTransformation(QORMathVector(0, 0, 1e-3)) * T, T, 1e-6, 0.1));

  const QORMath3x3Matrix R(QORMathVector(1, 1, 0), 0.4);
  const QORMathTransformation S(2.0 * R, QORMathVector(1, 0, 0));
  QORMathTransformation out;
  // A non-zero return means success. An input that already is a similitude or an isometry must
  // come out as the same map.
  EXPECT_NE(QORMathTransfoTools::MakeSimilitude(S, out), 0);
  ExpectSameMap(out, S);
  EXPECT_NE(QORMathTransfoTools::MakeIsometry(QORMathTransformation(R, QORMathVector(0, 1, 0)), out), 0);
  ExpectSameMap(out, QORMathTransformation(R, QORMathVector(0, 1, 0)));

  QORMathTransformation W;
  const QORMathAxis A1(QORMathPoint(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(-1, 0, 0));
  QORMathTools::ComputeTransfoWithoutOrthoNormalization(A1, QORMathOIJK, W);
  // The result carries the first axis system onto the second, so the origin of A1 lands on (0, 0,
  // 0).
  ExpectXYZ(W * QORMathPoint(1, 0, 0), 0, 0, 0);
}

TEST(TransfoTools, YawPitchRoll) {
  QORMathTransformation T;
  // The two conversions report success differently: FromYPRToQORMath returns 1, and 0 for a null
  // target, while FromQORMathToYPR returns 0 on success.
  ASSERT_EQ(FromYPRToQORMath(&T, 1, 2, 3, QORPIBY2, 0, 0), 1);
  ExpectXYZ(T * QORMathVector(1, 0, 0), 0, 1, 0);
  ExpectXYZ(T.GetVector(), 1, 2, 3, 0);
  EXPECT_EQ(FromYPRToQORMath(nullptr, 1, 2, 3, 0, 0, 0), 0);

  double x, y, z, yaw, pitch, roll;
  ASSERT_EQ(FromYPRToQORMath(&T, 0, 0, 0, 0.3, -0.5, 1.1), 1);
  ASSERT_EQ(FromQORMathToYPR(T, &x, &y, &z, &yaw, &pitch, &roll, 1e-9), 0);
  EXPECT_NEAR(yaw, 0.3, 1e-15);
  EXPECT_NEAR(pitch, -0.5, 1e-15);
  EXPECT_NEAR(roll, 1.1, 1e-15);

  // A quarter turn about y: pitch pi/2 through the gimbal branch, never NaN,
  // whatever the tolerance (0 included).
  const QORMathTransformation Ry90(QORMath3x3Matrix(0, 0, 1, 0, 1, 0, -1, 0, 0), QORMathVector());
  for (double tol : {1e-9, 0.0}) {
    ASSERT_EQ(FromQORMathToYPR(Ry90, &x, &y, &z, &yaw, &pitch, &roll, tol), 0);
    // The lower left entry of Ry90 is -1 and equals -sin(pitch), so the pitch is pi/2. Yaw and
    // roll then turn about the same line; yaw is fixed at 0 and roll takes the rest.
    EXPECT_EQ(pitch, QORPIBY2);
    EXPECT_EQ(yaw, 0.0);
    EXPECT_FALSE(std::isnan(roll));
  }
}

TEST(TransfoTools, PitchClampSwitch) {
  // The map grows from run to run, so the order counts. The second run turns the clamp off and
  // gets NaN; the third keeps that switch, adds another, and is back at pi/2.
  std::map<std::string, std::string> env = {{"QORDevelopmentStage", "1"},
                                            {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  EXPECT_EQ(qortest::RunHost("curves_ypr_clamp", {}, {env, ""}).out, "pitch=halfpi\n");
  env["QORMathToYPR_Fix_OFF"] = "1";
  EXPECT_EQ(qortest::RunHost("curves_ypr_clamp", {}, {env, ""}).out, "pitch=nan\n");
  // The general Euler tools do not take the arcsine of an entry past 1.
  env["QORMathTransfo_EulerAnglesHomogenenization"] = "1";
  EXPECT_EQ(qortest::RunHost("curves_ypr_clamp", {}, {env, ""}).out, "pitch=halfpi\n");
}
