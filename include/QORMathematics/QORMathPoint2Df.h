// Single-precision 2D point, vector and unit direction (the plane twins of
// QORMathPointf and its family, same rounding rules).
#ifndef QORMathematics_QORMathPoint2Df_h
#define QORMathematics_QORMathPoint2Df_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint2D.h"

// Keeps planar data in float and combines it through the inline operators below. Subtracting two
// points gives a vector, vectors can be added, scaled and multiplied, and adding a vector to a
// point leads back to a point. A direction joins this arithmetic by turning into a vector, so the
// results are plain vectors or numbers and are not brought back to unit length. Points and vectors
// leave their coordinates open to callers, while a direction hides them behind its constructors
// and Normalize.
class QORMathDirection2Df;

class QOR_API QORMathPoint2Df {
 public:
  constexpr QORMathPoint2Df() = default;
  constexpr QORMathPoint2Df(float ix, float iy) : x(ix), y(iy) {}
  // Reads xy[0] and xy[1] without a null test, unlike QORMathPoint2D, which takes a null array as
  // the origin; the caller must supply two floats.
  explicit QORMathPoint2Df(const float* xy) : x(xy[0]), y(xy[1]) {}
  explicit QORMathPoint2Df(const QORMathPoint2D& p);

  float DistanceTo(const QORMathPoint2Df& o) const;
  float DistanceL1To(const QORMathPoint2Df& o) const;
  void GetMaximum(const QORMathPoint2Df& o);
  void GetMinimum(const QORMathPoint2Df& o);
  void Dump(std::ostream* os = nullptr) const;

  float x = 0.0f, y = 0.0f;
};

class QOR_API QORMathVector2Df {
 public:
  constexpr QORMathVector2Df() = default;  // (1, 0)
  constexpr QORMathVector2Df(float ix, float iy) : x(ix), y(iy) {}
  explicit QORMathVector2Df(const float* xy) : x(xy[0]), y(xy[1]) {}
  // Implicit, so a direction can stand where a vector is expected, as in p + d; the way back,
  // QORMathDirection2Df(v), has to be spelled out.
  QORMathVector2Df(const QORMathDirection2Df& d);
  explicit QORMathVector2Df(const QORMathVector2D& v);
  // b - a.
  QORMathVector2Df(const QORMathPoint2Df& a, const QORMathPoint2Df& b) : x(b.x - a.x), y(b.y - a.y) {}

  float Norm() const;
  void Normalize();
  // Signed angle in (-pi, pi]; 0 when either vector is null.
  double AngleTo(const QORMathVector2Df& b) const;
  void Dump(std::ostream* os = nullptr) const;

  // A default vector is (1, 0), not null as in QORMathVector2D, so a running sum must start from
  // QORMathVector2Df(0.0f, 0.0f).
  float x = 1.0f, y = 0.0f;
};

class QOR_API QORMathDirection2Df {
 public:
  constexpr QORMathDirection2Df() = default;  // (1, 0)
  QORMathDirection2Df(float ix, float iy);
  explicit QORMathDirection2Df(const float* xy);
  explicit QORMathDirection2Df(const QORMathVector2Df& v);
  QORMathDirection2Df(const QORMathPoint2Df& a, const QORMathPoint2Df& b);
  // Normalises: a converted double direction may be off unit length.
  QORMathDirection2Df(const QORMathDirection2Df& d);
  // Keeps x and y as stored, whereas the copy constructor normalises: passing a direction by value
  // may change its last bits, assigning it does not.
  QORMathDirection2Df& operator=(const QORMathDirection2Df&) = default;
  // As stored in double, without normalising.
  explicit QORMathDirection2Df(const QORMathDirection2D& d);

  float GetX() const { return x; }
  float GetY() const { return y; }
  void Normalize();
  void Dump(std::ostream* os = nullptr) const;

 private:
  float x = 1.0f, y = 0.0f;
};

inline QORMathVector2Df::QORMathVector2Df(const QORMathDirection2Df& d) : x(d.GetX()), y(d.GetY()) {}

// Runs from b to a, the reverse of the two-point constructor: with a = (5, 1) and b = (2, 1), a -
// b is (3, 0) but QORMathVector2Df(a, b) is (-3, 0).
inline QORMathVector2Df operator-(const QORMathPoint2Df& a, const QORMathPoint2Df& b) {
  return QORMathVector2Df(a.x - b.x, a.y - b.y);
}
inline QORMathPoint2Df operator+(const QORMathPoint2Df& p, const QORMathVector2Df& v) {
  return QORMathPoint2Df(p.x + v.x, p.y + v.y);
}
inline QORMathPoint2Df operator+(const QORMathVector2Df& v, const QORMathPoint2Df& p) { return p + v; }
inline QORMathVector2Df operator+(const QORMathVector2Df& a, const QORMathVector2Df& b) {
  return QORMathVector2Df(a.x + b.x, a.y + b.y);
}
inline QORMathVector2Df operator-(const QORMathVector2Df& a, const QORMathVector2Df& b) {
  return QORMathVector2Df(a.x - b.x, a.y - b.y);
}
inline QORMathVector2Df operator*(const QORMathVector2Df& a, float k) { return QORMathVector2Df(a.x * k, a.y * k); }
inline QORMathVector2Df operator*(float k, const QORMathVector2Df& a) { return a * k; }
inline QORMathVector2Df operator/(const QORMathVector2Df& a, float k) { return QORMathVector2Df(a.x / k, a.y / k); }
inline float operator*(const QORMathVector2Df& a, const QORMathVector2Df& b) { return a.x * b.x + a.y * b.y; }
inline float operator*(const QORMathDirection2Df& a, const QORMathVector2Df& b) { return QORMathVector2Df(a) * b; }
// Signed, so operand order matters: (1, 0) ^ (0, 1) is 1 and the swapped call gives -1. The
// operator binds more loosely than +, * and ==, so it needs parentheses inside larger expressions.
inline float operator^(const QORMathVector2Df& a, const QORMathVector2Df& b) { return a.x * b.y - a.y * b.x; }
inline float operator^(const QORMathDirection2Df& a, const QORMathVector2Df& b) { return QORMathVector2Df(a) ^ b; }

extern QOR_API const QORMathVector2Df QORMathNullVector2Df;
extern QOR_API const QORMathVector2Df QORMathVectorX;
extern QOR_API const QORMathVector2Df QORMathVectorY;

#endif
