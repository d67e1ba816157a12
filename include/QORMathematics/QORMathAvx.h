// The AVX kernels of the dense layer: elimination, column combine, the copies
// into and out of the padded form, and the vector-state services around them.
// They are chosen by the layer's entry points when QORIsAVX is set (never on
// AMD processors); called directly they need a processor with AVX.
//
// Mask table: seven 32-byte aligned rows of four 64-bit lanes, as built by
// QORLinearInitForAsm (QORAvxTailMasks): lanes k..3 for k = 1..3, none, lanes
// 0..r-1 for r = 1..3.
#ifndef QORMathematics_QORMathAvx_h
#define QORMathematics_QORMathAvx_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORLinearKernels.h"

typedef uint64_t QORAvxMaskRow[4];

// Solves A*X = B in place; A and B on 32-byte boundaries, ld = (n+3)&~3.
// Results as QORLinearSolve: -1 success, else the failing pivot row.
QOR_EXTERN_C int QORLinearSolveA02(double* A, double* B, double eps, int n, int nrhs, int logThreads,
                                   int maxThreads, QORAvxMaskRow* masks, QORLinearDispatchFunction dispatch);
// The trailing update of one step on the columns [begin, end) right of the
// pivot: rows 1..count += (0 - column[0]) * pivot[i]. Any alignment.
QOR_EXTERN_C void QORLinearCombineAvx(int64_t thread, int64_t begin, int64_t end, double* pivot, int64_t count,
                                      int64_t ld, QORAvxMaskRow* masks);

// Copies into the padded form (columns of (n+3)&~3 doubles, pad rows +0.0,
// destination 32-byte aligned) and back. The kernels take the mask table; the
// ...InC forms are their callable wrappers.
QOR_EXTERN_C void QORAlignMatrixAvx(const double* src, double* aligned, int n, int m, int ld, QORAvxMaskRow* masks);
QOR_EXTERN_C void QORBackFromAlignAvx(double* dst, const double* aligned, int n, int m, int ld,
                                      QORAvxMaskRow* masks);
QOR_EXTERN_C void QORAlignSqVectorAvx(const double* A, const double* B, double* aligned, double** alignedB, int n,
                                      int nrhs, int ld, QORAvxMaskRow* masks);
QOR_EXTERN_C void QORAlignMatrixInC(const double* src, double* aligned, int n, int m, int ld);
QOR_EXTERN_C void QORBackFromAlignInC(double* dst, const double* aligned, int n, int m, int ld);
QOR_EXTERN_C void QORAlignSquareVectorInC(const double* A, const double* B, double* aligned, double** alignedB,
                                          int n, int nrhs, int ld);

// Save area of at least 335 bytes, any alignment: ten 16-byte values in the
// 32-byte slots from its first 32-byte boundary on.
QOR_EXTERN_C void QORAvxSave(void* area);
QOR_EXTERN_C void QORAvxRestore(void* area);
// Clears the upper halves of the vector registers.
QOR_EXTERN_C void QORAvxTransition(void);
// A short burst of 256-bit arithmetic on registers only.
QOR_EXTERN_C void QORChipWarmUp(void);

#endif
