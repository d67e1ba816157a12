// Axis-aligned box of 3D space.
#ifndef QORMathematics_QORMathBox_h
#define QORMathematics_QORMathBox_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathLine;
class QORMathPlane;

class QOR_API QORMathBox {
 public:
  // All zero, empty.
  QORMathBox() = default;
  QORMathBox(const QORMathBox&) = default;
  QORMathBox& operator=(const QORMathBox&) = default;
  // Defined; with reorder, each axis whose low value exceeds its high one is
  // swapped.
  QORMathBox(const QORMathPoint& low, const QORMathPoint& high, unsigned char reorder);

  unsigned char IsEmpty() const { return _Empty; }

  // Whether the infinite line meets the closed box.
  bool IsIntersecting(const QORMathLine& line) const;
  // Whether the box has corners on both sides of the plane, or on it.
  bool IsIntersecting(const QORMathPlane& plane) const;

 private:
  QORMathPoint _Low;
  QORMathPoint _High;
  unsigned char _Empty = 1;
};

#endif
