// Simultaneous sine and cosine of doubles: one value (QORSincos40, its
// portable twin QORSincosC) or an array (QORSincosArray, which picks the AVX,
// SSE4.1 or SSE2 form). Every form gives the same bits for the same argument.
//
// Reduction by a single rounded multiple of pi/8, so the error grows with |x|;
// above about 8.43e8 the results are not the sine and cosine of x. Infinite
// and NaN arguments give NaN.
#ifndef QORMathematics_QORMathSincos_h
#define QORMathematics_QORMathSincos_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORSincosKernels.h"

QOR_EXTERN_C void QORSincos40(double x, double* cosine, double* sine);
// Returns (t + 1) mod 16, t = |x| * 8/pi truncated (the octant pair).
QOR_EXTERN_C int QORSincosC(double x, double* cosine, double* sine);
// cos[i], sin[i] of x[i] for i < count; either result array may be x itself.
QOR_EXTERN_C void QORSincosArray(const double* x, double* cosine, double* sine, int count);
// The coefficient block (made once; later calls return it at once).
QOR_EXTERN_C const void* QORSincosInit(void);
// 6 when the AVX array form may be used (never on AMD), else 0.
QOR_EXTERN_C int QORMathAvx(void);

#endif
