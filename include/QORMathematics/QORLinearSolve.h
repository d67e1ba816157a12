// Dense solve of A*X = B in place (column-major doubles, Gaussian elimination
// with row pivoting), the set-up of the dense layer, the trailing-column update
// workers and the aligned padded copies. Plain unmangled entry points.
//
// Layout: A is n x n, B is n x nrhs, both with leading dimension ld (0 stands
// for (n+3)&~3). Results of the solvers: -1 success (X in B); -2 success
// through the SSE2 kernel on a processor with AVX; 0 or more the 0-based row of
// the pivot candidate whose magnitude was not above eps. These entry points
// report by return value only; none of them throws.
//
// Threads: QORLinearSolve, QORLinearSolveC and the triangle mirrors may run at
// once from any threads. One of them at a time uses the math pool (the first
// to claim it, on the pool's owner thread); the others run serially on their
// own thread with the same bits. QORLinearCloseForAsm and the pool bracket
// (QORAwakeCores / QORAsleepCores) must not run during a solve.
#ifndef QORMathematics_QORLinearSolve_h
#define QORMathematics_QORLinearSolve_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORLinearKernels.h"

QOR_EXTERN_C int QORLinearSolve(double* A, double* B, double eps, int n, int nrhs, int ld);
QOR_EXTERN_C int QORLinearSolveC(double* A, double* B, double eps, int n, int nrhs, int ld);

// The SSE2 elimination, on any leading dimension of at least n.
QOR_EXTERN_C int QORLinearSolveSSE2(double* A, double* B, double eps, int n, int nrhs, int ld, int logThreads,
                                    int maxThreads, QORLinearDispatchFunction dispatch);

// Set-up of the dense layer; every entry point calls it first.
QOR_EXTERN_C int QORLinearInitForAsm(int withPool);
QOR_EXTERN_C void QORLinearCloseForAsm(void);
// One pool use for the length of a solve; QORAwakeCores answers ceil(log2 T).
QOR_EXTERN_C int QORAwakeCores(void);
QOR_EXTERN_C void QORAsleepCores(void);

// Range functions of the pool for an elimination step's trailing columns.
QOR_EXTERN_C void QORLinearCombineRange(void* context, int64_t thread, int64_t begin, int64_t end);
QOR_EXTERN_C void QORLinearCombineRangeC(void* context, int64_t thread, int64_t begin, int64_t end);

// Copies into and out of the padded form: 32-byte aligned start, leading
// dimension (n+3)&~3, pad rows zero. The buffer (malloc'd, capacity in doubles)
// belongs to the caller and grows when needed. A null result means nothing was
// done: the buffer could not be grown, or ld was below n.
QOR_EXTERN_C double* QORAlignMatrix(const double* src, void** buffer, int* capacity, int n, int m, int ld);
QOR_EXTERN_C double* QORAlignSqVector(const double* A, const double* B, void** buffer, double** alignedB,
                                      int* capacity, int n, int nrhs, int ld);
QOR_EXTERN_C void QORBackFromAlign(double* dst, const double* aligned, int n, int m, int ld);

#endif
