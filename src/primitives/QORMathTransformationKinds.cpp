// What a transformation is (identity, scaling, reflection, rotation), the
// interpolation between two isometries and the Euler angles of the linear
// part.
#include <cmath>

#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathTransfoTools.h"
#include "QORMathematics/QORMathTransformation.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesLoad.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

// Classifies a transformation from its matrix tag, determinant, trace or eigenvectors together
// with its translation, then recovers a centre, a plane or an axis with its angle. The tests
// answer false when the kind does not fit, while Set and the Euler methods report through an
// HRESULT. Set interpolates by splitting the move from T1 to T2 into a rotation and a translation
// and applying the fraction s to both. The Euler pair either works here or hands over to
// QORMathTransfoTools, as a load-time switch decides.
constexpr const char* kTransfoSource = "Mathematics\\YN000MAT.m\\src\\QORMathTransformation";
constexpr double kPi = 3.141592653589793;
constexpr int kEulerOrder[3] = {2, 0, 1};

// u = d x I, or d x J when that is short, made unit by the direction rule.
QORMathVector NormalTo(const QORMathVector& d) {
  QORMathVector u = d ^ QORMathVector(1.0, 0.0, 0.0);
  if (u.SquareNorm() <= 0.01) u = d ^ QORMathVector(0.0, 1.0, 0.0);
  return QORMathDirection(u);
}

double Coef(const QORMath3x3Matrix& M, int r, int c) {
  double m[9];
  M.GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  return m[(r - 1) * 3 + (c - 1)];
}

}  // namespace

using qor::prim::EpsgRel;

QORMathTransformation::QORMathTransformation(double s, const QORMathTransformation& T1,
                                             const QORMathTransformation& T2) {
  if (Set(s, T1, T2) != S_OK) qor::prim::RaiseMathInput(0x20002, kTransfoSource, 1075);
}

bool QORMathTransformation::IsIdentity() const {
  const double e = EpsgRel();
  if (_Matrix.GetTag() != 3) {
    const double n = _Matrix.InfiniteNorm() * e;
    double m[9];
    _Matrix.GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    for (int k = 0; k < 9; ++k)
      if (std::fabs(k % 4 == 0 ? m[k] - 1.0 : m[k]) > n) return false;
  }
  const double t = _Vector.Norm();
  if (t != 0.0) {
    const double bound = (QORMathDebugScale() + t) * e;
    if (std::fabs(_Vector.GetX()) > bound || std::fabs(_Vector.GetY()) > bound || std::fabs(_Vector.GetZ()) > bound)
      return false;
  }
  return true;
}

bool QORMathTransformation::IsSimilitude(double& ratio) const {
  switch (_Matrix.GetTag()) {
    case 2:
    case -2:
      // The cube root keeps the sign: a determinant of -8 gives -2.
      ratio = std::cbrt(_Matrix.Determinant());
      return true;
    case -1:
      ratio = -1.0;
      return true;
    case 1:
    case 3:
      ratio = 1.0;
      return true;
    default:
      return false;
  }
}

bool QORMathTransformation::IsScaling(QORMathPoint& centre, double& ratio) const {
  const int tag = _Matrix.GetTag();
  if (tag == 0) return false;
  double r = 1.0;
  if (tag != 3) {
    const double det = _Matrix.Determinant();
    r = std::pow(std::fabs(det), 0.3333333333333333);
    if (det < 0.0) r = -r;
    // A scaling by r has trace 3r, which a rotation does not reach: a quarter turn has determinant
    // 1 but trace 1, not 3.
    if (std::fabs(_Matrix.Trace() - 3.0 * r) > EpsgRel()) return false;
  }
  if (r == 1.0) {
    if (_Vector.SquareNorm() > qor::prim::SquareEpsilonRel()) return false;
    ratio = r;
    centre = QORMathO;
    return true;
  }
  ratio = r;
  // The centre is the fixed point c = r*c + v, so c = v / (1 - r): r = 2 with v = (1, 0, 0) gives
  // (-1, 0, 0). The case r == 1 has returned above, as it would divide by zero.
  centre = QORMathO + _Vector / (1.0 - r);
  return true;
}

bool QORMathTransformation::IsReflection(QORMathPlane& plane) const {
  if (!_Matrix.IsIsometry()) return false;
  int count = 0;
  double l[3];
  QORMathVector e[3];
  _Matrix.EigenVectors(count, l, e);
  const double tol = EpsgRel();
  if (count != 3 || std::fabs(l[0] + 1.0) > tol || std::fabs(l[1] - 1.0) > tol || std::fabs(l[2] - 1.0) > tol)
    return false;
  if (plane.SetVectors(e[1], e[2]) != S_OK) return false;
  // Mirroring in the plane x = 3 moves the origin to x = 6, so half the translation along the
  // normal e[0] reaches the plane.
  plane.SetOrigin(QORMathO + ((e[0] * _Vector) / 2.0) * e[0]);
  return true;
}

bool QORMathTransformation::IsRotation(double& angle, QORMathLine& axis, double tolerance) const {
  const double tol = tolerance == 0.0 ? EpsgRel() : tolerance;
  if (!_Matrix.IsIsometry()) return false;
  int count = 0;
  double l[3];
  QORMathVector e[3];
  _Matrix.EigenVectors(count, l, e);
  if (count == 3) {
    // A half turn has the eigenvalues -1, -1, 1, expected in that order; the identity's 1, 1, 1
    // fails here.
    if (std::fabs(l[0] + 1.0) > tol || std::fabs(l[1] + 1.0) > tol || std::fabs(l[2] - 1.0) > tol) return false;
    if (axis.SetLineDirection(e[2]) != S_OK) return false;
    axis.SetOrigin(QORMathO + _Vector / 2.0);
    angle = kPi;
    return true;
  }
  if (count != 1) return false;
  if (std::fabs(l[0] - 1.0) > tol) return false;
  if (axis.SetLineDirection(e[0]) != S_OK) return false;
  const QORMathVector& d = e[0];
  const QORMathVector u = NormalTo(d);
  const QORMathVector w = QORMathDirection(d ^ u);
  const QORMathVector uImage = _Matrix.GetTag() == 3 ? u : QORMathVector(QORMathDirection(_Matrix * u));
  const double sine = (u ^ uImage) * d, cosine = u * uImage;
  angle = std::atan2(sine, cosine);
  const double a = _Vector * u, b = _Vector * w;
  // k is the cotangent of half the angle, and the origin solves p = R*p + v in the plane of u and
  // w. For a quarter turn with a = 1, b = 0, k is 1 and p = (0.5, 0.5), which R takes to (-0.5,
  // 0.5) and v brings back.
  const double k = sine / (1.0 - cosine);
  axis.SetOrigin(QORMathO + ((a - b * k) / 2.0) * u + ((a * k + b) / 2.0) * w);
  return true;
}

// This overload answers in degrees, the one with the angle first in radians.
bool QORMathTransformation::IsRotation(QORMathLine& axis, double& angle) const {
  double radians = 0.0;
  if (!IsRotation(radians, axis, 0.0)) return false;
  angle = radians * 57.29577951308232;
  return true;
}

HRESULT QORMathTransformation::Set(double s, const QORMathTransformation& T1, const QORMathTransformation& T2) {
  const QORMath3x3Matrix& M1 = T1._Matrix;
  if (!M1.IsIsometry() || !T2._Matrix.IsIsometry()) return E_FAIL;
  // A direct and an indirect isometry are not joined by rotations.
  if (M1.GetTag() * T2._Matrix.GetTag() < 0) return E_FAIL;
  QORMathAxis F1, F2;
  if (T1.ApplyToAxis(QORMathOIJK, F1) != S_OK || T2.ApplyToAxis(QORMathOIJK, F2) != S_OK) return E_FAIL;
  QORMathTransformation D;
  if (D.Set(F1, F2) != S_OK) return E_FAIL;
  int count = 0;
  double l[3];
  QORMathVector e[3];
  D._Matrix.EigenVectors(count, l, e);
  QORMath3x3Matrix R;
  if (!(count == 3 && l[0] == 1.0 && l[1] == 1.0 && l[2] == 1.0)) {
    int j = 0;
    while (j < count && std::fabs(l[j] - 1.0) > EpsgRel()) ++j;
    if (j == count) return E_FAIL;
    const QORMathVector& k = e[j];
    const QORMathVector u = NormalTo(k);
    double theta = u.GetAngleTo(D._Matrix * u, k);
    // An angle above pi would take the long way round: 270 degrees becomes -90, so s = 0.5 turns
    // by -45 and not 135.
    if (theta > kPi) theta -= 2.0 * kPi;
    R = QORMath3x3Matrix(k, s * theta);
  }
  const QORMathVector t1 = T1._Vector;
  _Matrix = R * M1;
  _Vector = R * t1 + s * D._Vector;
  return S_OK;
}

HRESULT QORMathTransformation::ComputeMatrixFromEulerAngles(double a1, double a2, double a3) {
  if (qor::prim::EulerHomogenization())
    return QORMathTransfoTools::ComputeMatrixFromEulerAngles(kEulerOrder, a1, a2, a3, *this, nullptr, nullptr,
                                                              nullptr);
  const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2), c3 = std::cos(a3),
               s3 = std::sin(a3);
  // This is the product of rotations about Z by a1, X by a2 and Y by a3, the axes 2, 0, 1 of
  // kEulerOrder. The translation is left as it was.
  _Matrix.SetCoef(c1 * c3 - s3 * s2 * s1, -c2 * s1, c3 * s2 * s1 + c1 * s3,  //
                  c1 * s2 * s3 + s1 * c3, c1 * c2, s1 * s3 - c1 * c3 * s2,   //
                  -c2 * s3, s2, c3 * c2);
  return S_OK;
}

HRESULT QORMathTransformation::GetEulerAngles(double& a1, double& a2, double& a3) const {
  if (qor::prim::EulerHomogenization()) return QORMathTransfoTools::GetEulerAngles(*this, kEulerOrder, a1, a2, a3);
  if (!_Matrix.IsIsometry()) return E_FAIL;
  const double e = 1.4142135623730951 * qor::prim::SqrtEpsilonRel();
  const double m32 = Coef(_Matrix, 3, 2);
  a2 = std::asin(m32);
  const double c = std::cos(a2);
  if (std::fabs(c) > e) {
    a1 = std::atan2(-Coef(_Matrix, 1, 2) / c, Coef(_Matrix, 2, 2) / c);
    a3 = std::atan2(-Coef(_Matrix, 3, 1) / c, Coef(_Matrix, 3, 3) / c);
  } else {
    // With the cosine of a2 near zero, a1 and a3 turn about the same line and cannot be told
    // apart, so a3 is set to 0. Angles of 30, 90, 20 degrees come back as 50, 90, 0.
    a2 = m32 > 0.0 ? 1.5707963267948966 : -1.5707963267948966;
    a3 = 0.0;
    a1 = std::atan2(Coef(_Matrix, 1, 3) / m32, Coef(_Matrix, 1, 1));
  }
  return S_OK;
}
