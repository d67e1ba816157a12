// The axis-aligned box: what the line and plane crossings of the primitives
// ask of it.
#include "QORMathematics/QORMathBox.h"

#include <utility>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "primitives/QORPrimitivesThresholds.h"

QORMathBox::QORMathBox(const QORMathPoint& low, const QORMathPoint& high, unsigned char reorder)
    : _Low(low), _High(high), _Empty(0) {
  if (!reorder) return;
  double l[3], h[3];
  _Low.GetCoord(l);
  _High.GetCoord(h);
  for (int k = 0; k < 3; ++k)
    if (l[k] > h[k]) std::swap(l[k], h[k]);
  _Low.SetCoord(l);
  _High.SetCoord(h);
}

bool QORMathBox::IsIntersecting(const QORMathLine& line) const {
  if (_Empty) return false;
  const double eps = qor::prim::EpsilonRel();
  QORMathPoint o;
  QORMathVector d;
  line.GetOrigin(o);
  line.GetDirection(d);
  double oc[3], dc[3], lo[3], hi[3];
  o.GetCoord(oc);
  d.GetCoord(dc);
  _Low.GetCoord(lo);
  _High.GetCoord(hi);
  double tMin = -1.7976931348623157e308, tMax = 1.7976931348623157e308;
  for (int k = 0; k < 3; ++k) {
    double a, b;
    if (dc[k] > eps) {
      a = (lo[k] - oc[k]) / dc[k];
      b = (hi[k] - oc[k]) / dc[k];
    } else if (dc[k] < -eps) {
      a = (hi[k] - oc[k]) / dc[k];
      b = (lo[k] - oc[k]) / dc[k];
    } else {
      if (oc[k] < lo[k] || oc[k] > hi[k]) return false;
      continue;
    }
    if (a > tMin) tMin = a;
    if (b < tMax) tMax = b;
  }
  return !(tMax < tMin);
}

bool QORMathBox::IsIntersecting(const QORMathPlane& plane) const {
  if (_Empty) return false;
  QORMathVector f, s;
  plane.GetDirections(f, s);
  const QORMathVector n = f ^ s;
  QORMathPoint o;
  plane.GetOrigin(o);
  const double x[2] = {_Low.GetX(), _High.GetX()};
  const double y[2] = {_Low.GetY(), _High.GetY()};
  const double z[2] = {_Low.GetZ(), _High.GetZ()};
  const double first = (_Low - o) * n;
  for (int k = 0; k < 8; ++k) {
    const double v = (QORMathPoint(x[k & 1], y[(k >> 1) & 1], z[(k >> 2) & 1]) - o) * n;
    if (v * first <= 0.0) return true;
  }
  return false;
}
