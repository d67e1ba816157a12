// The parameterised circle: evaluation, projection, parameters of points and
// the intersections with circles and lines.
#include "QORMathematics/QORMathCircle.h"

#include <cmath>

#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesLoad.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {

// Converts between parameters and points on a circle held as a centre, two orthogonal unit axes, a
// radius and the angle law angle = t * _Scale + _Shift. A point is measured along the two axes,
// atan2 gives its angle, and the inverse law gives its parameter. GetParam and the intersections
// then shift that parameter by whole periods into the caller's range. Intersections first collect
// up to two candidate points, and a candidate counts only if the points evaluated at its final
// parameters lie closer than the tolerance. The free functions forward to the members with the
// operands swapped.
constexpr double kTwoPi = 6.283185307179586;

// Brings t above lo by whole periods (and no further than lo + P). Far
// values are first moved by the whole number of periods in one step: one
// addition of P no longer changes them, and a loop would never end. Near
// values take the plain steps, so their results stay bit for bit.
bool ReducePeriods(double& t, double lo, double P) {
  // Written as !(P > 0.0) so that a NaN period is refused along with zero and negative ones.
  if (!std::isfinite(t) || !std::isfinite(lo) || !(P > 0.0) || !std::isfinite(P)) return false;
  const double k = std::floor((t - lo) / P);
  if (std::fabs(k) > 16.0) t -= k * P;
  // At most 17 steps are needed here, so the cap of 64 does not cut a valid reduction short. A
  // value equal to lo + P stays, which keeps the end of a full circle distinct from its start.
  for (int n = 0; n < 64 && t > lo + P; ++n) t -= P;
  for (int n = 0; n < 64 && t < lo; ++n) t += P;
  return true;
}

// Rule for a parameter of an intersection: into [lo, hi], or with the
// nearer-end switch to the end nearer around the circle.
bool IntoRange(double& t, double lo, double hi, double P) {
  if (!qor::prim::NewCircleExtremities()) {
    if (!ReducePeriods(t, lo, P)) return false;
    // After the reduction t is not below lo, so only the upper end needs clamping. With lo = 0, hi
    // = 1 and P = 10, t = 9 becomes 1 although 0 is nearer around the circle.
    if (t > hi) t = hi;
    return true;
  }
  if (!std::isfinite(t) || !std::isfinite(lo) || !(P > 0.0) || !std::isfinite(P)) return false;
  // Whole periods in double: an int would overflow for a far lo.
  double k = std::floor(lo / P);
  // A negative t lies one period lower than the floor assumes, so one more period is added.
  if (t < 0.0) k += 1.0;
  const double t1 = k * P + t;
  if (t1 < lo) {
    const double t2 = t1 + P;
    // Neither t1 nor t1 + P is inside, so the nearer end is taken. With P = 10, lo = 2, hi = 5 and
    // t = 1, the gaps are 6 to hi and 1 to lo, so t becomes 2.
    t = t2 > hi ? (t2 - hi >= lo - t1 ? lo : hi) : t2;
  } else if (t1 > hi) {
    const double t0 = t1 - P;
    // With the same range and t = 9, one period less is -1; the gaps are 4 to hi and 3 to lo, so t
    // becomes 2.
    t = t0 < lo ? (t1 - hi > lo - t0 ? lo : hi) : t0;
  } else {
    t = t1;
  }
  return true;
}

// Compares addresses, so a copy of the default tolerance does not count as the default.
bool IsDefault(const QORTolerance& tol) { return &tol == &QORGetDefaultTolerance(); }

}  // namespace

using qor::prim::EpsgRel;
using qor::prim::EpsilonRel;
using qor::prim::SquareEpsgRel;

QORMathCircle::QORMathCircle(const QORMathPoint& centre, const QORMathVector& d1, const QORMathVector& d2,
                             double radius, double scale, double shift)
    : QORMathCircle() {
  if (Set(centre, d1, d2, radius, scale, shift) != S_OK) qor::prim::ErrorHook();
}

QORMathCircle::~QORMathCircle() = default;

// Radius, scale and shift are stored even when the axes are refused; centre and axes change only
// on success. The axes are normalised here, so their lengths carry no meaning.
HRESULT QORMathCircle::Set(const QORMathPoint& centre, const QORMathVector& d1, const QORMathVector& d2,
                           double radius, double scale, double shift) {
  _Radius = radius;
  _Scale = scale;
  _Shift = shift;
  if (d1.SquareNorm() == 0.0 || d2.SquareNorm() == 0.0) return E_FAIL;
  QORMathVector u = d1, v = d2;
  u.Normalize();
  v.Normalize();
  if (!u.IsOrthogonal(v)) return E_FAIL;
  _First = u;
  _Second = v;
  _Center = centre;
  return S_OK;
}

// Positive for a negative scale too. A scale of 0 gives an infinite value, which ReducePeriods and
// IntoRange refuse.
double QORMathCircle::Period() const {
  const double P = kTwoPi / _Scale;
  return _Scale <= 0.0 ? -P : P;
}

// Lifts the angle from atan2 to a nonnegative one before inverting the angle law: x = 0, y = -1
// gives 3π/2, not -π/2. The result is not yet moved into any parameter range.
double QORMathCircle::ParamOfAngle(double x, double y) const {
  double a = std::atan2(y, x);
  if (a < 0.0) a += kTwoPi;
  return (a - _Shift) / _Scale;
}

QORMathPoint QORMathCircle::EvalPoint(double t) const {
  const double a = t * _Scale + _Shift;
  return _Center + _Radius * (std::cos(a) * _First + std::sin(a) * _Second);
}

bool QORMathCircle::Project(const QORMathPoint& p, double& t) const {
  const QORMathVector w = p - _Center;
  const double x = w * _First, y = w * _Second;
  // Only a point exactly on the axis of the circle has no angle; t is then left untouched.
  if (x == 0.0 && y == 0.0) return false;
  t = ParamOfAngle(x, y);
  return true;
}

bool QORMathCircle::Project(const QORMathPoint& p, QORMathPoint& q) const {
  const QORMathVector w = p - _Center;
  const double x = w * _First, y = w * _Second;
  // The limit grows with the distance from the centre, so a point far up the axis is refused even
  // if rounding leaves small components in the plane.
  const double e = w.Norm() * EpsilonRel();
  if (std::fabs(x) <= e && std::fabs(y) <= e) return false;
  const double a = std::atan2(y, x);
  q = _Center + _Radius * (std::cos(a) * _First + std::sin(a) * _Second);
  return true;
}

bool QORMathCircle::Project(const QORMathPoint& p, QORMathPoint& q, double tolerance) const {
  const QORMathVector w = p - _Center;
  const double x = w * _First, y = w * _Second;
  // Here the limit is an absolute distance from the axis, chosen by the caller.
  if ((x * _First + y * _Second).Norm() <= tolerance) return false;
  const double a = std::atan2(y, x);
  q = _Center + _Radius * (std::cos(a) * _First + std::sin(a) * _Second);
  return true;
}

double QORMathCircle::DistanceMin(QORMathPoint& p, double tMin, double tMax, double& t) const {
  // Every point of the circle is as far from the centre: start from tMin.
  if (!Project(p, t)) t = tMin;
  const double d = p.DistanceTo(EvalPoint(t));
  if (tMin <= t && t <= tMax) return d;
  // With the projected parameter outside the range, the nearer end is chosen; equal distances keep
  // tMin.
  const double d1 = p.DistanceTo(EvalPoint(tMin)), d2 = p.DistanceTo(EvalPoint(tMax));
  double b = 1e12;
  if (d1 < b) b = d1, t = tMin;
  if (d2 < b) {
    t = tMax;
    return d2;
  }
  return b;
}

// Returns how many parameters were written: 2 only when the point matches both ends, as at the
// seam of a full circle, so params needs room for two.
int QORMathCircle::GetParam(const QORMathPoint& p, double tMin, double tMax, double tolerance,
                            const QORTolerance& tol, double* params) const {
  if (!params) qor::prim::RaiseNull("Mathematics\\YN000MAT.m\\src\\QORMathCircle", __LINE__);
  const QORMathPoint A = EvalPoint(tMin), B = EvalPoint(tMax);
  const double s = IsDefault(tol) ? QORMathDebugScale() : tol.GetScale();
  const double tau = std::fmin(tolerance, 100.0 * EpsgRel() * s);
  // Positive when p lies beyond E in the direction of growing t; multiplying by _Scale gives the
  // right sign for a circle run backwards.
  const auto ahead = [&](const QORMathPoint& E) {
    const QORMathVector r = E - _Center, q = p - E;
    return ((r * _First) * (q * _Second) - (r * _Second) * (q * _First)) * _Scale;
  };
  const double tol2 = tolerance * tolerance;
  // An end is taken only when p is close to it and not clearly inside the arc. For a unit circle
  // at the origin starting at t = 0, p = (1, 0.05) gives 0.05; if that exceeds tau, the exact
  // parameter is computed below.
  const bool atStart = (A - p).SquareNorm() < tol2 && ahead(A) <= tau;
  const bool atEnd = (B - p).SquareNorm() < tol2 && ahead(B) >= -tau;
  if (atStart) {
    params[0] = tMin;
    if (!atEnd) return 1;
    params[1] = tMax;
    return 2;
  }
  if (atEnd) {
    params[0] = tMax;
    return 1;
  }
  const QORMathVector w = p - _Center;
  const double x = w * _First, y = w * _Second;
  const double e = EpsgRel() * _Radius;
  // Too close to the centre for the angle to mean anything.
  if (std::fabs(x) < e && std::fabs(y) < e) return 0;
  double t = (std::atan2(y, x) - _Shift) / _Scale;
  if (!ReducePeriods(t, tMin, Period())) return 0;
  if (t < tMin || t > tMax) return 0;
  // Written before the distance test, so params[0] may change even when the result is 0.
  params[0] = t;
  return EvalPoint(t).SquareDistanceTo(p) < tol2 ? 1 : 0;
}

int QORMathCircle::GetParam(const QORMathPoint& p, double* params, double tolerance, double tMin,
                            double tMax) const {
  return GetParam(p, tMin, tMax, tolerance, QORGetDefaultTolerance(), params);
}

// Finds candidate points from the geometry, then tests them on both circles. The output arrays
// need room for two values each, and equal indices belong to the same point.
int QORMathCircle::Intersect(const QORMathCircle& other, double minOther, double maxOther, double minThis,
                             double maxThis, double tolerance, double* tOther, double* tThis) const {
  if (!tOther || !tThis) qor::prim::RaiseNull("Mathematics\\YN000MAT.m\\src\\QORMathCircle", __LINE__);
  const QORMathCircle& B = other;
  const QORMathVector w = _Center - B._Center;
  const double delta = w.Norm();
  const QORMathVector nA = _First ^ _Second, nB = B._First ^ B._Second;
  const QORMathVector m = nB ^ nA;
  const double mm = m.SquareNorm();
  const double rA = _Radius, rB = B._Radius;
  QORMathPoint Q[2];
  int n = 0;
  // The squared sine between the normals is tiny, so the planes are parallel. Whether they
  // coincide is left to the final distance test.
  if (mm < EpsgRel()) {
    if (delta <= EpsilonRel()) return 0;
    const double sum = rA + rB;
    // Circles touching from outside within the tolerance give a single point on the line of
    // centres: radii 2 and 3 at distance 5 give B._Center + 0.6 * w.
    if (sum + tolerance > delta && delta > sum - tolerance) {
      Q[n++] = B._Center + (rB / delta) * w;
    } else {
      // k is the fraction of w at which the common chord crosses it. Two radii of 5 at distance 6
      // give k = 0.5 and h2 = 25 - 9 = 16, so the points lie 3 along w and 4 to either side.
      const double k = ((rB * rB - rA * rA) / (delta * delta) + 1.0) / 2.0;
      double h2 = rB * rB - k * k * delta * delta;
      // A negative h2 means the circles do not reach each other; the point on the line of centres
      // is still tried and the distance test decides.
      const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
      const QORMathVector side = (h / delta) * (nB ^ w);
      Q[n++] = B._Center + k * w + side;
      Q[n++] = B._Center + k * w - side;
    }
  } else {
    const double g = w * nA;
    // The candidates are where this circle's plane cuts circle B. With perpendicular planes, rB =
    // 5 and g = 3, the base is 3 from B's centre and r is 4; a negative x means the plane misses
    // B.
    const double x = (rB * rB - nA.SquareNorm() * g * g / mm) / mm;
    if (x < 0.0) return 0;
    const double r = std::sqrt(x);
    const QORMathPoint base = B._Center + ((m ^ nB) * g) / mm;
    Q[n++] = base + r * m;
    if (!(r < EpsilonRel())) Q[n++] = base - r * m;
  }
  const double PA = Period(), PB = B.Period(), tol2 = tolerance * tolerance;
  int found = 0;
  for (int i = 0; i < n; ++i) {
    const QORMathVector qb = Q[i] - B._Center, qa = Q[i] - _Center;
    double tb = B.ParamOfAngle(qb * B._First, qb * B._Second);
    double ta = ParamOfAngle(qa * _First, qa * _Second);
    if (!IntoRange(tb, minOther, maxOther, PB) || !IntoRange(ta, minThis, maxThis, PA)) continue;
    // IntoRange may have moved either parameter to an end, so closeness is checked again between
    // the points the final parameters give.
    if (B.EvalPoint(tb).SquareDistanceTo(EvalPoint(ta)) < tol2) {
      tOther[found] = tb;
      tThis[found] = ta;
      ++found;
    }
  }
  return found;
}

int QORMathCircle::Intersect(const QORMathLine& line, double minLine, double maxLine, double minThis,
                             double maxThis, double tolerance, const QORTolerance& tol, double* tLine,
                             double* tThis) const {
  if (!tLine || !tThis) qor::prim::RaiseNull("Mathematics\\YN000MAT.m\\src\\QORMathCircle", __LINE__);
  const bool byDefault = IsDefault(tol);
  const double s = byDefault ? QORMathDebugScale() : tol.GetScale();
  const double q = byDefault ? 1.0 : s;
  const double sigma = line.GetScale();
  // Results are divided by sigma at the end, so a line with a vanishing scale is refused.
  if (sigma < EpsilonRel() * s) return 0;
  QORMathPoint o;
  QORMathVector d;
  line.GetOrigin(o);
  line.GetDirection(d);
  const QORMathVector n = _First ^ _Second;
  const double u0 = (_Center - o) * d;
  // F is the foot of the perpendicular from the centre; the offsets are lengths along d measured
  // from it.
  const QORMathPoint F = o + u0 * d;
  double offsets[2];
  int count = 0;
  // The line is perpendicular to the circle's plane and pierces it at F, the only candidate.
  if ((n ^ d).SquareNorm() < SquareEpsgRel()) {
    offsets[count++] = 0.0;
  } else {
    const QORMathVector g = _Center - F;
    const double nd = n * d;
    if (std::fabs(nd) < (g.Norm() / q + 1.0) * EpsgRel()) {
      const double gn = g * n;
      // The line runs parallel to the plane, so this is the squared radius less the squared
      // in-plane distance to the line: radius 5 and distance 3 give 16 and offsets of 4 and -4. If
      // it is not positive, the nearest point F is tried.
      const double radicand = gn * gn - g.SquareNorm() + _Radius * _Radius;
      if (radicand > 0.0) {
        offsets[count++] = std::sqrt(radicand);
        offsets[count++] = -std::sqrt(radicand);
      } else {
        offsets[count++] = 0.0;
      }
    } else {
      // A slanted line meets the plane of the circle in one point, at this length from F.
      offsets[count++] = (g * n) / nd;
    }
  }
  // The line's range turned into lengths from F, so offsets can be clamped directly.
  const double lo = sigma * minLine - u0, hi = sigma * maxLine - u0;
  const double P = Period(), tol2 = tolerance * tolerance;
  int found = 0;
  for (int i = 0; i < count; ++i) {
    double off = offsets[i];
    if (off < lo)
      off = lo;
    else if (off > hi)
      off = hi;
    const QORMathPoint X = F + off * d;
    const QORMathVector w = X - _Center;
    double t = ParamOfAngle(w * _First, w * _Second);
    if (!IntoRange(t, minThis, maxThis, P)) continue;
    if (X.SquareDistanceTo(EvalPoint(t)) < tol2) {
      // Back from a length to the line's parameter: off = 1, u0 = 3 and sigma = 2 give 2.
      tLine[found] = (off + u0) / sigma;
      tThis[found] = t;
      ++found;
    }
  }
  return found;
}

int QORMathCircle::Intersect(const QORMathLine& line, double minLine, double maxLine, double minThis,
                             double maxThis, double tolerance, double* tLine, double* tThis) const {
  return Intersect(line, minLine, maxLine, minThis, maxThis, tolerance, QORGetDefaultTolerance(), tLine, tThis);
}

int Intersect(const QORMathCircle& C1, const QORMathCircle& C2, double min1, double max1, double min2, double max2,
              double tolerance, double* t1, double* t2) {
  // The member takes the other circle's range and results first, so calling it on C2 keeps min1,
  // max1 and t1 with C1.
  return C2.Intersect(C1, min1, max1, min2, max2, tolerance, t1, t2);
}

int Intersect(const QORMathLine& L, const QORMathCircle& C, double minL, double maxL, double minC, double maxC,
              double tolerance, double* tL, double* tC) {
  return C.Intersect(L, minL, maxL, minC, maxC, tolerance, tL, tC);
}
