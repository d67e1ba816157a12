// Local differential geometry of a curve at one parameter or of a surface at
// one point, from derivative vectors the caller has evaluated: curvature,
// torsion, Frenet frame, curvature at singular points of known order and its
// arc-length derivative, surface normals, fundamental forms, Gaussian, mean,
// normal and principal curvatures, and the parameter-space derivatives of a
// surface curve running along a 3D direction.
//
// Status forms return S_OK/E_FAIL (or 1/0) and never raise; each value form
// raises QORMathInputError 0x20005 ("SingularPoint") where its status form
// fails. All functions are reentrant and allocate nothing.
#ifndef QORMathematics_QORMathDifferentialQuantities_h
#define QORMathematics_QORMathDifferentialQuantities_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORMathPoint2D.h"

// Curves.
QOR_API HRESULT Curvature(const QORMathVector2D& d1, const QORMathVector2D& d2, double& k);  // signed
QOR_API HRESULT Curvature(const QORMathVector& d1, const QORMathVector& d2, double& k);
QOR_API double Curvature(const QORMathVector2D& d1, const QORMathVector2D& d2);
QOR_API double Curvature(const QORMathVector& d1, const QORMathVector& d2);
QOR_API HRESULT Torsion(const QORMathVector& d1, const QORMathVector& d2, const QORMathVector& d3, double& t);
QOR_API double Torsion(const QORMathVector& d1, const QORMathVector& d2, const QORMathVector& d3);
// On failure the output keeps the (null) cross product.
QOR_API HRESULT Binormal(const QORMathVector& d1, const QORMathVector& d2, QORMathVector& b);
QOR_API QORMathVector Binormal(const QORMathVector& d1, const QORMathVector& d2);
// The output is written only on success.
QOR_API HRESULT MainNormal(const QORMathVector& d1, const QORMathVector& d2, QORMathVector& n);
QOR_API QORMathVector MainNormal(const QORMathVector& d1, const QORMathVector& d2);

// Unit tangent T and main normal N; both start null, and T may be set when
// the result is 0 for want of a second derivative.
QOR_API int ComputeFrenetBasis(QORMathVector& d1, QORMathVector& d2, QORMathVector& T, QORMathVector& N,
                               double zeroSquare, double scaleRatio);
QOR_API int ComputeFrenetBasis(QORMathVector& d1, QORMathVector& d2, double scale, QORMathVector& T,
                               QORMathVector& N);
// dP: first non-null derivative (order P); dQ: first one not parallel to it
// (order Q). k is clamped into [kMin, kMax].
QOR_API int CurveCurvature(QORMathVector& dP, QORMathVector& dQ, double& k, int P, int Q, double zeroSquare,
                           double scaleRatio, double kMin, double kMax);
QOR_API int CurveCurvature(QORMathVector& dP, QORMathVector& dQ, int P, int Q, double scale, double& k);
// Arc-length derivative of the curvature k (relative takes no part).
QOR_API int CurveCurvatureFirstDeriv(QORMathVector& d1, QORMathVector& d2, QORMathVector& d3, double k, double& dk,
                                     double zeroSquare, double relative, double kMin, double resolution);
QOR_API int CurveCurvatureFirstDeriv(QORMathVector& d1, QORMathVector& d2, QORMathVector& d3, double k,
                                     double scale, double& dk);
// Unit direction of the arc-length derivative of the radius-of-curvature
// vector b / k, for tangent a, normal b, binormal c, curvature derivative x
// and negated torsion y; snapped to an axis when the other components are
// below snap; a null derivative gives the null vector.
QOR_API void CurveRadiusOfCurvatureFirstDeriv(QORMathVector& a, QORMathVector& b, QORMathVector& c, double k,
                                              double x, double y, QORMathVector& out, double snap);
// 32-bit product 2 * 3 * ... * n (exact up to 12!).
QOR_API int Factorial(int n);

// Surfaces.
QOR_API HRESULT SurfaceNormal(const QORMathVector& Su, const QORMathVector& Sv, QORMathVector& n);
QOR_API QORMathVector SurfaceNormal(const QORMathVector& Su, const QORMathVector& Sv);
// The raw cross product stays in n when the result is 0 (orientation 0 included).
QOR_API int NormalToSurface(QORMathVector& Su, QORMathVector& Sv, int orientation, QORMathVector& n,
                            double zeroSquare);
QOR_API int Normalize(QORMathVector& v, double zeroSquare);
QOR_API int IsARegularParam(const QORMathVector& Su, const QORMathVector& Sv);
QOR_API void FirstFundamentalForm(const QORMathVector& Su, const QORMathVector& Sv, double& E, double& F, double& G);
QOR_API HRESULT SecondFundamentalForm(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                      const QORMathVector& Suv, const QORMathVector& Svv, double& L, double& M,
                                      double& N);
QOR_API HRESULT GaussianCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                  const QORMathVector& Suv, const QORMathVector& Svv, double& K);
QOR_API double GaussianCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                 const QORMathVector& Suv, const QORMathVector& Svv);
QOR_API HRESULT MeanCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                              const QORMathVector& Suv, const QORMathVector& Svv, double& H);
QOR_API double MeanCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                             const QORMathVector& Suv, const QORMathVector& Svv);
QOR_API unsigned char NormalCurvature(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                      const QORMathVector& Suv, const QORMathVector& Svv, const QORMathVector2D& dir,
                                      double& k);
// Normal curvature II / I along (du, dv); a null direction gives 1 / eps.
QOR_API void ComputeCurvatureAlongDirection(double E, double F, double G, double L, double M, double N, double du,
                                            double dv, double& k);
// Also dk, the normal component of the third derivative of the surface curve.
QOR_API void ComputeCurvatureAlongDirection(double E, double F, double G, double L, double M, double N,
                                            const QORMathVector& Suuu, const QORMathVector& Suuv,
                                            const QORMathVector& Suvv, const QORMathVector& Svvv,
                                            const QORMathVector& normal, double du, double dv, double d2u, double d2v,
                                            double& k, double& dk);
// E, F, G go to the non-null pointers before the determinant test.
QOR_API int ComputeUVFirstDerivFromDir(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& dir,
                                       double& du, double& dv, double* E, double* F, double* G);
// Writes nothing when the determinant is not positive.
QOR_API int ComputeUVFirstAndSecDerivFromDir(const QORMathVector& Su, const QORMathVector& Sv,
                                             const QORMathVector& Suu, const QORMathVector& Suv,
                                             const QORMathVector& Svv, const QORMathVector& dir, double& du,
                                             double& dv, double& d2u, double& d2v, double* E, double* F, double* G);
// k1 >= k2 with their parameter-space directions.
QOR_API HRESULT ComputePrincipalCurvatures(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                           const QORMathVector& Suv, const QORMathVector& Svv, double& k1,
                                           QORMathDirection2D& dir1, double& k2, QORMathDirection2D& dir2);
// With failed non-null it reports there (1 on failure) and never raises.
QOR_API void PrincipalCurvatures(const QORMathVector& Su, const QORMathVector& Sv, const QORMathVector& Suu,
                                 const QORMathVector& Suv, const QORMathVector& Svv, double& k1,
                                 QORMathDirection2D& dir1, double& k2, QORMathDirection2D& dir2, int* failed);

#endif
