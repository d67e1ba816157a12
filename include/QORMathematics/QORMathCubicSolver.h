// Real roots of a cubic polynomial (closed form with one Newton step).
#ifndef QORMathematics_QORMathCubicSolver_h
#define QORMathematics_QORMathCubicSolver_h

#include "QORMathematics/QORBase.h"

// Real roots of a*x^3 + b*x^2 + c*x + d. count ends as 0 to 3; roots must hold
// three doubles and only the first count are meaningful; a repeated root is
// written once per multiplicity; the roots are not sorted. A negligible
// leading coefficient (|a| < 1e-12) solves the quadratic, or the linear
// equation when b is 0. Roots are taken as zero, equal or symmetric within
// bands relative to the size of the coefficients, so the results do not
// depend on the scale of the roots. Never writes a NaN root for finite
// coefficients: where a term leaves the double range the equation is solved
// again scaled by powers of two, and a root beyond the range is written as
// an infinity of its sign.
QOR_API void Solver(double a, double b, double c, double d, int& count, double* roots);

#endif
