// Planar points, vectors and directions. The plane code reads the default
// tolerance at every call.
#include "QORMathematics/QORMathPoint2D.h"

#include <cmath>

#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {
constexpr const char* kPoint2DSource = "Mathematics\\YN000M2D.m\\src\\QORMathPoint2D";
}

// Constant initialisation makes these three usable from the static initialisers of other files,
// whatever order those run in.
constinit const QORMathPoint2D QORMathO2D(0.0, 0.0);
constinit const QORMathDirection2D QORMathI2D(1.0, 0.0);
constinit const QORMathDirection2D QORMathJ2D(0.0, 1.0);

void QORMathPoint2D::GetCoord(double* c) const {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  c[0] = x, c[1] = y;
}

double QORMathPoint2D::DistanceTo(const QORMathPoint2D& p) const { return std::sqrt(SquareDistanceTo(p)); }

QORMathVector2D::QORMathVector2D(const double* c) {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  x = c[0], y = c[1];
}

void QORMathVector2D::GetCoord(double* c) const {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  c[0] = x, c[1] = y;
}

void QORMathVector2D::SetCoord(const double* c) {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  x = c[0], y = c[1];
}

double QORMathVector2D::Norm() const {
  const double s = x * x + y * y;
  return s == 1.0 ? 1.0 : std::sqrt(s);
}

void QORMathVector2D::Normalize() {
  const double e2 = QORGetDefaultTolerance().SquareEpsilonForRelativeTest();
  const double s = x * x + y * y;
  // A vector already close to unit length is left alone, so repeated calls do not drift. A zero
  // vector stays zero, and callers such as SetDirections of the frame have to catch it themselves.
  if (std::fabs(s - 1.0) < e2 || s == 0.0) return;
  const double k = 1.0 / std::sqrt(s);
  x *= k, y *= k;
}

double QORMathVector2D::GetAngleTo(const QORMathVector2D& v) const {
  // A zero vector has no direction; the angle is then given as 0.
  if (*this * *this == 0.0 || v * v == 0.0) return 0.0;
  return std::atan2(*this ^ v, *this * v);
}

// Converts the radians of GetAngleTo to degrees, pi / 2 to 90.
double QORMathVector2D::AngleTo(const QORMathVector2D& v) const { return GetAngleTo(v) * 57.29577951308232; }

namespace {
// Tells whether one vector is tiny, either in itself or next to the other. It also hands back both
// square norms and the dot product, which the two callers go on to use.
bool Negligible2D(const QORMathVector2D& u, const QORMathVector2D& v, double e2, double& a, double& b, double& d) {
  a = u.SquareNorm();
  b = v.SquareNorm();
  d = u * v;
  return e2 >= a || e2 >= b || e2 * b > a || e2 * a > b;
}
}  // namespace

unsigned char QORMathVector2D::IsOrthogonal(const QORMathVector2D& v) const {
  const QORTolerance& tol = QORGetDefaultTolerance();
  double a, b, d;
  // A negligible vector counts as orthogonal here and as parallel in IsParallel, so neither answer
  // shows that the vectors have any length.
  if (Negligible2D(*this, v, tol.SquareEpsilonForRelativeTest(), a, b, d)) return 1;
  // Compares the squared cosine with the threshold, multiplied out so that no root or division is
  // needed.
  return (b * a) * tol.EpsilonForRelativeTest() >= d * d ? 1 : 0;
}

unsigned char QORMathVector2D::IsParallel(const QORMathVector2D& v) const {
  const QORTolerance& tol = QORGetDefaultTolerance();
  double a, b, d;
  if (Negligible2D(*this, v, tol.SquareEpsilonForRelativeTest(), a, b, d)) return 1;
  const double e = tol.EpsilonForRelativeTest();
  // The dot product enters squared, so opposite vectors are parallel too.
  return d * d >= (1.0 - (e + e)) * (b * a) ? 1 : 0;
}

// Looser than IsParallel, as it works with the square root of the epsilon. It has no test for
// negligible vectors, but a zero vector still gives 1, through 0 >= 0.
unsigned char OldIsParallel(const QORMathVector2D& u, const QORMathVector2D& v) {
  const double e = QORGetDefaultTolerance().SqrtEpsilonForRelativeTest();
  const double d = u * v;
  return d * d >= (v.SquareNorm() * u.SquareNorm()) * (1.0 - (e + e)) ? 1 : 0;
}

// ---- direction

void QORMathDirection2D::Normalize() {
  const double n = std::sqrt(x * x + y * y);
  // A direction must have unit length, so zero input falls back to the x axis instead of dividing
  // by zero.
  if (n == 0.0) {
    x = 1.0, y = 0.0;
    return;
  }
  x /= n, y /= n;
}

QORMathDirection2D::QORMathDirection2D(const QORMathVector2D& v) {
  const double n = v.Norm();
  if (n == 0.0) {
    x = 1.0, y = 0.0;
    return;
  }
  x = v.GetX() / n, y = v.GetY() / n;
}

void QORMathDirection2D::SetCoord(double ix, double iy) {
  x = ix, y = iy;
  Normalize();
}

void QORMathDirection2D::SetCoord(const double* c) {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  SetCoord(c[0], c[1]);
}

// Normalising changes both coordinates, so SetX and SetY in turn do not equal SetCoord: from (1,
// 0), SetX(3) leaves (1, 0), and SetY(4) then gives (1, 4) / sqrt(17), not (0.6, 0.8).
void QORMathDirection2D::SetX(double v) {
  x = v;
  Normalize();
}

void QORMathDirection2D::SetY(double v) {
  y = v;
  Normalize();
}

void QORMathDirection2D::GetCoord(double* c) const {
  if (!c) qor::prim::RaiseNull(kPoint2DSource, __LINE__);
  c[0] = x, c[1] = y;
}
