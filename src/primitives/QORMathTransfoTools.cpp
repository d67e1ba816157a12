// Euler and Tait-Bryan angles, comparison of transformations, screw
// parameters, nearest isometries and similitudes, yaw-pitch-roll.
#include "QORMathematics/QORMathTransfoTools.h"

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathQuaternion.h"
#include "QORMathematics/QORMathTools.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesLoad.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

constexpr const char* kToolsSource = "Mathematics\\YN000MAT.m\\src\\QORMathTransfoTools";
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// An order with an entry out of range or two equal neighbours would place
// one axis twice and give a singular matrix: it is taken as {2, 0, 1}.
struct Order {
  int o[3] = {2, 0, 1};
  explicit Order(const int* in) {
    if (!in) return;
    for (int k = 0; k < 3; ++k)
      if (in[k] < 0 || in[k] > 2) return;
    if (in[0] == in[1] || in[1] == in[2]) return;
    o[0] = in[0], o[1] = in[1], o[2] = in[2];
  }
  // Equal first and last axes, as in {2, 0, 2}, leave one axis unnamed; Axis(2) finds it as 3 - 2
  // - 0 = 1.
  bool Proper() const { return o[0] == o[2]; }
  // 1 when the second axis follows the first in the cycle 0, 1, 2, 0, else -1; {2, 1, 0} gives -1.
  int Parity() const {
    return (o[0] == 0 && o[1] == 1) || (o[0] == 1 && o[1] == 2) || (o[0] == 2 && o[1] == 0) ? 1 : -1;
  }
  // Local axis r is global axis Axis(r).
  int Axis(int r) const { return r < 2 ? o[r] : (Proper() ? 3 - o[0] - o[1] : o[2]); }
};

using Block = double[3][3];

// The local matrix; every entry is of degree at most one in each (cos, sin)
// pair, which the derivatives below rely on.
void Local(bool proper, double P, double ca, double sa, double cb, double sb, double cc, double sc, Block L) {
  // L is the product of the turns by a1, a2 and a3 about the successive axes of the order. A
  // parity of -1 has the effect of negating all three sines: terms odd in them carry P or N, even
  // ones do not.
  const double N = -P;
  if (proper) {
    L[0][0] = cb, L[0][1] = sb * sc, L[0][2] = P * sb * cc;
    L[1][0] = sa * sb, L[1][1] = ca * cc - sa * cb * sc, L[1][2] = N * (sa * cb * cc + ca * sc);
    L[2][0] = N * ca * sb, L[2][1] = P * (ca * cb * sc + sa * cc), L[2][2] = ca * cb * cc - sa * sc;
  } else {
    L[0][0] = cb * cc, L[0][1] = N * cb * sc, L[0][2] = P * sb;
    L[1][0] = sa * sb * cc + P * ca * sc, L[1][1] = ca * cc - P * sa * sb * sc, L[1][2] = N * sa * cb;
    L[2][0] = sa * sc - P * ca * sb * cc, L[2][1] = ca * sb * sc + P * sa * cc, L[2][2] = ca * cb;
  }
}

// Rows and columns are moved by the same map, so for {2, 1, 0} L[0][2] lands in M[2][0]. Read uses
// the map in reverse and gives L back.
QORMath3x3Matrix Place(const Order& ord, const Block L) {
  double M[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) M[ord.Axis(r)][ord.Axis(c)] = L[r][c];
  return QORMath3x3Matrix(M[0][0], M[0][1], M[0][2], M[1][0], M[1][1], M[1][2], M[2][0], M[2][1], M[2][2]);
}

void Read(const Order& ord, const QORMath3x3Matrix& A, Block L) {
  double m[9];
  A.GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) L[r][c] = m[ord.Axis(r) * 3 + ord.Axis(c)];
}

double Coef(const QORMath3x3Matrix& A, int r, int c) {
  double m[9];
  A.GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  return m[r * 3 + c];
}

QORMathVector Position(const QORMathPoint& p) { return p - QORMathO; }

}  // namespace

// Sets only the matrix part of T, so a caller that needs a given translation has to set it too. A
// null derivative pointer skips that derivative.
HRESULT QORMathTransfoTools::ComputeMatrixFromEulerAngles(const int order[3], double a1, double a2, double a3,
                                                          QORMathTransformation& T, QORMath3x3Matrix* D1,
                                                          QORMath3x3Matrix* D2, QORMath3x3Matrix* D3) {
  const Order ord(order);
  const bool proper = ord.Proper();
  const double P = ord.Parity();
  const double ca = std::cos(a1), sa = std::sin(a1), cb = std::cos(a2), sb = std::sin(a2), cc = std::cos(a3),
               sc = std::sin(a3);
  Block L;
  Local(proper, P, ca, sa, cb, sb, cc, sc, L);
  T.SetMatrix(Place(ord, L));
  // d/da of a term linear in (cos a, sin a) is the term at (-sin a, cos a);
  // the terms free of a are removed by subtracting the value at (0, 0).
  QORMath3x3Matrix* D[3] = {D1, D2, D3};
  for (int k = 0; k < 3; ++k) {
    if (!D[k]) continue;
    // A is the local matrix with the pair of angle k differentiated, B the part that does not
    // depend on it. For a2 and the proper entry ca * cc - sa * cb * sc, A holds ca * cc + sa * sb
    // * sc and B holds ca * cc, which leaves sa * sb * sc.
    Block A, B;
    double v[6] = {ca, sa, cb, sb, cc, sc}, z[6] = {ca, sa, cb, sb, cc, sc};
    const double c0 = v[2 * k], s0 = v[2 * k + 1];
    v[2 * k] = -s0, v[2 * k + 1] = c0;
    z[2 * k] = 0.0, z[2 * k + 1] = 0.0;
    Local(proper, P, v[0], v[1], v[2], v[3], v[4], v[5], A);
    Local(proper, P, z[0], z[1], z[2], z[3], z[4], z[5], B);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) A[r][c] -= B[r][c];
    *D[k] = Place(ord, A);
  }
  return S_OK;
}

HRESULT QORMathTransfoTools::EulerAnglesToTransformation(const int order[3], double a1, double a2, double a3,
                                                         QORMathTransformation& T) {
  return ComputeMatrixFromEulerAngles(order, a1, a2, a3, T, nullptr, nullptr, nullptr);
}

HRESULT QORMathTransfoTools::EulerAnglesToMatrix(const int order[3], double a1, double a2, double a3,
                                                 QORMath3x3Matrix& M) {
  QORMathTransformation T;
  ComputeMatrixFromEulerAngles(order, a1, a2, a3, T, nullptr, nullptr, nullptr);
  M = T.GetMatrix();
  return S_OK;
}

HRESULT QORMathTransfoTools::EulerAnglesToQuaternion(const int order[3], double a1, double a2, double a3,
                                                     QORMathQuaternion& q) {
  QORMath3x3Matrix M;
  EulerAnglesToMatrix(order, a1, a2, a3, M);
  q.RotMatrixToQuaternion(M);
  return S_OK;
}

HRESULT QORMathTransfoTools::GetEulerAngles(const QORMathTransformation& T, const int order[3], double& a1,
                                            double& a2, double& a3) {
  const Order ord(order);
  if (!T.IsIsometry()) return E_FAIL;
  // The checked ord.o is passed on rather than the caller's order, so the axes still match the
  // parity when the order was replaced.
  return ord.Proper() ? GetProperEulerAngles(T, ord.o, ord.Parity(), a1, a2, a3)
                      : GetTaitBryanAngles(T, ord.o, ord.Parity(), a1, a2, a3);
}

HRESULT QORMathTransfoTools::GetEulerAngles(const QORMath3x3Matrix& M, const int order[3], double& a1, double& a2,
                                            double& a3) {
  return GetEulerAngles(QORMathTransformation(M, QORMathVector()), order, a1, a2, a3);
}

HRESULT QORMathTransfoTools::GetEulerAngles(const QORMathQuaternion& q, const int order[3], double& a1,
                                            double& a2, double& a3) {
  QORMath3x3Matrix M;
  q.QuaternionToRotMatrix(M);
  return GetEulerAngles(M, order, a1, a2, a3);
}

// The parity is taken as given and not derived again, so it has to be the one that belongs to the
// order.
HRESULT QORMathTransfoTools::GetProperEulerAngles(const QORMathTransformation& T, const int order[3], int parity,
                                                  double& a1, double& a2, double& a3) {
  static const double tau = 2.0 * qor::prim::EpsilonRel();
  if (!T.IsIsometry()) return E_FAIL;
  const Order ord(order);
  Block L;
  Read(ord, T.GetDataMatrix(), L);
  const double c = L[0][0];
  double s = 0.0;
  double b = 0.0;
  // Rounding can leave the cosine at or just beyond 1, where acos may give NaN. With the switch
  // on, acos is then skipped and s stays 0, which leads to the degenerate branch below.
  if (!(qor::prim::EulerHomogenization() && !(c > -1.0 && c < 1.0))) {
    b = std::acos(c);
    s = std::sin(b);
  }
  if (std::fabs(s) > tau) {
    a2 = b;
    // b lies in [0, pi], so s is positive here and dividing by it keeps the quadrants.
    a1 = std::atan2(L[1][0] / s, -parity * L[2][0] / s);
    a3 = std::atan2(L[0][1] / s, parity * L[0][2] / s);
  } else {
    // The first and third axes are now parallel and only one combined turn can be read, so a3 is
    // set to 0 and a1 takes it all: the sum of the angles at a2 = 0, their difference at pi.
    // Angles (0.3, 0, 0.2) come back as (0.5, 0, 0).
    a2 = c > 0.0 ? 0.0 : kPi;
    a3 = 0.0;
    a1 = std::atan2(parity * L[2][1], L[1][1]);
  }
  return S_OK;
}

HRESULT QORMathTransfoTools::GetTaitBryanAngles(const QORMathTransformation& T, const int order[3], int parity,
                                                double& a1, double& a2, double& a3) {
  // When the sine x falls short of 1 by a small d, the cosine is about sqrt(2 * d), hence a
  // threshold on the scale of a square root, far coarser than for proper angles.
  static const double tau = 1.4142135623730951 * qor::prim::SqrtEpsilonRel();
  if (!T.IsIsometry()) return E_FAIL;
  const Order ord(order);
  Block L;
  Read(ord, T.GetDataMatrix(), L);
  const double x = parity * L[0][2];
  double c = 0.0;
  double b = 0.0;
  if (!(qor::prim::EulerHomogenization() && !(x > -1.0 && x < 1.0))) {
    b = std::asin(x);
    c = std::cos(b);
  }
  if (std::fabs(c) > tau) {
    a2 = b;
    a1 = std::atan2(-parity * L[1][2] / c, L[2][2] / c);
    a3 = std::atan2(-parity * L[0][1] / c, L[0][0] / c);
  } else {
    // At a2 = +-pi/2 the outer axes coincide, and a1 takes the whole turn. Dividing by x, which is
    // near +-1, removes the sign of the sine. For {0, 1, 2}, angles (0.3, pi/2, 0.2) come back as
    // (0.5, pi/2, 0).
    a2 = x > 0.0 ? kHalfPi : -kHalfPi;
    a3 = 0.0;
    a1 = std::atan2(L[1][0] / x, L[1][1]);
  }
  return S_OK;
}

unsigned char QORMathTransfoTools::AreEqual(const QORMathTransformation& T1, const QORMathTransformation& T2,
                                            double lengthTol, double angleTol) {
  QORMathTransformation inverse;
  if (T2.ComputeInverse(inverse) != S_OK) return 0;
  // D is the identity when both transformations agree, so the tolerances are applied to D alone. A
  // T2 without an inverse compares as different.
  const QORMathTransformation D = inverse * T1;
  if (D.IsIdentity()) return 1;
  const QORMathVector t = D.GetVector();
  if (!QORMathTransformation(D.GetDataMatrix(), QORMathVector()).IsIdentity()) {
    double angle = 0.0;
    QORMathLine line;
    // A linear part other than the identity must be a rotation, so a scale or mirror difference
    // fails whatever the tolerances. The negated comparison also rejects a NaN angle.
    if (!D.IsRotation(angle, line, 0.0) || !(std::fabs(angle) <= angleTol)) return 0;
  }
  // t is the gap between the translations taken back through the inverse of T2: if T2 scales by
  // 10, a gap of 1 counts as 0.1. The bound itself is accepted.
  return t.SquareNorm() <= lengthTol * lengthTol ? 1 : 0;
}

unsigned char QORMathTransfoTools::AreMathTransfosEqual(const QORMathTransformation& T1,
                                                        const QORMathTransformation& T2, double lengthTol,
                                                        double angleTol) {
  return AreEqual(T1, T2, lengthTol, angleTol);
}

HRESULT QORMathTransfoTools::GetHelicalParameters(const QORMathTransformation& T, QORMathLine& line, double& angle,
                                                  double& pitch, double tol) {
  double a = 0.0;
  // Work is done on copies, so a failure leaves line, angle and pitch as they were.
  QORMathLine axis = line;
  if (!T.IsRotation(a, axis, tol)) return E_FAIL;
  QORMathVector d;
  axis.GetDirection(d);
  d.Normalize();
  line = axis;
  angle = a;
  // The pitch is the advance along the axis for the whole transformation, not per full turn:
  // translation (3, 0, 5) with direction (0, 0, 1) gives 5. Its sign follows the direction.
  pitch = T.GetVector() * d;
  return S_OK;
}

int QORMathTransfoTools::MakeIsometry(const QORMathTransformation& T, QORMathTransformation& result) {
  // The matrix is copied before result is written, so result may be T itself. The translation is
  // kept.
  QORMath3x3Matrix M = T.GetMatrix(), R;
  const int r = M.MakeIsometry(R);
  result = T;
  result.SetMatrix(R);
  return r;
}

int QORMathTransfoTools::MakeSimilitude(const QORMathTransformation& T, QORMathTransformation& result) {
  const QORMath3x3Matrix& M = T.GetDataMatrix();
  // k is the uniform scale with the same volume change: diag(2, 4, 8) has determinant 64, so k = 4
  // and the matrix diag(0.5, 1, 2) goes to MakeIsometry. The absolute value leaves a mirror in the
  // matrix, not in k.
  const double k = std::pow(std::fabs(M.Determinant()), 0.3333333333333333);
  QORMath3x3Matrix scaled = M / k, R;
  const int r = scaled.MakeIsometry(R);
  result = T;
  result.SetMatrix(k * R);
  return r;
}

void QORMathTransfoTools::ComputeTransfoWithoutOrthoNormalization(const QORMathAxis& axis1,
                                                                  const QORMathAxis& axis2,
                                                                  QORMathTransformation& T) {
  QORMathVector d1[3], d2[3];
  axis1.GetDirections(d1[0], d1[1], d1[2]);
  axis2.GetDirections(d2[0], d2[1], d2[2]);
  double m[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = d1[r] * d2[c];
  const QORMath3x3Matrix M(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
  T.SetMatrix(M);
  T.SetVector(Position(axis2.GetOrigin()) - M * Position(axis1.GetOrigin()));
}

void QORMathTools::ComputeTransfoWithoutOrthoNormalization(const QORMathAxis& axis1, const QORMathAxis& axis2,
                                                           QORMathTransformation& T) {
  QORMathTransfoTools::ComputeTransfoWithoutOrthoNormalization(axis1, axis2, T);
}

int FromQORMathToYPR(const QORMathTransformation& T, double* x, double* y, double* z, double* yaw, double* pitch,
                     double* roll, double tol) {
  if (!x || !y || !z || !yaw || !pitch || !roll) qor::prim::RaiseNull(kToolsSource, __LINE__);
  const QORMathVector t = T.GetVector();
  *x = t.GetX(), *y = t.GetY(), *z = t.GetZ();
  // This path ignores tol and returns 1 for a T that is not an isometry, with x, y and z already
  // written. The path below does not test for an isometry.
  if (qor::prim::EulerHomogenization()) {
    static constexpr int kYPR[3] = {2, 1, 0};
    return QORMathTransfoTools::GetEulerAngles(T, kYPR, *yaw, *pitch, *roll) == S_OK ? 0 : 1;
  }
  // At pitch +-pi/2 the two paths split the turn differently: the one above puts it in yaw, this
  // one in roll. Yaw 0.3, pitch pi/2, roll 0.1 reads as yaw 0.2, roll 0 above and as yaw 0, roll
  // -0.2 here.
  const QORMath3x3Matrix& M = T.GetDataMatrix();
  const double m20 = Coef(M, 2, 0);
  double cp;
  if (qor::prim::PitchClamp() && !(m20 > -1.0 && m20 < 1.0)) {
    *pitch = m20 >= 1.0 ? -kHalfPi : kHalfPi;
    // A zero cosine sends the clamped case to the last branch for every tol.
    cp = 0.0;
  } else {
    *pitch = std::asin(-m20);
    cp = std::cos(*pitch);
  }
  // cp = 0 with tol = 0 would pass the test and divide 0 by 0.
  if (cp * cp >= tol * tol && cp != 0.0) {
    *yaw = std::atan2(Coef(M, 1, 0) / cp, Coef(M, 0, 0) / cp);
    *roll = std::atan2(Coef(M, 2, 1) / cp, Coef(M, 2, 2) / cp);
  } else {
    *yaw = 0.0;
    *roll = std::atan2(-Coef(M, 1, 2), Coef(M, 1, 1));
  }
  return 0;
}

int FromYPRToQORMath(QORMathTransformation* T, const double& x, const double& y, const double& z, const double& yaw,
                     const double& pitch, const double& roll) {
  // The return values run opposite to FromQORMathToYPR: here 1 is success and 0 a null T.
  if (!T) return 0;
  if (qor::prim::EulerHomogenization()) {
    static constexpr int kYPR[3] = {2, 1, 0};
    QORMathTransfoTools::ComputeMatrixFromEulerAngles(kYPR, yaw, pitch, roll, *T, nullptr, nullptr, nullptr);
    // Needed because the call above leaves the translation of T unchanged.
    T->SetVector(QORMathVector(x, y, z));
    return 1;
  }
  const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch),
               cr = std::cos(roll), sr = std::sin(roll);
  // The three vectors are the columns of the yaw, pitch and roll turns multiplied in that order,
  // so roll acts first on a point.
  const QORMath3x3Matrix M(QORMathVector(cp * cy, cp * sy, -sp),
                           QORMathVector(sp * cy * sr - sy * cr, sp * sy * sr + cy * cr, cp * sr),
                           QORMathVector(sp * cy * cr + sy * sr, sp * sy * cr - cy * sr, cp * cr));
  *T = QORMathTransformation(M, QORMathVector(x, y, z));
  return 1;
}
