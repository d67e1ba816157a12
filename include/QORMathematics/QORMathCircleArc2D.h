// The planar circle arc, made through three points; it runs counter-clockwise
// from the start angle to the end angle.
#ifndef QORMathematics_QORMathCircleArc2D_h
#define QORMathematics_QORMathCircleArc2D_h

#include "QORMathematics/QORBase.h"

#include <iosfwd>
#include "QORMathematics/QORMathPoint2D.h"

class QORTolerance;

class QOR_API QORMathCircleArc2D {
 public:
  constexpr QORMathCircleArc2D() = default;
  constexpr QORMathCircleArc2D(const QORMathCircleArc2D&) = default;
  constexpr QORMathCircleArc2D(QORMathCircleArc2D&&) = default;
  QORMathCircleArc2D& operator=(const QORMathCircleArc2D&) = default;
  QORMathCircleArc2D& operator=(QORMathCircleArc2D&&) = default;
  // Raises IdenticalPoints or ColinearDirections when no arc passes.
  QORMathCircleArc2D(const QORMathPoint2D& p1, const QORMathPoint2D& p2, const QORMathPoint2D& p3);

  // The arc from p1 to p3 through p2; p3 on p1 gives the full circle on the
  // diameter p1-p2. E_FAIL leaves the arc empty.
  HRESULT Set(const QORTolerance& tol, const QORMathPoint2D& p1, const QORMathPoint2D& p2, const QORMathPoint2D& p3);
  HRESULT Set(const QORMathPoint2D& p1, const QORMathPoint2D& p2, const QORMathPoint2D& p3);

  QORMathPoint2D GetCenter() const { return _Center; }
  void GetCenter(QORMathPoint2D& c) const { c = _Center; }
  double GetRadius() const { return _Radius; }
  double GetStartAngle() const { return _Start; }
  double GetEndAngle() const { return _End; }
  short IsEmpty() const { return _Empty; }

 private:
  QORMathPoint2D _Center;
  double _Radius = 0.0;
  double _Start = 0.0;
  double _End = 0.0;
  short _Empty = 1;
};

// "QORMathCircleArc2D = { Center=[x,y], Radius=r, Start Angle=a0, End
// Angle=a1 }" and an end of line; an empty arc "(QORMathCircleArc2D is empty)".
QOR_API std::ostream& operator<<(std::ostream& os, const QORMathCircleArc2D& arc);

// The angular interval from the direction of a to that of b through that of m:
// 1 whole circle (a and b alike), 2 m alike one end, 0 otherwise; sense 1
// counter-clockwise from a, -1 counter-clockwise from b.
QOR_API int QORMathVectorsToAngles(const QORMathVector2D& a, const QORMathVector2D& m, const QORMathVector2D& b,
                                   double& start, double& end, short& sense);

#endif
