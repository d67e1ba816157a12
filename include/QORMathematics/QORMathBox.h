// Axis-aligned box of 3D space: a plain value grown around points and boxes
// and tested against points, boxes, segments, lines, planes and directions.
//
// Nothing enforces min <= max on an axis. An empty box keeps the coordinates
// it held; every operation that reads a corner looks at the flag first,
// except the three point measures, which use the stored coordinates as they
// stand. Booleans are 0 or 1.
#ifndef QORMathematics_QORMathBox_h
#define QORMathematics_QORMathBox_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathLine;
class QORMathPlane;

class QOR_API QORMathBox {
 public:
  // All zero, empty.
  QORMathBox() = default;
  // A copy of an empty box is all zero and empty.
  QORMathBox(const QORMathBox& b) {
    if (!b._Empty) _Low = b._Low, _High = b._High, _Empty = 0;
  }
  // Copies the coordinates of an empty box too.
  QORMathBox& operator=(const QORMathBox&) = default;
  // Defined; with reorder, each axis whose low value exceeds its high one is
  // swapped.
  QORMathBox(const QORMathPoint& low, const QORMathPoint& high, unsigned char reorder);
  // Defined, stored unchanged (per axis, min then max).
  QORMathBox(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
      : _Low(xmin, ymin, zmin), _High(xmax, ymax, zmax), _Empty(0) {}

  unsigned char IsEmpty() const { return _Empty; }
  void SetToEmpty() { _Empty = 1; }
  void SetExtremities(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax) {
    _Low.SetCoord(xmin, ymin, zmin);
    _High.SetCoord(xmax, ymax, zmax);
    _Empty = 0;
  }
  // On an empty box the other corner takes the same point.
  void SetLow(const QORMathPoint& p);
  void SetHigh(const QORMathPoint& p);

  // These raise QORMathInternalError 0x20001 on an empty box.
  void GetLow(QORMathPoint& p) const;
  void GetHigh(QORMathPoint& p) const;
  const QORMathPoint& GetStartPoint() const;
  const QORMathPoint& GetEndPoint() const;
  void GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) const;

  // These return E_FAIL on an empty box, outputs untouched.
  HRESULT GetLowLimit(QORMathPoint& p) const;
  HRESULT GetHighLimit(QORMathPoint& p) const;
  HRESULT GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) const;
  HRESULT GetBoxCenter(QORMathPoint& c) const;

  void AddInside(const QORMathBox& b);
  void AddInside(const QORMathPoint& p);
  // Negative d shrinks; nothing keeps the box valid. No effect when empty.
  void Inflate(double d);
  // Scales each axis about its middle; f <= 0 empties the box.
  void LocalScale(double f);
  // Touching boxes give a flat, defined box. this may be a or b.
  void SetToIntersection(const QORMathBox& a, const QORMathBox& b);
  // An empty a gives an exact copy of b, flag included. this may be a or b.
  void SetToUnion(const QORMathBox& a, const QORMathBox& b);

  // An empty b is contained in any defined box.
  unsigned char IsContaining(const QORMathBox& b) const;
  unsigned char IsContaining(const QORMathPoint& p, double tol) const;
  int ContainsPoint(const QORMathPoint& p) const;
  unsigned char IsIntersecting(const QORMathBox& b, double tol) const {
    if (_Empty || b._Empty) return 0;
    return b._High.GetX() + tol >= _Low.GetX() && _High.GetX() + tol >= b._Low.GetX() &&
           b._High.GetY() + tol >= _Low.GetY() && _High.GetY() + tol >= b._Low.GetY() &&
           b._High.GetZ() + tol >= _Low.GetZ() && _High.GetZ() + tol >= b._Low.GetZ();
  }
  // Whether the infinite line meets the closed box.
  bool IsIntersecting(const QORMathLine& line) const;
  // Whether the box has corners on both sides of the plane, or on it.
  bool IsIntersecting(const QORMathPlane& plane) const;
  // Whether the segment p1 p2 meets the closed box.
  unsigned char IsIntersecting(const QORMathPoint& p1, const QORMathPoint& p2) const;
  // Whether the shadows of the two boxes on the plane normal to d overlap,
  // as rectangles of the plane's own frame, widened by tol. b is only read.
  unsigned char IsIntersectingAlongDir(QORMathBox& b, const QORMathDirection& d, double tol) const;

  // 0 when either box is empty.
  double SquareDistanceTo(const QORMathBox& b) const;
  double SquareDistanceTo(const QORMathPoint& p) const;
  double SquareDistanceToPoint(const QORMathPoint& p) const { return SquareDistanceTo(p); }
  double DistanceTo(const QORMathPoint& p) const;
  double DistanceToPoint(const QORMathPoint& p) const { return DistanceTo(p); }
  // Squared distance to the farthest corner.
  double SquareMaxDistanceTo(const QORMathPoint& p) const;
  double Volume() const;

  // Two lines (low and high corner), or one line when empty.
  void Dump(std::ostream* s = nullptr) const;

 private:
  // Region code: 1/2 beyond xmin/xmax, 4/8 for y, 16/32 for z, 0 inside.
  int ComputeZone(double x, double y, double z) const;

  QORMathPoint _Low;
  QORMathPoint _High;
  unsigned char _Empty = 1;
};

// One line, no end of line.
QOR_API std::ostream& operator<<(std::ostream& s, const QORMathBox& b);

#endif
