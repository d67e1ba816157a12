// The planar circle arc through three points.
#include "QORMathematics/QORMathCircleArc2D.h"

#include <cmath>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {

constexpr const char* kArc2DSource = "Mathematics\\YN000M2D.m\\src\\QORMathCircleArc2D";

double PositiveAngle(const QORMathVector2D& v) {
  double a = std::atan2(v.GetY(), v.GetX());
  if (a < 0) {
    a += QOR2PI;
    // A tiny negative angle rounds up to 2 pi: keep angles below 2 pi.
    if (a >= QOR2PI) a = 0.0;
  }
  return a;
}

}  // namespace

QORMathCircleArc2D::QORMathCircleArc2D(const QORMathPoint2D& p1, const QORMathPoint2D& p2, const QORMathPoint2D& p3) {
  if (Set(p1, p2, p3) == S_OK) return;
  const double m = QORMathDebugScale();
  const double e2 = QORGetDefaultTolerance().SquareEpsilonForRelativeTest();
  // Set does not say why it failed, so the distances are measured again to choose between
  // coinciding points and the other cases.
  const bool same = m * m * e2 > p1.SquareDistanceTo(p2) || m * m * e2 > p2.SquareDistanceTo(p3);
  qor::prim::RaiseMathInput(same ? 0x2000e : 0x20003, kArc2DSource, 298);
}

HRESULT QORMathCircleArc2D::Set(const QORMathPoint2D& p1, const QORMathPoint2D& p2, const QORMathPoint2D& p3) {
  return Set(QORGetDefaultTolerance(), p1, p2, p3);
}

HRESULT QORMathCircleArc2D::Set(const QORTolerance& tol, const QORMathPoint2D& p1, const QORMathPoint2D& p2,
                                const QORMathPoint2D& p3) {
  // Set first, so that each failing return leaves an empty arc.
  _Empty = 1;
  const double eg = tol.EpsgForRelativeTest(), e = tol.EpsilonForRelativeTest();
  const double e2 = tol.SquareEpsilonForRelativeTest();
  // The default tolerance is recognised by its address and takes the debug scale; another
  // tolerance object brings its own.
  const double m = &tol == &QORGetDefaultTolerance() ? QORMathDebugScale() : tol.GetScale();

  const QORMathVector2D w = p2 - p1;
  const double L = w.Norm();
  // Besides refusing coinciding neighbours, this guards the division by L just below.
  if (m * e > L || m * m * e2 > p2.SquareDistanceTo(p3)) return E_FAIL;
  const QORMathVector2D u = w / L, n(-u.GetY(), u.GetX());
  const QORMathVector2D r = p3 - p1;
  // Coordinates of p3 in the frame with origin p1 and first axis towards p2.
  const double alpha = r * u, beta = r * n;
  const double T = (L + m) * eg;

  // p3 falls on p1: the result is a full circle with p1 and p2 as opposite ends. For p1 = (0, 0)
  // and p2 = (2, 0) the centre is (1, 0), the radius 1, and the range starts at pi, where p1 lies.
  if (T * T > alpha * alpha + beta * beta) {
    _Center = ((p1 + p2 * 2.0) + p3) * 0.25;
    _Radius = (p2 - _Center).Norm();
    _Start = std::atan2(u.GetY(), u.GetX()) + QORPI;
    // atan2 of (-1, +0) is pi: keep the start below 2 pi.
    if (_Start >= QOR2PI) _Start -= QOR2PI;
    _End = _Start + QOR2PI;
  } else {
    // Three points in line have no circle, and beta is a divisor in the next step.
    if (T * T > beta * beta) return E_FAIL;
    // Signed distance of the centre from the middle of p1 p2, along n, that makes p3 as far away
    // as p1. With (0, 0), (2, 0) and (1, 1), gamma is 0 and the centre (1, 0).
    const double gamma = ((alpha * alpha + beta * beta) - alpha * L) / 2 / beta;
    _Radius = std::sqrt(gamma * gamma + (L / 2) * (L / 2));
    _Center = (p1 + (L / 2) * u) + gamma * n;
    const double t1 = PositiveAngle(p1 - _Center), t2 = PositiveAngle(p2 - _Center);
    const double t3 = PositiveAngle(p3 - _Center);
    const double lo = t1 < t3 ? t1 : t3, hi = t1 < t3 ? t3 : t1;
    // Of the two arcs between p1 and p3, the one through p2 is kept. In the same example the
    // angles are pi, 0 and pi / 2; 0 lies outside pi / 2..pi, so the range becomes pi..5 pi / 2.
    // The start may thus belong to p3.
    if (lo <= t2 && t2 <= hi) {
      _Start = lo, _End = hi;
    } else {
      _Start = hi, _End = lo + QOR2PI;
    }
  }
  _Empty = 0;
  return S_OK;
}

int QORMathVectorsToAngles(const QORMathVector2D& a, const QORMathVector2D& m, const QORMathVector2D& b, double& start,
                           double& end, short& sense) {
  const double e = QORGetDefaultTolerance().EpsilonForRelativeTest();
  const double alpha = PositiveAngle(a);
  // Both angles are lifted to alpha or above, so their order tells which is met first when turning
  // counterclockwise from a.
  double mu = std::atan2(m.GetY(), m.GetX()), beta = std::atan2(b.GetY(), b.GetX());
  while (mu < alpha) mu += QOR2PI;
  while (beta < alpha) beta += QOR2PI;
  if (std::fabs(alpha - beta) < e) {
    start = alpha, end = alpha + QOR2PI, sense = 1;
    return 1;
  }
  // A middle direction on one of the ends cannot settle the turn: sense 0, result 2.
  if (std::fabs(alpha - mu) < e || std::fabs(beta - mu) < e) {
    start = alpha, end = beta, sense = 0;
    return 2;
  }
  if (beta > mu) {
    start = alpha, end = beta, sense = 1;
    return 0;
  }
  // The turn is clockwise, but the range is still given rising, from b to a. With a at 0, m at 270
  // and b at 90 degrees the result is 90..360 with sense -1.
  if (beta >= QOR2PI) beta -= QOR2PI;
  end = alpha;
  if (beta > alpha) end += QOR2PI;
  start = beta, sense = -1;
  return 0;
}
