// Planar points, vectors and unit directions: plain values, no virtual table.
#ifndef QORMathematics_QORMathPoint2D_h
#define QORMathematics_QORMathPoint2D_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>

class QORMathVector2D;

class QOR_API QORMathPoint2D {
 public:
  constexpr QORMathPoint2D() : x(0.0), y(0.0) {}
  constexpr QORMathPoint2D(double ix, double iy) : x(ix), y(iy) {}
  // A null array is the origin.
  explicit QORMathPoint2D(const double* c) : x(c ? c[0] : 0.0), y(c ? c[1] : 0.0) {}
  constexpr QORMathPoint2D(const QORMathPoint2D&) = default;
  QORMathPoint2D& operator=(const QORMathPoint2D&) = default;

  void GetCoord(double& ox, double& oy) const { ox = x, oy = y; }
  void GetCoord(double* c) const;
  void SetCoord(double ix, double iy) { x = ix, y = iy; }
  // A null array sets the origin.
  void SetCoord(const double* c) {
    x = c ? c[0] : 0.0;
    y = c ? c[1] : 0.0;
  }
  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetX(double v) { x = v; }
  void SetY(double v) { y = v; }

  QORMathPoint2D operator*(double k) const { return QORMathPoint2D(x * k, y * k); }
  QORMathPoint2D operator/(double k) const { return QORMathPoint2D(x / k, y / k); }
  QORMathPoint2D operator+(const QORMathPoint2D& p) const { return QORMathPoint2D(x + p.x, y + p.y); }
  QORMathPoint2D operator+(const QORMathVector2D& v) const;
  QORMathPoint2D operator-(const QORMathVector2D& v) const;
  QORMathVector2D operator-(const QORMathPoint2D& p) const;

  double SquareDistanceTo(const QORMathPoint2D& p) const {
    const double dx = x - p.x, dy = y - p.y;
    return dx * dx + dy * dy;
  }
  double DistanceTo(const QORMathPoint2D& p) const;

  // "( x , y ) " in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  double x, y;
};

class QOR_API QORMathVector2D {
 public:
  constexpr QORMathVector2D() : x(0.0), y(0.0) {}
  constexpr QORMathVector2D(double ix, double iy) : x(ix), y(iy) {}
  explicit QORMathVector2D(const double* c);
  constexpr QORMathVector2D(const QORMathVector2D&) = default;
  QORMathVector2D& operator=(const QORMathVector2D&) = default;

  void GetCoord(double& ox, double& oy) const { ox = x, oy = y; }
  void GetCoord(double* c) const;
  void SetCoord(double ix, double iy) { x = ix, y = iy; }
  void SetCoord(const double* c);
  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetX(double v) { x = v; }
  void SetY(double v) { y = v; }

  QORMathVector2D operator*(double k) const { return QORMathVector2D(x * k, y * k); }
  QORMathVector2D operator/(double k) const { return QORMathVector2D(x / k, y / k); }
  QORMathVector2D operator+(const QORMathVector2D& v) const { return QORMathVector2D(x + v.x, y + v.y); }
  QORMathVector2D operator-(const QORMathVector2D& v) const { return QORMathVector2D(x - v.x, y - v.y); }
  QORMathVector2D operator-() const { return QORMathVector2D(-x, -y); }
  // Dot product and the scalar cross product.
  double operator*(const QORMathVector2D& v) const { return x * v.x + y * v.y; }
  double operator^(const QORMathVector2D& v) const { return x * v.y - y * v.x; }

  double SquareNorm() const { return x * x + y * y; }
  // Exactly 1.0 when the squared norm is exactly 1.0.
  double Norm() const;
  void Normalize();
  // Signed angle in (-pi, pi] from this vector to v; 0 when either is null.
  double GetAngleTo(const QORMathVector2D& v) const;
  double AngleTo(const QORMathVector2D& v) const;
  unsigned char IsOrthogonal(const QORMathVector2D& v) const;
  unsigned char IsParallel(const QORMathVector2D& v) const;

  // "( x , y ) " in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  double x, y;
};

// A unit planar vector; a null input gives (1, 0).
class QOR_API QORMathDirection2D {
 public:
  constexpr QORMathDirection2D() : x(1.0), y(0.0) {}
  constexpr QORMathDirection2D(double ix, double iy) : x(ix), y(iy) {
    // Exact unit input divides by exactly 1: the constants are built here.
    if (ix * ix + iy * iy != 1.0) Normalize();
  }
  explicit QORMathDirection2D(const QORMathVector2D& v);
  constexpr QORMathDirection2D(const QORMathDirection2D&) = default;
  QORMathDirection2D& operator=(const QORMathDirection2D&) = default;

  void SetCoord(double ix, double iy);
  void SetCoord(const double* c);
  void SetX(double v);
  void SetY(double v);
  void GetCoord(double& ox, double& oy) const { ox = x, oy = y; }
  void GetCoord(double* c) const;
  double GetX() const { return x; }
  double GetY() const { return y; }

  // Not renormalised.
  QORMathDirection2D operator-() const {
    QORMathDirection2D d;
    d.x = -x, d.y = -y;
    return d;
  }

  // "( x , y ) " in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;

 private:
  void Normalize();
  double x, y;
};

inline QORMathPoint2D QORMathPoint2D::operator+(const QORMathVector2D& v) const {
  return QORMathPoint2D(x + v.GetX(), y + v.GetY());
}
inline QORMathPoint2D QORMathPoint2D::operator-(const QORMathVector2D& v) const {
  return QORMathPoint2D(x - v.GetX(), y - v.GetY());
}
inline QORMathVector2D QORMathPoint2D::operator-(const QORMathPoint2D& p) const {
  return QORMathVector2D(x - p.x, y - p.y);
}
inline QORMathVector2D operator*(double k, const QORMathVector2D& v) { return QORMathVector2D(k * v.GetX(), k * v.GetY()); }
inline QORMathVector2D operator*(double k, const QORMathDirection2D& d) {
  return QORMathVector2D(k * d.GetX(), k * d.GetY());
}

// One-line form "( X=1, Y=2 )" in the stream's own number format, no end of
// line; a direction writes as the vector it is.
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathVector2D& v);
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathDirection2D& d);

// The older parallelism test: no special case for null vectors.
QOR_API unsigned char OldIsParallel(const QORMathVector2D& u, const QORMathVector2D& v);

extern QOR_API const QORMathPoint2D QORMathO2D;
extern QOR_API const QORMathDirection2D QORMathI2D;
extern QOR_API const QORMathDirection2D QORMathJ2D;

#endif
