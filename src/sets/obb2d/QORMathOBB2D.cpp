/*
 * Fits an oriented rectangle to a set of 2D points and answers queries in its frame. The fit takes
 * its direction from the eigenvectors of the points' covariance matrix and its size from their
 * extreme projections, then stores centre, axes and half extents together. Corners and
 * transformation check that the box is defined; containment, overlap and the frame conversions use
 * the stored members directly, so a box has to be defined before they mean anything.
 */
#include "QORMathematics/QORMathOBB2D.h"

#include <cmath>
#include <new>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMath2x2Matrix.h"
#include "QORMathematics/QORMathTransformation2D.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesThresholds.h"
#include "sets/obb2d/QOROBB2DSwitch.h"

namespace {

double Dot(const QORMathPoint2D& p, const QORMathVector2D& u) { return p.GetX() * u.GetX() + p.GetY() * u.GetY(); }

}  // namespace

QORMathOBB2D::~QORMathOBB2D() = default;

HRESULT QORMathOBB2D::DefineOBB(const QORMathPoint2D* points, int n) {
  if (!points || n < 2) return E_FAIL;
  const double dn = n;
  QORMathPoint2D m;
  for (int i = 0; i < n; ++i) m = m + points[i] / dn;
  double cxx = 0.0, cxy = 0.0, cyy = 0.0;
  for (int i = 0; i < n; ++i) {
    const double dx = points[i].GetX() - m.GetX(), dy = points[i].GetY() - m.GetY();
    cxx += dx * dx / dn;
    cxy += dx * dy / dn;
    cyy += dy * dy / dn;
  }
  int count = 0;
  double values[2] = {0.0, 0.0};
  unsigned char has[2] = {0, 0};
  QORMathVector2D vectors[2];
  unsigned char diagonalised = 0;
  QORMath2x2Matrix(cxx, cxy, cxy, cyy).EigenVectors(count, values, has, vectors, diagonalised,
                                                     QORGetDefaultTolerance(), -1.0);
  if (diagonalised != 1) return E_FAIL;

  // Everything is computed in locals: a failed fit leaves the box as it was.
  QORMathVector2D u;
  // Takes the eigenvector with the larger value, the direction of widest spread, and vectors[1] on
  // a tie. The sign is reversed only when both components are negative: (-0.6, -0.8) becomes (0.6,
  // 0.8), while (-0.6, 0.8) stays.
  if (!qor::sets::OBB2DStabilizedDirectionOff()) {
    if (!has[0] && !has[1]) return E_FAIL;
    if (has[0] && has[1])
      u = values[1] >= values[0] ? vectors[1] : vectors[0];
    else
      u = has[0] ? vectors[0] : vectors[1];
    if (u.GetX() < 0.0 && u.GetY() < 0.0) u = -u;
  } else {
    const double eps = qor::prim::EpsgRel();
    u = vectors[0];
    if (u.Norm() < eps) {
      u = vectors[1];
      if (u.Norm() < eps) return E_FAIL;
    }
  }
  // V is U turned by a quarter, to the side given by the handedness of the eigenvector pair; a
  // zero delta turns it clockwise.
  const double delta = vectors[0].GetX() * vectors[1].GetY() - vectors[1].GetX() * vectors[0].GetY();
  const QORMathVector2D v = delta > 0.0 ? QORMathVector2D(-u.GetY(), u.GetX()) : QORMathVector2D(u.GetY(), -u.GetX());

  double minU = Dot(points[0], u), maxU = minU, minV = Dot(points[0], v), maxV = minV;
  for (int i = 1; i < n; ++i) {
    const double pu = Dot(points[i], u), pv = Dot(points[i], v);
    if (pu < minU)
      minU = pu;
    else if (pu > maxU)
      maxU = pu;
    if (pv < minV)
      minV = pv;
    else if (pv > maxV)
      maxV = pv;
  }
  // Projections on U from 2 to 8 give a half extent of 3 and a middle of 5. The centre is rebuilt
  // from these middles and generally differs from the mean m.
  const double hu = (maxU - minU) / 2, hv = (maxV - minV) / 2;
  const double cu = minU + hu, cv = minV + hv;
  _U = u;
  _V = v;
  _Diag = QORMathVector2D(hu, hv);
  _Center = QORMathPoint2D(u.GetX() * cu + v.GetX() * cv, u.GetY() * cu + v.GetY() * cv);
  _Defined = 1;
  return S_OK;
}

// The corners go round the outline, so consecutive ones share a side. An undefined box leaves the
// list untouched.
HRESULT QORMathOBB2D::GetCorners(QORListValQORMathPoint2D& corners) const {
  if (!IsDefined()) return E_FAIL;
  const QORMathVector2D a = _U * _Diag.GetX(), b = _V * _Diag.GetY();
  corners.RemoveAll();
  corners.Append(_Center - a - b);
  corners.Append(_Center - a + b);
  corners.Append(_Center + a + b);
  corners.Append(_Center + a - b);
  return S_OK;
}

int QORMathOBB2D::IsContaining(const QORMathPoint2D& p, double tol) const {
  const QORMathVector2D d = p - _Center;
  return std::fabs(d * _U) <= _Diag.GetX() + tol && std::fabs(d * _V) <= _Diag.GetY() + tol;
}

// In the plane the two axes of each box are enough to find a gap. The comparison is strict, so
// boxes exactly tol apart on an axis still intersect.
int QORMathOBB2D::IsIntersecting(const QORMathOBB2D& other, double tol) const {
  const QORMathVector2D A[2] = {_U, _V}, B[2] = {other._U, other._V};
  const double a[2] = {_Diag.GetX(), _Diag.GetY()}, b[2] = {other._Diag.GetX(), other._Diag.GetY()};
  double R[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) R[i][j] = std::fabs(A[i] * B[j]);
  const QORMathVector2D d = other._Center - _Center;
  for (int i = 0; i < 2; ++i)
    if (std::fabs(d * A[i]) > a[i] + b[0] * R[i][0] + b[1] * R[i][1] + tol) return 0;
  for (int j = 0; j < 2; ++j)
    if (std::fabs(d * B[j]) > b[j] + a[0] * R[0][j] + a[1] * R[1][j] + tol) return 0;
  return 1;
}

QORMathPoint2D QORMathOBB2D::UVtoXY(const QORMathPoint2D& p) const {
  return _Center + _U * p.GetX() + _V * p.GetY();
}

// Undoes UVtoXY as long as U and V are perpendicular unit vectors.
QORMathPoint2D QORMathOBB2D::XYtoUV(const QORMathPoint2D& p) const {
  const QORMathVector2D d = p - _Center;
  return QORMathPoint2D(d * _U, d * _V);
}

// Gives an undefined box when this one is undefined or t is not a similitude. A negative ratio
// reverses U but not V, and its magnitude scales the half extents so they never turn negative.
QORMathOBB2D QORMathOBB2D::operator*(const QORMathTransformation2D& t) const {
  double r = 1.0;
  QORMathOBB2D image;
  if (!IsDefined() || !t.IsSimilitude(r)) return image;
  image._Defined = 1;
  image._Center = t * _Center;
  image._U = (t * _U) / r;
  image._V = (t * _V) / std::fabs(r);
  image._Diag = QORMathVector2D(std::fabs(r) * _Diag.GetX(), std::fabs(r) * _Diag.GetY());
  return image;
}

// Returns null when memory runs out instead of throwing, so the result needs a test before use.
QORMathAdvancedBox* QORMathOBB2D::Duplicate() const { return new (std::nothrow) QORMathOBB2D(*this); }
