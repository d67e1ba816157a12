// The parameterised plane.
#include "QORMathematics/QORMathPlane.h"

#include <cmath>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathLine.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORPrimitivesThresholds.h"

// Describes a plane by an origin and two orthogonal unit axes, so plane coordinates are plain
// lengths and the normal is the cross product of the axes. The setters build the second axis from
// the first and the normal, and report directions too close to parallel with E_FAIL, which the
// constructors and SetDirections raise as an error. Intersections return 1 for a proper result, 2
// when one operand lies in the other and 0 when there is none. These three planes are
// constant-initialised, so initialisers in other sources can use them.
constinit const QORMathPlane QORMathOIJ(QORCanonicalPlane_XY);
constinit const QORMathPlane QORMathOJK(QORCanonicalPlane_YZ);
constinit const QORMathPlane QORMathOKI(QORCanonicalPlane_ZX);

namespace {

constexpr const char* kPlaneSource = "Mathematics\\YN000MAT.m\\src\\QORMathPlane";

QORMathVector Unit(const QORMathVector& v) { return QORMathDirection(v); }

QORMathVector Normalized(QORMathVector v) {
  v.Normalize();
  return v;
}

}  // namespace

using qor::prim::EpsilonRel;
using qor::prim::SquareEpsilonRel;

QORMathPlane::QORMathPlane(const QORMathPoint& p1, const QORMathPoint& p2, const QORMathPoint& p3)
    : QORMathPlane() {
  if (Set(p1, p2, p3) != S_OK) qor::prim::RaiseMathInput(0x20003, kPlaneSource, 450);
}

QORMathPlane::QORMathPlane(const QORMathPoint& p, const QORMathVector& u, const QORMathVector& v) : QORMathPlane() {
  if (Set(p, u, v) != S_OK) qor::prim::RaiseMathInput(0x20003, kPlaneSource, 435);
}

QORMathPlane::QORMathPlane(const QORMathPoint& p, const QORMathVector& n) : _Origin(p) {
  const QORMathVector nn = Normalized(n);
  QORMathVector s = nn ^ QORMathVector(1.0, 0.0, 0.0);
  // A normal along x gives no cross product with x, so y is used instead.
  if (s.SquareNorm() < SquareEpsilonRel()) s = nn ^ QORMathVector(0.0, 1.0, 0.0);
  s.Normalize();
  _Second = s;
  // This order makes _First ^ _Second point along n: for n = z, s is y and _First is x.
  _First = Normalized(s ^ nn);
}

// The first axis points from p1 to p2 and the second lies on the side of p3. Points on one
// straight line are refused, with the origin already replaced but the axes kept. Points (0,0,0),
// (2,0,0) and (1,1,0) give the axes x and y.
HRESULT QORMathPlane::Set(const QORMathPoint& p1, const QORMathPoint& p2, const QORMathPoint& p3) {
  _Origin = p1;
  const QORMathVector a = Unit(p2 - p1);
  const QORMathVector b = Unit(p3 - p1);
  const QORMathVector n = a ^ b;
  if (n.SquareNorm() < SquareEpsilonRel()) return E_FAIL;
  _First = a;
  _Second = Normalized(n ^ a);
  return S_OK;
}

HRESULT QORMathPlane::Set(const QORMathPoint& p, const QORMathVector& u, const QORMathVector& v) {
  _Origin = p;
  const QORMathVector a = Normalized(u), b = Normalized(v);
  // Directions already orthogonal are kept as given, so v is not disturbed by two cross products;
  // otherwise v only selects the side and is turned square to u.
  if (std::fabs(a * b) < EpsilonRel()) {
    _First = a;
    _Second = b;
    return S_OK;
  }
  const QORMathVector n = a ^ b;
  if (n.SquareNorm() < SquareEpsilonRel()) return E_FAIL;
  _First = a;
  _Second = Normalized(n ^ a);
  return S_OK;
}

// Leaves the origin as it is, and changes neither axis on failure.
HRESULT QORMathPlane::SetVectors(const QORMathVector& u, const QORMathVector& v) {
  const QORMathVector a = Normalized(u), b = Normalized(v);
  const QORMathVector n = a ^ b;
  if (n.SquareNorm() < SquareEpsilonRel()) return E_FAIL;
  _First = a;
  _Second = Normalized(n ^ a);
  return S_OK;
}

bool QORMathPlane::SetDirections(const QORMathVector& u, const QORMathVector& v) {
  if (SetVectors(u, v) != S_OK) qor::prim::RaiseMathInput(0x20003, kPlaneSource, 464);
  return true;
}

void QORMathPlane::Project(const QORMathPoint& p, double& u, double& v) const {
  const QORMathVector w = p - _Origin;
  // The axes are orthogonal unit vectors, so each coordinate is a single product.
  u = w * _First;
  v = w * _Second;
}

void QORMathPlane::Project(const QORMathPoint& p, QORMathPoint& q) const {
  double u, v;
  Project(p, u, v);
  q = EvalPoint(u, v);
}

double QORMathPlane::DistanceTo(const QORMathPoint& p) const { return std::fabs((p - _Origin) * (_First ^ _Second)); }

int QORMathPlane::Intersect(const QORMathPlane& other, QORMathLine& line) const {
  const QORMathVector N1 = Unit(_First ^ _Second);
  const QORMathVector N2 = Unit(other._First ^ other._Second);
  // For parallel normals the line is reset, and the result is 2 when the offset between the
  // origins has no part along the normal, meaning the planes coincide.
  const auto sameOrParallel = [&]() {
    line = QORMathLine();
    return (_Origin - other._Origin).IsOrthogonal(N1) ? 2 : 0;
  };
  if (N1.IsParallel(N2)) return sameOrParallel();
  const QORMathVector n3 = N1 ^ N2;
  // Normalised first, so the line gets a scale of 1 and its parameters are lengths.
  if (line.SetLineDirection(Normalized(n3)) != S_OK) return 0;
  const QORMath3x3Matrix A(N1, N2, n3);
  QORMath3x3Matrix inv;
  if (!A.Transpose().Inverse(inv)) return sameOrParallel();
  // The right-hand side puts the point on both planes and, by the 0.0, at right angles to n3,
  // which picks the point of the line nearest QORMathO. The planes z = 2 and x = 3 give (3, 0, 2).
  const QORMathVector rhs(N1 * (_Origin - QORMathO), N2 * (other._Origin - QORMathO), 0.0);
  line.SetOrigin(QORMathO + inv * rhs);
  return 1;
}

// Solves origin + u * f + v * s = L + length * d by triple products. For the xy plane, L = (1, 2,
// 3) and d = (0, 0, -1), D is -1 and the results are u = 1, v = 2 and a length of 3.
int QORMathPlane::Intersect(const QORMathLine& line, double& t, double& u, double& v, double tolerance) const {
  const QORMathVector& f = _First;
  const QORMathVector& s = _Second;
  QORMathPoint L;
  QORMathVector d;
  line.GetOrigin(L);
  line.GetDirection(d);
  const QORMathVector w = L - _Origin;
  const QORMathVector sd = s ^ d;
  const double D = f * sd;
  // D is the product of the plane's normal with the direction, so it vanishes for a line parallel
  // to the plane.
  if (std::fabs(D) >= EpsilonRel()) {
    u = (w * sd) / D;
    v = (f * (w ^ d)) / D;
    // The solution is a length; the line's scale turns it into the line's parameter.
    t = (-(f * (s ^ w)) / D) / line.GetScale();
    return 1;
  }
  t = u = v = 0.0;
  // A parallel line lies in the plane when its origin is closer to it than the tolerance.
  return std::fabs(w * (f ^ s)) < tolerance ? 2 : 0;
}

double Distance(const QORMathPoint& p, const QORMathPlane& P) { return P.DistanceTo(p); }

int Intersect(const QORMathPlane& P1, const QORMathPlane& P2, QORMathLine& line) { return P1.Intersect(P2, line); }

// The outputs follow the operands: the line's parameter comes first here, then the two plane
// coordinates.
int Intersect(const QORMathLine& L, const QORMathPlane& P, double& a, double& b, double& c, double tolerance) {
  return P.Intersect(L, a, b, c, tolerance);
}

int Intersect(const QORMathPlane& P, const QORMathLine& L, double& a, double& b, double& c, double tolerance) {
  // With the plane named first, a and b receive the plane coordinates and c the line's parameter.
  return P.Intersect(L, c, a, b, tolerance);
}

QORMathPoint Projection(const QORMathPoint& p, const QORMathPlane& P) {
  QORMathPoint q;
  P.Project(p, q);
  return q;
}

void Projection(const QORMathPoint& p, const QORMathPlane& P, double& u, double& v) { P.Project(p, u, v); }
