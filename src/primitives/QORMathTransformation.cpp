// Affine transformations: construction, application, composition, inverse and
// the exchange of coefficients.
#include "QORMathematics/QORMathTransformation.h"

#include <algorithm>
#include <cmath>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORMathTools.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

constexpr const char* kTransfoSource = "Mathematics\\YN000MAT.m\\src\\QORMathTransformation";

QORMathVector Position(const QORMathPoint& p) { return p - QORMathO; }

// The stored directions of an axis made unit by the direction rule.
void UnitDirections(const QORMathAxis& A, QORMathVector d[3]) {
  d[0] = A.GetFirstDirection();
  d[1] = A.GetSecondDirection();
  d[2] = A.GetThirdDirection();
}

// The reorthonormalised unit directions of A as the columns of R (classified).
HRESULT FrameColumns(const QORMathAxis& A, QORMath3x3Matrix& R) {
  QORMathAxis frame;
  if (QORMathTools::AxisReorthonormalization(A, frame) != S_OK) return E_FAIL;
  QORMathVector d[3];
  UnitDirections(frame, d);
  R = QORMath3x3Matrix(d[0], d[1], d[2]);
  return S_OK;
}

// The unit normal of P by the direction rule.
QORMathVector PlaneNormal(const QORMathPlane& P) {
  QORMathVector n;
  P.GetNormal(n);
  return QORMathDirection(n);
}

}  // namespace

// Scaling by k about c: the vector is chosen so that c stays fixed. With c = (1, 0, 0) and k = 3
// the vector is (-2, 0, 0), and (2, 0, 0) goes to (4, 0, 0).
QORMathTransformation::QORMathTransformation(const QORMathPoint& c, double k)
    : _Matrix(k), _Vector((1.0 - k) * Position(c)) {}

QORMathTransformation::QORMathTransformation(const QORMathPoint& p, const QORMathVector& n) {
  QORMathVector u = n;
  u.Normalize();
  // Mirror I - 2 u.u^T, where % is the outer product; it holds only for a unit u, hence the
  // normalisation. A plane at z = 5 with normal z sends z to 10 - z.
  _Matrix = QORMath3x3Matrix() - 2.0 * (u % u);
  _Vector = (2.0 * (Position(p) * u)) * u;
}

QORMathTransformation::QORMathTransformation(const QORMathPlane& P) {
  const QORMathVector n = PlaneNormal(P);
  _Matrix = QORMath3x3Matrix() - 2.0 * (n % n);
  _Vector = (2.0 * (Position(P.GetOrigin()) * n)) * n;
}

QORMathTransformation::QORMathTransformation(const QORMathPlane& P, double k) {
  const QORMathVector n = PlaneNormal(P);
  // Scales distances from the plane by k and keeps the plane fixed: k = 0 projects onto it, k = -1
  // mirrors. For a plane at z = 5 and k = 2, z = 7 goes to 9.
  _Matrix = QORMath3x3Matrix() + (k - 1.0) * (n % n);
  _Vector = ((1.0 - k) * (Position(P.GetOrigin()) * n)) * n;
}

QORMathTransformation::QORMathTransformation(const double& angle, const QORMathLine& L) {
  QORMathVector d;
  L.GetDirection(d);
  const double dx = d.GetX(), dy = d.GetY(), dz = d.GetZ();
  const QORMath3x3Matrix K(0.0, -dz, dy, dz, 0.0, -dx, -dy, dx, 0.0);
  const QORMath3x3Matrix Pd = d % d;
  const QORMath3x3Matrix I;
  // Rodrigues' formula: the part along d is kept, the part across it turns by angle, in radians. K
  // is the matrix of the cross product with d, and d has to be unit.
  _Matrix = (Pd + std::cos(angle) * (I - Pd)) + std::sin(angle) * K;
  // Keeps the points of the line fixed. A quarter turn about z through (1, 0, 0) gives the vector
  // (1, -1, 0).
  _Vector = (I - _Matrix) * Position(L.GetOrigin());
}

// With the line first the angle is in degrees, with the angle first in radians. Swapping the
// arguments still compiles but changes the unit.
QORMathTransformation::QORMathTransformation(const QORMathLine& L, const double& angle)
    : QORMathTransformation(angle * 0.017453292519943295, L) {}

QORMathTransformation::QORMathTransformation(const QORMathAxis& A, const double ratios[3]) {
  if (!ratios) qor::prim::RaiseNull(kTransfoSource, __LINE__);
  QORMath3x3Matrix R;
  A.GetDirections(R);
  const QORMath3x3Matrix D(ratios[0], ratios[1], ratios[2]);
  // Goes to axis coordinates, scales each one, and comes back. The transpose stands in for the
  // inverse, which is true for orthonormal directions.
  _Matrix = (R * D) * R.Transpose();
  _Vector = (QORMath3x3Matrix() - _Matrix) * Position(A.GetOrigin());
}

QORMathTransformation::QORMathTransformation(const QORMathAxis& A1, const QORMathAxis& A2) {
  if (Set(A1, A2) != S_OK) qor::prim::RaiseMathInput(0x20003, kTransfoSource, 1039);
}

QORMathTransformation::QORMathTransformation(const double* coefficients, int count) {
  if (count != 12 && count != 16)
    qor::prim::RaiseMathInput(0x20006, kTransfoSource, 1055,
                              {"the double array", "12 or 16", "QORMathTransformation::QORMathTransformation"});
  if (!coefficients) qor::prim::RaiseNull(kTransfoSource, 1055);
  // The result can be dropped: both causes of failure, a wrong count and a null pointer, have been
  // handled above.
  SetCoefficients(coefficients, count);
}

HRESULT QORMathTransformation::GetCoefficients(double* out, int count) const {
  if ((count != 12 && count != 16) || !out) return E_FAIL;
  const QORMathVector c[4] = {_Matrix.GetFirstColumn(), _Matrix.GetSecondColumn(), _Matrix.GetThirdColumn(),
                              _Vector};
  // Coefficients go out by columns, the translation last. With 16, each column takes a fourth
  // value: 0 at indices 3, 7 and 11, and 1 at index 15.
  const int stride = count == 16 ? 4 : 3;
  for (int k = 0; k < 4; ++k) {
    c[k].GetCoord(out + k * stride);
    if (stride == 4) out[k * 4 + 3] = k == 3 ? 1.0 : 0.0;
  }
  return S_OK;
}

HRESULT QORMathTransformation::SetCoefficients(const double* in, int count) {
  if ((count != 12 && count != 16) || !in) return E_FAIL;
  const int stride = count == 16 ? 4 : 3;
  // With 16 values, indices 3, 7, 11 and 15 are skipped, so a last row other than 0, 0, 0, 1 has
  // no effect.
  _Matrix = QORMath3x3Matrix(QORMathVector(in), QORMathVector(in + stride), QORMathVector(in + 2 * stride));
  _Vector = QORMathVector(in + 3 * stride);
  return S_OK;
}

void QORMathTransformation::GetCoef(double* out, int count) const {
  if (count != 12 && count != 16)
    qor::prim::RaiseMathInput(0x20006, kTransfoSource, 1089,
                              {"the double array", "12 or 16", "QORMathTransformation::GetCoef"});
  if (!out) qor::prim::RaiseNull(kTransfoSource, 1089);
  GetCoefficients(out, count);
}

void QORMathTransformation::SetCoef(const double* in, int count) {
  if (count != 12 && count != 16)
    qor::prim::RaiseMathInput(0x20006, kTransfoSource, 1102,
                              {"the double array", "12 or 16", "QORMathTransformation::SetCoef"});
  if (!in) qor::prim::RaiseNull(kTransfoSource, 1102);
  SetCoefficients(in, count);
}

HRESULT QORMathTransformation::ApplyToAxis(const QORMathAxis& in, QORMathAxis& out) const {
  QORMathVector d1, d2, d3;
  in.GetDirections(d1, d2, d3);
  return out.Set(*this * in.GetOrigin(), _Matrix * d1, _Matrix * d2, _Matrix * d3);
}

HRESULT QORMathTransformation::ApplyToLine(const QORMathLine& in, QORMathLine& out) const {
  QORMathVector d;
  in.GetDirection(d);
  return out.Set(*this * in.GetOrigin(), _Matrix * d);
}

HRESULT QORMathTransformation::ApplyToPlane(const QORMathPlane& in, QORMathPlane& out) const {
  QORMathVector f, s;
  in.GetDirections(f, s);
  // Two directions in the plane are mapped, not the normal, which a non-uniform scale would tilt.
  // Doubling x sends direction (1, 1, 0) to (2, 1, 0), but normal (1, -1, 0) to (2, -1, 0), no
  // longer perpendicular.
  return out.Set(*this * in.GetOrigin(), _Matrix * f, _Matrix * s);
}

HRESULT QORMathTransformation::ComputeInverse(QORMathTransformation& out) const {
  QORMath3x3Matrix inverse;
  if (!_Matrix.Inverse(inverse)) return E_FAIL;
  // From q = M.p + v follows p = M^-1.q - M^-1.v. Scale 2 with vector (4, 0, 0) gives scale 0.5
  // with (-2, 0, 0). The inverse is held in a local, so out may be this object.
  out._Vector = -(inverse * _Vector);
  out._Matrix = inverse;
  return S_OK;
}

QORMathTransformation QORMathTransformation::Inverse() const {
  QORMathTransformation out;
  if (ComputeInverse(out) != S_OK) qor::prim::RaiseMathInput(0x20001, kTransfoSource, 1205);
  return out;
}

HRESULT QORMathTransformation::Set(const QORMathAxis& A1, const QORMathAxis& A2) {
  QORMathAxis R1, R2;
  // Both frames are built before a member is written, so a failure leaves the transformation
  // unchanged.
  if (QORMathTools::AxisReorthonormalization(A1, R1) != S_OK) return E_FAIL;
  if (QORMathTools::AxisReorthonormalization(A2, R2) != S_OK) return E_FAIL;
  QORMathVector d1[3], d2[3];
  UnitDirections(R1, d1);
  UnitDirections(R2, d2);
  // M = sum over k of d2k.d1k^T, so that M.d1k = d2k.
  double a[3][3], b[3][3], m[3][3];
  for (int k = 0; k < 3; ++k) d2[k].GetCoord(a[k]), d1[k].GetCoord(b[k]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
  _Matrix = QORMath3x3Matrix(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
  // Sends the origin of A1 to that of A2. For equal directions and origins (1, 0, 0) and (0, 2, 0)
  // the vector is (-1, 2, 0).
  _Vector = Position(A2.GetOrigin()) - _Matrix * Position(A1.GetOrigin());
  return S_OK;
}

HRESULT QORMathTransformation::SetFromOIJKToAxis(const QORMathAxis& A) {
  QORMath3x3Matrix R;
  if (FrameColumns(A, R) != S_OK) return E_FAIL;
  _Matrix = R;
  _Vector = Position(A.GetOrigin());
  return S_OK;
}

HRESULT QORMathTransformation::SetFromAxisToOIJK(const QORMathAxis& A) {
  QORMath3x3Matrix R;
  if (FrameColumns(A, R) != S_OK) return E_FAIL;
  _Matrix = R.Transpose();
  // Uses the _Matrix just set, so this line must come second. An axis at (3, 0, 0) with standard
  // directions gives (-3, 0, 0).
  _Vector = -(_Matrix * Position(A.GetOrigin()));
  return S_OK;
}

QORMathPoint operator*(const QORMathTransformation& T, const QORMathPoint& p) {
  const QORMathVector v = T.GetDataMatrix() * Position(p) + T.GetDataVector();
  return QORMathPoint(v.GetX(), v.GetY(), v.GetZ());
}

QORMathVector operator*(const QORMathTransformation& T, const QORMathVector& v) { return T.GetDataMatrix() * v; }

// T2 acts first: M1.(M2.p + v2) + v1. A scale by 2 times a shift by (1, 0, 0) has the vector (2,
// 0, 0).
QORMathTransformation operator*(const QORMathTransformation& T1, const QORMathTransformation& T2) {
  return QORMathTransformation(T1.GetDataMatrix() * T2.GetDataMatrix(),
                               T1.GetDataMatrix() * T2.GetDataVector() + T1.GetDataVector());
}

QORMathAxis operator*(const QORMathTransformation& T, const QORMathAxis& A) {
  QORMathVector d1, d2, d3;
  A.GetDirections(d1, d2, d3);
  const QORMathPoint o = T * A.GetOrigin();
  const QORMath3x3Matrix& M = T.GetDataMatrix();
  // For this tag the directions of A are copied as they stand, and only the origin moves.
  if (M.GetTag() == 3) {
    QORMathAxis image = A;
    image.SetOrigin(o);
    return image;
  }
  return QORMathAxis(o, M * d1, M * d2, M * d3);
}

QORMathLine operator*(const QORMathTransformation& T, const QORMathLine& L) {
  QORMathLine image;
  if (T.ApplyToLine(L, image) != S_OK) qor::prim::RaiseMathInput(0x20004, kTransfoSource, 1223);
  return image;
}

QORMathPlane operator*(const QORMathTransformation& T, const QORMathPlane& P) {
  QORMathPlane image;
  if (T.ApplyToPlane(P, image) != S_OK) qor::prim::RaiseMathInput(0x20003, kTransfoSource, 1241);
  return image;
}

// ---- 1D

void QORMathTransformation1D::Compute(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  a = (y2 - y1) / dx;
  // b = num / dx is where the line crosses x = 0: points (1, 3) and (2, 5) give a = 2, b = 1. When
  // num is tiny beside its two products it is taken as rounding noise and b becomes exactly 0.
  const double num = y1 * x2 - x1 * y2;
  const double e = qor::prim::EpsilonRel();
  b = std::fabs(num) < e * std::max(std::fabs(x1 * y2), std::fabs(y1 * x2)) ? 0.0 : num / dx;
}

QORMathTransformation1D::QORMathTransformation1D(double x1, double y1, double x2, double y2) {
  Compute(x1, y1, x2, y2);
}

HRESULT QORMathTransformation1D::Set(double x1, double y1, double x2, double y2) {
  const double e = QORGetDefaultTolerance().EpsilonForLengthTest();
  if (std::fabs(x2 - x1) < e) {
    // Equal abscissas fix no slope, so a = 1. If the ordinates agree too, the map is a shift: (2,
    // 5) given twice yields b = 3. Otherwise the members are left as the identity along with
    // E_FAIL.
    a = 1.0;
    if (std::fabs(y2 - y1) < e) {
      b = y1 - x1;
      return S_OK;
    }
    b = 0.0;
    return E_FAIL;
  }
  Compute(x1, y1, x2, y2);
  return S_OK;
}

void QORMathTransformation1D::GetCoef(double* coef) const {
  if (!coef) qor::prim::RaiseNull(kTransfoSource, __LINE__);
  coef[0] = a, coef[1] = b;
}
