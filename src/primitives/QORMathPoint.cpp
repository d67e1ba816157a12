// Points, vectors, directions and the exported constants.
#include "QORMathematics/QORMathPoint.h"

#include <cfloat>
#include <cmath>

#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

namespace {
// Supplies the numeric constants and the coordinate, distance, angle and normalisation code of
// points, vectors and directions. Distances are compared as squares and rooted once at the end,
// and the angle tests between vectors likewise work on squared quantities. Vectors may be null and
// stay so when normalised. Directions must have unit length, so their setters rescale after
// storing or compute unit coordinates directly, with a fallback for null input.
constexpr const char* kPointSource = "Mathematics\\YN000MAT.m\\src\\QORMathPoint";
constexpr double kRadianToDegree = 57.29577951308232;
}  // namespace

// Every constant is fixed at compile time, so it is usable from any
// initialiser, whatever the load order.
constinit const double QORPI = 3.141592653589793;
constinit const double QOR2PI = 6.283185307179586;
constinit const double QOR3PI = 9.42477796076938;
constinit const double QORPIBY2 = 1.5707963267948966;
constinit const double QOR3PIBY2 = 4.71238898038469;
constinit const double QORPIBY4 = 0.7853981633974483;
constinit const double QOR3PIBY4 = 2.356194490192345;
constinit const double QORINVPI = 0.3183098861837907;
constinit const double QORINV2PI = 0.15915494309189535;
constinit const double QORSQRT2 = 1.4142135623730951;
constinit const double QORINVSQRT2 = 0.7071067811865476;
constinit const double QORSQRT3 = 1.7320508075688772;
constinit const double QORINVSQRT3 = 0.5773502691896257;
constinit const double QORRadianToDegree = kRadianToDegree;
constinit const double QORDegreeToRadian = 0.017453292519943295;
// The tolerances come in matching sets: compare lengths with the plain value and squared lengths
// with the Square one, as 1e-12 goes with 1e-24.
constinit const double QOREpsilon = 1e-15;
constinit const double QOREpsg = 1e-12;
constinit const double QORSquareEpsilon = 1e-30;
constinit const double QORSquareEpsg = 1e-24;
constinit const double QORSqrtEpsg = 1e-6;
// sqrt(1e-15), correctly rounded (a test checks it against std::sqrt).
constinit const double QORSqrtEpsilon = 3.162277660168379e-08;
// A large finite number, so std::isinf does not recognise it.
constinit const double QORMathInfinite = 1e12;
constinit const double QORdoubleMax = DBL_MAX;

constinit const QORMathPoint QORMathO(0.0, 0.0, 0.0);
constinit const QORMathDirection QORMathI(1.0, 0.0, 0.0);
constinit const QORMathDirection QORMathJ(0.0, 1.0, 0.0);
constinit const QORMathDirection QORMathK(0.0, 0.0, 1.0);
constinit const QORMathDirection QORMathIf(1.0, 0.0, 0.0);
constinit const QORMathDirection QORMathJf(0.0, 1.0, 0.0);
constinit const QORMathDirection QORMathKf(0.0, 0.0, 1.0);

namespace {
// A squared norm that overflows or is subnormal would give zeros or an
// inaccurate length: bring the largest component to 1 first.
inline bool RescaleOutOfRange(double& x, double& y, double& z, double& s) {
  // Zero is left to the callers, which each have their own rule for it. An overflow is repaired: x
  // = 1e200 gives an infinite s, then dividing by m = 1e200 gives (1,0,0) and s = 1.
  if (std::isnormal(s) || s == 0.0) return false;
  const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
  // Dividing by an infinite component would turn it into NaN, so such input is left as it is.
  if (!std::isfinite(m) || m == 0.0) return false;
  x /= m, y /= m, z /= m;
  s = x * x + y * y + z * z;
  return true;
}
}  // namespace

// ---- coordinates

void QORMathCoord3D::GetCoord(double* c) const {
  if (!c) qor::prim::RaiseNull(kPointSource, __LINE__);
  c[0] = x, c[1] = y, c[2] = z;
}

void QORMathCoord3D::SetCoord(const double* c) {
  if (!c) qor::prim::RaiseNull(kPointSource, __LINE__);
  x = c[0], y = c[1], z = c[2];
}

void QORMathCoord3D::SetCylindricalCoord(double r, double theta, double iz) {
  x = std::cos(theta) * r;
  y = std::sin(theta) * r;
  z = iz;
}

// Angles are in radians, and phi is the elevation above the xy plane, not the angle from the z
// axis: phi = 0 gives z = 0, and phi = pi/2 puts the point on the z axis at height rho.
void QORMathCoord3D::SetSphericalCoord(double rho, double theta, double phi) {
  const double c = std::cos(phi) * rho;
  x = std::cos(theta) * c;
  y = std::sin(theta) * c;
  z = std::sin(phi) * rho;
}

// ---- point

double QORMathPoint::DistanceTo(const QORMathPoint& p) const { return std::sqrt(SquareDistanceTo(p)); }

double QORMathPoint::DistanceTo(const QORMathPoint* pts, int n, int& index) const {
  // An empty set reports index -1 and the largest double, so a caller taking a minimum over
  // several sets needs no special case.
  if (!pts || n < 1) {
    index = -1;
    return QORdoubleMax;
  }
  index = 0;
  double best = SquareDistanceTo(pts[0]);
  for (int i = 1; i < n; ++i) {
    const double d = SquareDistanceTo(pts[i]);
    // The strict comparison keeps the lowest index among equally near points.
    if (d < best) best = d, index = i;
  }
  return std::sqrt(best);
}

void QORMathPoint::GetCylindricalCoord(double& r, double& theta, double& oz) const {
  r = std::sqrt(x * x + y * y);
  // The test keeps the angle at 0 on the z axis even for signed zeros, where atan2(0.0, -0.0)
  // would give pi.
  theta = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  oz = z;
}

void QORMathPoint::GetSphericalCoord(double& rho, double& theta, double& phi) const {
  const double h = x * x + y * y;
  rho = std::sqrt(z * z + h);
  theta = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  phi = (z == 0.0 && h == 0.0) ? 0.0 : std::atan2(z, std::sqrt(h));
}

double QORMathDistancePtsPts(const QORMathPoint* a, int na, const QORMathPoint* b, int nb, int& ia, int& ib) {
  if (!a || !b || na < 1 || nb < 1) {
    ia = ib = -1;
    return QORdoubleMax;
  }
  ia = ib = 0;
  double best = a[0].SquareDistanceTo(b[0]);
  // Every pair is tried, so the cost grows as na times nb. On a tie the first pair in this loop
  // order is kept.
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) {
      const double d = a[i].SquareDistanceTo(b[j]);
      if (d < best) best = d, ia = i, ib = j;
    }
  return std::sqrt(best);
}

// ---- vector

QORMathVector::QORMathVector(const double* c) : QORMathCoord3D(0.0, 0.0, 0.0) { SetCoord(c); }

double QORMathVector::Norm() const { return std::sqrt(x * x + y * y + z * z); }

void QORMathVector::GetCylindricalCoord(double& r, double& theta, double& oz) const {
  r = std::sqrt(x * x + y * y);
  theta = std::atan2(y, x);
  oz = z;
}

void QORMathVector::GetSphericalCoord(double& rho, double& theta, double& phi) const {
  const double h = x * x + y * y;
  rho = std::sqrt(z * z + h);
  theta = std::atan2(y, x);
  phi = std::atan2(z, std::sqrt(h));
}

double QORMathVector::GetAngleTo(const QORMathVector& v) const {
  const QORMathVector& u = *this;
  if (u * u == 0.0 || v * v == 0.0) return 0.0;
  const QORMathVector c = u ^ v;
  // The cross product's length and the dot product share the factor |u||v|, so neither vector
  // needs to be unit. The result lies in 0 to pi and stays accurate near both ends, where acos
  // loses digits. For u = (1,0,0) and v = (0,2,0) it is atan2(2, 0) = pi/2.
  return std::atan2(c.Norm(), u * v);
}

double QORMathVector::GetAngleTo(const QORMathVector& v, const QORMathVector& ref) const {
  const QORMathVector& u = *this;
  if (u * u == 0.0 || v * v == 0.0) return 0.0;
  const QORMathVector c = u ^ v;
  // The unsigned angle is extended to a full turn by the side of ref on which u ^ v lies. From
  // (1,0,0) to (0,1,0) it is pi/2 for ref (0,0,1) and 3pi/2 for ref (0,0,-1). A cross product
  // orthogonal to ref keeps the smaller angle.
  const double a = std::atan2(c.Norm(), u * v);
  // NaN orientation counts as negative.
  if (c * ref >= 0.0) return a;
  return 6.283185307179586 - a;
}

double QORMathVector::AngleTo(const QORMathVector& v) const { return GetAngleTo(v) * kRadianToDegree; }

double QORMathVector::AngleTo(const QORMathVector& v, const QORMathVector& ref) const {
  return GetAngleTo(v, ref) * kRadianToDegree;
}

namespace {
// 2 when one of them is null or negligible against the other (both tests
// answer true), else 0; a, b, d are set for the caller.
inline bool Negligible(const QORMathVector& u, const QORMathVector& v, double& a, double& b, double& d) {
  const double e2 = qor::prim::SquareEpsilonRel();
  a = u.SquareNorm();
  b = v.SquareNorm();
  d = u * v;
  // The last two tests are relative: two vectors of ordinary size also qualify if their squared
  // lengths differ by more than a factor 1/e2.
  return e2 >= a || e2 >= b || e2 * b > a || e2 * a > b;
}
}  // namespace

unsigned char QORMathVector::IsOrthogonal(const QORMathVector& v) const {
  double a, b, d;
  if (Negligible(*this, v, a, b, d)) return 1;
  // As d * d is a * b * cos^2, this asks for cos^2 <= epsilon without a root or division. The
  // tolerated deviation from a right angle is therefore about the square root of epsilon: an
  // epsilon of 1e-12 would allow 1e-6 radian.
  return (b * a) * qor::prim::EpsilonRel() >= d * d ? 1 : 0;
}

unsigned char QORMathVector::IsParallel(const QORMathVector& v) const {
  double a, b, d;
  if (Negligible(*this, v, a, b, d)) return 1;
  // This is sin^2 <= 2 epsilon in terms of the cosine. Squaring d drops its sign, so opposite
  // vectors count as parallel too.
  return d * d >= (1.0 - 2.0 * qor::prim::EpsilonRel()) * (b * a) ? 1 : 0;
}

void QORMathVector::Normalize() {
  double s = (x * x + y * y) + z * z;
  const double e = qor::prim::EpsilonRel();
  const double t = s - 1.0;
  // A vector that is already unit within the tolerance is not touched, so repeated calls do not
  // make it drift. A null vector stays null.
  if ((t > -e && t < e) || s == 0.0) return;
  RescaleOutOfRange(x, y, z, s);
  const double k = 1.0 / std::sqrt(s);
  x *= k, y *= k, z *= k;
}

void QORMathVector::OrthoComponents(const QORMathVector& dir, QORMathVector& parallel,
                                    QORMathVector& perpendicular) const {
  // The copy leaves dir unchanged and lets it have any length. For (3,4,0) along (2,0,0), n is
  // (1,0,0) and t is 3, giving (3,0,0) and (0,4,0). A null dir gives a null parallel part and the
  // whole vector as perpendicular.
  QORMathVector n = dir;
  n.Normalize();
  const double t = n * *this;
  parallel = t * n;
  perpendicular = *this - t * n;
}

// ---- direction


void QORMathDirection::Renormalize(double s) {
  // s must be the squared norm of the current coordinates. A null triple becomes (1,0,0), since a
  // direction cannot be null.
  if (s == 0.0) {
    x = 1.0, y = 0.0, z = 0.0;
    return;
  }
  RescaleOutOfRange(x, y, z, s);
  const double k = 1.0 / std::sqrt(s);
  x *= k, y *= k, z *= k;
}

// Restores unit length after one coordinate was replaced, which also changes the other two.
// Setting coordinates one by one thus differs from setting them together: from (1,0,0), SetY(1)
// then SetZ(1) ends at (0.5, 0.5, 0.707), not at three equal values.
void QORMathDirection::RescaleAfterSet() {
  double s = x * x + y * y + z * z;
  RescaleOutOfRange(x, y, z, s);
  const double n = std::sqrt(s);
  if (n == 0.0) {
    x = 1.0, y = 0.0, z = 0.0;
    return;
  }
  const double k = 1.0 / n;
  x *= k, y *= k, z *= k;
}

void QORMathDirection::SetCoord(double ix, double iy, double iz) {
  x = ix, y = iy, z = iz;
  const double s = x * x + y * y + z * z;
  if (s != 1.0) Renormalize(s);
}

void QORMathDirection::SetCoord(const double* c) {
  if (!c) qor::prim::RaiseNull(kPointSource, __LINE__);
  SetCoord(c[0], c[1], c[2]);
}

void QORMathDirection::SetX(double v) {
  x = v;
  RescaleAfterSet();
}

void QORMathDirection::SetY(double v) {
  y = v;
  RescaleAfterSet();
}

void QORMathDirection::SetZ(double v) {
  z = v;
  RescaleAfterSet();
}

void QORMathDirection::SetCylindricalCoord(double r, double theta, double iz) {
  const double s = r * r + iz * iz;
  // With no usable length the angle still defines a direction, taken in the plane z = 0. Otherwise
  // r = 3 and iz = 4 give k = 0.2, so z is 0.8 and the horizontal part 0.6.
  if (std::fabs(s) < qor::prim::SquareEpsilonRel()) {
    x = std::cos(theta), y = std::sin(theta), z = 0.0;
    return;
  }
  const double k = 1.0 / std::sqrt(s);
  x = std::cos(theta) * r * k;
  y = std::sin(theta) * r * k;
  z = k * iz;
}

// The radius has no effect on a direction, and these products have unit length by construction, so
// no rescaling follows.
void QORMathDirection::SetSphericalCoord(double /*rho*/, double theta, double phi) {
  x = std::cos(theta) * std::cos(phi);
  y = std::sin(theta) * std::cos(phi);
  z = std::sin(phi);
}
