/*
 * Holds a box of any orientation as three directions, a centre and half-extents, fits one to
 * points, and converts between its local frame and world space. DefineElements takes the
 * directions from the eigenvectors of the points' covariance and the extents from projections onto
 * them. Corner and UVWtoXYZ then feed the operations that need actual corners, such as Absorb,
 * which refits a box to the corners of two. The conversions rely on unit, mutually perpendicular
 * directions. Each box also carries a trace mode that makes its methods print as they run.
 */
#include "QORMathematics/QORMathOBBBase.h"

#include <cmath>
#include <iostream>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathTransformation.h"
#include "primitives/QORPrimitivesThresholds.h"
#include "sets/obb/QOROBBAxes.h"
#include "sets/obb/QOROBBSwitches.h"
#include "sets/obb/QOROBBTrace.h"

using qor::sets::obbtrace::Line;

namespace qor::sets {

// Completes a frame around a unit u: v is perpendicular to u and to a helper r, and w = u ^ v
// makes the frame right-handed. For u = (0, 0, 1), r is (0, 1, 0), v is (-1, 0, 0) and w is (0,
// -1, 0). The outputs must not alias u, which is read after v is written.
void OneAxisFrame(const QORMathVector& u, QORMathVector& v, QORMathVector& w) {
  QORMathVector r = (u.GetX() > 0.01 || u.GetY() > 0.01) ? QORMathVector(-u.GetY(), u.GetX(), 0.0)
                                                          : QORMathVector(0.0, 1.0, 0.0);
  v = u ^ r;
  // The first choice of r tests signed components, so u = (0, -1, 0) gets r = (0, 1, 0), parallel
  // to it, and a null v. The second choice tests magnitudes, giving r = (1, 0, 0) and v = (0, 0,
  // 1).
  if (v.SquareNorm() < qor::prim::SquareEpsgRel()) {
    r = (std::fabs(u.GetX()) > 0.01 || std::fabs(u.GetY()) > 0.01) ? QORMathVector(-u.GetY(), u.GetX(), 0.0)
                                                                    : QORMathVector(0.0, 1.0, 0.0);
    v = u ^ r;
  }
  v.Normalize();
  w = u ^ v;
}

}  // namespace qor::sets

namespace {

// The box's own trace switch.
bool Tracing(int mode) { return mode != 0; }

// Mode 1 prints the stored data and mode 2 the corners; other nonzero modes get only the
// constructor's own line.
void ConstructorTail(const QORMathOBBBase& b, int mode) {
  if (mode == 1) b.PrintBoxData();
  if (mode == 2) b.PrintBoxCorners();
}

}  // namespace

// The half-extent of -1 marks a box that has not been defined; a failed fit leaves it in place.
QORMathOBBBase::QORMathOBBBase() : _Diag(-1.0, 0.0, 0.0), _StreamMode(qor::sets::OBBStreamMode()) {}

// The trace mode comes from the source box, not from the global setting the other constructors
// read.
QORMathOBBBase::QORMathOBBBase(const QORMathOBBBase& other)
    : _Dir{other._Dir[0], other._Dir[1], other._Dir[2]},
      _Center(other._Center),
      _Diag(other._Diag),
      _StreamMode(other._StreamMode) {
  if (!Tracing(_StreamMode)) return;
  Line() << " QORMathOBBBase::QORMathOBBBase (copy) " << std::endl;
  ConstructorTail(*this, _StreamMode);
}

// The result of DefineElements is dropped here, so callers learn of a failed fit through
// IsDefined. Delegating first guarantees the undefined state in that case.
QORMathOBBBase::QORMathOBBBase(const QORMathPoint* points, int n) : QORMathOBBBase() {
  DefineElements(points, n);
  if (!Tracing(_StreamMode)) return;
  Line() << "ctor QORMathOBBBase(PointList,Size)  " << std::endl;
  ConstructorTail(*this, _StreamMode);
}

QORMathOBBBase::QORMathOBBBase(const QORMathBox& box)
    : _Dir{QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)},
      _StreamMode(qor::sets::OBBStreamMode()) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
  box.GetLimits(x0, x1, y0, y1, z0, z1);
  _Center.SetCoord((x0 + x1) * 0.5, (y0 + y1) * 0.5, (z0 + z1) * 0.5);
  _Diag.SetCoord((x1 - x0) * 0.5, (y1 - y0) * 0.5, (z1 - z0) * 0.5);
  if (!Tracing(_StreamMode)) return;
  Line() << "ctor QORMathOBBBase(BoxToCopy)  " << std::endl;
  ConstructorTail(*this, _StreamMode);
}

QORMathOBBBase::QORMathOBBBase(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
    : _Dir{QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)},
      _Center((xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2),
      _Diag((xmax - xmin) / 2, (ymax - ymin) / 2, (zmax - zmin) / 2),
      _StreamMode(qor::sets::OBBStreamMode()) {
  if (!Tracing(_StreamMode)) return;
  Line() << "ctor QORMathOBBBase(double [6]) , " << xmin << ", " << xmax << ", " << ymin << ", " << ymax << ", "
         << zmin << ", " << zmax << std::endl;
  ConstructorTail(*this, _StreamMode);
}

// Sums and differences are formed in float and widened afterwards, so they carry float rounding
// that the double constructor does not have.
QORMathOBBBase::QORMathOBBBase(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax)
    : _Dir{QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)},
      _Center(static_cast<double>(xmin + xmax) / 2, static_cast<double>(ymin + ymax) / 2,
              static_cast<double>(zmin + zmax) / 2),
      _Diag(static_cast<double>(xmax - xmin) / 2, static_cast<double>(ymax - ymin) / 2,
            static_cast<double>(zmax - zmin) / 2),
      _StreamMode(qor::sets::OBBStreamMode()) {
  if (!Tracing(_StreamMode)) return;
  Line() << "ctor QORMathOBBBase(float [6]) , " << xmin << ", " << xmax << ", " << ymin << ", " << ymax << ", "
         << zmin << ", " << zmax << std::endl;
  ConstructorTail(*this, _StreamMode);
}

// The axes are stored as given, without normalising. XYZtoUVW undoes UVWtoXYZ only if they are
// unit and perpendicular.
QORMathOBBBase::QORMathOBBBase(const QORMathVector axes[3], const QORMathVector& halfExtents,
                               const QORMathPoint& centre)
    : _Dir{axes[0], axes[1], axes[2]},
      _Center(centre),
      _Diag(halfExtents),
      _StreamMode(qor::sets::OBBStreamMode()) {
  if (!Tracing(_StreamMode)) return;
  Line() << "ctor QORMathOBBBase(Basis-Diag-C) , " << std::endl;
  ConstructorTail(*this, _StreamMode);
}

// Every failure returns before the members are written, so the box keeps its previous state. At
// least two points are required.
HRESULT QORMathOBBBase::DefineElements(const QORMathPoint* points, int n) {
  const bool trace = Tracing(_StreamMode);
  if (trace) Line() << "QORMathOBBBase::DefineElements " << std::endl;
  if (!points || n < 2) return E_FAIL;

  double m[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) m[0] += points[i].GetX(), m[1] += points[i].GetY(), m[2] += points[i].GetZ();
  for (double& c : m) c /= n;
  // The covariance is taken about the mean, so the position of the cloud does not affect the
  // directions. Points (0, 0, 0) and (2, 0, 0) have mean x = 1 and give s[0][0] = (1 + 1) / 2 = 1,
  // with zeros elsewhere.
  double s[3][3] = {};
  for (int i = 0; i < n; ++i) {
    const double d[3] = {points[i].GetX() - m[0], points[i].GetY() - m[1], points[i].GetZ() - m[2]};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s[a][b] += d[a] * d[b];
  }
  for (auto& row : s)
    for (double& c : row) c /= n;
  const QORMath3x3Matrix cov(s[0][0], s[0][1], s[0][2], s[1][0], s[1][1], s[1][2], s[2][0], s[2][1], s[2][2]);

  int count = 0;
  double values[3] = {0, 0, 0};
  unsigned char has[3] = {0, 0, 0};
  QORMathVector vectors[3];
  unsigned char flag = 0;
  cov.EigenVectors(count, values, has, vectors, flag);
  if (count > 3) count = 3;

  if (!qor::sets::OBBOrderEigenValueOff() && has[0] && has[1] && has[2]) {
    // The dominant value: selection over the first count places by
    // decreasing magnitude, equal magnitudes keeping their order.
    int idx[3] = {0, 1, 2};
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        if (std::fabs(values[idx[j]]) > std::fabs(values[idx[i]])) std::swap(idx[i], idx[j]);
    const double d = values[idx[0]], e = values[idx[1]], f = values[idx[2]];
    // Reordering is considered only when one value exceeds a thousand times each of the others.
    // Values 1, 2000, 1 qualify, and the sort below then brings the vector of 2000 to the front,
    // where it becomes u.
    if (d > 1000 * e && d > 1000 * f) {
      bool resort = true;
      if (qor::sets::OBBOrderEigenValue2Off()) {
        // For unit vectors this is the sine of the angle between the first two. Below 0.5 they are
        // within 30 degrees of being parallel, and only then does this switch still allow the
        // reordering.
        const double sine = std::sqrt(((vectors[0] ^ vectors[1]) ^ vectors[0]).SquareNorm());
        resort = sine < 0.5;
      }
      if (resort) {
        if (trace)
          Line() << " QORMathOBBBase Detection de tres petites valeurs propres qui doivent etre reordonn\xE9"
                    "es "
                 << std::endl;
        for (int i = 0; i < count; ++i) {
          if (!has[i]) continue;
          for (int j = i + 1; j < count; ++j) {
            if (!has[j]) continue;
            // Value and vector must be swapped together, or later steps would pair a direction
            // with the wrong value.
            if (std::fabs(values[j]) > std::fabs(values[i])) std::swap(values[i], values[j]), std::swap(vectors[i], vectors[j]);
          }
        }
      }
    }
  }

  QORMathVector axis[3];
  for (int i = 0; i < count; ++i)
    if (has[i]) axis[i] = vectors[i];
  // A null or non-finite first vector (the solver's answer for a covariance
  // that is not a number) is no usable axis either.
  if (count < 1 || !has[0] || !(axis[0].SquareNorm() > 0.0)) return E_FAIL;
  QORMathVector u = axis[0], v, w;
  // Only the first two eigenvectors are used: w is their cross product, and v is rebuilt from w
  // and u so that it is perpendicular to u even if the eigenvectors are slightly skew. OBBOrthoOff
  // keeps the second eigenvector as it came.
  if (count >= 2 && has[1]) {
    w = axis[0] ^ axis[1];
    v = qor::sets::OBBOrthoOff() ? axis[1] : w ^ axis[0];
  } else {
    qor::sets::OneAxisFrame(u, v, w);
  }

  double lo[3], hi[3];
  for (int i = 0; i < n; ++i) {
    const QORMathVector p(points[i].GetX(), points[i].GetY(), points[i].GetZ());
    const double c[3] = {u * p, v * p, w * p};
    for (int k = 0; k < 3; ++k) {
      // The first point sets both bounds, so no artificial starting limits are needed.
      if (i == 0)
        lo[k] = hi[k] = c[k];
      else if (c[k] < lo[k])
        lo[k] = c[k];
      else if (c[k] > hi[k])
        hi[k] = c[k];
    }
  }
  // Projections from 4 to 10 give a half-extent of 3, and 4 + 3 = 7 is the centre's coordinate
  // along that axis.
  const double h[3] = {(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2};
  _Dir[0] = u, _Dir[1] = v, _Dir[2] = w;
  _Diag.SetCoord(h);
  // The middle values are coordinates along u, v and w, so they are multiplied back onto the axes
  // to get a world position.
  const QORMathVector c = (lo[0] + h[0]) * u + (lo[1] + h[1]) * v + (lo[2] + h[2]) * w;
  _Center.SetCoord(c.GetX(), c.GetY(), c.GetZ());
  return S_OK;
}

QORMathPoint QORMathOBBBase::Corner(int k) const {
  // Bit 4 of k picks the sign along the first direction, bit 2 the second and bit 1 the third.
  // Corner 0 is negative on all three, and corner 5 is plus, minus, plus.
  const double su = (k & 4) ? 1.0 : -1.0, sv = (k & 2) ? 1.0 : -1.0, sw = (k & 1) ? 1.0 : -1.0;
  return UVWtoXYZ(QORMathPoint(su * _Diag.GetX(), sv * _Diag.GetY(), sw * _Diag.GetZ()));
}

HRESULT QORMathOBBBase::Absorb(QORMathOBBBase& other) {
  if (Tracing(_StreamMode)) Line() << "QORMathOBBBase::Absorb " << std::endl;
  if (!other.IsDefined()) return E_INVALIDARG;
  if (!IsDefined()) {
    *this = other;
    return S_OK;
  }
  // The refit sees only the 16 corners, and a box around them also encloses both original boxes,
  // which are convex. The result can be oriented differently from either.
  QORMathPoint corners[16];
  for (int k = 0; k < 8; ++k) corners[k] = Corner(k);
  for (int k = 0; k < 8; ++k) corners[8 + k] = other.Corner(k);
  const QORMathOBBBase fit(corners, 16);
  // A failed refit would turn a defined box undefined: keep this one.
  if (!fit.IsDefined()) return E_FAIL;
  *this = fit;
  return S_OK;
}

void QORMathOBBBase::Inflate(double d) {
  const bool trace = Tracing(_StreamMode);
  if (trace) {
    Line() << "QORMathOBBBase::Inflate " << std::endl;
    Line() << " , input :" << std::endl;
    Line() << " , , iTol  , " << d << std::endl;
  }
  // The amount is added to half-extents, so each full side grows by twice d: half-extents (2, 3,
  // 4) with d = 1 become (3, 4, 5).
  if (IsDefined()) _Diag.SetCoord(_Diag.GetX() + d, _Diag.GetY() + d, _Diag.GetZ() + d);
  if (!trace) return;
  if (_StreamMode == 1) {
    Line() << " , output :" << std::endl;
    Line() << " , , _Diag , " << _Diag.GetX() << ", " << _Diag.GetY() << ", " << _Diag.GetZ() << std::endl;
  } else if (_StreamMode == 2 && IsDefined()) {
    PrintBoxCorners();
  }
}

void QORMathOBBBase::GetBox(QORMathBox& box) const {
  if (Tracing(_StreamMode)) Line() << "QORMathOBBBase::GetBox " << std::endl;
  // Without emptying, earlier contents of the caller's box would enlarge the result. The
  // axis-aligned result is generally larger than a tilted box.
  box.SetToEmpty();
  for (int k = 0; k < 8; ++k) box.AddInside(Corner(k));
}

HRESULT QORMathOBBBase::GetCorners(QORListValQORMathPoint& corners) const {
  if (!IsDefined()) return E_FAIL;
  // Cleared only after the IsDefined test, so a failed call leaves the caller's list as it was.
  corners.RemoveAll();
  for (int k = 0; k < 8; ++k) {
    const QORMathPoint c = Corner(k);
    corners.Append(c);
    if (Tracing(_StreamMode)) {
      Line() << " corner " << k + 1 << " :";
      std::cout << c << std::endl;
    }
  }
  return S_OK;
}

HRESULT QORMathOBBBase::ConvertToBoxAndTransformation(QORMathBox& box, QORMathTransformation& t) const {
  if (Tracing(_StreamMode)) Line() << "QORMathOBBBase::ConvertToBoxAndTransformation " << std::endl;
  if (!IsDefined()) return E_FAIL;
  const QORMathAxis axis(_Center, _Dir[0], _Dir[1], _Dir[2]);
  const HRESULT hr = t.SetFromOIJKToAxis(axis);
  // The box is centred on the origin in local coordinates; the transformation supplies position
  // and orientation. It is assigned even when hr reports a failure.
  box = QORMathBox(-_Diag.GetX(), _Diag.GetX(), -_Diag.GetY(), _Diag.GetY(), -_Diag.GetZ(), _Diag.GetZ());
  return hr;
}

void QORMathOBBBase::ConvertIn(const QORMathOBBBase& other, QORMathOBBBase& result) const {
  const QORMathVector axes[3] = {XYZtoUVWv(other._Dir[0]), XYZtoUVWv(other._Dir[1]), XYZtoUVWv(other._Dir[2])};
  // Half-extents carry over unchanged because a change to another unit, perpendicular frame
  // preserves lengths. The new box is complete before the assignment, so result may be the same
  // object as other.
  result = QORMathOBBBase(axes, other._Diag, XYZtoUVW(other._Center));
}

void QORMathOBBBase::ConvertIn(const QORMathPoint& p, const QORMathOBBBase& other, QORMathPoint& result) const {
  result = XYZtoUVW(other.UVWtoXYZ(p));
}

void QORMathOBBBase::ConvertCenterIn(const QORMathOBBBase& other, QORMathPoint& result) const {
  result = XYZtoUVW(other._Center);
}

void QORMathOBBBase::GetVectorBetween(const QORMathPoint& p, const QORMathPoint& q, const QORMathOBBBase& other,
                                      QORMathVector& result) const {
  // p is local to this box and q is local to other; the difference, from p to q, is in world axes.
  result = other.UVWtoXYZ(q) - UVWtoXYZ(p);
}

QORMathPoint QORMathOBBBase::UVWtoXYZ(const QORMathPoint& p) const {
  const QORMathPoint g = _Center + p.GetX() * _Dir[0] + p.GetY() * _Dir[1] + p.GetZ() * _Dir[2];
  if (Tracing(_StreamMode)) {
    Line() << " QORMathOBBBase::UVWtoXYZ " << std::endl;
    Line() << " iLocalPoint = " << p << std::endl;
    Line() << " GlobalPoint = (" << g.GetX() << ", " << g.GetY() << ", " << g.GetZ() << ")" << std::endl;
  }
  return g;
}

QORMathVector QORMathOBBBase::UVWtoXYZv(const QORMathVector& v) const {
  // The centre is left out, since a direction does not move with the box's position.
  const QORMathVector g = v.GetX() * _Dir[0] + v.GetY() * _Dir[1] + v.GetZ() * _Dir[2];
  if (Tracing(_StreamMode)) {
    Line() << " QORMathOBBBase::UVWtoXYZ " << std::endl;
    Line() << " iLocalVector = " << v << std::endl;
    Line() << " GlobalVector = (" << g.GetX() << ", " << g.GetY() << ", " << g.GetZ() << ")" << std::endl;
  }
  return g;
}

QORMathPoint QORMathOBBBase::XYZtoUVW(const QORMathPoint& p) const {
  const QORMathVector d = p - _Center;
  // Dot products invert UVWtoXYZ. With centre (1, 0, 0) and the world axes as directions, the
  // point (3, 2, 0) becomes (2, 2, 0).
  const QORMathPoint l(d * _Dir[0], d * _Dir[1], d * _Dir[2]);
  if (Tracing(_StreamMode)) {
    Line() << " QORMathOBBBase::XYZtoUVW " << std::endl;
    Line() << " iGlobalPoint = " << p << std::endl;
    Line() << " LocalPoint = (" << l.GetX() << ", " << l.GetY() << ", " << l.GetZ() << ")" << std::endl;
  }
  return l;
}

QORMathVector QORMathOBBBase::XYZtoUVWv(const QORMathVector& v) const {
  const QORMathVector l(v * _Dir[0], v * _Dir[1], v * _Dir[2]);
  if (Tracing(_StreamMode)) {
    Line() << " QORMathOBBBase::XYZtoUVW " << std::endl;
    Line() << " iGlobalVector = " << v << std::endl;
    Line() << " LocalVector = (" << l.GetX() << ", " << l.GetY() << ", " << l.GetZ() << ")" << std::endl;
  }
  return l;
}

void QORMathOBBBase::Dump(std::ostream* s) const {
  std::ostream& os = s ? *s : std::cout;
  auto three = [&os](const char* label, const QORMathCoord3D& c) {
    os << label << c.GetX() << ", " << c.GetY() << ", " << c.GetZ() << std::endl;
  };
  three(" , _Dir , ", _Dir[0]);
  three(" , , ", _Dir[1]);
  three(" , , ", _Dir[2]);
  three(" , _Center , ", _Center);
  three(" , _Diag , ", _Diag);
}

void QORMathOBBBase::PrintBoxData() const { Dump(&Line()); }

void QORMathOBBBase::PrintBoxCorners() const {
  for (int k = 0; k < 8; ++k) {
    const QORMathPoint c = Corner(k);
    Line() << " corner " << k << " :";
    std::cout << c << std::endl;
  }
}

QORMathOBBBase operator*(const QORMathTransformation& t, const QORMathOBBBase& b) {
  double r = 1.0;
  QORMathOBBBase out;
  // An undefined box, or a transformation that is not a similitude, yields an undefined box.
  if (!b.IsDefined() || !t.IsSimilitude(r)) return out;
  const double a = std::fabs(r);
  out._Center = t * b._Center;
  // Dividing by the ratio brings the transformed directions back to unit length, and the scale
  // goes into the half-extents: a ratio of -2 turns a half-extent of 3 into 6. The sign is applied
  // to the first direction alone; reversing one direction changes the frame's handedness but not
  // the space the box covers.
  out._Dir[0] = (t * b._Dir[0]) / r;
  out._Dir[1] = (t * b._Dir[1]) / a;
  out._Dir[2] = (t * b._Dir[2]) / a;
  out._Diag.SetCoord(a * b._Diag.GetX(), a * b._Diag.GetY(), a * b._Diag.GetZ());
  // The explicit copy runs the copy constructor, so tracing shows the finished box.
  return QORMathOBBBase(out);
}
