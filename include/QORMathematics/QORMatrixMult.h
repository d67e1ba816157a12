// General matrix product on column-major doubles: C = op(A)*B or C += op(A)*B,
// op(A) = A (transA 0) or its transpose (A stored k x m). Plain unmangled
// entry points; every integer argument of QORMatrixMult is taken by address.
//
// Leading dimensions count elements and must be at least the stored row
// count (m or k for A, k for B, m for C); a product that breaks this, or has
// m, n or k below 1, writes nothing.
//
// Thread safety: any thread may call. A product that finds the engine busy
// (another thread is in a product, or in QORMatrixMenage /
// QORMatrixReactivate) runs the same kernels on work areas of its own (about
// 5.3 MiB, kept for later products until QORMatrixMenage), or waits for the
// engine when they cannot be had: its bits are those of the same product made
// alone, whatever other threads do. The portable loops (the same result up to
// rounding) serve when the engine cannot be made for want of memory, and an
// OpenMP thread whose number is at or beyond the math pool's thread count.
// No exception leaves these functions.
#ifndef QORMathematics_QORMatrixMult_h
#define QORMathematics_QORMatrixMult_h

#include "QORMathematics/QORBase.h"

// *acc 0: C = op(A)*B; otherwise C += op(A)*B.
QOR_EXTERN_C void QORMatrixMult(double* A, double* B, double* C, int* m, int* n, int* k, int* lda, int* ldb,
                                int* ldc, int* transA, int* acc);

// Forces the kernel slot of every block (-1, the default, lets the tuning
// tables choose). A slot without a kernel is ignored block by block; a slot
// of the wrong orientation (0, 3, 6 read A untransposed; 7, 8, 30 transposed)
// gives a product that is not op(A)*B.
QOR_EXTERN_C void QORMatrixFixAlgo(int slot);
// Vendor set of the packing routines while a slot is forced.
QOR_EXTERN_C void QORMatrixFixAmd(int flag);

// Portable products, C (+)= A*B and C (+)= A^T*B (A stored k x m): every
// element gets its k products one at a time in increasing order.
QOR_EXTERN_C void QORMatrixMultC(const double* A, const double* B, double* C, int64_t m, int64_t n, int64_t k,
                                 int64_t lda, int64_t ldb, int64_t ldc, const int64_t* acc);
QOR_EXTERN_C void QORMatrixMultTransC(const double* A, const double* B, double* C, int64_t m, int64_t n,
                                      int64_t k, int64_t lda, int64_t ldb, int64_t ldc, const int64_t* acc);
// +0.0 into the m x n block of C.
QOR_EXTERN_C void QORZeroMatrix(double* C, int64_t m, int64_t n, int64_t ld);

// Frees the engine's work areas, and the spare ones of products made beside
// a busy engine, when the memory is wanted back (returns 0); the next
// product, or QORMatrixReactivate, builds them again.
QOR_EXTERN_C int QORMatrixMenage(void);
QOR_EXTERN_C void QORMatrixReactivate(void);

#endif
