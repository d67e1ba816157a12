// Single-precision 3D point, vector and unit direction, for data stored or
// exchanged in float. Arithmetic stays in float; square roots are taken in
// double and rounded back. A null vector normalises to (1, 0, 0).
#ifndef QORMathematics_QORMathPointf_h
#define QORMathematics_QORMathPointf_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"

// Carries spatial points, vectors and unit directions in float and supplies the algebra between
// them. Double values enter through explicit constructors and leave through GetValue; in between,
// point differences become vectors, which are scaled, crossed and added back to points. Directions
// take part by converting to vectors, and sums, cross products and scalings stay vectors because
// their length carries meaning. Unit length is therefore restored only where a direction is built
// or normalised, not after each operation.
class QORMathVectorf;
class QORMathDirectionf;

class QOR_API QORMathPointf {
 public:
  constexpr QORMathPointf() = default;
  constexpr QORMathPointf(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}
  // The array must hold three floats; the pointer is read without a null test.
  explicit QORMathPointf(const float* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  // Explicit, so the loss of digits shows at the call: a coordinate of 16777217.0 has no float of
  // its own and becomes 16777216.
  explicit QORMathPointf(const QORMathPoint& p);

  float DistanceTo(const QORMathPointf& o) const;
  float DistanceL1To(const QORMathPointf& o) const;
  // Per coordinate, takes o's when strictly greater (smaller); NaN never wins.
  void GetMaximum(const QORMathPointf& o);
  void GetMinimum(const QORMathPointf& o);
  void GetValue(QORMathPoint& p) const;
  void Dump(std::ostream* os = nullptr) const;

  float x = 0.0f, y = 0.0f, z = 0.0f;
};

class QOR_API QORMathVectorf {
 public:
  constexpr QORMathVectorf() = default;  // (1, 0, 0)
  constexpr QORMathVectorf(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}
  explicit QORMathVectorf(const float* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  // This implicit conversion is what makes the dot product of a direction work: d * v has no
  // overload of its own and reaches the vector-by-vector operator through it.
  QORMathVectorf(const QORMathDirectionf& d);
  explicit QORMathVectorf(const QORMathVector& v);
  // b - a.
  QORMathVectorf(const QORMathPointf& a, const QORMathPointf& b) : x(b.x - a.x), y(b.y - a.y), z(b.z - a.z) {}

  float Norm() const;
  void Normalize();
  // Unsigned angle in [0, pi]; 0 when either vector is null.
  double AngleTo(const QORMathVectorf& b) const;
  // Angle around r in (0, 2pi]: equal directions give 2pi.
  double AngleTo(const QORMathVectorf& b, const QORMathVectorf& r) const;
  void GetValue(QORMathVector& v) const;
  void Dump(std::ostream* os = nullptr) const;

  // The default is the unit X vector, so an accumulator must be set to zeros explicitly.
  float x = 1.0f, y = 0.0f, z = 0.0f;
};

class QOR_API QORMathDirectionf {
 public:
  constexpr QORMathDirectionf() = default;  // (1, 0, 0)
  // Normalised unless exactly (1, 0, 0).
  QORMathDirectionf(float ix, float iy, float iz);
  explicit QORMathDirectionf(const float* xyz);
  explicit QORMathDirectionf(const QORMathVectorf& v);
  QORMathDirectionf(const QORMathPointf& a, const QORMathPointf& b);
  // As stored in double, without normalising again.
  explicit QORMathDirectionf(const QORMathDirection& d);

  float GetX() const { return x; }
  float GetY() const { return y; }
  float GetZ() const { return z; }
  void Normalize();
  // Normalised again in double.
  void GetValue(QORMathDirection& d) const;
  void Dump(std::ostream* os = nullptr) const;
  // Goes through the three-float constructor, so the opposite direction is normalised again,
  // unlike the negation of QORMathDirection2D.
  QORMathDirectionf operator-() const { return QORMathDirectionf(-x, -y, -z); }

 private:
  friend class QORMathTools;  // SetNormalizedDirectionf stores as given
  // Unit only to float rounding, and values taken from a double direction or set by the friend are
  // stored as given, so don't test the length against exactly 1. Copies keep these bits, unlike
  // those of QORMathDirection2Df.
  float x = 1.0f, y = 0.0f, z = 0.0f;
};

inline QORMathVectorf::QORMathVectorf(const QORMathDirectionf& d) : x(d.GetX()), y(d.GetY()), z(d.GetZ()) {}

inline QORMathVectorf operator-(const QORMathPointf& a, const QORMathPointf& b) {
  return QORMathVectorf(a.x - b.x, a.y - b.y, a.z - b.z);
}
// The sum is rounded to float, so a small step can vanish far from the origin: near 100000
// neighbouring floats are 0.0078125 apart, and adding 0.001 leaves the coordinate unchanged.
inline QORMathPointf operator+(const QORMathPointf& p, const QORMathVectorf& v) {
  return QORMathPointf(p.x + v.x, p.y + v.y, p.z + v.z);
}
inline QORMathPointf operator+(const QORMathVectorf& v, const QORMathPointf& p) { return p + v; }
inline QORMathPointf operator-(const QORMathPointf& p, const QORMathVectorf& v) {
  return QORMathPointf(p.x - v.x, p.y - v.y, p.z - v.z);
}
inline QORMathVectorf operator+(const QORMathVectorf& a, const QORMathVectorf& b) {
  return QORMathVectorf(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline QORMathVectorf operator-(const QORMathVectorf& a, const QORMathVectorf& b) {
  return QORMathVectorf(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline QORMathVectorf operator-(const QORMathVectorf& a) { return QORMathVectorf(-a.x, -a.y, -a.z); }
inline QORMathVectorf operator*(const QORMathVectorf& a, float k) { return QORMathVectorf(a.x * k, a.y * k, a.z * k); }
inline QORMathVectorf operator*(float k, const QORMathVectorf& a) { return a * k; }
// k is not tested: dividing (2, 0, 0) by zero gives an infinity and two NaNs under IEEE rules.
inline QORMathVectorf operator/(const QORMathVectorf& a, float k) { return QORMathVectorf(a.x / k, a.y / k, a.z / k); }
// Overflows well before the components do: two vectors with x = 1e20 would need 1e40, beyond the
// float maximum of about 3.4e38, and give infinity.
inline float operator*(const QORMathVectorf& a, const QORMathVectorf& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1), and swapping the operands flips the sign.
// Parallel or null operands give zero, up to rounding.
inline QORMathVectorf operator^(const QORMathVectorf& a, const QORMathVectorf& b) {
  return QORMathVectorf(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Returns a vector because the length is the sine of the angle between the directions; a direction
// would lose it and could not express the zero result of parallel input.
inline QORMathVectorf operator^(const QORMathDirectionf& a, const QORMathDirectionf& b) {
  return QORMathVectorf(a) ^ QORMathVectorf(b);
}
inline QORMathVectorf operator^(const QORMathDirectionf& a, const QORMathVectorf& b) { return QORMathVectorf(a) ^ b; }
// Yields a vector of length |k|, since a direction cannot hold a scaled length.
inline QORMathVectorf operator*(const QORMathDirectionf& d, float k) { return QORMathVectorf(d) * k; }
inline QORMathVectorf operator*(float k, const QORMathDirectionf& d) { return QORMathVectorf(d) * k; }

// Declared extern because a const object at namespace scope would otherwise be private to each
// source file that includes this header.
extern QOR_API const QORMathPointf QORMathOf;
extern QOR_API const QORMathVectorf QORMathNullVectorf;
extern QOR_API const QORMathVectorf QORMathVectorIf;
extern QOR_API const QORMathVectorf QORMathVectorJf;
extern QOR_API const QORMathVectorf QORMathVectorKf;

#endif
