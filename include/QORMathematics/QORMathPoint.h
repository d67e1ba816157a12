// 3D points, free vectors and unit directions: plain values, no virtual table.
#ifndef QORMathematics_QORMathPoint_h
#define QORMathematics_QORMathPoint_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathConstants.h"

#include <iosfwd>

class QORMathVector;

// The three coordinates and their access, shared by points and vectors.
class QOR_API QORMathCoord3D {
 public:
  void GetCoord(double& ox, double& oy, double& oz) const { ox = x, oy = y, oz = z; }
  void GetCoord(double* c) const;
  void SetCoord(double ix, double iy, double iz) { x = ix, y = iy, z = iz; }
  // c must not be null.
  void SetCoord(const double* c);
  double GetX() const { return x; }
  double GetY() const { return y; }
  double GetZ() const { return z; }
  void SetX(double v) { x = v; }
  void SetY(double v) { y = v; }
  void SetZ(double v) { z = v; }
  void SetCylindricalCoord(double r, double theta, double iz);
  void SetSphericalCoord(double rho, double theta, double phi);

 protected:
  constexpr QORMathCoord3D(double ix, double iy, double iz) : x(ix), y(iy), z(iz) {}
  double x, y, z;
};

class QOR_API QORMathPoint : public QORMathCoord3D {
 public:
  constexpr QORMathPoint() : QORMathCoord3D(0.0, 0.0, 0.0) {}
  constexpr QORMathPoint(double ix, double iy, double iz) : QORMathCoord3D(ix, iy, iz) {}
  // A null array is the origin.
  explicit QORMathPoint(const double* c) : QORMathCoord3D(c ? c[0] : 0.0, c ? c[1] : 0.0, c ? c[2] : 0.0) {}
  constexpr QORMathPoint(const QORMathPoint&) = default;
  QORMathPoint& operator=(const QORMathPoint&) = default;

  double SquareDistanceToOrigin() const { return x * x + y * y + z * z; }
  double SquareDistanceTo(const QORMathPoint& p) const {
    const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
    return dx * dx + dy * dy + dz * dz;
  }
  double DistanceTo(const QORMathPoint& p) const;
  // Distance to the closest of n points and its 0-based position (the first
  // of equally close ones). No points: QORdoubleMax and index -1.
  double DistanceTo(const QORMathPoint* pts, int n, int& index) const;

  void GetCylindricalCoord(double& r, double& theta, double& oz) const;
  void GetSphericalCoord(double& rho, double& theta, double& phi) const;

  // "( x , y , z )" in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;
};

class QOR_API QORMathVector : public QORMathCoord3D {
 public:
  constexpr QORMathVector() : QORMathCoord3D(0.0, 0.0, 0.0) {}
  constexpr QORMathVector(double ix, double iy, double iz) : QORMathCoord3D(ix, iy, iz) {}
  // c must not be null.
  explicit QORMathVector(const double* c);
  constexpr QORMathVector(const QORMathVector&) = default;
  QORMathVector& operator=(const QORMathVector&) = default;

  double SquareNorm() const { return x * x + y * y + z * z; }
  double Norm() const;

  void GetCylindricalCoord(double& r, double& theta, double& oz) const;
  void GetSphericalCoord(double& rho, double& theta, double& phi) const;

  // Unoriented angle in [0, pi]; 0 when either vector is null.
  double GetAngleTo(const QORMathVector& v) const;
  // Angle in [0, 2pi) oriented by the normal ref.
  double GetAngleTo(const QORMathVector& v, const QORMathVector& ref) const;
  double AngleTo(const QORMathVector& v) const;
  double AngleTo(const QORMathVector& v, const QORMathVector& ref) const;

  // A null vector, or one negligible against the other, is both.
  unsigned char IsOrthogonal(const QORMathVector& v) const;
  unsigned char IsParallel(const QORMathVector& v) const;

  // Unit length in place; a null vector or one already within 1e-15 of unit
  // length is left as it is.
  void Normalize();
  void OrthoComponents(const QORMathVector& dir, QORMathVector& parallel, QORMathVector& perpendicular) const;

  // "( x , y , z )" in aligned columns; standard output when os is null.
  void Dump(std::ostream* os = nullptr) const;
};

// A vector of unit length. A degenerate input gives (1, 0, 0), never an error.
class QOR_API QORMathDirection : public QORMathVector {
 public:
  constexpr QORMathDirection() : QORMathVector(1.0, 0.0, 0.0) {}
  constexpr QORMathDirection(double ix, double iy, double iz) : QORMathVector(ix, iy, iz) {
    // Constants are built here at compile time: they take the exact-unit path.
    const double s = ix * ix + iy * iy + iz * iz;
    if (s != 1.0) Renormalize(s);
  }
  explicit QORMathDirection(const QORMathVector& v) : QORMathVector(v) {
    const double s = x * x + y * y + z * z;
    if (s != 1.0) Renormalize(s);
  }
  constexpr QORMathDirection(const QORMathDirection&) = default;
  QORMathDirection& operator=(const QORMathDirection&) = default;

  void SetCoord(double ix, double iy, double iz);
  void SetCoord(const double* c);
  void SetX(double v);
  void SetY(double v);
  void SetZ(double v);

  double Norm() const { return 1.0; }
  double SquareNorm() const { return 1.0; }

  void SetCylindricalCoord(double r, double theta, double iz);
  // rho is not used.
  void SetSphericalCoord(double rho, double theta, double phi);

  QORMathDirection operator-() const { return QORMathDirection(-x, -y, -z); }

 private:
  // s is the squared norm, not exactly 1.
  void Renormalize(double s);
  void RescaleAfterSet();
};

// Vector arithmetic (by value).
inline QORMathVector operator*(const QORMathVector& v, double k) {
  return QORMathVector(v.GetX() * k, v.GetY() * k, v.GetZ() * k);
}
inline QORMathVector operator*(double k, const QORMathVector& v) {
  return QORMathVector(v.GetX() * k, v.GetY() * k, v.GetZ() * k);
}
inline QORMathVector operator/(const QORMathVector& v, double k) {
  const double r = 1.0 / k;
  return QORMathVector(v.GetX() * r, v.GetY() * r, v.GetZ() * r);
}
inline double operator*(const QORMathVector& u, const QORMathVector& v) {
  return u.GetX() * v.GetX() + u.GetY() * v.GetY() + u.GetZ() * v.GetZ();
}
inline QORMathVector operator^(const QORMathVector& u, const QORMathVector& v) {
  return QORMathVector(u.GetY() * v.GetZ() - u.GetZ() * v.GetY(), u.GetZ() * v.GetX() - u.GetX() * v.GetZ(),
                       u.GetX() * v.GetY() - u.GetY() * v.GetX());
}
inline QORMathVector operator-(const QORMathVector& v) { return QORMathVector(-v.GetX(), -v.GetY(), -v.GetZ()); }
inline QORMathVector operator+(const QORMathVector& u, const QORMathVector& v) {
  return QORMathVector(u.GetX() + v.GetX(), u.GetY() + v.GetY(), u.GetZ() + v.GetZ());
}
inline QORMathVector operator-(const QORMathVector& u, const QORMathVector& v) {
  return QORMathVector(u.GetX() - v.GetX(), u.GetY() - v.GetY(), u.GetZ() - v.GetZ());
}
inline QORMathPoint operator+(const QORMathPoint& p, const QORMathVector& v) {
  return QORMathPoint(p.GetX() + v.GetX(), p.GetY() + v.GetY(), p.GetZ() + v.GetZ());
}
inline QORMathPoint operator-(const QORMathPoint& p, const QORMathVector& v) {
  return QORMathPoint(p.GetX() - v.GetX(), p.GetY() - v.GetY(), p.GetZ() - v.GetZ());
}
inline QORMathVector operator-(const QORMathPoint& p, const QORMathPoint& q) {
  return QORMathVector(p.GetX() - q.GetX(), p.GetY() - q.GetY(), p.GetZ() - q.GetZ());
}

// One-line forms "( x=1, y=2, z=3 )" and "( dx=1, dy=2, dz=3 )" (directions
// write as vectors), in the stream's own number format, no end of line.
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathPoint& p);
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathVector& v);

// Smallest distance between a point of a and a point of b with the 0-based
// positions of the pair (the first such pair, a outer, b inner). An empty or
// null array: QORdoubleMax and positions -1.
QOR_API double QORMathDistancePtsPts(const QORMathPoint* a, int na, const QORMathPoint* b, int nb, int& ia, int& ib);

extern QOR_API const QORMathPoint QORMathO;
extern QOR_API const QORMathDirection QORMathI;
extern QOR_API const QORMathDirection QORMathJ;
extern QOR_API const QORMathDirection QORMathK;
extern QOR_API const QORMathDirection QORMathIf;
extern QOR_API const QORMathDirection QORMathJf;
extern QOR_API const QORMathDirection QORMathKf;

#endif
