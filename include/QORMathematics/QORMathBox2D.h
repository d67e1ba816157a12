// Axis-aligned rectangle of the plane with an empty state.
#ifndef QORMathematics_QORMathBox2D_h
#define QORMathematics_QORMathBox2D_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint2D.h"

// An empty box keeps its coordinates; every query on it answers without
// looking at them.
class QOR_API QORMathBox2D {
 public:
  // Empty, all coordinates 0.
  constexpr QORMathBox2D() = default;
  constexpr QORMathBox2D(const QORMathBox2D&) = default;
  QORMathBox2D& operator=(const QORMathBox2D&) = default;
  // Defined; note the argument order.
  constexpr QORMathBox2D(double xmin, double xmax, double ymin, double ymax)
      : _xmin(xmin), _ymin(ymin), _xmax(xmax), _ymax(ymax), _Empty(0) {}
  // Defined with the corners as given; a non-zero order sorts each axis.
  QORMathBox2D(const QORMathPoint2D& low, const QORMathPoint2D& high, unsigned char order);

  void SetExtremities(double xmin, double xmax, double ymin, double ymax);
  void GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax) const;

  unsigned char IsEmpty() const { return _Empty; }
  // Sets the flag only.
  void SetToEmpty() { _Empty = 1; }

  void GetLow(QORMathPoint2D& p) const { p.SetCoord(_xmin, _ymin); }
  void GetHigh(QORMathPoint2D& p) const { p.SetCoord(_xmax, _ymax); }
  // On an empty box the other corner becomes p too.
  void SetLow(const QORMathPoint2D& p);
  void SetHigh(const QORMathPoint2D& p);

  void AddInside(const QORMathPoint2D& p);
  void AddInside(const QORMathBox2D& b);
  void SetToUnion(const QORMathBox2D& a, const QORMathBox2D& b);
  // Empty when a or b is empty or they do not meet. With tol, boxes that
  // only meet within tol give low above high on that axis.
  void SetToIntersection(const QORMathBox2D& a, const QORMathBox2D& b);
  void SetToIntersection(const QORMathBox2D& a, const QORMathBox2D& b, double tol);
  // Grows by d on every side (shrinks for d < 0); nothing on an empty box.
  void Inflate(double d);

  unsigned char IsContaining(const QORMathPoint2D& p) const;
  unsigned char IsIntersecting(const QORMathBox2D& b, double tol) const;
  // Whether the segment p1-p2 meets the box.
  unsigned char IsIntersecting(const QORMathPoint2D& p1, const QORMathPoint2D& p2) const;
  // Clamps p onto the box: 1 when p moved, 0 when the box is empty or holds p.
  int Project(QORMathPoint2D& p) const;

  // Two labelled corner rows, or " *** Empty QORMathBox2D *** ".
  void Dump(std::ostream* os = nullptr) const;

 private:
  // Outcode: 1 left, else 2 right; 4 below, else 8 above.
  int ComputeZone(double x, double y) const;

  double _xmin = 0.0, _ymin = 0.0;
  double _xmax = 0.0, _ymax = 0.0;
  unsigned char _Empty = 1;
};

// " (xmin<x<xmax,ymin<y<ymax) ", or " ( QORMathBox2D is empty ) ".
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathBox2D& b);

#endif
