// Fixed, non-scaled thresholds for code that is not yet scale-aware. Each use
// is counted; in a certification run ("ZULNSTOLErrorThrow") each use prints a
// message and raises the null-pointer error.
#ifndef QORMathematics_QORNonScaledTolerance_h
#define QORMathematics_QORNonScaledTolerance_h

#include "QORMathematics/QORBase.h"

QOR_EXTERN_C double QORFunctionEpsg(void);
QOR_EXTERN_C double QORFunctionEpsilon(void);
QOR_EXTERN_C double QORFunctionSqrtEpsg(void);
QOR_EXTERN_C double QORFunctionSqrtEpsilon(void);
QOR_EXTERN_C double QORFunctionSquareEpsg(void);
QOR_EXTERN_C double QORFunctionSquareEpsilon(void);
// Marks a literal tolerance of the caller; returns v. Raises only when
// "ZULNSTOLHardTolErrorThrow" is on too.
QOR_EXTERN_C double QORHardTol(double v);
QOR_EXTERN_C void QORFunctionNSTOL(double v);
// The total of counted uses; with print non-zero also the per-function counts.
QOR_EXTERN_C int QORTrackNSTOLSummary(int print);

#endif
