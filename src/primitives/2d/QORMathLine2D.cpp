// The planar line.
#include "QORMathematics/QORMathLine2D.h"

#include <cmath>

#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {
constexpr const char* kLine2DSource = "Mathematics\\YN000M2D.m\\src\\QORMathLine2D";
}

// Takes the direction's coordinates as they are, without normalising, so the scale is 1.
QORMathLine2D::QORMathLine2D(const QORMathPoint2D& o, const QORMathDirection2D& d)
    : _D(d.GetX(), d.GetY()), _O(o), _Scale(1.0) {}

QORMathLine2D::QORMathLine2D(const QORMathPoint2D& p1, const QORMathPoint2D& p2) : QORMathLine2D() {
  if (Set(p1, p2) != S_OK) qor::prim::RaiseMathInput(0x20004, kLine2DSource, 255);
}

QORMathLine2D::QORMathLine2D(const QORMathPoint2D& o, const QORMathVector2D& v) : QORMathLine2D() {
  if (Set(o, v) != S_OK) qor::prim::RaiseMathInput(0x20004, kLine2DSource, 243);
}

// Splits w into a unit direction and its length: (3, 4) gives (0.6, 0.8) and scale 5. On failure
// both keep their old values.
HRESULT QORMathLine2D::SetFromVector(const QORMathVector2D& w) {
  const double n = w.Norm();
  // Also refuses NaN: the line must keep a usable scale.
  if (!(n > 0)) return E_FAIL;
  QORMathVector2D d = w;
  d.Normalize();
  _D = d;
  _Scale = n;
  return S_OK;
}

HRESULT QORMathLine2D::Set(const QORMathPoint2D& p1, const QORMathPoint2D& p2) {
  // The origin is replaced before the vector is tested, so after E_FAIL the line has the new
  // origin and its old direction.
  _O = p1;
  return SetFromVector(p2 - p1);
}

HRESULT QORMathLine2D::Set(const QORMathPoint2D& o, const QORMathVector2D& v) {
  _O = o;
  return SetFromVector(v);
}

HRESULT QORMathLine2D::SetVector(const QORMathVector2D& v) { return SetFromVector(v); }

unsigned char QORMathLine2D::SetDirection(const QORMathVector2D& v) {
  if (SetFromVector(v) != S_OK) qor::prim::RaiseMathInput(0x20004, kLine2DSource, 266);
  return 1;
}

// The scale stays positive: a negative L turns the direction round instead, so -2 on (1, 0) gives
// (-1, 0) with scale 2. Zero and NaN return 0 and change nothing.
unsigned char QORMathLine2D::SetScale(double L) {
  if (L > 0) {
    _Scale = L;
  } else if (L < 0) {
    _Scale = -L;
    _D = -_D;
  } else {
    return 0;
  }
  return 1;
}

void QORMathLine2D::SetLength(double L) {
  if (!SetScale(L)) qor::prim::RaiseMathInput(0x20004, kLine2DSource, 306);
}

double QORMathLine2D::DistanceTo(const QORMathPoint2D& p) const {
  const QORMathVector2D w = _O - p;
  // The cross product with a unit direction is the distance itself, so the scale plays no part.
  return std::fabs(w.GetY() * _D.GetX() - w.GetX() * _D.GetY());
}

// Returns 1 for a crossing, 2 for the same line and 0 for parallel lines apart. On a crossing u
// belongs to other and t to this line, both in units of the scaled direction.
int QORMathLine2D::Intersect(const QORMathLine2D& other, double& u, double& t) const {
  const QORTolerance& tol = QORGetDefaultTolerance();
  const QORMathVector2D a = _Scale * _D, b = other._Scale * other._D;
  const QORMathVector2D delta = _O - other._O;
  const double k = b.GetX() * a.GetY() - b.GetY() * a.GetX();
  u = t = 0.0;
  // k is the product of both scales and the sine of the angle, so this compares the sine alone
  // with the threshold.
  if (std::fabs(_Scale * other._Scale) * tol.EpsgForRelativeTest() > std::fabs(k)) {
    const double ox = other._O.GetX(), oy = other._O.GetY(), tx = _O.GetX(), ty = _O.GetY();
    double R = std::sqrt(ox * ox + oy * oy + tx * tx + ty * ty);
    // Rounding in the offset grows with the distance of the origins from (0, 0), and so does the
    // tolerance, with a floor of 1.
    if (!(R > 1.0)) R = 1.0;
    const double off = std::fabs(delta.GetX() * _D.GetY() - delta.GetY() * _D.GetX());
    return off < std::fabs((_Scale + other._Scale) * R) * tol.EpsilonForRelativeTest() ? 2 : 0;
  }
  // Solves other._O + u * b = _O + t * a. For this line from (0, 0) along (1, 0) and other from
  // (3, -1) along (0, 2), k = -2, u = 0.5 and t = 3: both reach (3, 0).
  u = (delta.GetX() * a.GetY() - delta.GetY() * a.GetX()) / k;
  t = (delta.GetX() * b.GetY() - delta.GetY() * b.GetX()) / k;
  return 1;
}

double Distance(const QORMathPoint2D& p, const QORMathLine2D& L) { return L.DistanceTo(p); }

QORMathPoint2D Projection(const QORMathPoint2D& p, const QORMathLine2D& L) {
  QORMathPoint2D foot;
  L.Project(p, foot);
  return foot;
}

double Projection(const QORMathPoint2D& p, const QORMathLine2D& L, double& t) {
  L.Project(p, t);
  return t;
}

int Intersect(const QORMathLine2D& L1, const QORMathLine2D& L2, double& t1, double& t2) {
  // The member gives its first parameter to its argument, so L2 is asked about L1 to keep t1 with
  // L1 and t2 with L2.
  return L2.Intersect(L1, t1, t2);
}
