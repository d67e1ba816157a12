/*
 * Keeps an axis-parallel rectangle as lower and upper limits in x and y, with _Empty telling
 * whether those limits mean anything. An empty box takes its first limits from a point, a corner
 * or another box, and union and intersection reuse the growing and overlap tests. The segment test
 * rests on ComputeZone, which sorts a point into one of the nine zones around the box. The
 * comparisons count the border as inside and expect each lower limit to be at most its upper one.
 */
#include "QORMathematics/QORMathBox2D.h"

#include <utility>

// With order set, corners may come in any arrangement: (5, 1) and (2, 3) give x 2..5 and y 1..3.
// Without it they are stored as given.
QORMathBox2D::QORMathBox2D(const QORMathPoint2D& low, const QORMathPoint2D& high, unsigned char order)
    : _xmin(low.GetX()), _ymin(low.GetY()), _xmax(high.GetX()), _ymax(high.GetY()), _Empty(0) {
  if (order) {
    if (_xmin > _xmax) std::swap(_xmin, _xmax);
    if (_ymin > _ymax) std::swap(_ymin, _ymax);
  }
}

void QORMathBox2D::SetExtremities(double xmin, double xmax, double ymin, double ymax) {
  _xmin = xmin, _xmax = xmax, _ymin = ymin, _ymax = ymax;
  _Empty = 0;
}

void QORMathBox2D::GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax) const {
  xmin = _xmin, xmax = _xmax, ymin = _ymin, ymax = _ymax;
}

void QORMathBox2D::SetLow(const QORMathPoint2D& p) {
  _xmin = p.GetX(), _ymin = p.GetY();
  // An empty box has no usable upper corner, so it shrinks to the point p; a later SetHigh then
  // opens it.
  if (_Empty) _xmax = _xmin, _ymax = _ymin, _Empty = 0;
}

void QORMathBox2D::SetHigh(const QORMathPoint2D& p) {
  _xmax = p.GetX(), _ymax = p.GetY();
  if (_Empty) _xmin = _xmax, _ymin = _ymax, _Empty = 0;
}

void QORMathBox2D::AddInside(const QORMathPoint2D& p) {
  const double x = p.GetX(), y = p.GetY();
  if (_Empty) {
    _xmin = _xmax = x, _ymin = _ymax = y, _Empty = 0;
    return;
  }
  // One else-if is enough, since with ordered limits x cannot lie beyond both.
  if (x < _xmin)
    _xmin = x;
  else if (x > _xmax)
    _xmax = x;
  if (y < _ymin)
    _ymin = y;
  else if (y > _ymax)
    _ymax = y;
}

void QORMathBox2D::AddInside(const QORMathBox2D& b) {
  if (b._Empty) return;
  if (_Empty) {
    *this = b;
    return;
  }
  if (b._xmin < _xmin) _xmin = b._xmin;
  if (b._ymin < _ymin) _ymin = b._ymin;
  if (b._xmax > _xmax) _xmax = b._xmax;
  if (b._ymax > _ymax) _ymax = b._ymax;
}

void QORMathBox2D::SetToUnion(const QORMathBox2D& a, const QORMathBox2D& b) {
  if (a._Empty) {
    *this = b;
  } else if (b._Empty) {
    *this = a;
  } else {
    const QORMathBox2D other = b;  // b may be this box
    *this = a;
    AddInside(other);
  }
}

void QORMathBox2D::SetToIntersection(const QORMathBox2D& a, const QORMathBox2D& b) { SetToIntersection(a, b, 0.0); }

// Keeps the larger lower limits and the smaller upper ones: x 0..4 and 3..9 give 3..4. With tol 0,
// boxes that merely touch give a box of zero width, not an empty one.
void QORMathBox2D::SetToIntersection(const QORMathBox2D& a, const QORMathBox2D& b, double tol) {
  if (!a.IsIntersecting(b, tol)) {
    _Empty = 1;
    return;
  }
  // a or b may be this box: read everything before writing.
  const double xmin = a._xmin > b._xmin ? a._xmin : b._xmin;
  const double ymin = a._ymin > b._ymin ? a._ymin : b._ymin;
  const double xmax = a._xmax < b._xmax ? a._xmax : b._xmax;
  const double ymax = a._ymax < b._ymax ? a._ymax : b._ymax;
  _xmin = xmin, _ymin = ymin, _xmax = xmax, _ymax = ymax, _Empty = 0;
}

void QORMathBox2D::Inflate(double d) {
  if (_Empty) return;
  _xmin -= d, _ymin -= d;
  _xmax += d, _ymax += d;
}

unsigned char QORMathBox2D::IsContaining(const QORMathPoint2D& p) const {
  const double x = p.GetX(), y = p.GetY();
  return !_Empty && _xmin <= x && x <= _xmax && _ymin <= y && y <= _ymax;
}

unsigned char QORMathBox2D::IsIntersecting(const QORMathBox2D& b, double tol) const {
  if (_Empty || b._Empty) return 0;
  return !(_xmin > tol + b._xmax || b._xmin > tol + _xmax || _ymin > tol + b._ymax || b._ymin > tol + _ymax);
}

// Bits 1 and 2 mean left and right, 4 and 8 below and above, and 0 inside; a point above and to
// the left gets 9.
int QORMathBox2D::ComputeZone(double x, double y) const {
  int code = 0;
  if (x < _xmin)
    code |= 1;
  else if (x > _xmax)
    code |= 2;
  if (y < _ymin)
    code |= 4;
  else if (y > _ymax)
    code |= 8;
  return code;
}

unsigned char QORMathBox2D::IsIntersecting(const QORMathPoint2D& p1, const QORMathPoint2D& p2) const {
  if (_Empty) return 0;
  double x = p1.GetX(), y = p1.GetY();
  const double x2 = p2.GetX(), y2 = p2.GetY();
  int c1 = ComputeZone(x, y);
  const int c2 = ComputeZone(x2, y2);
  if (c1 == 0 || c2 == 0) return 1;
  // A shared bit puts both ends beyond the same side, so the segment cannot reach the box.
  if (c1 & c2) return 0;
  // One end left and one right with no vertical bit, or the same turned upright: the segment runs
  // straight through.
  if ((c1 | c2) == 3 || (c1 | c2) == 12) return 1;
  // Each move clears the bit it names; rounding at a corner can set a bit
  // cleared before, so the walk is bounded: by then p1 sits on the corner.
  for (int moves = 0; moves < 8; ++moves) {
    // p1 slides along the segment to the side it lies beyond. p2 does not share that bit, so the
    // divisor is not zero. In the box 0..2 by 0..2, (-1, 1) towards (1, 3) moves to (0, 2), the
    // corner, and counts as a hit.
    if (c1 & 1) {
      y += (_xmin - x) * (y2 - y) / (x2 - x);
      x = _xmin;
    } else if (c1 & 2) {
      y += (_xmax - x) * (y2 - y) / (x2 - x);
      x = _xmax;
    } else if (c1 & 4) {
      x += (_ymin - y) * (x2 - x) / (y2 - y);
      y = _ymin;
    } else {
      x += (_ymax - y) * (x2 - x) / (y2 - y);
      y = _ymax;
    }
    c1 = ComputeZone(x, y);
    if (c1 & c2) return 0;
    if (c1 == 0) return 1;
  }
  return 1;
}

// Clamps p to the nearest point of the box and returns 1 if it had to move: with limits 0..2 both
// ways, (5, 1) becomes (2, 1).
int QORMathBox2D::Project(QORMathPoint2D& p) const {
  if (_Empty || IsContaining(p)) return 0;
  double x = p.GetX(), y = p.GetY();
  if (x < _xmin)
    x = _xmin;
  else if (x > _xmax)
    x = _xmax;
  if (y < _ymin)
    y = _ymin;
  else if (y > _ymax)
    y = _ymax;
  p.SetCoord(x, y);
  return 1;
}
