// Element equality of the value lists.
#include <cmath>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORTolerance.h"

// Compares n coordinates one by one, with a bound that grows with the reference value: for s = 1
// and e = 0.001, a reference of 9 accepts differences below 0.01. The bound is taken from ref
// alone, so swapping the arguments can change a borderline answer. The negated test makes a NaN
// unequal.
bool QORListValCoordsEqual(const double* ref, const double* other, int n) {
  // Read at every comparison: the read is what tolerance checks report.
  const QORTolerance& tol = QORGetDefaultTolerance();
  // Adding the scale keeps the bound above zero when the reference coordinate is 0.
  const double s = tol.GetScale();
  const double e = tol.EpsilonForRelativeTest();
  for (int k = 0; k < n; ++k)
    if (!(std::fabs(ref[k] - other[k]) < (std::fabs(ref[k]) + s) * e)) return false;
  return true;
}

namespace {
template <class C3>
void Put3(const C3& c, double* out) {
  out[0] = c.GetX(), out[1] = c.GetY(), out[2] = c.GetZ();
}
template <class C2>
bool Equal2(const C2& a, const C2& b) {
  const double ra[2] = {a.GetX(), a.GetY()}, rb[2] = {b.GetX(), b.GetY()};
  return QORListValCoordsEqual(ra, rb, 2);
}
template <class C3>
bool Equal3(const C3& a, const C3& b) {
  double ra[3], rb[3];
  Put3(a, ra), Put3(b, rb);
  return QORListValCoordsEqual(ra, rb, 3);
}
// Three directions as stored, then the origin.
void AxisCoords(const QORMathAxis& a, double* out) {
  // Entries 0 to 8 take the directions and 9 to 11 the origin, so the caller's array must hold 12
  // doubles.
  QORMathVector d1, d2, d3;
  a.GetDirections(d1, d2, d3);
  Put3(d1, out), Put3(d2, out + 3), Put3(d3, out + 6), Put3(a.GetOrigin(), out + 9);
}
}  // namespace

bool QORListValTraitsPoint::Equal(const QORMathPoint& a, const QORMathPoint& b) { return Equal3(a, b); }
bool QORListValTraitsVector::Equal(const QORMathVector& a, const QORMathVector& b) { return Equal3(a, b); }
bool QORListValTraitsPoint2D::Equal(const QORMathPoint2D& a, const QORMathPoint2D& b) { return Equal2(a, b); }
bool QORListValTraitsVector2D::Equal(const QORMathVector2D& a, const QORMathVector2D& b) { return Equal2(a, b); }
bool QORListValTraitsDirection2D::Equal(const QORMathDirection2D& a, const QORMathDirection2D& b) {
  return Equal2(a, b);
}

bool QORListValTraitsAxis::Equal(const QORMathAxis& a, const QORMathAxis& b) {
  double ra[12], rb[12];
  AxisCoords(a, ra), AxisCoords(b, rb);
  return QORListValCoordsEqual(ra, rb, 12);
}

// The same plane: parallel unit normals and the reference origin on the other.
bool QORListValTraitsPlane::Equal(const QORMathPlane& a, const QORMathPlane& b) {
  const QORTolerance& tol = QORGetDefaultTolerance();
  // For unit normals the squared length of the cross product is the squared sine of their angle,
  // so opposite normals pass as well as equal ones. The in-plane directions take no part in the
  // comparison.
  const QORMathVector cross = a.GetNormal() ^ b.GetNormal();
  if (!(cross.SquareNorm() <= tol.EpsgForSquareAngleTest())) return false;
  return b.DistanceTo(a.GetOrigin()) <= tol.EpsilonForLengthTest();
}
