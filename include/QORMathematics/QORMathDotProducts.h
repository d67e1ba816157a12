// Sign flip of a column-major block and dot products (SSE2).
#ifndef QORMathematics_QORMathDotProducts_h
#define QORMathematics_QORMathDotProducts_h

#include "QORMathematics/QORBase.h"

// p runs of q doubles, ld apart (q runs of p with swap != 0): every sign bit flipped.
QOR_EXTERN_C void QORNegateMatrix(double* A, int p, int q, int ld, int swap);
QOR_EXTERN_C void QORNegateMatrixC(double* A, int p, int q, int ld, int swap);
// Sum of x[i*incx] * y[i] for i < n.
QOR_EXTERN_C double QORScalProdMono(double* x, double* y, int64_t n, int64_t incx);
// pair[0] += sum x[i]*y1[i], pair[1] += sum x[i]*y2[i].
QOR_EXTERN_C void QORScalProdBi64(double* x, double* y1, double* y2, double* pair, uint32_t n);

#endif
