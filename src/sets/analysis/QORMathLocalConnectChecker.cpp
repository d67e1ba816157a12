/*
 * Measures how well two curve or surface records join: distance for G0, angle for G1, curvature
 * mismatch for G2, and the change of the radius of curvature for G3. Each test checks the
 * data-order bits of both records, builds tangents, frames or normals through the helpers, then
 * compares the two sides. A result of 1 means the measure was computed and 0 that data is absent
 * or degenerate, so callers must look at it before using the outputs. Thresholds come from a
 * QORTolerance kept by address, and the surface G2 and G3 tests clamp curvatures before taking a
 * percentage.
 */
#include "QORMathematics/QORMathLocalConnectChecker.h"

#include <algorithm>
#include <cmath>

#include "QORMathematics/QORMathDifferentialQuantities.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULError.h"

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

// The gap is relative to the larger value, so 2 against 1 gives 50. The larger value must be
// positive, which the callers get from Clamp and its lower bound _KMin.
double Percentage(double a, double b) { return 100.0 * std::fabs(a - b) / std::max(a, b); }

// dP (P-th derivative or the first, P = 1) and dQ (Q-th or the second, Q = 2).
void TangentData(QORMathCurveGData& c, QORMathVector& dP, int& P, QORMathVector& dQ, int& Q) {
  // The fallback sets the order together with the vector, because the getter leaves P unset when
  // it returns 0.
  if (!c.GetOrderPDeriv(dP, P)) c.GetFirstDeriv(dP), P = 1;
  if (!c.GetOrderQDeriv(dQ, Q)) c.GetSecDeriv(dQ), Q = 2;
}

// Orientation 0 also gives -1. UnitTangent and CurveFrame test for 0 themselves, so that sign does
// not reach their results.
double OrientationSign(const QORMathCurveGData& c) { return c.GetTangentOrientation() <= 0 ? -1.0 : 1.0; }

}  // namespace

QORMathLocalConnectChecker::QORMathLocalConnectChecker(const QORTolerance& tolerance, int mode) : _Mode(mode) {
  InitializeTolerances(tolerance);
}

void QORMathLocalConnectChecker::InitializeTolerances(const QORTolerance& tolerance) {
  // Only the address is stored, so the tolerance object must outlive the checker: SignThreshold
  // reads it again later.
  _Tolerance = &tolerance;
  _Scale = tolerance.GetScale();  // checked reads
  _SquareScale = _Scale * _Scale;
  _ZeroSquare = 1e-18;
  // Curvature is an inverse length, so both bounds shrink as the scale grows: a scale of 100 gives
  // 1e-9 and 1e5. Running this method again overwrites bounds given to SetCurvatureTolerances.
  _KMin = 1e-7 / _Scale;
  _KMax = 1e7 / _Scale;
  _NumericalTol = tolerance.EpsgForRelativeTest();
  _Resolution = tolerance.ResolutionForLengthTest();
}

QORMathLocalConnectChecker::~QORMathLocalConnectChecker() { _Tolerance = nullptr; }

// The negated test refuses NaN as well, and refused bounds leave the former ones in place.
void QORMathLocalConnectChecker::SetCurvatureTolerances(double kMin, double kMax) {
  // Bounds out of order would turn every percentage into 0/0.
  if (!(kMin > 0 && kMin < kMax)) return;
  _KMin = kMin, _KMax = kMax;
}

// A curvature of zero becomes _KMin, so two flat sides compare as equal and Percentage does not
// divide by zero.
double QORMathLocalConnectChecker::Clamp(double k) const { return std::max(_KMin, std::min(_KMax, k)); }

double QORMathLocalConnectChecker::CurveCurvatureOf(QORMathCurveGData& c) const {
  // The lower bound stands in for the zero curvature of a line. It has to be positive, since -1
  // marks failure below and some callers reject 0 too.
  if (c.IsALine()) return _KMin;
  QORMathVector dP, dQ;
  int P, Q;
  TangentData(c, dP, P, dQ, Q);
  double k = 0;
  if (!CurveCurvature(dP, dQ, k, P, Q, _ZeroSquare, _SquareScale, _KMin, _KMax)) return -1;
  return k;
}

// A normal stored in the record wins; otherwise one is built from Su and Sv with the record's own
// orientation.
int QORMathLocalConnectChecker::SurfaceNormalOf(QORMathSurfaceGData& s, QORMathVector& n) const {
  if (s.GetNormal(n)) return 1;
  QORMathVector Su, Sv;
  int orientation = 0;
  s.GetFirstDerivs(Su, Sv, &orientation);
  return NormalToSurface(Su, Sv, orientation, n, _ZeroSquare);
}

// Ignores the stored normal and the record's orientation and passes 1 instead.
// SecondFundamentalForm receives no orientation either, so this is the normal to pair with the
// sign of the curvature derived from it.
int QORMathLocalConnectChecker::OrientedNormalOf(QORMathSurfaceGData& s, QORMathVector& n) const {
  QORMathVector Su, Sv;
  s.GetFirstDerivs(Su, Sv, nullptr);
  return NormalToSurface(Su, Sv, 1, n, _ZeroSquare);
}

// The result lies in the tangent plane and is perpendicular to the edge, so curvature is measured
// across the joint and not along it. On failure d is left untouched, which lets a caller try the
// other surface.
int QORMathLocalConnectChecker::EdgeDirectionOf(QORMathSurfaceGData& s, QORMathVector& d) const {
  QORMathVector tangent, normal;
  if (!s.GetEdgeTangent(tangent) || !SurfaceNormalOf(s, normal)) return 0;
  d = normal ^ tangent;
  return 1;
}

// Oriented Frenet frame; 1 when computed, or when the curve is a line.
int QORMathLocalConnectChecker::CurveFrame(QORMathCurveGData& c, QORMathVector& T, QORMathVector& N) const {
  QORMathVector dP, dQ;
  int P, Q;
  TangentData(c, dP, P, dQ, Q);
  QORMathVector t = OrientationSign(c) * dP;
  T = QORMathVector(), N = QORMathVector();
  const int done = c.GetTangentOrientation() != 0 && ComputeFrenetBasis(t, dQ, T, N, _ZeroSquare, _SquareScale);
  // A line is accepted even when no basis was computed. With orientation 0 its T and N stay
  // default vectors, so a caller that uses T must test its length.
  return done || c.IsALine() ? 1 : 0;
}

// Pass true for a product of radii (length squared) and false for a product of curvatures (inverse
// length squared). With a scale of 10 and a non-zero mode, eps becomes 100 * eps or eps / 100;
// mode 0 uses eps as it is.
double QORMathLocalConnectChecker::SignThreshold(bool multiply) const {
  const double eps = _Tolerance->EpsilonForRelativeTest();
  if (!_Mode) return eps;
  return multiply ? eps * _SquareScale : eps / _SquareScale;
}

// --- G0 ---------------------------------------------------------------

namespace {

template <class A, class B>
int PointDistance(A& a, B& b, double& distance) {
  // In the data order, bit 1 announces a point, 2 first derivatives, 4 second and 8 third. When a
  // point is missing, distance is not written.
  if (!(a.GetDataOrder() & 1) || !(b.GetDataOrder() & 1)) return 0;
  QORMathPoint p, q;
  a.GetPoint(p), b.GetPoint(q);
  distance = p.DistanceTo(q);
  return 1;
}

}  // namespace

int QORMathLocalConnectChecker::ComputeG0Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& distance) {
  return PointDistance(a, b, distance);
}

int QORMathLocalConnectChecker::ComputeG0Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& distance) {
  return PointDistance(a, b, distance);
}

int QORMathLocalConnectChecker::ComputeG0Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b,
                                                    double& distance) {
  return PointDistance(a, b, distance);
}

// --- G1 ---------------------------------------------------------------

namespace {

// The oriented unit tangent of a curve record with a non-zero orientation.
int UnitTangent(QORMathCurveGData& c, double zeroSquare, QORMathVector& t) {
  if (c.GetTangentOrientation() == 0) return 0;
  QORMathVector dQ;
  int P, Q;
  // The G1 tests ask only for bit 2, so dQ may come back unfilled; just the tangent is used here.
  TangentData(c, t, P, dQ, Q);
  if (!Normalize(t, zeroSquare)) return 0;
  t = OrientationSign(c) * t;
  return 1;
}

}  // namespace

int QORMathLocalConnectChecker::ComputeG1Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& angle) {
  if (!(a.GetDataOrder() & 2) || !(b.GetDataOrder() & 2)) return 0;
  QORMathVector t1, t2;
  if (!UnitTangent(a, _ZeroSquare, t1) || !UnitTangent(b, _ZeroSquare, t2)) return 0;
  angle = t1.GetAngleTo(t2);
  return 1;
}

int QORMathLocalConnectChecker::ComputeG1Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& angle) {
  if (!(a.GetDataOrder() & 2) || !(b.GetDataOrder() & 2)) return 0;
  QORMathVector t, n;
  if (!UnitTangent(a, _ZeroSquare, t) || !SurfaceNormalOf(b, n)) return 0;
  // A curve lying in the tangent plane is at pi/2 to the normal, so the distance from pi/2 is the
  // error: 80 degrees to the normal gives 10 degrees, expressed in radians.
  angle = std::fabs(t.GetAngleTo(n) - kHalfPi);
  return 1;
}

int QORMathLocalConnectChecker::ComputeG1Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& angle) {
  if (!(a.GetDataOrder() & 2) || !(b.GetDataOrder() & 2)) return 0;
  QORMathVector n1, n2;
  if (!SurfaceNormalOf(a, n1) || !SurfaceNormalOf(b, n2)) return 0;
  angle = n1.GetAngleTo(n2);
  return 1;
}

// --- G2 ---------------------------------------------------------------

int QORMathLocalConnectChecker::ComputeG2Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& percentage,
                                                    double& angle, double* deviation, double* ratio) {
  // 6 is 2 + 4. Comparing with the full mask requires both derivative orders, where a plain
  // non-zero test would accept either one.
  if ((a.GetDataOrder() & 6) != 6 || (b.GetDataOrder() & 6) != 6) return 0;
  QORMathVector T1, N1, T2, N2;
  if (!CurveFrame(a, T1, N1) || !CurveFrame(b, T2, N2)) return 0;
  const double k1 = CurveCurvatureOf(a), k2 = CurveCurvatureOf(b);
  if (k1 <= 0 || k2 <= 0) return 0;
  const bool line1 = a.IsALine() != 0, line2 = b.IsALine() != 0;
  double g = 0;
  // Two lines match in curvature whatever their directions. With a single line there is no second
  // normal to compare, so angle is 0 and the mismatch shows in percentage alone.
  if (line1 && line2) {
    angle = 0, percentage = 0;
  } else {
    g = std::fabs(k1 - k2) / std::max(k1, k2);
    percentage = 100.0 * g;
    angle = !line1 && !line2 ? N1.GetAngleTo(N2) : 0.0;
  }
  if (!deviation || !ratio) return 1;
  double dev = -1, rat = -1;
  const double tol2 = _NumericalTol * _NumericalTol;
  // If either tangent is null, dev keeps its start value of -1, and the check after this block
  // turns that into deviation 0 and ratio 1.
  if (T1.SquareNorm() >= tol2 && T2.SquareNorm() >= tol2) {
    if (line1 && line2) {
      dev = 0, rat = 1;
    } else if (line1 || line2) {
      dev = g, rat = 1.0 / (1.0 + g);
    } else {
      const double km = k2 > k1 ? k2 : k1;
      if (km > _KMin) {
        // The difference of the curvature vectors reacts to size and direction together. For k1 =
        // 2 and k2 = 1, equal normals give 1 / 2 = 0.5 and a ratio of 2/3, opposite normals 3 / 2
        // = 1.5 and a ratio of 0.4.
        dev = (k1 * N1 - k2 * N2).Norm() / km;
        rat = 1.0 / (1.0 + dev);
      } else {
        dev = 0, rat = 1;
      }
    }
  }
  if (dev < 0) dev = 0, rat = 1;
  *deviation = dev, *ratio = rat;
  return 1;
}

int QORMathLocalConnectChecker::ComputeG2Continuity(QORMathCurveGData& a, QORMathSurfaceGData& b, double& percentage,
                                                    int& sameSide) {
  // SignThreshold dereferences _Tolerance, so the pointer is tested before any work is done.
  if (!_Tolerance) QORZULnull();
  if ((a.GetDataOrder() & 6) != 6 || (b.GetDataOrder() & 6) != 6) return 0;
  QORMathVector T, Nc;
  if (!CurveFrame(a, T, Nc)) return 0;
  const double k = CurveCurvatureOf(a);
  QORMathVector normal;
  if (!SurfaceNormalOf(b, normal)) return 0;
  if (k < 0) return 0;
  QORMathVector Su, Sv, Suu, Suv, Svv;
  b.GetFirstDerivs(Su, Sv, nullptr);
  b.GetSecDerivs(Suu, Suv, Svv);
  double du, dv, E, F, G, L, M, N;
  if (!ComputeUVFirstDerivFromDir(Su, Sv, T, du, dv, &E, &F, &G)) return 0;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return 0;
  double ks;
  ComputeCurvatureAlongDirection(E, F, G, L, M, N, du, dv, ks);
  QORMathVector n;
  const int hasN = OrientedNormalOf(b, n);
  sameSide = 1;
  // Only the part of the curve's curvature vector along the surface normal can be compared with a
  // normal curvature: k = 2 with Nc at 60 degrees to n gives p = 1.
  const double p = k * (Nc * n);
  // Nearly flat sides do not bend clearly to one side, so sameSide stays 1 for them. Otherwise the
  // product tested equals ks * p, which is negative when the two bend to opposite sides.
  if (hasN && std::fabs(p) > _KMin && std::fabs(ks) > _KMin) {
    if ((ks * n) * (k * Nc) < -SignThreshold(false)) sameSide = 0;
  }
  percentage = Percentage(Clamp(std::fabs(p)), Clamp(std::fabs(ks)));
  return 1;
}

namespace {

// First derivatives, second derivatives and second fundamental form of a
// surface record, with the normal curvature along the 3D direction d.
int CurvatureAlong(QORMathSurfaceGData& s, const QORMathVector& d, double& k) {
  QORMathVector Su, Sv, Suu, Suv, Svv;
  s.GetFirstDerivs(Su, Sv, nullptr);
  s.GetSecDerivs(Suu, Suv, Svv);
  double du, dv, E, F, G, L, M, N;
  // The 3D direction is turned into this surface's own (du, dv), so one d can serve two surfaces
  // with different parametrisations.
  if (!ComputeUVFirstDerivFromDir(Su, Sv, d, du, dv, &E, &F, &G)) return 0;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return 0;
  ComputeCurvatureAlongDirection(E, F, G, L, M, N, du, dv, k);
  return 1;
}

}  // namespace

int QORMathLocalConnectChecker::ComputeG2Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b,
                                                    double& percentage, int& sameSide, double* firstCurvature,
                                                    double* secondCurvature) {
  if (!_Tolerance) QORZULnull();
  if ((a.GetDataOrder() & 6) != 6 || (b.GetDataOrder() & 6) != 6) return 0;
  QORMathVector n1, n2, d;
  if (!SurfaceNormalOf(a, n1) || !SurfaceNormalOf(b, n2)) return 0;
  // The direction of b is asked for only when a has none. Both curvatures must then use the same
  // d, or they would not be comparable.
  if (!EdgeDirectionOf(a, d) && !EdgeDirectionOf(b, d)) return 0;
  double k1, k2;
  if (!CurvatureAlong(a, d, k1) || !CurvatureAlong(b, d, k2)) return 0;
  sameSide = 1;
  QORMathVector w1, w2;
  const int has1 = OrientedNormalOf(a, w1);
  const int has2 = has1 && OrientedNormalOf(b, w2);
  if (has1 && has2 && std::fabs(k1) > _KMin && std::fabs(k2) > _KMin) {
    // Dividing a normal by its curvature gives a signed radius vector. Equal unit normals with k1
    // = 2 and k2 = -1 give 0.5 * -1 = -0.5, so the centres of curvature lie on opposite sides.
    const double q = (w1 / k1) * (w2 / k2);
    if (q < -SignThreshold(true)) sameSide = 0;
  }
  const double ca = Clamp(std::fabs(k1)), cb = Clamp(std::fabs(k2));
  if (firstCurvature) *firstCurvature = ca;
  if (secondCurvature) *secondCurvature = cb;
  percentage = Percentage(ca, cb);
  // The outputs are already written here even when a reference normal is lacking and the result is
  // 0.
  return has1 && has2 ? 1 : 0;
}

// --- G3 ---------------------------------------------------------------

int QORMathLocalConnectChecker::ComputeG3Continuity(QORMathCurveGData& a, QORMathCurveGData& b, double& angle) {
  if ((a.GetDataOrder() & 14) != 14 || (b.GetDataOrder() & 14) != 14) return 0;
  QORMathCurveGData* curves[2] = {&a, &b};
  QORMathVector R[2];
  QORMathVector T[2], N[2];
  double k[2];
  for (int i = 0; i < 2; ++i) {
    QORMathCurveGData& c = *curves[i];
    QORMathVector dP, dQ;
    int P, Q;
    TangentData(c, dP, P, dQ, Q);
    // The frame starts from the unoriented derivative; the orientation is applied further down, to
    // T and dk together.
    if (!ComputeFrenetBasis(dP, dQ, T[i], N[i], _ZeroSquare, _SquareScale) && !c.IsALine()) return 0;
  }
  for (int i = 0; i < 2; ++i)
    if ((k[i] = CurveCurvatureOf(*curves[i])) <= 0) return 0;
  // This limit is compared with a squared torsion, an inverse length squared, hence the division
  // by the squared scale.
  const double thr = _Mode ? _NumericalTol * _NumericalTol / _SquareScale : _NumericalTol * _NumericalTol;
  for (int i = 0; i < 2; ++i) {
    QORMathCurveGData& c = *curves[i];
    QORMathVector d1, d2, d3;
    c.GetFirstDeriv(d1), c.GetSecDeriv(d2), c.GetThirdDeriv(d3);
    double y = 0, dk = 0;
    if (!c.IsALine()) {
      double torsion;
      if (Torsion(d1, d2, d3, torsion) != S_OK) return 0;
      y = -torsion;
      if (y * y < thr) y = 0;
      if (!CurveCurvatureFirstDeriv(d1, d2, d3, k[i], dk, _ZeroSquare, _NumericalTol, _KMin, _Resolution)) return 0;
    }
    // Walking the curve backwards reverses T and the sign of dk but leaves k, N and the torsion
    // alone. The flip must come before B is formed from T.
    if (c.GetTangentOrientation() < 0) dk = -dk, T[i] = -T[i];
    QORMathVector B = T[i] ^ N[i];
    CurveRadiusOfCurvatureFirstDeriv(T[i], N[i], B, k[i], dk, y, R[i], _NumericalTol);
  }
  angle = R[0].GetAngleTo(R[1]);
  return 1;
}

int QORMathLocalConnectChecker::ComputeG3Continuity(QORMathSurfaceGData& a, QORMathSurfaceGData& b, double& angle,
                                                    double* percentage, int* sameSide) {
  if (!_Tolerance) QORZULnull();
  if ((a.GetDataOrder() & 14) != 14 || (b.GetDataOrder() & 14) != 14) return 0;
  QORMathVector n1, n2;
  if (!SurfaceNormalOf(a, n1) || !SurfaceNormalOf(b, n2)) return 0;
  QORMathVector e1, e2, d;
  const int has1 = EdgeDirectionOf(a, e1), has2 = EdgeDirectionOf(b, e2);
  // The two edge directions may point opposite ways, so e2 is turned to agree with e1 before they
  // are added. (1,0,0) and (-1,0,0) give (2,0,0), then (1,0,0) once normalised; a plain sum would
  // cancel out.
  if (has1 && has2)
    d = e1 + (e1 * e2 < 0 ? -1.0 : 1.0) * e2;
  else if (has1)
    d = e1;
  else if (has2)
    d = e2;
  else
    return 0;
  if (!Normalize(d, _ZeroSquare)) return 0;
  QORMathSurfaceGData* surfaces[2] = {&a, &b};
  double k[2], dk[2];
  QORMathVector w[2];
  for (int i = 0; i < 2; ++i) {
    QORMathSurfaceGData& s = *surfaces[i];
    QORMathVector Su, Sv, Suu, Suv, Svv, t[4];
    s.GetFirstDerivs(Su, Sv, nullptr);
    s.GetSecDerivs(Suu, Suv, Svv);
    s.GetThirdDerivs(t[0], t[1], t[2], t[3]);
    double du, dv, d2u, d2v, E, F, G, L, M, N;
    if (!ComputeUVFirstAndSecDerivFromDir(Su, Sv, Suu, Suv, Svv, d, du, dv, d2u, d2v, &E, &F, &G)) return 0;
    if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return 0;
    if (!OrientedNormalOf(s, w[i])) return 0;
    ComputeCurvatureAlongDirection(E, F, G, L, M, N, t[0], t[1], t[2], t[3], w[i], du, dv, d2u, d2v, k[i], dk[i]);
  }
  // The side is decided before the next loop flips w. That loop leaves the sign of k alone, so w /
  // k would point the wrong way afterwards.
  int side = 1;
  if (std::fabs(k[0]) > _KMin && std::fabs(k[1]) > _KMin) {
    const double q = (w[0] / k[0]) * (w[1] / k[1]);
    if (q < -SignThreshold(true)) side = 0;
  }
  double K[2];
  QORMathVector R[2];
  const double small = _KMin / (10.0 * _Resolution);
  for (int i = 0; i < 2; ++i) {
    // The sign of k moves into the normal so that K can be positive: k = -2 with dk = 0.5 becomes
    // K = 2, dk = -0.5 and a reversed w, which describes the same bend.
    if (k[i] < 0) dk[i] = -dk[i], w[i] = -w[i];
    K[i] = Clamp(std::fabs(k[i]));
    if (std::fabs(dk[i]) < small) dk[i] = 0;
    QORMathVector none;
    CurveRadiusOfCurvatureFirstDeriv(d, w[i], none, K[i], dk[i], 0.0, R[i], _NumericalTol);
  }
  angle = R[0].GetAngleTo(R[1]);
  // Both pointers are needed; if only one is given, nothing is written through it.
  if (percentage && sameSide) *sameSide = side, *percentage = Percentage(K[0], K[1]);
  return 1;
}
