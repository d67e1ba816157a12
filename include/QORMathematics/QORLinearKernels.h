// The dense solver's trailing-column update workers and the callback type of
// its eliminations (QORLinearSolve.h includes this). Plain unmangled entry
// points.
#ifndef QORMathematics_QORLinearKernels_h
#define QORMathematics_QORLinearKernels_h

#include "QORMathematics/QORBase.h"

// Dispatch callback of the elimination kernels: (pivot, rows below it, ld,
// thread exponent) -> 0 once the step's trailing update is done, else non-zero.
typedef int (*QORLinearDispatchFunction)(double* pivot, int count, int ld, int logThreads);

// Column j in [begin, end) starts at pivot + (j+1)*ld; rows 1..count receive
// column[i] + (-column[0]) * pivot[i].
QOR_EXTERN_C void QORLinearCombineThread(int64_t thread, int64_t begin, int64_t end, double* pivot, int64_t count,
                                         int64_t ld);
QOR_EXTERN_C void QORLinearCombineC(int64_t thread, int64_t begin, int64_t end, double* pivot, int64_t count,
                                    int64_t ld);

#endif
