// Quaternion arithmetic, rotations and interpolation.
#include "QORMathematics/QORMathQuaternion.h"

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {
// Stores a rotation as a scalar s and a vector (x, y, z), and converts it to and from coordinates,
// axis and angle, and matrices. Setters keep the values as given, without normalising. The matrix
// conversion, Rotate and GetRotationData therefore remove the norm themselves and leave the object
// unchanged. Lerp and Slerp overwrite the object, and their Get forms work on a copy.
constexpr const char* kQuaternionSource = "Mathematics\\YN000MAT.m\\src\\QORMathQuaternion";
}

QORMathQuaternion::QORMathQuaternion(const double& a, const double& b, const double& c, const double& d,
                                     QuaternionConvention convention) {
  SetCoord(a, b, c, d, convention);
}

QORMathQuaternion::QORMathQuaternion(const double* array, QuaternionConvention convention) : QORMathQuaternion() {
  // A null array leaves the default-constructed value, unlike SetCoord, which zeroes all four
  // components.
  if (array) SetCoord(array, convention);
}

QORMathQuaternion::QORMathQuaternion(double scalar, const QORMathVector& vector)
    : s(scalar), x(vector.GetX()), y(vector.GetY()), z(vector.GetZ()) {}

// The angle is in radians and the axis may have any length except 0, as its norm is the divisor.
// Axis (0,0,2) with angle pi gives h = 1 and n = 2, hence s = 0 up to rounding and the vector
// (0,0,1).
QORMathQuaternion::QORMathQuaternion(const QORMathVector& axis, double angle) {
  const double h = std::sin(angle / 2.0), n = axis.Norm();
  s = std::cos(angle / 2.0);
  x = h * axis.GetX() / n, y = h * axis.GetY() / n, z = h * axis.GetZ() / n;
}

void QORMathQuaternion::SetCoord(const double& a, const double& b, const double& c, const double& d,
                                 QuaternionConvention convention) {
  // Any convention other than XYZS puts the scalar first. GetCoord must use the same rule, or
  // values would not survive a round trip.
  if (convention == QuaternionConvention_XYZS)
    s = d, x = a, y = b, z = c;
  else
    s = a, x = b, y = c, z = d;
}

void QORMathQuaternion::SetCoord(const double* array, QuaternionConvention convention) {
  if (!array) {
    s = x = y = z = 0.0;
    return;
  }
  SetCoord(array[0], array[1], array[2], array[3], convention);
}

void QORMathQuaternion::SetCoord(double scalar, const QORMathVector& vector) {
  s = scalar, x = vector.GetX(), y = vector.GetY(), z = vector.GetZ();
}

void QORMathQuaternion::GetCoord(double& a, double& b, double& c, double& d, QuaternionConvention convention) const {
  if (convention == QuaternionConvention_XYZS)
    a = x, b = y, c = z, d = s;
  else
    a = s, b = x, c = y, d = z;
}

void QORMathQuaternion::GetCoord(double* array, QuaternionConvention convention) const {
  if (!array) qor::prim::RaiseNull(kQuaternionSource, __LINE__);
  GetCoord(array[0], array[1], array[2], array[3], convention);
}

void QORMathQuaternion::GetCoord(double& scalar, QORMathVector& vector) const {
  scalar = s;
  vector = QORMathVector(x, y, z);
}

void QORMathQuaternion::GetVector(double* array) const {
  if (!array) qor::prim::RaiseNull(kQuaternionSource, __LINE__);
  array[0] = x, array[1] = y, array[2] = z;
}

// The scalar part is kept, so the norm generally changes and a unit quaternion may no longer be
// one.
void QORMathQuaternion::SetVector(const QORMathVector& vector) { x = vector.GetX(), y = vector.GetY(), z = vector.GetZ(); }

void QORMathQuaternion::SetVector(const double* array) {
  if (!array) {
    x = y = z = 0.0;
    return;
  }
  x = array[0], y = array[1], z = array[2];
}

// The order of the factors matters: with pure unit vectors, x times y gives z, while y times x
// gives -z. Used as rotations, a * b applies b first, as Rotate puts the point on the right.
QORMathQuaternion QORMathQuaternion::operator*(const QORMathQuaternion& q) const {
  return QORMathQuaternion(Raw{}, s * q.s - x * q.x - y * q.y - z * q.z, s * q.x + x * q.s + y * q.z - z * q.y,
                           s * q.y - x * q.z + y * q.s + z * q.x, s * q.z + x * q.y - y * q.x + z * q.s);
}

QORMathQuaternion QORMathQuaternion::operator/(const QORMathQuaternion& q) const {
  // The divisor is inverted in a copy and multiplied on the right, so (p / q) * q gives p back up
  // to rounding.
  QORMathQuaternion inverse = q;
  inverse.Inverse();
  return *this * inverse;
}

double QORMathQuaternion::Norm() const { return std::sqrt(SquareNorm()); }

void QORMathQuaternion::Inverse() {
  // The norm is taken before any component changes. Dividing the conjugate by its square gives the
  // inverse for any length but 0.
  const double n = SquareNorm();
  s = s / n, x = -x / n, y = -y / n, z = -z / n;
}

void QORMathQuaternion::Normalize() {
  const double n = Norm();
  if (n == 0.0) {
    *this = QORMathQuaternion();
    return;
  }
  s /= n, x /= n, y /= n, z /= n;
}

void QORMathQuaternion::QuaternionToRotMatrix(QORMath3x3Matrix& matrix) const {
  const double n = Norm();
  const double S = s / n, X = x / n, Y = y / n, Z = z / n;
  // The columns are the images of the three axes. For a quarter turn about z, S and Z are both
  // 0.707, so the first column is (0,1,0): x turns into y.
  matrix.SetFirstColumn(QORMathVector(S * S + X * X - Y * Y - Z * Z, 2.0 * (Z * S + X * Y), 2.0 * (X * Z - Y * S)));
  matrix.SetSecondColumn(QORMathVector(2.0 * (X * Y - Z * S), S * S - X * X + Y * Y - Z * Z, 2.0 * (X * S + Y * Z)));
  matrix.SetThirdColumn(QORMathVector(2.0 * (Y * S + X * Z), 2.0 * (Y * Z - X * S), S * S - X * X - Y * Y + Z * Z));
}

void QORMathQuaternion::RotMatrixToQuaternion(const QORMath3x3Matrix& matrix) {
  double M[3][3];
  matrix.GetCoef(M[0][0], M[0][1], M[0][2], M[1][0], M[1][1], M[1][2], M[2][0], M[2][1], M[2][2]);
  const double tr = M[0][0] + M[1][1] + M[2][2];
  // Each branch divides by the component it finds first, so the choice keeps that component away
  // from 0. A trace of at least 0 means s is at least 0.5.
  if (tr >= 0.0) {
    s = std::sqrt(tr + 1.0) / 2.0;
    const double k = 1.0 / (4.0 * s);
    x = (M[2][1] - M[1][2]) * k;
    y = (M[0][2] - M[2][0]) * k;
    z = (M[1][0] - M[0][1]) * k;
  } else if (M[0][0] > M[1][1] && M[0][0] > M[2][2]) {
    // For a rotation the root holds 4x^2, so t is 4|x|. With a negative trace and the largest
    // diagonal term, |x| exceeds 0.5. A half turn about x has diagonal (1,-1,-1), so t = 4, x = 1
    // and the rest is 0.
    const double t = 2.0 * std::sqrt(1.0 + M[0][0] - M[1][1] - M[2][2]);
    x = t / 4.0;
    y = (M[1][0] + M[0][1]) / t;
    z = (M[2][0] + M[0][2]) / t;
    s = (M[2][1] - M[1][2]) / t;
  } else if (M[1][1] > M[2][2]) {
    const double t = 2.0 * std::sqrt(1.0 + M[1][1] - M[0][0] - M[2][2]);
    y = t / 4.0;
    x = (M[1][0] + M[0][1]) / t;
    z = (M[2][1] + M[1][2]) / t;
    s = (M[0][2] - M[2][0]) / t;
  } else {
    const double t = 2.0 * std::sqrt(1.0 + M[2][2] - M[0][0] - M[1][1]);
    z = t / 4.0;
    x = (M[2][0] + M[0][2]) / t;
    y = (M[2][1] + M[1][2]) / t;
    s = (M[1][0] - M[0][1]) / t;
  }
  // Removes the rounding error, and the scale error of a matrix that is not exactly a rotation.
  Normalize();
}

void QORMathQuaternion::Rotate(const QORMathPoint& point, QORMathPoint& result) const {
  const QORMathQuaternion p(Raw{}, 0.0, point.GetX(), point.GetY(), point.GetZ());
  QORMathQuaternion conj = *this;
  conj.Conjugate();
  const QORMathQuaternion r = (*this * p) * conj;
  // Using the conjugate instead of the inverse leaves a factor of the squared norm, removed here,
  // so the quaternion need not be unit. The result is written last and may be the same object as
  // point.
  const double n = SquareNorm();
  result.SetCoord(r.x / n, r.y / n, r.z / n);
}

void QORMathQuaternion::GetRotationData(double& angle, QORMathVector& axis) const {
  QORMathQuaternion q = *this;
  q.Normalize();
  double c = q.s;
  // Rounding can leave the scalar just beyond 1 in size, where acos would return NaN.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  angle = 2.0 * std::acos(c);
  const double r = 1.0 - c * c;
  if (r > 0.0) {
    const double k = std::sqrt(r);
    axis = QORMathVector(q.x / k, q.y / k, q.z / k);
  } else {
    // Here the scalar is 1 or -1, the vector has no direction, and both cases are the identity, so
    // a fixed axis with angle 0 is returned.
    angle = 0.0;
    axis = QORMathVector(1.0, 0.0, 0.0);
  }
}

void QORMathQuaternion::Lerp(const QORMathQuaternion& q, double t, unsigned char shortest) {
  const double eps = QORGetDefaultTolerance().EpsgForAngleTest();
  const double L1 = Norm(), L2 = q.Norm();
  const double c = Dot(q) / (L1 * L2);
  // q and -q are the same rotation, so when the angle between the two exceeds a right angle by
  // more than the tolerance, q is flipped to take the shorter way. The result is multiplied by
  // sigma again, so t = 1 still ends at q itself, while t = 0 gives the negative of the start, the
  // same rotation.
  const double sigma = (shortest && c <= -eps) ? -1.0 : 1.0;
  const double a = (1.0 - t) / L1, b = sigma * t / L2;
  *this = sigma * QORMathQuaternion(Raw{}, a * s + b * q.s, a * x + b * q.x, a * y + b * q.y, a * z + b * q.z);
  // The blend runs along the chord, inside the unit sphere: halfway between two orthogonal
  // quaternions its length is only 0.707.
  Normalize();
}

void QORMathQuaternion::GetLerp(const QORMathQuaternion& q, QORMathQuaternion& result, double t,
                                unsigned char shortest) const {
  // The copy is made before q is read, so result must not be the same object as q.
  result = *this;
  result.Lerp(q, t, shortest);
}

void QORMathQuaternion::Slerp(const QORMathQuaternion& q, double t, unsigned char shortest) {
  const double eps2 = QORGetDefaultTolerance().EpsgForSquareAngleTest();
  const double L1 = Norm(), L2 = q.Norm();
  const double d = Dot(q);
  // 1 - 1e-24 rounds to 1: opposite or equal quaternions (d^2 exactly 1)
  // would divide by w = 0, so they take the nearly-parallel rule.
  if (d * d <= 1.0 - eps2 && d * d < 1.0) {
    const double sigma = (shortest && d < 0.0) ? -1.0 : 1.0;
    const double theta = std::acos(sigma * d);
    // w is the sine of theta. For orthogonal unit quaternions and t = 0.5, theta is pi/2, w is 1
    // and both weights are 0.707, which already gives unit length, so no Normalize follows as in
    // Lerp.
    const double w = std::sqrt(1.0 - d * d);
    const double a = std::sin((1.0 - t) * theta) / (w * L1);
    const double b = sigma * std::sin(t * theta) / (w * L2);
    *this = sigma * QORMathQuaternion(Raw{}, a * s + b * q.s, a * x + b * q.x, a * y + b * q.y, a * z + b * q.z);
    return;
  }
  // Too close to parallel to interpolate: the normalised start serves for every t, except that t =
  // 1 without shortest returns the normalised q.
  if (t == 1.0 && !shortest)
    *this = q / L2;
  else
    *this = *this / L1;
}

void QORMathQuaternion::GetSlerp(const QORMathQuaternion& q, QORMathQuaternion& result, double t,
                                 unsigned char shortest) const {
  // As in GetLerp, result is overwritten first and must be distinct from q.
  result = *this;
  result.Slerp(q, t, shortest);
}
