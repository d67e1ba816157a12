// Block kernels and packing routines of the matrix product (SSE2). Every
// kernel follows one call: (A block, B block, C block, mb, nb, kb, lda, ldb,
// ldc, parameter block); mb <= 256, nb <= 1024, kb <= 128, all at least 1.
// A kernel with an add and an overwrite form has one function per form: the
// engine's slot object picks the form, the kernel reads no flag for it.
#ifndef QOR_linalg_kernels_QORMatrixKernels_h
#define QOR_linalg_kernels_QORMatrixKernels_h

#include "linalg/kernels/QORMatrixBlock.h"

#define QOR_MATRIX_KERNEL_ARGS                                                                           \
  const double *A, const double *B, double *C, int64_t mb, int64_t nb, int64_t kb, int64_t lda, int64_t ldb, \
      int64_t ldc, QORMatrixThreadBlock *block

extern "C" {
// Slot 3: column streams over depth pairs, A untransposed, reads word 0.
void QORMatrixKernel3(QOR_MATRIX_KERNEL_ARGS);
// Slot 4: dot products of up to four packed rows of op(A) with each column of
// B; packs A through word 6. The first form adds into C, the second overwrites.
void QORMatrixKernel4(QOR_MATRIX_KERNEL_ARGS);
void QORMatrixKernel4Clear(QOR_MATRIX_KERNEL_ARGS);
// Slot 6: column updates C(:,j) += B(p,j)*A(:,p), A untransposed, always adds.
void QORMatrixKernel6(QOR_MATRIX_KERNEL_ARGS);

// Slot 1: op(A) in pair panels through word 5, B in quad panels, 2 x 4 blocks
// of C; one form per accumulate state and store width of the even and odd
// columns (split: two 8-byte stores where a row pair starts 8 bytes off).
// Slot 7 (A transposed): B in pair panels, 1 x 2 dot products, a form per
// accumulate state. Slot 8 (A transposed): plain dot products, reads word 0.
QORMatrixKernelFunction QORMatrixKernel1Form(int amd, int accumulate, int evenSplit, int oddSplit);
QORMatrixKernelFunction QORMatrixKernel7Form(int amd, int accumulate);
void QORMatrixKernel8(QOR_MATRIX_KERNEL_ARGS);

// Packing routines (destination 16-byte aligned, p panels of depth q). Row
// source: X(i,k) at src + i + k*ld; column source: at src + k + i*ld. Pairs:
// panels of 2 then 1; quads: panels of 4, then 2, then 1; depth pairs, an odd
// depth padded with +0.0. The AMD set writes the same bytes.
void QORPackRowPairs(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackRowQuads(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackColPairs(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackColQuads(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackRowPairsAmd(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackRowQuadsAmd(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackColPairsAmd(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
void QORPackColQuadsAmd(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
// Pair panels of p rows out of the wide road's packed op(A) at src (ld unused).
void QORPackPairsFromSixRows(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);
}

#endif
