// Bodies of the AVX road until its kernels land: each gives the results the
// AVX kernel is specified to give (the SSE2 kernel's bits, the same copied
// bytes), so the entry points' AVX branches work wherever QORIsAVX is set.
#include <cstring>

#include "linalg/kernels/QORAvxKernels.h"

extern "C" {

int QORLinearSolveA02(double* A, double* B, double eps, int n, int nrhs, int logThreads, int maxThreads,
                      uint64_t (*)[4], QORLinearDispatchFunction dispatch) {
  return QORLinearSolveSSE2(A, B, eps, n, nrhs, (n + 3) & ~3, logThreads, maxThreads, dispatch);
}

void QORLinearCombineAvx(int64_t thread, int64_t begin, int64_t end, double* pivot, int64_t count, int64_t ld,
                         uint64_t (*)[4]) {
  QORLinearCombineThread(thread, begin, end, pivot, count, ld);
}

void QORChipWarmUp(void) {}
void QORAvxSave(void*) {}
void QORAvxRestore(void*) {}

void QORAlignMatrixInC(const double* src, double* aligned, int n, int m, int ld) {
  const int p = (n + 3) & ~3;
  for (int j = 0; j < m; ++j) {
    std::memcpy(aligned + int64_t(j) * p, src + int64_t(j) * ld, sizeof(double) * size_t(n));
    std::memset(aligned + int64_t(j) * p + n, 0, sizeof(double) * size_t(p - n));
  }
}

void QORAlignSquareVectorInC(const double* A, const double* B, double* aligned, double** alignedB, int n, int nrhs,
                             int ld) {
  QORAlignMatrixInC(A, aligned, n, n, ld);
  *alignedB = aligned + int64_t((n + 3) & ~3) * n;
  QORAlignMatrixInC(B, *alignedB, n, nrhs, ld);
}

void QORBackFromAlignInC(double* dst, const double* aligned, int n, int m, int ld) {
  const int p = (n + 3) & ~3;
  for (int j = 0; j < m; ++j)
    std::memmove(dst + int64_t(j) * ld, aligned + int64_t(j) * p, sizeof(double) * size_t(n));
}
}
