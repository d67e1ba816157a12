// The parameterised straight line.
#include "QORMathematics/QORMathLine.h"

#include <cmath>

#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {
// Holds a line as an origin, a unit direction and a positive scale, so a parameter is a length
// along the direction divided by the scale. The HRESULT setters report a vanishing direction or
// scale with E_FAIL, and the constructors and the other setters turn that into a raised error.
// Projections, distances and intersections work in lengths and divide by the scale only for their
// results. Distances treat the line as infinite, while GetParam and Intersect clamp to the
// caller's range.
constexpr const char* kLineSource = "Mathematics\\YN000MAT.m\\src\\QORMathLine";
}  // namespace

using qor::prim::EpsilonRel;
using qor::prim::SquareEpsgRel;
using qor::prim::SquareEpsilonRel;

QORMathLine::QORMathLine(const QORMathPoint& p1, const QORMathPoint& p2) : QORMathLine() {
  if (Set(p1, p2) != S_OK) qor::prim::RaiseMathInput(0x20004, kLineSource, 410);
}

QORMathLine::QORMathLine(const QORMathPoint& p, const QORMathVector& v) : QORMathLine() {
  if (Set(p, v) != S_OK) qor::prim::RaiseMathInput(0x20004, kLineSource, 396);
}

QORMathLine::~QORMathLine() = default;

// The origin is replaced even when the direction is refused. For v = (3, 4, 0) the scale becomes 5
// and the direction (0.6, 0.8, 0).
HRESULT QORMathLine::SetFrom(const QORMathPoint& o, const QORMathVector& v, bool exactUnitKept) {
  _Origin = o;
  const double x = v.SquareNorm();
  const double scale = (exactUnitKept && x == 1.0) ? 1.0 : std::sqrt(x);
  // A refused direction keeps the previous scale: a scale of 0 would make
  // every later projection divide by zero.
  if (!(scale > SquareEpsilonRel())) return E_FAIL;
  _Scale = scale;
  // A vector already of unit length is stored unchanged, which spares its components a rounding.
  if (std::fabs(x - 1.0) < EpsilonRel())
    _Direction = v;
  else
    _Direction = QORMathVector(v.GetX() / scale, v.GetY() / scale, v.GetZ() / scale);
  return S_OK;
}

HRESULT QORMathLine::Set(const QORMathPoint& p1, const QORMathPoint& p2) { return SetFrom(p1, p2 - p1, false); }

HRESULT QORMathLine::Set(const QORMathPoint& p, const QORMathVector& v) { return SetFrom(p, v, true); }

// Leaves the origin alone, and on failure the direction and scale too. The length of v becomes the
// new scale.
HRESULT QORMathLine::SetLineDirection(const QORMathVector& v) {
  const double n = v.Norm();
  if (n <= SquareEpsilonRel()) return E_FAIL;
  QORMathVector d = v;
  d.Normalize();
  _Direction = d;
  _Scale = n;
  return S_OK;
}

bool QORMathLine::SetDirection(const QORMathVector& v) {
  if (SetLineDirection(v) != S_OK) qor::prim::RaiseMathInput(0x20004, kLineSource, 422);
  return true;
}

HRESULT QORMathLine::SetLineScale(double s) {
  const double e = SquareEpsilonRel();
  if (s > e) {
    _Scale = s;
  } else if (s < -e) {
    _Scale = -s;
    _Direction = -_Direction;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

bool QORMathLine::SetScale(double s) {
  if (SetLineScale(s) != S_OK) qor::prim::RaiseMathInput(0x20004, kLineSource, 445);
  return true;
}

void QORMathLine::SetLength(double s) {
  if (SetLineScale(s) != S_OK) qor::prim::RaiseMathInput(0x20004, kLineSource, 489);
}

// The product with the unit direction is a length; dividing by the scale makes it a parameter. A
// length of 10 on a line of scale 5 gives t = 2.
void QORMathLine::Project(const QORMathPoint& p, double& t) const { t = ((p - _Origin) * _Direction) / _Scale; }

void QORMathLine::Project(const QORMathPoint& p, QORMathPoint& q) const {
  q = _Origin + ((p - _Origin) * _Direction) * _Direction;
}

// Clamps the projection to the range and always writes it, even when the result is 0 because the
// point is not within tolerance. The comparison is strict, so a tolerance of 0 never matches.
int QORMathLine::GetParam(const QORMathPoint& p, double* t, double tolerance, double tMin, double tMax) const {
  if (!t) qor::prim::RaiseNull(kLineSource, __LINE__);
  double u;
  Project(p, u);
  if (u < tMin) u = tMin;
  if (u > tMax) u = tMax;
  *t = u;
  return EvalPoint(u).SquareDistanceTo(p) < tolerance * tolerance ? 1 : 0;
}

double QORMathLine::SquareDistanceTo(const QORMathPoint& p) const {
  // With a unit direction the length of this cross product is the perpendicular distance.
  return (_Direction ^ (_Origin - p)).SquareNorm();
}

double QORMathLine::DistanceTo(const QORMathPoint& p) const { return std::sqrt(SquareDistanceTo(p)); }

// Gives the closest approach of two infinite lines. The diagnostic is 1 for lines that are not
// parallel, 0 for parallel lines apart and 2 for coincident ones; in the last two cases both
// parameters are 0.
double QORMathLine::DistanceTo(const QORMathLine& other, double& tOther, double& tThis, int& diagnostic) const {
  const QORMathVector& d1 = _Direction;
  const QORMathVector& d2 = other._Direction;
  const double c = d1 * d2;
  const QORMathVector w = _Origin - other._Origin;
  const double e = EpsilonRel();
  tOther = tThis = 0.0;
  if (std::fabs(std::fabs(c) - 1.0) >= e) {
    // Solves for the feet of the common perpendicular. With perpendicular directions x and y and w
    // = (-4, 2, 3), the lengths are 2 on the other line and 4 on this one, and the distance is 3.
    const double wd1 = w * d1, wd2 = w * d2, k = 1.0 - c * c;
    tOther = (wd2 - c * wd1) / (k * other._Scale);
    tThis = (c * wd2 - wd1) / (k * _Scale);
    const QORMathVector n = d1 ^ d2;
    const double nn = n.Norm();
    diagnostic = 1;
    return nn > 0.0 ? std::fabs(w * n) / nn : (d2 ^ w).Norm();
  }
  const double dist = (w ^ d2).Norm();
  diagnostic = dist >= e ? 0 : 2;
  return dist;
}

// Writes the parameters only when it returns 1. Parallel lines give 0 even when they coincide.
int QORMathLine::Intersect(const QORMathLine& other, double tMinOther, double tMaxOther, double tMinThis,
                           double tMaxThis, double tolerance, double& tOther, double& tThis) const {
  const QORMathVector& d1 = _Direction;
  const QORMathVector& d2 = other._Direction;
  const double c = d1 * d2;
  const double c2m1 = c * c - 1.0;
  if (std::fabs(c2m1) <= SquareEpsgRel()) return 0;
  const QORMathVector w = _Origin - other._Origin;
  const double wd1 = w * d1, wd2 = w * d2;
  double s = (c * wd1 - wd2) / c2m1;
  double r = (wd1 - c * wd2) / c2m1;
  const double s2 = other._Scale, s1 = _Scale;
  // Both lengths are clamped separately to their ranges, scaled to lengths here; the distance test
  // below then rejects ends that do not meet.
  if (s > s2 * tMaxOther) s = s2 * tMaxOther;
  if (s < s2 * tMinOther) s = s2 * tMinOther;
  if (r > s1 * tMaxThis) r = s1 * tMaxThis;
  if (r < s1 * tMinThis) r = s1 * tMinThis;
  const QORMathPoint q2 = other._Origin + s * d2;
  const QORMathPoint q1 = _Origin + r * d1;
  if (q1.SquareDistanceTo(q2) < tolerance * tolerance) {
    tOther = s / s2;
    tThis = r / s1;
    return 1;
  }
  return 0;
}

void QORMathLine::ReverseDirection() {
  // Must come before the direction is turned, because the new origin is the old point at 1.
  // Parameter t then gives the point that 1 - t gave, so the segment from 0 to 1 swaps its ends.
  _Origin = EvalPoint(1.0);
  _Direction = -_Direction;
}

double Distance(const QORMathPoint& p, const QORMathLine& L) { return L.DistanceTo(p); }

double Distance(const QORMathLine& L1, const QORMathLine& L2, double& t1, double& t2, int& diagnostic) {
  // Called on L2 because the member writes the other line's parameter first, which keeps t1 with
  // L1.
  return L2.DistanceTo(L1, t1, t2, diagnostic);
}

int Intersect(const QORMathLine& L1, const QORMathLine& L2, double min1, double max1, double min2, double max2,
              double tolerance, double& t1, double& t2) {
  return L2.Intersect(L1, min1, max1, min2, max2, tolerance, t1, t2);
}

QORMathPoint Projection(const QORMathPoint& p, const QORMathLine& L) {
  QORMathPoint q;
  L.Project(p, q);
  return q;
}

void Projection(const QORMathPoint& p, const QORMathLine& L, double& t) { L.Project(p, t); }
