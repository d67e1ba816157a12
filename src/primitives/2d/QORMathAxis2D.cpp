// The planar frame.
#include "QORMathematics/QORMathAxis2D.h"

#include <cmath>

#include "QORMathematics/QORTolerance.h"

QORMathAxis2D::QORMathAxis2D(const QORMathPoint2D& O, const QORMathVector2D& u, const QORMathVector2D& v)
    : _U(0.0, 0.0), _V(0.0, 0.0), _O(0.0, 0.0) {
  (void)Set(O, u, v);
}

// The origin is stored even when the directions are refused, in which case E_FAIL comes back and
// the old directions remain.
HRESULT QORMathAxis2D::Set(const QORMathPoint2D& O, const QORMathVector2D& u, const QORMathVector2D& v) {
  _O = O;
  return SetDirections(u, v) ? S_OK : E_FAIL;
}

unsigned char QORMathAxis2D::SetDirections(const QORMathVector2D& u, const QORMathVector2D& v) {
  QORMathVector2D a = u, b = v;
  a.Normalize();
  b.Normalize();
  // Sine of the angle from u to v. For (2, 0) and (1, 1) it is about 0.707, so _V becomes (0, 1);
  // (1, -1) would give (0, -1).
  const double c = a.GetX() * b.GetY() - b.GetX() * a.GetY();
  if (std::fabs(c) < QORGetDefaultTolerance().EpsilonForRelativeTest()) return 0;
  _U = a;
  // The second direction keeps the turn from u to v.
  _V = c > 0 ? QORMathVector2D(-a.GetY(), a.GetX()) : QORMathVector2D(a.GetY(), -a.GetX());
  return 1;
}
