// The AVX road of the dense layer, chosen when QORIsAVX is set (never on AMD
// processors). The AVX kernels themselves come with their own change; until
// then QORAvxLeastBodies.cpp gives them bodies with the same results.
#ifndef QOR_linalg_kernels_QORAvxKernels_h
#define QOR_linalg_kernels_QORAvxKernels_h

#include <cstdint>

#include "QORMathematics/QORLinearSolve.h"

extern "C" {
int QORLinearSolveA02(double* A, double* B, double eps, int n, int nrhs, int logThreads, int maxThreads,
                      uint64_t (*masks)[4], QORLinearDispatchFunction dispatch);
void QORLinearCombineAvx(int64_t thread, int64_t begin, int64_t end, double* pivot, int64_t count, int64_t ld,
                         uint64_t (*masks)[4]);
void QORChipWarmUp(void);
void QORAvxSave(void* area);
void QORAvxRestore(void* area);
void QORAlignMatrixInC(const double* src, double* aligned, int n, int m, int ld);
void QORAlignSquareVectorInC(const double* A, const double* B, double* aligned, double** alignedB, int n, int nrhs,
                             int ld);
void QORBackFromAlignInC(double* dst, const double* aligned, int n, int m, int ld);
}

#endif
