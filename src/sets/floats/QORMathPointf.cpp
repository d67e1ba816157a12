/*
 * Implements single-precision points, vectors and directions in space, with conversions from and
 * to the double types. Lengths and distances sum their squares in float and take the root in
 * double. Directions made from float input are normalised on construction, while those taken from
 * a double direction are just rounded; the way back to double normalises again.
 */
#include "QORMathematics/QORMathPointf.h"

#include <math.h>

#include <cmath>

#include "QORMathematics/QORMathTools.h"
#include "sets/floats/QORFloatMath.h"

constinit const QORMathPointf QORMathOf(0.0f, 0.0f, 0.0f);
constinit const QORMathVectorf QORMathNullVectorf(0.0f, 0.0f, 0.0f);
constinit const QORMathVectorf QORMathVectorIf(1.0f, 0.0f, 0.0f);
constinit const QORMathVectorf QORMathVectorJf(0.0f, 1.0f, 0.0f);
constinit const QORMathVectorf QORMathVectorKf(0.0f, 0.0f, 1.0f);

using qor::floats::Root;

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

QORMathPointf::QORMathPointf(const QORMathPoint& p)
    : x(static_cast<float>(p.GetX())), y(static_cast<float>(p.GetY())), z(static_cast<float>(p.GetZ())) {}

float QORMathPointf::DistanceTo(const QORMathPointf& o) const {
  const float dx = o.x - x, dy = o.y - y, dz = o.z - z;
  return Root(dx * dx + dy * dy + dz * dz);
}

float QORMathPointf::DistanceL1To(const QORMathPointf& o) const {
  return std::fabs(o.x - x) + std::fabs(o.y - y) + std::fabs(o.z - z);
}

void QORMathPointf::GetMaximum(const QORMathPointf& o) {
  if (o.x > x) x = o.x;
  if (o.y > y) y = o.y;
  if (o.z > z) z = o.z;
}

void QORMathPointf::GetMinimum(const QORMathPointf& o) {
  if (o.x < x) x = o.x;
  if (o.y < y) y = o.y;
  if (o.z < z) z = o.z;
}

void QORMathPointf::GetValue(QORMathPoint& p) const { p.SetCoord(x, y, z); }

void QORMathPointf::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y, z}, " )"); }

QORMathVectorf::QORMathVectorf(const QORMathVector& v)
    : x(static_cast<float>(v.GetX())), y(static_cast<float>(v.GetY())), z(static_cast<float>(v.GetZ())) {}

float QORMathVectorf::Norm() const { return Root(x * x + y * y + z * z); }

// A null vector does not stay null: it becomes (1, 0, 0).
void QORMathVectorf::Normalize() { qor::floats::Normalize({&x, &y, &z}); }

// The first argument of atan2f is a length and so not negative, which keeps the angle between 0
// and pi. It carries no sign; the overload with a reference vector tells the two senses apart.
double QORMathVectorf::AngleTo(const QORMathVectorf& b) const {
  if (Norm() == 0.0f || b.Norm() == 0.0f) return 0.0;
  const QORMathVectorf c = *this ^ b;
  return ::atan2f(c.Norm(), *this * b);
}

// Here r decides the sense of rotation. When the product c and r have a positive dot product the
// angle is theta itself, otherwise it is counted the other way round: theta = pi/2 with r opposite
// to c gives 3*pi/2.
double QORMathVectorf::AngleTo(const QORMathVectorf& b, const QORMathVectorf& r) const {
  if (Norm() == 0.0f || b.Norm() == 0.0f) return 0.0;
  const QORMathVectorf c = *this ^ b;
  const double theta = ::atan2f(c.Norm(), *this * b);
  return c * r > 0.0f ? theta : kTwoPi - theta;
}

void QORMathVectorf::GetValue(QORMathVector& v) const { v.SetCoord(x, y, z); }

void QORMathVectorf::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y, z}, " )"); }

// An exact (1, 0, 0) is already of unit length and skips the root and the scaling.
QORMathDirectionf::QORMathDirectionf(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {
  if (!(x == 1.0f && y == 0.0f && z == 0.0f)) qor::floats::Normalize({&x, &y, &z});
}

QORMathDirectionf::QORMathDirectionf(const float* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {
  qor::floats::Normalize({&x, &y, &z});
}

QORMathDirectionf::QORMathDirectionf(const QORMathVectorf& v) : x(v.x), y(v.y), z(v.z) { qor::floats::Normalize({&x, &y, &z}); }

QORMathDirectionf::QORMathDirectionf(const QORMathPointf& a, const QORMathPointf& b)
    : x(b.x - a.x), y(b.y - a.y), z(b.z - a.z) {
  qor::floats::Normalize({&x, &y, &z});
}

QORMathDirectionf::QORMathDirectionf(const QORMathDirection& d)
    : x(static_cast<float>(d.GetX())), y(static_cast<float>(d.GetY())), z(static_cast<float>(d.GetZ())) {}

void QORMathDirectionf::Normalize() { qor::floats::Normalize({&x, &y, &z}); }

// A float direction has unit length only to float accuracy, so the widened coordinates are
// normalised again in double. A null direction yields (1, 0, 0), the same fallback as in the float
// rules, and a squared length of exactly 1 is passed on unchanged.
void QORMathDirectionf::GetValue(QORMathDirection& d) const {
  double dx = x, dy = y, dz = z;
  const double s = dx * dx + dy * dy + dz * dz;
  if (s == 0.0) {
    dx = 1.0, dy = 0.0, dz = 0.0;
  } else if (s != 1.0) {
    const double k = 1.0 / std::sqrt(s);
    dx *= k, dy *= k, dz *= k;
  }
  d.SetCoord(dx, dy, dz);
}

void QORMathDirectionf::Dump(std::ostream* os) const { qor::floats::Dump(os, {x, y, z}, " )"); }

// Lives with the float types: the primitives' tools cannot see them.
void QORMathTools::SetNormalizedDirectionf(float x, float y, float z, QORMathDirectionf& d) {
  // Stores the values as given, so the caller must supply a unit vector.
  d.x = x, d.y = y, d.z = z;
}
