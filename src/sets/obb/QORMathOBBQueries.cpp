// Read-only queries of the oriented box: containment, the separating-axis
// overlap test, distances and volume.
#include <cmath>
#include <iostream>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathOBBBase.h"
#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesThresholds.h"
#include "sets/obb/QOROBBTrace.h"

using qor::sets::obbtrace::Line;

namespace {

const char* TF(bool b) { return b ? "T" : "F"; }

// Pairs of edges closer to parallel than this (an angle of about 1e-6) are
// measured as parallel: for equal orientations 1 - c^2 is rounding noise
// that the general formula would divide by.
constexpr double kParallelSquareSine = 1e-12;

// Marks a missing candidate in the edge-to-edge measure: a search for the minimum drops it once a
// smaller distance turns up. The tolerance object is asked on the first call and the value is
// kept.
double InfiniteDistance() {
  static const double v = QORGetDefaultTolerance().Infinite();
  return v;
}

}  // namespace

int QORMathOBBBase::IsContaining(const QORMathPoint& p, double tol) const {
  const QORMathPoint l = XYZtoUVW(p);
  const bool in = std::fabs(l.GetX()) <= _Diag.GetX() + tol && std::fabs(l.GetY()) <= _Diag.GetY() + tol &&
                  std::fabs(l.GetZ()) <= _Diag.GetZ() + tol;
  if (_StreamMode) Line() << "QORMathOBBBase::IsContaining(Point) , " << TF(in) << std::endl;
  return in ? 1 : 0;
}

// A box is convex, so testing the other box's corners is enough, and the first one outside settles
// the answer. An undefined box counts as not contained.
unsigned char QORMathOBBBase::IsContaining(const QORMathOBBBase& other, double tol) const {
  if (!other.IsDefined()) {
    if (_StreamMode) Line() << "QORMathOBBBase::IsBoxContaining  : EmptyBox " << std::endl;
    return 0;
  }
  QORListValQORMathPoint corners;
  other.GetCorners(corners);
  for (int k = 1; k <= corners.Size(); ++k) {
    if (IsContaining(corners[k], tol)) continue;
    if (_StreamMode) {
      // Computed before the message begins, because in this mode SquareDistanceTo writes a trace
      // line of its own. The value is a squared length.
      const double d = SquareDistanceTo(corners[k]);
      Line() << "QORMathOBBBase::IsBoxContaining  : Point Is Out of OBB (Distance=" << d << ")" << std::endl;
    }
    return 0;
  }
  return 1;
}

// Looks for an axis on which the projections leave a gap: the face normals of both boxes first,
// then the cross products of their edges. The 1e-5 added to each |Ai.Bj| keeps nearly parallel
// edges, whose cross product almost vanishes, from showing a gap out of rounding noise; it leans
// the answer towards overlap.
int QORMathOBBBase::IsIntersecting(const QORMathOBBBase& other) const {
  const QORMathVector* A = _Dir;
  const QORMathVector* B = other._Dir;
  const double a[3] = {_Diag.GetX(), _Diag.GetY(), _Diag.GetZ()};
  const double b[3] = {other._Diag.GetX(), other._Diag.GetY(), other._Diag.GetZ()};
  double R[3][3], E[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = A[i] * B[j], E[i][j] = std::fabs(R[i][j]) + 1e-5;
  const QORMathVector T = other._Center - _Center;
  // A projection is significant unless it lost more than six digits to
  // cancellation (an exactly zero largest term counts as significant).
  auto significant = [&T](double dot, const QORMathVector& axis) {
    double m = std::fabs(T.GetX() * axis.GetX());
    m = std::fmax(m, std::fabs(T.GetY() * axis.GetY()));
    m = std::fmax(m, std::fabs(T.GetZ() * axis.GetZ()));
    // Terms of 1000 and -1000 that leave 0.0001 fall below the threshold of 0.001, so that
    // projection cannot separate the boxes.
    return std::fabs(dot) >= 1e-6 * m;
  };
  double t[3];
  bool sig[3];
  int result = 1;
  for (int i = 0; i < 3 && result; ++i) {
    t[i] = T * A[i];
    sig[i] = significant(t[i], A[i]);
    // The bound is A's half extent plus B's reach along Ai. Two aligned boxes of half extents 1
    // with centres 3 apart on this axis give 3 > 2.00003, a gap.
    if (sig[i] && std::fabs(t[i]) > a[i] + E[i][0] * b[0] + E[i][1] * b[1] + E[i][2] * b[2]) {
      result = 0;
      break;
    }
    const double s = T * B[i];
    if (significant(s, B[i]) && std::fabs(s) > b[i] + E[0][i] * a[0] + E[1][i] * a[1] + E[2][i] * a[2]) result = 0;
  }
  // Tests Ai x Bj for the three j. The axis is not normalised, which is harmless here because both
  // sides of the comparison scale with its length.
  auto crossGroup = [&](int i) {
    const int k = (i + 1) % 3, l = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int m = (j + 1) % 3, n = (j + 2) % 3;
      if (std::fabs(t[l] * R[k][j] - t[k] * R[l][j]) >
          a[k] * E[l][j] + a[l] * E[k][j] + b[m] * E[i][n] + b[n] * E[i][m])
        return true;
    }
    return false;
  };
  // A result still at 1 means the loop ran to its end, so t and sig are filled for all three axes
  // before they are read here.
  if (result) {
    // Group i reads the two components of t other than t[i], so it runs only when both of those
    // are significant. A skipped group can only leave the answer at overlap.
    if (sig[1] && sig[2] && crossGroup(0))
      result = 0;
    else if (sig[0] && ((sig[2] && crossGroup(1)) || (sig[1] && crossGroup(2))))
      result = 0;
  }
  if (_StreamMode) Line() << "QORMathOBBBase::IsIntersecting(OBBase) , " << TF(result) << std::endl;
  return result;
}

// Shares the tolerance equally between copies of the two boxes, so neither original changes, then
// runs the plain test on them.
int QORMathOBBBase::IsIntersecting(const QORMathOBBBase& other, double tol) const {
  QORMathOBBBase first(*this), second(other);
  first.Inflate(tol / 2);
  second.Inflate(tol / 2);
  const int result = first.IsIntersecting(second);
  if (_StreamMode) {
    Line() << "QORMathOBBBase::IsIntersecting(OBBaseWithTol) , " << TF(result) << std::endl;
    // Modes 1 and 2 print the inflated copies, as data or as corners; other nonzero modes print
    // the result alone.
    if (_StreamMode == 1 || _StreamMode == 2) {
      Line() << "between OBB1 " << std::endl;
      _StreamMode == 1 ? first.PrintBoxData() : first.PrintBoxCorners();
      Line() << "and OBB2 " << std::endl;
      _StreamMode == 1 ? second.PrintBoxData() : second.PrintBoxCorners();
    }
  }
  return result;
}

// Sums the squared excess over the half extent on each local axis, which gives 0 inside the box.
// With half extents 1 and a local point (4, 5, 0) the excesses are 3, 4 and 0, so the result is
// 25.
double QORMathOBBBase::SquareDistanceTo(const QORMathPoint& p) const {
  const QORMathPoint l = XYZtoUVW(p);
  const double c[3] = {l.GetX(), l.GetY(), l.GetZ()}, h[3] = {_Diag.GetX(), _Diag.GetY(), _Diag.GetZ()};
  double s = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double e = std::fabs(c[k]) - h[k];
    if (e > 0.0) s += e * e;
  }
  if (_StreamMode) Line() << "QORMathOBBBase::SquareDistanceTo(Point) , " << s << std::endl;
  return s;
}

// The farthest point of the box is the corner on the opposite side of each axis, hence
// |coordinate| plus half extent.
double QORMathOBBBase::MaxSquareDistanceTo(const QORMathPoint& p) const {
  const QORMathPoint l = XYZtoUVW(p);
  const double u = std::fabs(l.GetX()) + _Diag.GetX(), v = std::fabs(l.GetY()) + _Diag.GetY(),
               w = std::fabs(l.GetZ()) + _Diag.GetZ();
  const double s = u * u + v * v + w * w;
  if (_StreamMode) Line() << "QORMathOBBBase::MaxSquareDistanceTo(Point) , " << s << std::endl;
  return s;
}

// The largest distance between two convex bodies is reached at corners, so each corner of this box
// is measured against the farthest corner of the other, in the other's frame.
double QORMathOBBBase::MaxSquareDistanceTo(const QORMathOBBBase& other) const {
  const double b[3] = {other._Diag.GetX(), other._Diag.GetY(), other._Diag.GetZ()};
  double best = 0.0;
  for (int k = 0; k < 8; ++k) {
    const QORMathVector d = Corner(k) - other._Center;
    double s = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double e = std::fabs(d * other._Dir[j]) + b[j];
      s += e * e;
    }
    if (k == 0 || s > best) best = s;
  }
  if (_StreamMode) Line() << "QORMathOBBBase::MaxSquareDistanceTo(iOBB) , " << best << std::endl;
  return best;
}

// The factor 8 is there because _Diag holds half extents: 1, 2 and 3 give 48.
double QORMathOBBBase::Volume() const {
  const double v = ((_Diag.GetX() * 8) * _Diag.GetY()) * _Diag.GetZ();
  if (_StreamMode) Line() << "QORMathOBBBase::Volume() , " << v << std::endl;
  return v;
}

// P is given in A's frame. Mode 0 turns it into B's frame through the columns of R; mode 1 uses it
// as it is. The axes list must hold the separating axes last, since only the position tells them
// apart.
double QORMathOBBBase::SquareDistancePoint2BoxPart(const double P[3], const int axes[3], const double half[3],
                                                   int separated, const double R[3][3], int mode) {
  double s = 0.0;
  for (int e = 0; e < 3; ++e) {
    const int j = axes[e];
    const double c = mode == 0 ? P[0] * R[0][j] + P[1] * R[1][j] + P[2] * R[2][j] : P[j];
    if (e >= 3 - separated) {
      s += c * c;  // already moved onto that face
    } else {
      const double g = std::fabs(c) - half[j];
      if (g > 0.0) s += g * g;
    }
  }
  return s;
}

// P runs from the midpoint of A's edge to that of B's edge, in A's frame. Only the first entry of
// each axis list is read. For parallel edges the result is the part of P perpendicular to Ai.
double QORMathOBBBase::SquareDistanceEdge2Edge_NoBorder(const double P[3], const int axesA[3],
                                                        const double halfA[3], const int axesB[3],
                                                        const double halfB[3], const double R[3][3]) {
  const int i = axesA[0], j = axesB[0];
  const int k1 = (i + 1) % 3, k2 = (i + 2) % 3;
  const double c = R[i][j], s2 = 1.0 - c * c;
  if (s2 < qor::prim::SquareEpsgRel() || s2 < kParallelSquareSine) return P[k1] * P[k1] + P[k2] * P[k2];
  const double q = P[0] * R[0][j] + P[1] * R[1][j] + P[2] * R[2][j];
  // Checks that the nearest points of the two lines lie within both edges, with the bounds
  // multiplied by s2 instead of dividing by it. For edges along x and y and P = (0, 0, 3), n is 3
  // and the result 9.
  if (std::fabs(s2 * halfA[i]) >= std::fabs(P[i] - c * q) && std::fabs(s2 * halfB[j]) >= std::fabs(q - c * P[i])) {
    const double n = R[k1][j] * P[k2] - R[k2][j] * P[k1];
    return n * n / s2;
  }
  return InfiniteDistance();
}

// Finds the separating face axes, moves t from centre to centre onto the facing faces, then takes
// the smallest of the corner and edge candidates. Aligned boxes of half extents 1 with t = (5, 0,
// 0) move t[0] to 4 and then 3, and the result is 9.
double QORMathOBBBase::SquareDistanceTo(const QORMathOBBBase& other) const {
  const double a[3] = {_Diag.GetX(), _Diag.GetY(), _Diag.GetZ()};
  const double b[3] = {other._Diag.GetX(), other._Diag.GetY(), other._Diag.GetZ()};
  double R[3][3], AR[3][3], t[3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = _Dir[i] * other._Dir[j], AR[i][j] = std::fabs(R[i][j]);
  const QORMathVector T = other._Center - _Center;
  for (int i = 0; i < 3; ++i) t[i] = T * _Dir[i];

  // Axis lists: the free axes first in increasing order, then the
  // separating ones in the reverse of the order found.
  int listA[3], listB[3], sepA = 0, sepB = 0;
  {
    int found[3], free = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(t[i]) > a[i] + AR[i][0] * b[0] + AR[i][1] * b[1] + AR[i][2] * b[2]) {
        t[i] += t[i] > 0 ? -a[i] : a[i];
        found[sepA++] = i;
      } else {
        listA[free++] = i;
      }
    }
    for (int e = 0; e < sepA; ++e) listA[free + e] = found[sepA - 1 - e];
  }
  {
    int found[3], free = 0;
    for (int j = 0; j < 3; ++j) {
      // Uses t as already moved onto A's faces, so A's block has to run first.
      const double s = R[0][j] * t[0] + R[1][j] * t[1] + R[2][j] * t[2];
      if (std::fabs(s) > b[j] + AR[0][j] * a[0] + AR[1][j] * a[1] + AR[2][j] * a[2]) {
        const double sign = s > 0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i) t[i] += sign * b[j] * R[i][j];
        found[sepB++] = j;
      } else {
        listB[free++] = j;
      }
    }
    for (int e = 0; e < sepB; ++e) listB[free + e] = found[sepB - 1 - e];
  }

  // No face axis separates, so t has not been moved and still joins the centres; only the edge
  // cross products can show a gap.
  if (sepA == 0 && sepB == 0) {
    for (int i = 0; i < 3; ++i) {
      const int k = (i + 1) % 3, l = (i + 2) % 3;
      for (int j = 0; j < 3; ++j) {
        const int m = (j + 1) % 3, n = (j + 2) % 3;
        const double g = std::fabs(t[l] * R[k][j] - t[k] * R[l][j]) -
                         (a[k] * AR[l][j] + a[l] * AR[k][j] + b[m] * AR[i][n] + b[n] * AR[i][m]);
        if (g > 0.0) {
          if (_StreamMode) Line() << "QORMathOBBBase::SquareDistanceTo(iOBB) , " << g * g << std::endl;
          return g * g;
        }
      }
    }
    if (_StreamMode) Line() << "QORMathOBBBase::SquareDistanceTo(iOBB) , 0." << std::endl;
    return 0.0;
  }

  double best = 1.7976931348623157e308;
  const int freeA = 3 - sepA, freeB = 3 - sepB;
  // Corners of A's free part against B.
  for (int c = 0; c < (1 << freeA); ++c) {
    double P[3] = {t[0], t[1], t[2]};
    // Bit k of c picks the side on the k-th free axis: c = 2 with two free axes takes minus on the
    // first and plus on the second. Separating axes get no offset, as t already starts on their
    // face.
    for (int k = 0; k < freeA; ++k) P[listA[k]] += (c >> k) & 1 ? a[listA[k]] : -a[listA[k]];
    const double d = SquareDistancePoint2BoxPart(P, listB, b, sepB, R, 0);
    if (_StreamMode) Line() << "QORMathOBBBase::SquareDistancePoint2BoxPart : " << d << std::endl;
    if (d < best) best = d;
  }
  // Corners of B's free part against A.
  for (int c = 0; c < (1 << freeB); ++c) {
    double P[3] = {t[0], t[1], t[2]};
    for (int k = 0; k < freeB; ++k) {
      const int l = listB[k];
      const double s = (c >> k) & 1 ? -b[l] : b[l];
      for (int i = 0; i < 3; ++i) P[i] += s * R[i][l];
    }
    const double d = SquareDistancePoint2BoxPart(P, listA, a, sepA, R, 1);
    if (_StreamMode) Line() << "QORMathOBBBase::SquareDistancePoint2BoxPart : " << d << std::endl;
    if (d < best) best = d;
  }
  // Edges of the free parts facing each other across Ai x Bj.
  for (int fa = 0; fa < freeA; ++fa) {
    const int i = listA[fa];
    int k1 = (i + 1) % 3, k2 = (i + 2) % 3;
    // With two free axes, k1 has to be the other free one, because the offsets below count k2 only
    // when all three are free. The swap reverses the sign of p and of every coefficient together,
    // so the comparison holds.
    if (freeA == 2 && k2 == listA[1 - fa]) std::swap(k1, k2);
    for (int fb = 0; fb < freeB; ++fb) {
      const int j = listB[fb];
      int l1 = (j + 1) % 3, l2 = (j + 2) % 3;
      if (freeB == 2 && l2 == listB[1 - fb]) std::swap(l1, l2);
      const double p = R[k1][j] * t[k2] - R[k2][j] * t[k1];
      // The projection on Ai x Bj of a unit offset along each counted axis.
      const double ca1 = -R[k2][j], ca2 = R[k1][j];
      const double cb1 = R[k1][j] * R[k2][l1] - R[k2][j] * R[k1][l1];
      const double cb2 = R[k1][j] * R[k2][l2] - R[k2][j] * R[k1][l2];
      const double alpha1 = freeA >= 2 ? ca1 * a[k1] : 0.0, alpha2 = freeA == 3 ? ca2 * a[k2] : 0.0;
      const double beta1 = freeB >= 2 ? cb1 * b[l1] : 0.0, beta2 = freeB == 3 ? cb2 * b[l2] : 0.0;
      // The faces' reach along this axis covers the offset p, so no pair of edges faces each other
      // across it.
      if (std::fabs(p) <= std::fabs(alpha1) + std::fabs(alpha2) + std::fabs(beta1) + std::fabs(beta2)) continue;
      const double sp = p > 0 ? 1.0 : -1.0;
      // A's edge moves so that its share has the sign of p, B's so that its
      // share has the opposite sign.
      auto towards = [sp](double coef, double h) { return coef * sp >= 0 ? h : -h; };
      double aoff[3] = {0, 0, 0}, boff[3] = {0, 0, 0};
      if (freeA >= 2) aoff[k1] = towards(ca1, a[k1]);
      if (freeA == 3) aoff[k2] = towards(ca2, a[k2]);
      const double y1 = freeB >= 2 ? -towards(cb1, b[l1]) : 0.0, y2 = freeB == 3 ? -towards(cb2, b[l2]) : 0.0;
      for (int e = 0; e < 3; ++e) boff[e] = y1 * R[e][l1] + y2 * R[e][l2];
      // The offsets along Ai and Bj stay out, so P joins the midpoints of the two chosen edges, as
      // the edge measure expects.
      const double P[3] = {t[0] + boff[0] - aoff[0], t[1] + boff[1] - aoff[1], t[2] + boff[2] - aoff[2]};
      const int ea[3] = {i, k1, k2}, eb[3] = {j, l1, l2};
      const double d = SquareDistanceEdge2Edge_NoBorder(P, ea, a, eb, b, R);
      if (_StreamMode) Line() << "QORMathOBBBase::SquareDistanceEdge2Edge_NoBorder : " << d << std::endl;
      if (d < best) best = d;
    }
  }
  if (_StreamMode) Line() << "QORMathOBBBase::SquareDistanceTo(iOBB) , " << best << std::endl;
  return best;
}
