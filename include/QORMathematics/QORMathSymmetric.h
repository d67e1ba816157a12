// Symmetric matrices: the mirror of the strict upper triangle onto the lower
// one, and the packed Cholesky factorisation. Plain unmangled entry points.
#ifndef QORMathematics_QORMathSymmetric_h
#define QORMathematics_QORMathSymmetric_h

#include "QORMathematics/QORBase.h"

// A(r, k) = A(k, r) for k < r of an n x n column-major matrix (stride ld).
// From n = 64 on a pool of two threads or more, rows go in bands of equal
// triangle area, one per pool thread.
QOR_EXTERN_C void QORTransposeTriangle(double* A, int n, int ld);
QOR_EXTERN_C void QORTransposeTriangC(double* A, int n, int ld);
// Bands of rows for `threads` threads: bounds[0..p], p = min(threads, 64);
// the table (about sqrt(i/p)) is recomputed only when *bandCount changes.
QOR_EXTERN_C void QORTriangleRepartition(int n, int threads, int64_t* bandCount, int* bounds, float* table);
// Mirrors the rows of band t.
QOR_EXTERN_C void QORTransposeTriThread(int64_t t, double* A, int64_t ld, int* bounds);
// Range functions for the pool (begin and end are not used: one band a thread).
QOR_EXTERN_C void QORTransposeTriRange(void* context, int64_t thread, int64_t begin, int64_t end);
QOR_EXTERN_C void QORTransposeTriRangeC(void* context, int64_t thread, int64_t begin, int64_t end);
// 0, or -1 without the dense layer's pool context.
QOR_EXTERN_C int QORTransposeTriDispatch(double* A, int n, int ld);

// Factorises A = L * L^T in place; A holds the lower triangle packed by rows
// (row i, 1-based, at element i(i-1)/2). Rows before *first already hold L.
// *info: 0, or the 1-based row whose pivot term *bad was not above *eps.
// Always returns 0; the first argument is not read.
QOR_EXTERN_C int64_t Cholesky(void* unused, int* first, int* n, double* eps, double* A, int* info, double* bad);

#endif
