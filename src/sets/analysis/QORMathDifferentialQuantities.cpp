/*
 * Computes local properties of curves and surfaces from derivative vectors that the caller has
 * already evaluated: curvature, torsion and Frenet vectors for curves, normals, fundamental forms
 * and curvatures for surfaces. Several quantities come as a pair, where an HRESULT form returns
 * E_FAIL at a singular point and a value form calls it and throws instead. Other functions return
 * 0 for degenerate input, judged by thresholds passed in or read from the default tolerance. The
 * Gaussian, mean, normal and principal curvatures first go through SecondFundamentalForm, whose
 * refusal of parallel tangents protects their later divisions.
 */
#include "QORMathematics/QORMathDifferentialQuantities.h"

#include <algorithm>
#include <cmath>

#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORNonScaledTolerance.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULError.h"

namespace {

// The endless loop after the throw keeps the [[noreturn]] promise: control cannot fall back into a
// caller that has no valid result to return.
[[noreturn]] void RaiseSingularPoint(const char* unit, int line) {
  QORMathInputError* error = new QORMathInputError(0x20005);
  QORZULThrowFunction(error, nullptr, 0)->Throw(unit, line);
  for (;;) {
  }
}

// The name must be a string literal, because the path is built by joining adjacent literals.
#define QOR_ANL_UNIT(name) "Mathematics\\YN000ANL.m\\src\\" name

inline QORMathVector Divided(const QORMathVector& v, double d) {
  return QORMathVector(v.GetX() / d, v.GetY() / d, v.GetZ() / d);
}

// I(x, y) and II(x, y) of the fundamental forms.
inline double Form(double A, double B, double C, double x, double y) { return A * x * x + 2.0 * B * x * y + C * y * y; }

// Factorials as doubles: the same values as the 32-bit products up to 12!,
// and still right above.
double FactorialD(int n) {
  // Starting from 1 also covers n below 2, so 0! and 1! both give 1.
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

}  // namespace

// --- Curves -------------------------------------------------------------

HRESULT Curvature(const QORMathVector& d1, const QORMathVector& d2, double& k) {
  // The 3D curvature is a length ratio and so has no sign. A circle of radius 2 with d1 = (0,2,0)
  // and d2 = (-2,0,0) gives 4 / 8 = 0.5. When d1 is null, k is left as it was.
  const double n = d1.Norm();
  if (n <= 0) return E_FAIL;
  k = (d1 ^ d2).Norm() / (n * n * n);
  return S_OK;
}

HRESULT Curvature(const QORMathVector2D& d1, const QORMathVector2D& d2, double& k) {
  const double sq = d1.SquareNorm();
  if (sq <= 0) return E_FAIL;
  const double n = std::sqrt(sq);
  // The planar cross product is not made absolute, so the sign tells the turning side: d1 = (1,0)
  // gives 1 with d2 = (0,1) and -1 with d2 = (0,-1).
  k = (d1.GetX() * d2.GetY() - d1.GetY() * d2.GetX()) / (n * n * n);
  return S_OK;
}

double Curvature(const QORMathVector& d1, const QORMathVector& d2) {
  double k = 0;
  if (Curvature(d1, d2, k) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathCurvature"), __LINE__);
  return k;
}

double Curvature(const QORMathVector2D& d1, const QORMathVector2D& d2) {
  double k = 0;
  if (Curvature(d1, d2, k) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathCurvature"), __LINE__);
  return k;
}

HRESULT Torsion(const QORMathVector& d1, const QORMathVector& d2, const QORMathVector& d3, double& t) {
  // A null cross product means zero speed or zero curvature, where torsion is undefined. For d1 =
  // (0,1,1), d2 = (-1,0,0), d3 = (0,-1,0), c is (0,-1,1) and the torsion 1 / 2.
  const QORMathVector c = d1 ^ d2;
  const double sq = c.SquareNorm();
  if (sq <= 0) return E_FAIL;
  t = (c * d3) / sq;
  return S_OK;
}

double Torsion(const QORMathVector& d1, const QORMathVector& d2, const QORMathVector& d3) {
  double t = 0;
  if (Torsion(d1, d2, d3, t) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathTorsion"), __LINE__);
  return t;
}

namespace {

// On failure out has already been overwritten with the raw cross product, so callers must not
// count on its earlier value.
HRESULT UnitCross(const QORMathVector& a, const QORMathVector& b, QORMathVector& out) {
  out = a ^ b;
  const double n = out.Norm();
  if (n <= 0) return E_FAIL;
  out = Divided(out, n);
  return S_OK;
}

}  // namespace

HRESULT Binormal(const QORMathVector& d1, const QORMathVector& d2, QORMathVector& b) { return UnitCross(d1, d2, b); }

QORMathVector Binormal(const QORMathVector& d1, const QORMathVector& d2) {
  QORMathVector b;
  if (Binormal(d1, d2, b) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathBinormal"), __LINE__);
  return b;
}

// Crossing the unit binormal with the unit tangent removes the part of d2 along d1 and needs no
// further normalization. With d1 = (2,0,0) and d2 = (1,1,0), b is (0,0,1) and n is (0,1,0). The
// output is written on success alone.
HRESULT MainNormal(const QORMathVector& d1, const QORMathVector& d2, QORMathVector& n) {
  const double len = d1.Norm();
  if (len <= 0) return E_FAIL;
  QORMathVector b;
  if (UnitCross(d1, d2, b) != S_OK) return E_FAIL;
  n = b ^ Divided(d1, len);
  return S_OK;
}

QORMathVector MainNormal(const QORMathVector& d1, const QORMathVector& d2) {
  QORMathVector n;
  if (MainNormal(d1, d2, n) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathMainNormal"), __LINE__);
  return n;
}

int ComputeFrenetBasis(QORMathVector& d1, QORMathVector& d2, QORMathVector& T, QORMathVector& N, double zeroSquare,
                       double scaleRatio) {
  // Both outputs are cleared first, so after a return of 0 a null T means d1 was too short, while
  // a set T with a null N means no normal could be found.
  T = QORMathVector(), N = QORMathVector();
  if (zeroSquare >= d1.SquareNorm()) return 0;
  T = d1;
  T.Normalize();
  // Thresholds apply to squared lengths. The one for d2 is divided by scaleRatio: 1e-18 with a
  // ratio of 100 becomes 1e-20.
  const double t = zeroSquare / scaleRatio;
  if (t >= d2.SquareNorm()) return 0;
  // Subtracting the tangential part leaves the direction of bending. Its length is tested again
  // because a long d2 that is parallel to d1 leaves nothing.
  const QORMathVector p = d2 - (d2 * T) * T;
  const double sq = p.SquareNorm();
  if (t >= sq) return 0;
  N = Divided(p, std::sqrt(sq));
  return 1;
}

int ComputeFrenetBasis(QORMathVector& d1, QORMathVector& d2, double scale, QORMathVector& T, QORMathVector& N) {
  return ComputeFrenetBasis(d1, d2, T, N, QORHardTol(1e-18), scale * scale);
}

// Takes two derivatives of orders P and Q, for points where the first or second derivative may
// vanish. Near the point the curve advances like t^P and bends away like t^Q, so Q against 2P
// decides: P = 2, Q = 3 gives kMax, P = 1, Q = 3 gives kMin, and Q = 2P a finite value. A return
// of 0 leaves k unset.
int CurveCurvature(QORMathVector& dP, QORMathVector& dQ, double& k, int P, int Q, double zeroSquare,
                   double scaleRatio, double kMin, double kMax) {
  const double sqP = dP.SquareNorm();
  if (zeroSquare >= sqP || zeroSquare / scaleRatio >= dQ.SquareNorm()) return 0;
  double v;
  if (P == 1 && Q == 2) {
    const double n = std::sqrt(sqP);
    v = (dP ^ dQ).Norm() / (n * n * n);
  } else if (Q < 2 * P) {
    k = kMax;  // infinite curvature at such a point
    return 1;
  } else if (Q > 2 * P) {
    k = kMin;  // zero curvature
    return 1;
  } else {
    QORMathVector T = dP;
    T.Normalize();
    // With Q = 2P, curvature is twice the sideways offset over the squared advance, which brings
    // in the factorials of the Taylor terms. For P = 2, Q = 4 the factor is 2 * 2 * 2 / 24 = 1/3.
    const QORMathVector p = dQ - (dQ * T) * T;
    const double fp = FactorialD(P);
    v = p.Norm() * 2.0 * fp * fp / FactorialD(Q) / sqP;
  }
  // The clamp keeps computed values within the same limits that the shortcut branches return.
  k = std::max(kMin, std::min(kMax, v));
  return 1;
}

int CurveCurvature(QORMathVector& dP, QORMathVector& dQ, int P, int Q, double scale, double& k) {
  // Curvature is an inverse length, so its limits are divided by the scale: a scale of 10 gives
  // 1e-8 and 1e6. The ratio is squared to match the squared lengths it is used with.
  return CurveCurvature(dP, dQ, k, P, Q, QORHardTol(1e-18), scale * scale, 1e-7 / scale, 1e7 / scale);
}

int CurveCurvatureFirstDeriv(QORMathVector& d1, QORMathVector& d2, QORMathVector& d3, double k, double& dk,
                             double zeroSquare, double /*relative*/, double kMin, double resolution) {
  // k must be the unsigned curvature of the same d1 and d2, since the formula below divides by it.
  // Curvature under kMin counts as flat and gets a zero derivative, reported as success.
  if (k < 0) return 0;
  const double sq = d1.SquareNorm();
  if (zeroSquare >= sq || kMin > k) {
    dk = 0;
    return 1;
  }
  const double n = std::sqrt(sq);
  // The bracket is the derivative by the curve parameter; dividing by the speed n turns it into a
  // derivative by arc length.
  const double value = (((d1 ^ d3) * (d1 ^ d2)) / (sq * sq * sq * k) - 3.0 * k * (d1 * d2) / sq) / n;
  // Derivatives too small to matter become exactly zero. With the scale overload and scale 1, the
  // cutoff is 1e-7 / 0.005 = 2e-5; squaring both sides ignores the sign.
  const double t = kMin / (5.0 * resolution);
  dk = t * t > value * value ? 0.0 : value;
  return 1;
}

int CurveCurvatureFirstDeriv(QORMathVector& d1, QORMathVector& d2, QORMathVector& d3, double k, double scale,
                             double& dk) {
  return CurveCurvatureFirstDeriv(d1, d2, d3, k, dk, QORHardTol(1e-18), QORGetDefaultTolerance().EpsgForRelativeTest(),
                                  1e-7 / scale, 0.001 * scale);
}

void CurveRadiusOfCurvatureFirstDeriv(QORMathVector& a, QORMathVector& b, QORMathVector& c, double k, double x,
                                      double y, QORMathVector& out, double snap) {
  const QORMathVector r = -a - (x / (k * k)) * b - (y / k) * c;
  const double comp[3] = {r.GetX(), r.GetY(), r.GetZ()};
  // Finds the component of largest magnitude, the first one on a tie. The start value of -1 lets
  // even a zero component be chosen.
  int i = -1;
  double m = -1;
  for (int j = 0; j < 3; ++j)
    if (std::fabs(comp[j]) > m) m = std::fabs(comp[j]), i = j;
  const double r1 = comp[(i + 1) % 3], r2 = comp[(i + 2) % 3];
  // Factoring out the largest component keeps the squares from overflowing: (3,4,0) gives 4 *
  // sqrt(1 + 0.5625) = 5.
  const double norm = m > 1 ? m * std::sqrt(1 + (r1 / m) * (r1 / m) + (r2 / m) * (r2 / m)) : r.Norm();
  // A result within snap of a coordinate axis becomes that exact unit axis, with the sign of its
  // main component.
  if (m > snap && std::fabs(r1) < snap && std::fabs(r2) < snap) {
    double axis[3] = {0, 0, 0};
    axis[i] = comp[i] > 0 ? 1.0 : -1.0;
    out = QORMathVector(axis[0], axis[1], axis[2]);
    return;
  }
  // A null derivative (null tangent and normal) has no direction.
  out = norm > 0 ? Divided(r, norm) : QORMathVector();
}

int Factorial(int n) {
  // Wraps like the 32-bit product it is instead of overflowing.
  uint32_t f = 1;
  // Unsigned products wrap modulo 2^32, where signed overflow would be undefined. 12! = 479001600
  // is still exact, while 13! comes back as 1932053504; the curvature code uses FactorialD for
  // this reason.
  for (int i = 2; i <= n; ++i) f *= static_cast<uint32_t>(i);
  return static_cast<int>(f);
}

// --- Surfaces -----------------------------------------------------------

HRESULT SurfaceNormal(const QORMathVector& Su, const QORMathVector& Sv, QORMathVector& n) { return UnitCross(Su, Sv, n); }

QORMathVector SurfaceNormal(const QORMathVector& Su, const QORMathVector& Sv) {
  QORMathVector n;
  if (SurfaceNormal(Su, Sv, n) != S_OK) RaiseSingularPoint(QOR_ANL_UNIT("QORMathSurfaceNormal"), __LINE__);
  return n;
}

int NormalToSurface(QORMathVector& Su, QORMathVector& Sv, int orientation, QORMathVector& n, double zeroSquare) {
  // n receives the raw cross product even when 0 is returned. Only the sign of orientation counts,
  // and 0 is refused.
  n = Su ^ Sv;
  const double sq = n.SquareNorm();
  if (!(sq > zeroSquare) || orientation == 0) return 0;
  n = Divided(n, std::sqrt(sq));
  if (orientation < 0) n = -n;
  return 1;
}

int Normalize(QORMathVector& v, double zeroSquare) {
  const double sq = v.SquareNorm();
  // A vector at or below the threshold is left unchanged, so the caller must check the return
  // value before treating v as unit.
  if (sq <= zeroSquare) return 0;
  v = Divided(v, std::sqrt(sq));
  return 1;
}

int IsARegularParam(const QORMathVector& Su, const QORMathVector& Sv) {
  // The cross product shrinks with the tangents' lengths as well as their angle, so very short
  // tangents are reported as singular even when perpendicular.
  return (Su ^ Sv).SquareNorm() > QORGetDefaultTolerance().SquareEpsilonForRelativeTest() ? 1 : 0;
}

void FirstFundamentalForm(const QORMathVector& Su, const QORMathVector& Sv, double& E, double& F, double& G) {
  // E * G - F * F equals the squared length of Su ^ Sv, which is why the functions below use
  // either one as the denominator.
  E = Su * Su, F = Su * Sv, G = Sv * Sv;
}

HRESULT SecondFundamentalForm(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                              const QORMathVector& Suv, const QORMathVector& Svv, double& L, double& M, double& N) {
  const QORMathVector c = Su ^ Sv;
  const double len = c.Norm();
  if (len <= 0) return E_FAIL;
  // The unit normal follows the order Su, Sv, so swapping the tangents flips the signs of L, M and
  // N.
  const QORMathVector n = Divided(c, len);
  L = n * Suu, M = n * Suv, N = n * Svv;
  return S_OK;
}

HRESULT GaussianCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                          const QORMathVector& Suv, const QORMathVector& Svv, double& K) {
  double L, M, N;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return E_FAIL;
  // The denominator needs no new test, as a null cross product has already been refused. With Su =
  // (1,0,0), Sv = (0,1,0) and Suu = Svv = (0,0,-0.5), Suv null, K is 0.25.
  K = (L * N - M * M) / (Su ^ Sv).SquareNorm();
  return S_OK;
}

double GaussianCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                         const QORMathVector& Suv, const QORMathVector& Svv) {
  double K = 0;
  if (GaussianCurvature(Su, Sv, Suu, Suv, Svv, K) != S_OK)
    RaiseSingularPoint(QOR_ANL_UNIT("QORMathGaussianCurvature"), __LINE__);
  return K;
}

HRESULT MeanCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                      const QORMathVector& Suv, const QORMathVector& Svv, double& H) {
  double L, M, N, E, F, G;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return E_FAIL;
  FirstFundamentalForm(Su, Sv, E, F, G);
  // Unlike the Gaussian curvature, H changes sign with the normal: the same example gives -0.5.
  H = (E * N - 2.0 * F * M + G * L) * 0.5 / (Su ^ Sv).SquareNorm();
  return S_OK;
}

double MeanCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                     const QORMathVector& Suv, const QORMathVector& Svv) {
  double H = 0;
  if (MeanCurvature(Su, Sv, Suu, Suv, Svv, H) != S_OK)
    RaiseSingularPoint(QOR_ANL_UNIT("QORMathMeanCurvature"), __LINE__);
  return H;
}

unsigned char NormalCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                              const QORMathVector& Suv, const QORMathVector& Svv, const QORMathVector2D& dir,
                              double& k) {
  double L, M, N, E, F, G;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return 0;
  FirstFundamentalForm(Su, Sv, E, F, G);
  const double x = dir.GetX(), y = dir.GetY();
  const double first = Form(E, F, G, x, y);
  // The first form is the squared length of the tangent along dir. Doubling dir multiplies both
  // forms by 4 and leaves k alone, but a very short dir is refused here.
  if (std::fabs(first) <= QORGetDefaultTolerance().EpsilonForRelativeTest()) return 0;
  k = Form(L, M, N, x, y) / first;
  return 1;
}

void ComputeCurvatureAlongDirection(double E, double F, double G, double L, double M, double N, double du, double dv,
                                    double& k) {
  const double eps = QORGetDefaultTolerance().EpsilonForRelativeTest();
  const double first = Form(E, F, G, du, dv);
  // There is no failure status: a direction of nearly null length yields the large value 1 / eps.
  k = std::fabs(first) > eps ? Form(L, M, N, du, dv) / first : 1.0 / eps;
}

void ComputeCurvatureAlongDirection(double E, double F, double G, double L, double M, double N,
                                    const QORMathVector& Suuu, const QORMathVector& Suuv, const QORMathVector& Suvv,
                                    const QORMathVector& Svvv, const QORMathVector& normal, double du, double dv,
                                    double d2u, double d2v, double& k, double& dk) {
  ComputeCurvatureAlongDirection(E, F, G, L, M, N, du, dv, k);
  // This is the normal component of the third derivative of the curve on the surface; third
  // derivatives of u and v drop out because they multiply tangents. The result is a rate per unit
  // length when du, dv describe a unit tangent, and normal must be the unit normal behind L, M and
  // N.
  dk = (normal * Suuu) * du * du * du + 3.0 * (normal * Suuv) * du * du * dv + 3.0 * (normal * Suvv) * du * dv * dv +
       (normal * Svvv) * dv * dv * dv + 3.0 * (L * du * d2u + M * (du * d2v + dv * d2u) + N * dv * d2v);
}

int ComputeUVFirstDerivFromDir(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& dir, double& du,
                               double& dv, double* E, double* F, double* G) {
  double e, f, g;
  FirstFundamentalForm(Su, Sv, e, f, g);
  // The optional coefficients are written before the determinant test, so they are available even
  // when 0 is returned.
  if (E) *E = e;
  if (F) *F = f;
  if (G) *G = g;
  const double det = e * g - f * f;
  if (!(det > 0)) return 0;
  // Solves the two equations dir * Su = e du + f dv and dir * Sv = f du + g dv, so any part of dir
  // along the normal is ignored. For Su = (2,0,0), Sv = (0,1,0), dir = (4,3,5), du is 2 and dv is
  // 3.
  const double a = dir * Su, b = dir * Sv;
  du = (a * g - b * f) / det;
  dv = (b * e - a * f) / det;
  return 1;
}

int ComputeUVFirstAndSecDerivFromDir(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                     const QORMathVector& Suv, const QORMathVector& Svv, const QORMathVector& dir,
                                     double& du, double& dv, double& d2u, double& d2v, double* E, double* F,
                                     double* G) {
  double e, f, g;
  FirstFundamentalForm(Su, Sv, e, f, g);
  const double det = e * g - f * f;
  if (!(det > 0)) return 0;
  // Here the optional coefficients are set after the determinant test, so a return of 0 leaves
  // them untouched.
  if (E) *E = e;
  if (F) *F = f;
  if (G) *G = g;
  const double a = dir * Su, b = dir * Sv;
  du = (a * g - b * f) / det;
  dv = (b * e - a * f) / det;
  // w is the second derivative that the path would have with constant du and dv. The second
  // derivatives of u and v are then solved to cancel its tangential part, leaving an acceleration
  // along the normal, as on a geodesic.
  const QORMathVector w = (du * du) * Suu + (2.0 * du * dv) * Suv + (dv * dv) * Svv;
  const double ru = -(Su * w), rv = -(Sv * w);
  d2u = (g * ru - f * rv) / det;
  d2v = (e * rv - f * ru) / det;
  return 1;
}

HRESULT ComputePrincipalCurvatures(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                   const QORMathVector& Suv, const QORMathVector& Svv, double& k1,
                                   QORMathDirection2D& dir1, double& k2, QORMathDirection2D& dir2) {
  // Being static, these tolerances are read on the first call and kept for later ones.
  static const double e1 = QORGetDefaultTolerance().EpsgForRelativeTest();
  static const double e2 = QORGetDefaultTolerance().EpsilonForRelativeTest();
  static const double e3 = QORGetDefaultTolerance().SquareEpsgForRelativeTest();
  double L, M, N, E, F, G;
  if (SecondFundamentalForm(Su, Sv, Suu, Suv, Svv, L, M, N) != S_OK) return E_FAIL;
  FirstFundamentalForm(Su, Sv, E, F, G);
  QORMathDirection2D A, B;
  double kA, kB;
  // F and M negligible means the u and v lines are the principal directions. The second test
  // admits equality so that a flat patch, with L, M and N all zero, also takes this branch.
  if ((std::fabs(E) + std::fabs(G)) * e1 > std::fabs(F) && (std::fabs(L) + std::fabs(N)) * e1 >= std::fabs(M)) {
    // Parameter lines already principal.
    A = QORMathDirection2D(1.0, 0.0), kA = L / E;
    B = QORMathDirection2D(0.0, 1.0), kB = N / G;
  } else {
    // Principal directions solve a x^2 + b x y + c y^2 = 0.
    const double a = L * F - M * E, b = L * G - N * E, c = M * G - N * F;
    // With c negligible the equation factors into x (a x + b y) = 0, which gives the two
    // directions directly; the next branch does the same for a.
    if (std::fabs(b) * e2 > std::fabs(c)) {
      A = QORMathDirection2D(-b, a), B = QORMathDirection2D(0.0, 1.0);
    } else if (std::fabs(b) * e2 > std::fabs(a)) {
      A = QORMathDirection2D(-c, b), B = QORMathDirection2D(1.0, 0.0);
    } else {
      // A discriminant rounded below zero is a double root.
      const double s = std::sqrt(std::max(0.0, b * b - 4.0 * a * c));
      // Choosing the sign of s to match -b avoids subtracting nearly equal numbers; the other root
      // comes from 2c / q. For a = 1, b = 3, c = 2, s is 1 and q is -4, giving ratios x / y of -2
      // and -1.
      const double q = b > 0 ? -b - s : s - b;
      A = QORMathDirection2D(q, 2.0 * a), B = QORMathDirection2D(2.0 * c, q);
    }
    // Dividing the second form by the first makes the curvature independent of the length of d; a
    // vanishing first form yields the large value 1 / e2.
    auto along = [&](const QORMathDirection2D& d) {
      const double x = d.GetX(), y = d.GetY();
      const double den = std::fabs(Form(E, F, G, x, y));
      return den > e3 ? Form(L, M, N, x, y) / den : 1.0 / e2;
    };
    kA = along(A), kB = along(B);
  }
  // k1 is the larger signed curvature, not the larger magnitude, and each direction moves with its
  // value.
  if (kA > kB)
    k1 = kA, dir1 = A, k2 = kB, dir2 = B;
  else
    k1 = kB, dir1 = B, k2 = kA, dir2 = A;
  return S_OK;
}

void PrincipalCurvatures(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                         const QORMathVector& Suv, const QORMathVector& Svv, double& k1, QORMathDirection2D& dir1,
                         double& k2, QORMathDirection2D& dir2, int* failed) {
  const HRESULT hr = ComputePrincipalCurvatures(Su, Sv, Suu, Suv, Svv, k1, dir1, k2, dir2);
  // A non-null failed selects reporting over throwing. After a failure the curvatures and
  // directions keep the caller's values.
  if (failed) {
    *failed = hr == E_FAIL ? 1 : 0;
    return;
  }
  if (hr == E_FAIL) RaiseSingularPoint(QOR_ANL_UNIT("QORMathPrincipalCurvatures"), __LINE__);
}
