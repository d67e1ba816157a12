/*
 * Stores points and vectors as packed triples in the inherited coefficient array, finds nearest
 * points by exhaustive comparison, and classifies a cloud as point, line, plane or space. Both
 * classifiers build a covariance matrix about the centre, return early when its largest entry is
 * negligible, and otherwise take the eigenvectors of the scaled matrix as directions.
 * ComputeAffineSupport then measures real distances against a permitted gap, while GetAffineSpace
 * compares the eigenvalues with a threshold. ComputeAffineSupport reports failure as an HRESULT;
 * ComputeAffineSpace and GetAffineSpace raise instead.
 */
#include "QORMathematics/QORMathSetOfPoints.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORTolerance.h"
#include "sets/sets3d/QORSetErrors.h"

using namespace qor::sets;

namespace {

constexpr const char* kPointsSource = "Mathematics\\YN000MAT.m\\src\\QORMathSetOfPoints";
constexpr const char* kVectorsSource = "Mathematics\\YN000MAT.m\\src\\QORMathSetOfVectors";

struct Thresholds {
  double epsilon, squareEpsg, epsg;
};

const Thresholds& ReadThresholds() {
  // Filled on the first call and kept for the life of the process, so a later change to the
  // default tolerance is not seen here. The language makes this first initialisation thread-safe.
  static const Thresholds t = [] {
    const QORTolerance& d = QORGetDefaultTolerance();
    return Thresholds{d.EpsilonForRelativeTest(), d.SquareEpsgForRelativeTest(), d.EpsgForRelativeTest()};
  }();
  return t;
}

// No range check: callers pass k within the set. The 64-bit k keeps 3 * k from overflowing for
// large sets.
QORMathPoint Item(const double* c, int64_t k) { return QORMathPoint(c[3 * k], c[3 * k + 1], c[3 * k + 2]); }

// Centre (plain mean or weighted sum) and the unnormalised covariance,
// lower triangle summed then mirrored.
void Covariance(const double* c, int n, const double* weights, QORMathPoint& centre, double cov[3][3]) {
  double s[3] = {0, 0, 0};
  if (weights) {
    // The sum is not divided by the total weight, so the weights must add up to 1 for the centre
    // to be a mean. For x values 0 and 4, weights 0.5 and 0.5 give 2, while 1 and 1 give 4.
    for (int k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) s[a] += weights[k] * c[3 * int64_t{k} + a];
  } else if (n > 0) {
    const double inv = 1.0 / n;
    // Scaling each term keeps the running sum in the range of the coordinates. With n at 0 this
    // branch is skipped, and both the centre and the matrix stay zero.
    for (int k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) s[a] += c[3 * int64_t{k} + a] * inv;
  }
  centre = QORMathPoint(s[0], s[1], s[2]);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) cov[a][b] = 0;
  for (int k = 0; k < n; ++k) {
    // Offsets are taken from the centre found above, hence the second pass. For x values 0 and 4
    // they are -2 and 2, and the xx entry is 8, as nothing divides by n.
    const double d[3] = {c[3 * int64_t{k}] - s[0], c[3 * int64_t{k} + 1] - s[1], c[3 * int64_t{k} + 2] - s[2]};
    const double w = weights ? weights[k] : 1.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b <= a; ++b) cov[a][b] += weights ? w * (d[a] * d[b]) : d[a] * d[b];
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) cov[a][b] = cov[b][a];
}

// The scale of the degeneracy threshold; the notice asks for the scale
// correction when the unscaled and scaled decisions would differ.
bool Degenerate(const QORTolerance& tol, double norm) {
  // The default tolerance is recognised by its address, not its values: a copy of it would use its
  // own GetScale instead of the debug scale.
  const double s = (&tol == &QORGetDefaultTolerance()) ? QORMathDebugScale() : tol.GetScale();
  const double e = ReadThresholds().epsilon;
  if (s != 1.0) {
    // With e at 0.01 and s at 10, the notice covers norms from 0.1 up to 1. A scale below 1 swaps
    // the two bounds, which is why both orders are tested.
    const double lo = e * s, hi = e * s * s;
    if ((lo <= norm && norm < hi) || (hi <= norm && norm < lo))
      std::cout << "QORMathSetOfPoints::ComputeAffineSupport and GetAffineSpace: the scale correction is to be "
                   "activated for a change of behaviour"
                << std::endl;
  }
  // The notice has no effect on the decision: in that example a norm of 0.5 prints it and is still
  // not degenerate.
  return norm < e * s;
}

// Slot 2 is read by both classifiers as the main direction and slot 0 as the weakest. A done of 0
// means that the contents must not be used.
struct Spectrum {
  double values[3];
  QORMathVector vectors[3];
  unsigned char done;
};

Spectrum Eigen(double cov[3][3], double norm) {
  QORMath3x3Matrix m(cov[0][0], cov[0][1], cov[0][2], cov[1][0], cov[1][1], cov[1][2], cov[2][0], cov[2][1],
                     cov[2][2]);
  // Dividing by the largest entry makes the eigenvalues relative to the size of the cloud, so
  // fixed thresholds apply: a diagonal of 8, 2, 0 becomes 1, 0.25, 0. The norm must not be zero,
  // which is why Degenerate is asked first.
  m = m / norm;
  Spectrum sp{{0, 0, 0}, {}, 0};
  int count = 0;
  unsigned char has[3] = {1, 1, 1};
  m.EigenVectors(count, sp.values, has, sp.vectors, sp.done);
  // Fewer than three vectors cannot fill u, v and w, so this counts as a failure.
  if (count < 3) sp.done = 0;
  return sp;
}

double InfiniteNorm(double cov[3][3]) {
  double n = 0;
  // Takes the largest absolute entry, not a row sum. std::fmax passes over a NaN entry when the
  // other operand is a number.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) n = std::fmax(n, std::fabs(cov[a][b]));
  return n;
}

// The largest squared distance measured, stopping as soon as it reaches g.
template <class F>
bool Within(int n, double g, double& largest, F measure) {
  largest = 0;
  for (int k = 0; k < n; ++k) {
    largest = std::fmax(largest, measure(k));
    // Reaching g exactly already fails, so with g at 0 even a point of zero distance is rejected.
    // On false, largest covers just the items measured so far; an empty set passes with 0.
    if (largest >= g) return false;
  }
  return true;
}

}  // namespace

QORMathSetOfPoints::QORMathSetOfPoints() = default;

QORMathSetOfPoints::QORMathSetOfPoints(int n) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kPointsSource, __LINE__);
}

QORMathSetOfPoints::QORMathSetOfPoints(int n, const QORMathPoint* points) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kPointsSource, __LINE__);
  // Copying raw bytes relies on QORMathPoint being exactly three doubles in x, y, z order. With
  // null points the set has its size but its coordinates are not written here.
  if (points && n > 0) std::memcpy(_Coef, points, sizeof(QORMathPoint) * static_cast<size_t>(n));
}

QORMathSetOfPoints::QORMathSetOfPoints(const QORMathSetOfPoints& other) : QORMathSetOf3DObjects(other) {}

QORMathSetOfPoints& QORMathSetOfPoints::operator=(const QORMathSetOfPoints& other) {
  QORMathSetOf3DObjects::operator=(other);
  return *this;
}

HRESULT QORMathSetOfPoints::Set(int n, const QORMathPoint* points) {
  if (SetNumberOf3DElements(n) != S_OK) return E_FAIL;
  // memmove permits points to overlap _Coef, but this holds just while the resize above has not
  // moved the block.
  if (points && n > 0) std::memmove(_Coef, points, sizeof(QORMathPoint) * static_cast<size_t>(n));
  return S_OK;
}

HRESULT QORMathSetOfPoints::SetPointNumber(int n) { return SetNumberOf3DElements(n); }

void QORMathSetOfPoints::SetNumberOfPoints(int n) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kPointsSource, __LINE__);
}

QORMathPoint QORMathSetOfPoints::GetPoint(int i) const {
  CheckItem(i);
  return Item(_Coef, i);
}

void QORMathSetOfPoints::GetPoint(int i, QORMathPoint& p) const { p = GetPoint(i); }

void QORMathSetOfPoints::SetPoint(const QORMathPoint& p, int i) { SetPoint(p.GetX(), p.GetY(), p.GetZ(), i); }

void QORMathSetOfPoints::SetPoint(double x, double y, double z, int i) {
  CheckItem(i);
  double* c = _Coef + 3 * int64_t{i};
  c[0] = x, c[1] = y, c[2] = z;
}

double QORMathSetOfPoints::SquareDistanceTo(const QORMathPoint& p, int& index) const {
  // An empty set yields 0 and leaves index untouched, so callers must tell this apart from a real
  // hit.
  if (_NbItems <= 0) return 0.0;
  int best = 0;
  double d = Item(_Coef, 0).SquareDistanceTo(p);
  for (int k = 1; k < _NbItems; ++k) {
    const double dk = Item(_Coef, k).SquareDistanceTo(p);
    // The strict comparison keeps the lowest index among equally near points.
    if (d > dk) d = dk, best = k;
  }
  index = best;
  return d;
}

double QORMathSetOfPoints::DistanceTo(const QORMathPoint& p, int& index) const {
  return std::sqrt(SquareDistanceTo(p, index));
}

// Compares every pair, so the cost grows with the product of the two sizes. Ties keep the first
// pair met, with a as the outer index. When either set is empty or other is null, i and j are not
// written.
double QORMathSetOfPoints::SquareDistanceTo(const QORMathSetOfPoints* other, int& i, int& j) const {
  // Nothing to pair with: the distance of a set without items.
  if (!other || other->_NbItems <= 0 || _NbItems <= 0) return 1e12 * QORMathDebugScale();
  int bi = 0, bj = 0;
  double d = Item(_Coef, 0).SquareDistanceTo(Item(other->_Coef, 0));
  for (int a = 0; a < _NbItems; ++a) {
    const QORMathPoint pa = Item(_Coef, a);
    for (int b = 0; b < other->_NbItems; ++b) {
      const double dk = pa.SquareDistanceTo(Item(other->_Coef, b));
      if (dk < d) d = dk, bi = a, bj = b;
    }
  }
  i = bi, j = bj;
  return d;
}

double QORMathSetOfPoints::DistanceTo(const QORMathSetOfPoints* other, int& i, int& j) const {
  // For an empty set this is the root of the large value: 1e6 when the debug scale is 1.
  return std::sqrt(SquareDistanceTo(other, i, j));
}

// Tries the smallest space first and stops at the first one whose largest distance stays below
// maxGap, so the order point, line, plane must be kept. origin is set on each path, whereas the
// degenerate exit leaves u, v, w and gap as the caller had them.
HRESULT QORMathSetOfPoints::ComputeAffineSupport(const QORTolerance& tol, double maxGap, double* weights,
                                                 QORMathPoint& origin, QORMathVector& u, QORMathVector& v,
                                                 QORMathVector& w, AffineSpace& space, double& gap) const {
  const int n = _Count / 3;
  double cov[3][3];
  QORMathPoint c;
  Covariance(_Coef, n, weights, c, cov);
  origin = c;
  const double norm = InfiniteNorm(cov);
  if (Degenerate(tol, norm)) {
    space = Point;
    return S_OK;
  }
  const Spectrum sp = Eigen(cov, norm);
  if (!sp.done) return E_FAIL;
  u = sp.vectors[2], v = sp.vectors[1], w = sp.vectors[0];
  const Thresholds& th = ReadThresholds();
  // A direction of almost no length cannot carry the distance tests, so the answer is Space
  // without measuring.
  if (u.SquareNorm() < th.squareEpsg || v.SquareNorm() < th.squareEpsg || w.SquareNorm() < th.squareEpsg) {
    space = Space, gap = 0;
    return S_OK;
  }
  const double l0 = std::fabs(sp.values[0]), l1 = std::fabs(sp.values[1]), l2 = std::fabs(sp.values[2]);
  // u comes from slot 2, so strictly falling magnitudes such as 3, 2, 1 would make it the weakest
  // direction; that order is refused.
  if (l0 > l1 && l1 > l2) return E_FAIL;
  // Squares are compared throughout, which leaves a single square root for the reported gap.
  const double g = maxGap * maxGap;
  double largest = 0;
  auto offset = [&](int k) { return Item(_Coef, k) - c; };
  if (Within(n, g, largest, [&](int k) { return offset(k).SquareNorm(); })) {
    space = Point, gap = std::sqrt(largest);
    return S_OK;
  }
  // For a unit u the length of this product is the distance to the line through the centre. With u
  // = (1, 0, 0) and offset (5, 3, 4) it is (0, -4, 3), so the square is 25 and the distance 5.
  if (Within(n, g, largest, [&](int k) { return (u ^ offset(k)).SquareNorm(); })) {
    space = Line, gap = std::sqrt(largest);
    return S_OK;
  }
  QORMathVector normal = u ^ v;
  // The normal needs unit length for h to be a distance: offset (5, 3, 4) against (0, 0, 1) gives
  // 4, squared 16.
  normal.Normalize();
  if (Within(n, g, largest, [&](int k) {
        const double h = offset(k) * normal;
        return h * h;
      })) {
    space = Plane, gap = std::sqrt(largest);
    return S_OK;
  }
  // No smaller space fits; gap is set to 0 here and is not a measured distance.
  space = Space, gap = 0;
  return S_OK;
}

HRESULT QORMathSetOfPoints::ComputeAffineSupport(QORMathPoint& origin, QORMathVector& u, QORMathVector& v,
                                                 QORMathVector& w, AffineSpace& space, double& gap, double maxGap,
                                                 double* weights) const {
  return ComputeAffineSupport(QORGetDefaultTolerance(), maxGap, weights, origin, u, v, w, space, gap);
}

void QORMathSetOfPoints::ComputeAffineSpace(const QORTolerance& tol, double maxGap, double* weights,
                                            QORMathPoint& origin, QORMathVector& u, QORMathVector& v,
                                            QORMathVector& w, AffineSpace& space, double& gap) const {
  if (ComputeAffineSupport(tol, maxGap, weights, origin, u, v, w, space, gap) != S_OK)
    RaiseInternal(kAffineSpace, kPointsSource, __LINE__);
}

void QORMathSetOfPoints::ComputeAffineSpace(QORMathPoint& origin, QORMathVector& u, QORMathVector& v,
                                            QORMathVector& w, AffineSpace& space, double& gap, double maxGap,
                                            double* weights) const {
  ComputeAffineSpace(QORGetDefaultTolerance(), maxGap, weights, origin, u, v, w, space, gap);
}

void QORMathSetOfPoints::GetAffineSpace(const QORTolerance& tol, QORMathPoint& origin, QORMathVector& u,
                                        QORMathVector& v, QORMathVector& w, AffineSpace& space) const {
  const int n = _Count / 3;
  double cov[3][3];
  QORMathPoint c;
  // The plain mean; an empty set has the origin as its centre.
  Covariance(_Coef, n, nullptr, c, cov);
  if (n > 0) {
    // The mean is formed again with one division at the end, which can round differently from the
    // scaled terms in Covariance. The matrix keeps the centre used there.
    double s[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) s[a] += _Coef[3 * int64_t{k} + a];
    c = QORMathPoint(s[0] / n, s[1] / n, s[2] / n);
  }
  origin = c;
  const double norm = InfiniteNorm(cov);
  if (Degenerate(tol, norm)) {
    // As in ComputeAffineSupport, u, v and w are not written on this path.
    space = Point;
    return;
  }
  const Spectrum sp = Eigen(cov, norm);
  if (!sp.done) RaiseInternal(kEigenVectors, kPointsSource, __LINE__);
  u = sp.vectors[2], v = sp.vectors[1], w = sp.vectors[0];
  const double l0 = std::fabs(sp.values[0]), l1 = std::fabs(sp.values[1]), l2 = std::fabs(sp.values[2]);
  const double params[3] = {sp.values[2], sp.values[1], sp.values[0]};
  if (l0 > l1 && l1 > l2) RaiseInternal(kEigenVectors, kPointsSource, __LINE__, 3, params);
  const double t = ReadThresholds().epsg;
  // The order of tests matters. Taking t as 0.01 for illustration, magnitudes 0, 0, 1 give Line
  // and 1, 1, 1 give Space; Plane takes what remains in ascending order, such as 0, 0.4, 1. Other
  // orders raise with the signed values, slot 2 first.
  if (l2 > t && l1 <= t && l0 <= t)
    space = Line;
  else if (l2 - l0 < t && l2 - l1 < t && l1 - l0 < t)
    space = Space;
  else if (l0 <= l1 && l1 <= l2)
    space = Plane;
  else
    RaiseInternal(kAffineSpace, kPointsSource, __LINE__, 3, params);
}

void QORMathSetOfPoints::GetAffineSpace(QORMathPoint& origin, QORMathVector& u, QORMathVector& v, QORMathVector& w,
                                        AffineSpace& space) const {
  GetAffineSpace(QORGetDefaultTolerance(), origin, u, v, w, space);
}

// ---------------------------------------------------------------------------

QORMathSetOfVectors::QORMathSetOfVectors() = default;

QORMathSetOfVectors::QORMathSetOfVectors(int n) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kVectorsSource, __LINE__);
}

QORMathSetOfVectors::QORMathSetOfVectors(int n, const QORMathVector* vectors) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kVectorsSource, __LINE__);
  // The byte copy needs QORMathVector to be exactly three doubles, as for points.
  if (vectors && n > 0) std::memcpy(_Coef, vectors, sizeof(QORMathVector) * static_cast<size_t>(n));
}

QORMathSetOfVectors::QORMathSetOfVectors(const QORMathSetOfVectors& other) : QORMathSetOf3DObjects(other) {}

QORMathSetOfVectors& QORMathSetOfVectors::operator=(const QORMathSetOfVectors& other) {
  QORMathSetOf3DObjects::operator=(other);
  return *this;
}

HRESULT QORMathSetOfVectors::Set(int n, const QORMathVector* vectors) {
  if (SetNumberOf3DElements(n) != S_OK) return E_FAIL;
  // The size is settled first, so a refused n leaves the stored vectors as they were.
  if (vectors && n > 0) std::memmove(_Coef, vectors, sizeof(QORMathVector) * static_cast<size_t>(n));
  return S_OK;
}

HRESULT QORMathSetOfVectors::SetVectorNumber(int n) { return SetNumberOf3DElements(n); }

void QORMathSetOfVectors::SetNumberOfVectors(int n) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kVectorsSource, __LINE__);
}

QORMathVector QORMathSetOfVectors::GetVector(int i) const {
  // The index is checked before the address is formed, because _Coef is null in a set that has
  // booked nothing.
  CheckItem(i);
  const double* c = _Coef + 3 * int64_t{i};
  return QORMathVector(c[0], c[1], c[2]);
}

void QORMathSetOfVectors::GetVector(int i, QORMathVector& v) const { v = GetVector(i); }

void QORMathSetOfVectors::SetVector(const QORMathVector& v, int i) { SetVector(v.GetX(), v.GetY(), v.GetZ(), i); }

void QORMathSetOfVectors::SetVector(double x, double y, double z, int i) {
  CheckItem(i);
  double* c = _Coef + 3 * int64_t{i};
  c[0] = x, c[1] = y, c[2] = z;
}
