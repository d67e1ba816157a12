/*
 * Implements an axis-aligned 3D box kept as a low corner, a high corner and an _Empty flag; while
 * the flag is set, the corners carry no meaning. Adding a point or setting a corner turns an empty
 * box into a single point, which later calls extend. On an empty box, the getters either raise an
 * error or return E_FAIL depending on the form called, and the tests answer no. Bounds count as
 * inside throughout the containment and intersection tests, so touching is enough.
 */
#include "QORMathematics/QORMathBox.h"

#include <cmath>
#include <utility>

#include "QORMathematics/QORMathBox2D.h"
#include "QORMathematics/QORMathInternalError.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORZULError.h"
#include "primitives/QORPrimitivesThresholds.h"
#include "sets/boxes/QORMathBoxErrors.h"

namespace qor::sets {

void RaiseEmptyBox(const char* method, const char* className, const char* source, int line) {
  QORMathInternalError* error = new QORMathInternalError(0x20001);
  const char* params[2] = {method, className};
  error->SetParameters(2, params);
  QORZULThrowFunction(error, nullptr, 0)->Throw(source, line);
}

}  // namespace qor::sets

namespace {

constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathBox";

[[noreturn]] void RaiseEmpty(const char* method, int line) {
  qor::sets::RaiseEmptyBox(method, "QORMathBox", kSource, line);
}

}  // namespace

// With reorder set, each axis is sorted on its own: low (5,0,0) and high (1,2,3) become (1,0,0)
// and (5,2,3). Without it the caller must pass ordered corners, which the other methods rely on.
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

// On an empty box both corners take p, so the high corner is valid even before SetHigh is called.
// On a filled box the order of the corners is not checked.
void QORMathBox::SetLow(const QORMathPoint& p) {
  _Low = p;
  if (_Empty) _High = p, _Empty = 0;
}

void QORMathBox::SetHigh(const QORMathPoint& p) {
  _High = p;
  if (_Empty) _Low = p, _Empty = 0;
}

void QORMathBox::GetLow(QORMathPoint& p) const {
  if (_Empty) RaiseEmpty("GetLow", __LINE__);
  p = _Low;
}

void QORMathBox::GetHigh(QORMathPoint& p) const {
  if (_Empty) RaiseEmpty("GetHigh", __LINE__);
  p = _High;
}

const QORMathPoint& QORMathBox::GetStartPoint() const {
  if (_Empty) RaiseEmpty("GetStartPoint", __LINE__);
  return _Low;
}

const QORMathPoint& QORMathBox::GetEndPoint() const {
  if (_Empty) RaiseEmpty("GetEndPoint", __LINE__);
  return _High;
}

void QORMathBox::GetExtremities(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                                double& zmax) const {
  if (_Empty) RaiseEmpty("GetExtremities", __LINE__);
  _Low.GetCoord(xmin, ymin, zmin);
  _High.GetCoord(xmax, ymax, zmax);
}

// Same value as GetLow, but an empty box gives E_FAIL and leaves p alone instead of raising an
// error.
HRESULT QORMathBox::GetLowLimit(QORMathPoint& p) const {
  if (_Empty) return E_FAIL;
  p = _Low;
  return S_OK;
}

HRESULT QORMathBox::GetHighLimit(QORMathPoint& p) const {
  if (_Empty) return E_FAIL;
  p = _High;
  return S_OK;
}

HRESULT QORMathBox::GetLimits(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                              double& zmax) const {
  if (_Empty) return E_FAIL;
  _Low.GetCoord(xmin, ymin, zmin);
  _High.GetCoord(xmax, ymax, zmax);
  return S_OK;
}

HRESULT QORMathBox::GetBoxCenter(QORMathPoint& c) const {
  if (_Empty) return E_FAIL;
  c.SetCoord((_Low.GetX() + _High.GetX()) * 0.5, (_Low.GetY() + _High.GetY()) * 0.5,
             (_Low.GetZ() + _High.GetZ()) * 0.5);
  return S_OK;
}

void QORMathBox::AddInside(const QORMathBox& b) {
  // An empty box adds nothing; its corners must not be read as if they were bounds.
  if (b._Empty) return;
  if (_Empty) {
    *this = b;
    return;
  }
  double l[3], h[3], bl[3], bh[3];
  _Low.GetCoord(l), _High.GetCoord(h), b._Low.GetCoord(bl), b._High.GetCoord(bh);
  for (int k = 0; k < 3; ++k) {
    if (bl[k] < l[k]) l[k] = bl[k];
    if (bh[k] > h[k]) h[k] = bh[k];
  }
  _Low.SetCoord(l), _High.SetCoord(h);
}

void QORMathBox::AddInside(const QORMathPoint& p) {
  if (_Empty) {
    _Low = _High = p, _Empty = 0;
    return;
  }
  double l[3], h[3], c[3];
  _Low.GetCoord(l), _High.GetCoord(h), p.GetCoord(c);
  for (int k = 0; k < 3; ++k) {
    // Since low is not above high, a coordinate below low cannot also be above high, so one
    // comparison is enough in that case.
    if (l[k] > c[k])
      l[k] = c[k];
    else if (c[k] > h[k])
      h[k] = c[k];
  }
  _Low.SetCoord(l), _High.SetCoord(h);
}

// Each face moves by d, so every extent grows by 2 * d. A negative d shrinks the box and keeps the
// corners ordered only while each extent is at least twice its size.
void QORMathBox::Inflate(double d) {
  if (_Empty) return;
  _Low.SetCoord(_Low.GetX() - d, _Low.GetY() - d, _Low.GetZ() - d);
  _High.SetCoord(_High.GetX() + d, _High.GetY() + d, _High.GetZ() + d);
}

void QORMathBox::LocalScale(double f) {
  if (_Empty) return;
  // A factor of zero or less empties the box and does not collapse it to its centre.
  if (f <= 0.0) {
    _Empty = 1;
    return;
  }
  double l[3], h[3];
  _Low.GetCoord(l), _High.GetCoord(h);
  for (int k = 0; k < 3; ++k) {
    // Half of the added length goes to each side, which keeps the centre fixed: 0 to 10 with f = 2
    // gives g = 5 and the range -5 to 15.
    const double g = (h[k] - l[k]) * (f - 1.0) * 0.5;
    h[k] += g;
    l[k] -= g;
  }
  _Low.SetCoord(l), _High.SetCoord(h);
}

void QORMathBox::SetToIntersection(const QORMathBox& a, const QORMathBox& b) {
  if (a._Empty || b._Empty) {
    _Empty = 1;
    return;
  }
  // All bounds are read before a corner is written, so a or b may be this box.
  double al[3], ah[3], bl[3], bh[3];
  a._Low.GetCoord(al), a._High.GetCoord(ah), b._Low.GetCoord(bl), b._High.GetCoord(bh);
  // The comparisons are strict, so boxes that share just a face give a flat, non-empty result.
  for (int k = 0; k < 3; ++k)
    if (al[k] > bh[k] || bl[k] > ah[k]) {
      _Empty = 1;
      return;
    }
  _Low.SetCoord(al[0] > bl[0] ? al[0] : bl[0], al[1] > bl[1] ? al[1] : bl[1], al[2] > bl[2] ? al[2] : bl[2]);
  _High.SetCoord(ah[0] < bh[0] ? ah[0] : bh[0], ah[1] < bh[1] ? ah[1] : bh[1], ah[2] < bh[2] ? ah[2] : bh[2]);
  _Empty = 0;
}

// An empty operand has no bounds to contribute, so the union is then simply the other box, which
// may be empty as well.
void QORMathBox::SetToUnion(const QORMathBox& a, const QORMathBox& b) {
  if (a._Empty) {
    *this = b;
    return;
  }
  if (b._Empty) {
    *this = a;
    return;
  }
  double al[3], ah[3], bl[3], bh[3];
  a._Low.GetCoord(al), a._High.GetCoord(ah), b._Low.GetCoord(bl), b._High.GetCoord(bh);
  _Low.SetCoord(al[0] < bl[0] ? al[0] : bl[0], al[1] < bl[1] ? al[1] : bl[1], al[2] < bl[2] ? al[2] : bl[2]);
  _High.SetCoord(ah[0] > bh[0] ? ah[0] : bh[0], ah[1] > bh[1] ? ah[1] : bh[1], ah[2] > bh[2] ? ah[2] : bh[2]);
  _Empty = 0;
}

unsigned char QORMathBox::IsContaining(const QORMathBox& b) const {
  if (_Empty) return 0;
  // An empty box lies inside any non-empty one, while an empty box contains nothing, not even
  // another empty box.
  if (b._Empty) return 1;
  return b._Low.GetX() >= _Low.GetX() && b._Low.GetX() <= _High.GetX() && b._High.GetX() >= _Low.GetX() &&
         b._High.GetX() <= _High.GetX() && b._Low.GetY() >= _Low.GetY() && b._Low.GetY() <= _High.GetY() &&
         b._High.GetY() >= _Low.GetY() && b._High.GetY() <= _High.GetY() && b._Low.GetZ() >= _Low.GetZ() &&
         b._Low.GetZ() <= _High.GetZ() && b._High.GetZ() >= _Low.GetZ() && b._High.GetZ() <= _High.GetZ();
}

// tol moves each face outwards, so a point up to tol beyond a face still counts as inside.
unsigned char QORMathBox::IsContaining(const QORMathPoint& p, double tol) const {
  if (_Empty) return 0;
  return _Low.GetX() - tol <= p.GetX() && p.GetX() <= _High.GetX() + tol && _Low.GetY() - tol <= p.GetY() &&
         p.GetY() <= _High.GetY() + tol && _Low.GetZ() - tol <= p.GetZ() && p.GetZ() <= _High.GetZ() + tol;
}

int QORMathBox::ContainsPoint(const QORMathPoint& p) const {
  if (_Empty) return 0;
  return _Low.GetX() <= p.GetX() && p.GetX() <= _High.GetX() && _Low.GetY() <= p.GetY() &&
         p.GetY() <= _High.GetY() && _Low.GetZ() <= p.GetZ() && p.GetZ() <= _High.GetZ();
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
  // The line is unbounded both ways, so the parameter range starts as wide as a double allows and
  // each axis narrows it.
  double tMin = -1.7976931348623157e308, tMax = 1.7976931348623157e308;
  for (int k = 0; k < 3; ++k) {
    double a, b;
    // a is where the line enters the slab of this axis and b where it leaves. A negative direction
    // meets the high face first, hence the swap in the next branch.
    if (dc[k] > eps) {
      a = (lo[k] - oc[k]) / dc[k];
      b = (hi[k] - oc[k]) / dc[k];
    } else if (dc[k] < -eps) {
      a = (hi[k] - oc[k]) / dc[k];
      b = (lo[k] - oc[k]) / dc[k];
    } else {
      // The line runs along this slab, and dividing by dc[k] would be meaningless: it either stays
      // inside for its whole length or misses the box.
      if (oc[k] < lo[k] || oc[k] > hi[k]) return false;
      continue;
    }
    if (a > tMin) tMin = a;
    if (b < tMax) tMax = b;
  }
  // Equality counts as a hit, so grazing an edge or corner is enough. An x range of 1 to 2 and a y
  // range of 3 to 4 give tMin = 3 and tMax = 2, a miss.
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
  // Only the sign matters, so n needs no unit length. The low corner is the reference that the
  // seven others are compared with.
  const double first = (_Low - o) * n;
  for (int k = 1; k < 8; ++k) {
    // The bits of k choose low or high per axis: k = 5 takes high x, low y and high z. A product
    // of zero or less means that two corners lie on different sides or that one lies on the plane.
    const double v = (QORMathPoint(x[k & 1], y[(k >> 1) & 1], z[(k >> 2) & 1]) - o) * n;
    if (v * first <= 0.0) return true;
  }
  return false;
}

// Each axis has two bits, the lower for below and the higher for above, so a point with x too low
// and z too high gives 1 + 32 = 33. Zero means inside or on a face. The caller must rule out an
// empty box.
int QORMathBox::ComputeZone(double x, double y, double z) const {
  int c = 0;
  if (x < _Low.GetX())
    c |= 1;
  else if (x > _High.GetX())
    c |= 2;
  if (y < _Low.GetY())
    c |= 4;
  else if (y > _High.GetY())
    c |= 8;
  if (z < _Low.GetZ())
    c |= 16;
  else if (z > _High.GetZ())
    c |= 32;
  return c;
}

unsigned char QORMathBox::IsIntersecting(const QORMathPoint& p1, const QORMathPoint& p2) const {
  if (_Empty) return 0;
  double a[3], b[3], lo[3], hi[3];
  p1.GetCoord(a), p2.GetCoord(b), _Low.GetCoord(lo), _High.GetCoord(hi);
  int c1 = ComputeZone(a[0], a[1], a[2]);
  const int c2 = ComputeZone(b[0], b[1], b[2]);
  if (c1 == 0 || c2 == 0) return 1;
  // A shared bit puts both ends beyond the same face, so no point between them can reach the box.
  if (c1 & c2) return 0;
  const int both = c1 | c2;
  // The ends lie on opposite sides along one axis and within bounds on the two others, so the
  // segment must pass through.
  if (both == 3 || both == 12 || both == 48) return 1;
  // Moves the first end along the segment onto the faces it lies beyond. In a box from 0 to 1,
  // (-1, 0.5, 0.5) to (0.5, 2, 0.5) has codes 1 and 8; t = 2/3 moves the first end to (0, 1.5,
  // 0.5), whose code 8 is shared with the other end, so it is a miss.
  while (c1) {
    // The first face named by c1, in bit order; its axis and plane value.
    int bit = 0;
    while (!(c1 & (1 << bit))) ++bit;
    const int axis = bit >> 1;
    const double face = (bit & 1) ? hi[axis] : lo[axis];
    // c1 names this face, so a[axis] lies strictly beyond it while b does not
    // lie beyond it too (c1 & c2 was 0): the denominator is not zero.
    const double t = (face - a[axis]) / (b[axis] - a[axis]);
    for (int k = 0; k < 3; ++k)
      if (k != axis) a[k] += t * (b[k] - a[k]);
    // Assigned and not interpolated, because rounding could leave the point just outside and keep
    // this bit set.
    a[axis] = face;
    c1 = ComputeZone(a[0], a[1], a[2]);
    if (c1 & c2) return 0;
  }
  return 1;
}

// Projects both boxes along d and compares their shadows. The shadows are bounded by rectangles in
// the (u, v) frame, so the answer can be yes although the exact outlines stay apart.
unsigned char QORMathBox::IsIntersectingAlongDir(QORMathBox& b, const QORMathDirection& d, double tol) const {
  if (_Empty || b._Empty) return 0;
  // Only the two directions of the plane are used, so its origin does not matter.
  const QORMathPlane plane(QORMathPoint(0.0, 0.0, 0.0), d);
  QORMathVector u, v;
  plane.GetFirstDirection(u);
  plane.GetSecondDirection(v);
  // Shadow rectangle of a box in the (u, v) frame.
  auto shadow = [&u, &v](const QORMathBox& box) {
    const double x[2] = {box._Low.GetX(), box._High.GetX()};
    const double y[2] = {box._Low.GetY(), box._High.GetY()};
    const double z[2] = {box._Low.GetZ(), box._High.GetZ()};
    const QORMathVector c0(x[0], y[0], z[0]);
    // Minimum and maximum both start from the first corner, so no artificial start value can end
    // up in the rectangle.
    double r[4] = {u * c0, u * c0, v * c0, v * c0};
    for (int k = 1; k < 8; ++k) {
      const QORMathVector c(x[k & 1], y[(k >> 1) & 1], z[(k >> 2) & 1]);
      const double pu = u * c, pv = v * c;
      if (pu < r[0]) r[0] = pu;
      if (pu > r[1]) r[1] = pu;
      if (pv < r[2]) r[2] = pv;
      if (pv > r[3]) r[3] = pv;
    }
    return QORMathBox2D(r[0], r[1], r[2], r[3]);
  };
  return shadow(*this).IsIntersecting(shadow(b), tol);
}

// An axis on which the boxes overlap adds nothing, so gaps of 3, 4 and 0 give 25. Touching boxes
// and empty ones both give 0; callers who need the difference must test for empty first.
double QORMathBox::SquareDistanceTo(const QORMathBox& b) const {
  if (_Empty || b._Empty) return 0.0;
  double l[3], h[3], bl[3], bh[3];
  _Low.GetCoord(l), _High.GetCoord(h), b._Low.GetCoord(bl), b._High.GetCoord(bh);
  double s = 0.0;
  for (int k = 0; k < 3; ++k) {
    double g = 0.0;
    if (bl[k] > h[k])
      g = bl[k] - h[k];
    else if (l[k] > bh[k])
      g = l[k] - bh[k];
    s += g * g;
  }
  return s;
}

// Reads the corners without looking at _Empty, so the box must hold something; DistanceTo and
// SquareMaxDistanceTo need the same. A point inside gives 0.
double QORMathBox::SquareDistanceTo(const QORMathPoint& p) const {
  double l[3], h[3], c[3];
  _Low.GetCoord(l), _High.GetCoord(h), p.GetCoord(c);
  double s = 0.0;
  for (int k = 0; k < 3; ++k) {
    double g = 0.0;
    if (l[k] > c[k])
      g = l[k] - c[k];
    else if (c[k] > h[k])
      g = c[k] - h[k];
    s += g * g;
  }
  return s;
}

double QORMathBox::DistanceTo(const QORMathPoint& p) const { return std::sqrt(SquareDistanceTo(p)); }

double QORMathBox::SquareMaxDistanceTo(const QORMathPoint& p) const {
  double l[3], h[3], c[3];
  _Low.GetCoord(l), _High.GetCoord(h), p.GetCoord(c);
  double s = 0.0;
  for (int k = 0; k < 3; ++k) {
    // The farther face is the one on the other side of the centre: for a range of 0 to 10 and c =
    // 3 the centre is 5, so the high face counts, with 7.
    const double g = (l[k] + h[k]) * 0.5 >= c[k] ? h[k] - c[k] : c[k] - l[k];
    s += g * g;
  }
  return s;
}

// A flat box also gives 0, so a zero volume does not prove that the box is empty.
double QORMathBox::Volume() const {
  if (_Empty) return 0.0;
  return (_High.GetX() - _Low.GetX()) * (_High.GetY() - _Low.GetY()) * (_High.GetZ() - _Low.GetZ());
}
