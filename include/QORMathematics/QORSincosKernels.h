// The SSE2 and AVX array forms of sine and cosine (QORMathSincos.h includes
// this; QORSincosArray picks between them).
#ifndef QORMathematics_QORSincosKernels_h
#define QORMathematics_QORSincosKernels_h

#include "QORMathematics/QORBase.h"

// cos[i], sin[i] of x[i] for i < count; either result array may be x itself.
QOR_EXTERN_C void QORSincosSSE2(const double* x, double* cosine, double* sine, int count);
// count >= 4, a processor with AVX, the block of QORSincosInit.
QOR_EXTERN_C void QORSincosAvx(const double* x, double* cosine, double* sine, int count, const void* coefficients);

#endif
