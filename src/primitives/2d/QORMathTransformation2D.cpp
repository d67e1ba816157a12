// The planar affine map. Thresholds come from the default tolerance at every call.
#include "QORMathematics/QORMathTransformation2D.h"

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {

constexpr const char* kTransfo2DSource = "Mathematics\\YN000M2D.m\\src\\QORMathTransformation2D";

// The matrix acts on vectors, so a point is first turned into its vector from the origin of the
// plane.
QORMathVector2D Position(const QORMathPoint2D& p) { return p - QORMathO2D; }

QORMath2x2Matrix RotationBy(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return QORMath2x2Matrix(c, -s, s, c);
}

}  // namespace

// Maps the frame A1 onto A2: the matrix sends f1 to f2 and g1 to g2, and the vector then brings
// the origins together, so it has to be computed second. From the standard frame to one at (5, 0)
// with directions (0, 1) and (-1, 0), the point (1, 0) goes to (5, 1).
QORMathTransformation2D::QORMathTransformation2D(const QORMathAxis2D& A1, const QORMathAxis2D& A2) {
  QORMathVector2D f1, g1, f2, g2;
  A1.GetDirections(f1, g1);
  A2.GetDirections(f2, g2);
  _Matrix = QORMath2x2Matrix(f2.GetX() * f1.GetX() + g2.GetX() * g1.GetX(), f2.GetX() * f1.GetY() + g2.GetX() * g1.GetY(),
                             f2.GetY() * f1.GetX() + g2.GetY() * g1.GetX(), f2.GetY() * f1.GetY() + g2.GetY() * g1.GetY());
  _Vector = Position(A2.GetOrigin()) - _Matrix * Position(A1.GetOrigin());
}

QORMathTransformation2D::QORMathTransformation2D(const QORMathLine2D& L) {
  QORMathVector2D d;
  L.GetDirection(d);
  const QORMathVector2D n(-d.GetY(), d.GetX());
  // Takes away twice the part of a vector along the normal n. For the horizontal line through (0,
  // 1) this gives diag(1, -1) with vector (0, 2), and (0, 3) goes to (0, -1).
  _Matrix = QORMath2x2Matrix() - 2.0 * (n % n);
  _Vector = (2.0 * (n * Position(L.GetOrigin()))) * n;
}

// The order of the arguments sets the unit: with the point first a rotation angle is in degrees,
// with the number first in radians. A scaling ratio passes unchanged.
QORMathTransformation2D::QORMathTransformation2D(const QORMathPoint2D& c, double k, QORMathTransfoType type)
    : QORMathTransformation2D(type == QORMathRotation ? k * 0.017453292519943295 : k, c, type) {}

QORMathTransformation2D::QORMathTransformation2D(double k, const QORMathPoint2D& c, QORMathTransfoType type) {
  if (type == QORMathScaling) {
    _Matrix = QORMath2x2Matrix(k, QORMathScaling);
    // The vector is chosen so that c stays fixed. With k = 3 and c = (2, 0) it is (-4, 0), and 3 *
    // 2 - 4 = 2.
    _Vector = (1.0 - k) * Position(c);
  } else if (type == QORMathRotation) {
    _Matrix = RotationBy(k);
    _Vector = (QORMath2x2Matrix() - _Matrix) * Position(c);
  }
}

QORMathTransformation2D::QORMathTransformation2D(const double* from, const double* to) {
  // Null is sorted out first, so a failure of Set below can mean nothing but points that do not
  // span the plane.
  if (!from || !to) qor::prim::RaiseNull(kTransfo2DSource, __LINE__);
  if (Set(from, to) != S_OK) qor::prim::RaiseMathInput(0x20001, kTransfo2DSource, 395);
}

QORMathPoint2D QORMathTransformation2D::operator*(const QORMathPoint2D& p) const {
  return QORMathO2D + (_Matrix * Position(p) + _Vector);
}

// T acts first, then this map, so the translation of T also goes through _Matrix.
QORMathTransformation2D QORMathTransformation2D::operator*(const QORMathTransformation2D& T) const {
  return QORMathTransformation2D(_Matrix * T._Matrix, _Vector + _Matrix * T._Vector);
}

QORMathAxis2D QORMathTransformation2D::operator*(const QORMathAxis2D& A) const {
  QORMathAxis2D out;
  (void)ApplyToAxis(A, out);
  return out;
}

QORMathLine2D QORMathTransformation2D::operator*(const QORMathLine2D& L) const {
  QORMathLine2D out;
  if (ApplyToLine(L, out) != S_OK) qor::prim::RaiseMathInput(0x20004, kTransfo2DSource, 492);
  return out;
}

HRESULT QORMathTransformation2D::ApplyToAxis(const QORMathAxis2D& in, QORMathAxis2D& out) const {
  QORMathVector2D u, v;
  in.GetDirections(u, v);
  // Set normalises the first image and puts the second at a right angle to it. Under a shear with
  // rows (1, 1) and (0, 1), J maps to (1, 1), yet the frame receives (0, 1); a mirror reverses the
  // turn.
  return out.Set(*this * in.GetOrigin(), _Matrix * u, _Matrix * v);
}

HRESULT QORMathTransformation2D::ApplyToLine(const QORMathLine2D& in, QORMathLine2D& out) const {
  QORMathVector2D d;
  in.GetDirection(d);
  const QORMathVector2D image = _Matrix * d;
  // Checked first: a failed Set would already have moved the origin of out.
  if (!(image.Norm() > 0)) return E_FAIL;
  // The scale of out becomes the length of the image vector.
  return out.Set(*this * in.GetOrigin(), image);
}

unsigned char QORMathTransformation2D::Inverse(QORMathTransformation2D& out) const {
  QORMath2x2Matrix inv;
  if (!_Matrix.Inverse(inv)) return 0;
  // Undoes the translation before the matrix, which gives the vector -(inv * _Vector). out is
  // written on success alone and may be this map.
  out = QORMathTransformation2D(inv, -(inv * _Vector));
  return 1;
}

QORMathTransformation2D QORMathTransformation2D::Inverse() const {
  QORMathTransformation2D out;
  if (!Inverse(out)) qor::prim::RaiseMathInput(0x20001, kTransfo2DSource, 430);
  return out;
}

unsigned char QORMathTransformation2D::IsSimilitude(double& ratio) const {
  if (_Matrix.GetTag() == 0) {
    ratio = 1.0;
    return 0;
  }
  const double d = _Matrix.Determinant();
  // The determinant of a similitude is the square of its ratio, with a minus sign for a mirrored
  // one: diag(3, 3) gives 3, diag(2, -2) gives -2.
  ratio = std::sqrt(std::fabs(d));
  if (d < 0) ratio = -ratio;
  return 1;
}

unsigned char QORMathTransformation2D::IsRotation(double& angle, QORMathPoint2D& centre) const {
  const int32_t tag = _Matrix.GetTag();
  if (tag != 1 && tag != -1) return 0;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const QORMathVector2D c1 = _Matrix.GetFirstColumn();
  const double x = c1.GetX(), y = c1.GetY(), tx = _Vector.GetX(), ty = _Vector.GetY();
  // The first column holds the cosine and sine of the angle. A cosine near 1 means no turn, and
  // the centre formula would divide by almost zero.
  if (std::fabs(x - 1.0) >= tol.EpsgForRelativeTest()) {
    angle = std::atan2(y, x);
    // The fixed point of the map. A quarter turn with vector (2, 0) has x = 0 and y = 1, which
    // gives the centre (1, 1).
    centre = QORMathPoint2D((ty * y / (x - 1.0) + tx) / 2, (tx * y / (1.0 - x) + ty) / 2);
    return 1;
  }
  // The identity passes as a rotation by 0 about the origin.
  if (std::fabs(tx) + std::fabs(ty) < tol.EpsilonForRelativeTest()) {
    angle = 0.0;
    centre = QORMathPoint2D(0.0, 0.0);
    return 1;
  }
  return 0;  // a pure translation
}

// This argument order gives the angle in degrees, the other one in radians.
unsigned char QORMathTransformation2D::IsRotation(QORMathPoint2D& centre, double& angle) const {
  if (!IsRotation(angle, centre)) return 0;
  angle *= 57.29577951308232;
  return 1;
}

unsigned char QORMathTransformation2D::IsScaling(QORMathPoint2D& centre, double& ratio) const {
  centre = QORMathPoint2D(0.0, 0.0);
  ratio = 1.0;
  if (_Matrix.GetTag() == 0) return 0;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const double d = _Matrix.Determinant();
  double r = std::sqrt(std::fabs(d));
  if (d < 0) r = -r;
  ratio = r;
  // r.I has the trace 2r, while a turn lowers it, so the trace tells a pure scaling from a scaled
  // rotation. The ratio is already set when this returns 0.
  if (std::fabs(_Matrix.Trace() - 2.0 * r) > tol.EpsgForRelativeTest()) return 0;
  // With ratio 1 there is no single centre and 1 - r would be zero; the map counts as a scaling
  // when its translation is negligible.
  if (r == 1.0) return _Vector.SquareNorm() <= tol.SquareEpsgForRelativeTest() ? 1 : 0;
  // Reverses the constructor: vector (-4, 0) with ratio 3 gives the centre (2, 0).
  centre = QORMathO2D + _Vector / (1.0 - r);
  return 1;
}

HRESULT QORMathTransformation2D::Set(const double* from, const double* to) {
  if (!from || !to) return E_FAIL;
  // One row (x, y, 1) per source point; its inverse turns the three target x values into the first
  // matrix row and x translation, and the y values likewise. Points in one line make it singular,
  // and the map then keeps its old value. Sending (0, 0), (1, 0), (0, 1) to (5, 5), (6, 5), (5, 6)
  // gives the identity with vector (5, 5).
  const QORMath3x3Matrix P(from[0], from[1], 1.0, from[2], from[3], 1.0, from[4], from[5], 1.0);
  QORMath3x3Matrix inv;
  if (!P.Inverse(inv)) return E_FAIL;
  const QORMathVector rx = inv * QORMathVector(to[0], to[2], to[4]);
  const QORMathVector ry = inv * QORMathVector(to[1], to[3], to[5]);
  _Matrix = QORMath2x2Matrix(rx.GetX(), rx.GetY(), ry.GetX(), ry.GetY());
  _Vector = QORMathVector2D(rx.GetZ(), ry.GetZ());
  return S_OK;
}

void QORMathTransformation2D::GetCoef(double* c) const {
  if (!c) qor::prim::RaiseNull(kTransfo2DSource, __LINE__);
  double a11, a12, a21, a22;
  _Matrix.GetCoef(a11, a12, a21, a22);
  // The matrix goes out column by column, then the translation, so c needs room for six values. A
  // quarter turn about the origin is written 0, 1, -1, 0, 0, 0.
  c[0] = a11, c[1] = a21, c[2] = a12, c[3] = a22;
  c[4] = _Vector.GetX(), c[5] = _Vector.GetY();
}

void QORMathTransformation2D::SetCoef(const double* c) {
  if (!c) qor::prim::RaiseNull(kTransfo2DSource, __LINE__);
  // Indices 1 and 2 change places because the array runs by columns and this constructor by rows.
  _Matrix = QORMath2x2Matrix(c[0], c[2], c[1], c[3]);
  _Vector = QORMathVector2D(c[4], c[5]);
}
