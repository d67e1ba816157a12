/*
 * Implements single-precision planar points, vectors and directions on top of the shared float
 * rules. Sums of squares are formed in float and only the root is taken in double. Directions
 * built from float input are scaled to unit length at once, and a null one becomes (1, 0).
 */
#include "QORMathematics/QORMathPoint2Df.h"

#include <math.h>

#include <cmath>

#include "sets/floats/QORFloatMath.h"

// Constant initialisation makes these usable from the static initialisers of other source files.
constinit const QORMathVector2Df QORMathNullVector2Df(0.0f, 0.0f);
constinit const QORMathVector2Df QORMathVectorX(1.0f, 0.0f);
constinit const QORMathVector2Df QORMathVectorY(0.0f, 1.0f);

using qor::floats::Root;

QORMathPoint2Df::QORMathPoint2Df(const QORMathPoint2D& p)
    : x(static_cast<float>(p.GetX())), y(static_cast<float>(p.GetY())) {}

float QORMathPoint2Df::DistanceTo(const QORMathPoint2Df& o) const {
  const float dx = o.x - x, dy = o.y - y;
  return Root(dx * dx + dy * dy);
}

float QORMathPoint2Df::DistanceL1To(const QORMathPoint2Df& o) const { return std::fabs(o.x - x) + std::fabs(o.y - y); }

// Works per coordinate and in place: (1, 5) against (3, 2) becomes (3, 5), which need not be
// either point.
void QORMathPoint2Df::GetMaximum(const QORMathPoint2Df& o) {
  if (o.x > x) x = o.x;
  if (o.y > y) y = o.y;
}

void QORMathPoint2Df::GetMinimum(const QORMathPoint2Df& o) {
  if (o.x < x) x = o.x;
  if (o.y < y) y = o.y;
}

void QORMathPoint2Df::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y}, " ) "); }

QORMathVector2Df::QORMathVector2Df(const QORMathVector2D& v)
    : x(static_cast<float>(v.GetX())), y(static_cast<float>(v.GetY())) {}

float QORMathVector2Df::Norm() const { return Root(x * x + y * y); }

void QORMathVector2Df::Normalize() { qor::floats::Normalize({&x, &y}); }

// A null vector has no direction, so the angle is defined as 0. Otherwise atan2f gives a signed
// result from -pi to pi, with float accuracy despite the double return type.
double QORMathVector2Df::AngleTo(const QORMathVector2Df& b) const {
  if (Norm() == 0.0f || b.Norm() == 0.0f) return 0.0;
  return ::atan2f(*this ^ b, *this * b);
}

void QORMathVector2Df::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y}, " ) "); }

QORMathDirection2Df::QORMathDirection2Df(float ix, float iy) : x(ix), y(iy) { Normalize(); }

QORMathDirection2Df::QORMathDirection2Df(const float* xy) : x(xy[0]), y(xy[1]) { Normalize(); }

QORMathDirection2Df::QORMathDirection2Df(const QORMathVector2Df& v) : x(v.x), y(v.y) { Normalize(); }

// Points from a to b; coincident points give (1, 0).
QORMathDirection2Df::QORMathDirection2Df(const QORMathPoint2Df& a, const QORMathPoint2Df& b)
    : x(b.x - a.x), y(b.y - a.y) {
  Normalize();
}

QORMathDirection2Df::QORMathDirection2Df(const QORMathDirection2Df& d) : x(d.x), y(d.y) { Normalize(); }

// Only rounds the double coordinates, with no second normalisation, so the length may differ from
// 1 by float rounding.
QORMathDirection2Df::QORMathDirection2Df(const QORMathDirection2D& d)
    : x(static_cast<float>(d.GetX())), y(static_cast<float>(d.GetY())) {}

void QORMathDirection2Df::Normalize() { qor::floats::Normalize({&x, &y}); }

void QORMathDirection2Df::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y}, " ) "); }
