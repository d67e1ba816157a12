// Quaternions for rotations: Hamilton arithmetic, conversion to and from
// rotation matrices, axis and angle, linear and spherical interpolation.
#ifndef QORMathematics_QORMathQuaternion_h
#define QORMathematics_QORMathQuaternion_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint.h"

class QORMath3x3Matrix;

// Order of four coordinates given or asked as separate values or an array;
// the stored order is always (s, x, y, z).
enum QuaternionConvention { QuaternionConvention_SXYZ = 0, QuaternionConvention_XYZS = 1 };

class QOR_API QORMathQuaternion {
 public:
  constexpr QORMathQuaternion() : s(1.0), x(0.0), y(0.0), z(0.0) {}
  constexpr QORMathQuaternion(const QORMathQuaternion&) = default;
  QORMathQuaternion& operator=(const QORMathQuaternion&) = default;
  QORMathQuaternion(const double& a, const double& b, const double& c, const double& d,
                    QuaternionConvention convention = QuaternionConvention_SXYZ);
  // A null array gives (1, 0, 0, 0).
  explicit QORMathQuaternion(const double* array, QuaternionConvention convention = QuaternionConvention_SXYZ);
  QORMathQuaternion(double scalar, const QORMathVector& vector);
  // Rotation by angle (radians) about axis; a null axis is not checked.
  QORMathQuaternion(const QORMathVector& axis, double angle);

  void SetCoord(const double& a, const double& b, const double& c, const double& d,
                QuaternionConvention convention = QuaternionConvention_SXYZ);
  // A null array sets all four to 0.
  void SetCoord(const double* array, QuaternionConvention convention = QuaternionConvention_SXYZ);
  void SetCoord(double scalar, const QORMathVector& vector);
  void GetCoord(double& a, double& b, double& c, double& d,
                QuaternionConvention convention = QuaternionConvention_SXYZ) const;
  void GetCoord(double* array, QuaternionConvention convention = QuaternionConvention_SXYZ) const;
  void GetCoord(double& scalar, QORMathVector& vector) const;
  void GetScalar(double& scalar) const { scalar = s; }
  void GetVector(QORMathVector& vector) const { vector = QORMathVector(x, y, z); }
  void GetVector(double* array) const;
  void SetVector(const QORMathVector& vector);
  // A null array sets the vector part to 0.
  void SetVector(const double* array);

  QORMathQuaternion operator*(const QORMathQuaternion& q) const;
  QORMathQuaternion& operator*=(const QORMathQuaternion& q) { return *this = *this * q; }
  // Times the inverse of q (no check for a null q).
  QORMathQuaternion operator/(const QORMathQuaternion& q) const;
  QORMathQuaternion& operator/=(const QORMathQuaternion& q) { return *this = *this / q; }
  QORMathQuaternion operator+(const QORMathQuaternion& q) const {
    return QORMathQuaternion(Raw{}, s + q.s, x + q.x, y + q.y, z + q.z);
  }
  QORMathQuaternion operator-(const QORMathQuaternion& q) const {
    return QORMathQuaternion(Raw{}, s - q.s, x - q.x, y - q.y, z - q.z);
  }
  QORMathQuaternion& operator+=(const QORMathQuaternion& q) { return *this = *this + q; }
  QORMathQuaternion& operator-=(const QORMathQuaternion& q) { return *this = *this - q; }
  QORMathQuaternion& operator*=(double k) {
    s *= k, x *= k, y *= k, z *= k;
    return *this;
  }
  QORMathQuaternion operator/(double k) const { return QORMathQuaternion(Raw{}, s / k, x / k, y / k, z / k); }
  QORMathQuaternion& operator/=(double k) {
    s /= k, x /= k, y /= k, z /= k;
    return *this;
  }
  friend QORMathQuaternion operator*(double k, const QORMathQuaternion& q) {
    return QORMathQuaternion(Raw{}, k * q.s, k * q.x, k * q.y, k * q.z);
  }

  QORMathQuaternion& Conjugate() {
    x = -x, y = -y, z = -z;
    return *this;
  }
  double Dot(const QORMathQuaternion& q) const { return s * q.s + x * q.x + y * q.y + z * q.z; }
  double SquareNorm() const { return s * s + x * x + y * y + z * z; }
  double Norm() const;
  // Conjugate over the squared norm (no check for zero).
  void Inverse();
  // A norm of exactly 0 gives (1, 0, 0, 0).
  void Normalize();

  // The rotation of the normalised quaternion.
  void QuaternionToRotMatrix(QORMath3x3Matrix& matrix) const;
  void RotMatrixToQuaternion(const QORMath3x3Matrix& matrix);
  // Rotates without scaling, even when not unit.
  void Rotate(const QORMathPoint& point, QORMathPoint& result) const;
  // angle in [0, 2pi]; (0, (1, 0, 0)) for no rotation.
  void GetRotationData(double& angle, QORMathVector& axis) const;

  void Lerp(const QORMathQuaternion& q, double t, unsigned char shortest);
  void GetLerp(const QORMathQuaternion& q, QORMathQuaternion& result, double t, unsigned char shortest) const;
  void Slerp(const QORMathQuaternion& q, double t, unsigned char shortest);
  void GetSlerp(const QORMathQuaternion& q, QORMathQuaternion& result, double t, unsigned char shortest) const;

  // Text form: "Q = [( x,  y , z ), s]" in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  struct Raw {};
  constexpr QORMathQuaternion(Raw, double is, double ix, double iy, double iz) : s(is), x(ix), y(iy), z(iz) {}
  double s, x, y, z;
};

#endif
