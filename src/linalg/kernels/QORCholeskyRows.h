// Row kernels of the packed Cholesky factorisation: rows first .. n - 1
// (0-based) of the lower triangle packed by rows, row i at i(i+1)/2.
#ifndef QOR_linalg_kernels_QORCholeskyRows_h
#define QOR_linalg_kernels_QORCholeskyRows_h

#include <cstdint>

namespace qor::linalg {

// 0, or the 1-based failing row with its pivot term in *bad.
using CholeskyRowsKernel = int (*)(double* A, int64_t first, int64_t n, double eps, double* bad);

// Each row one pass over the earlier rows, two columns at a time from the
// two-vector dot product (2-lane SSE2).
int CholeskyRowsSSE2_1x2(double* A, int64_t first, int64_t n, double eps, double* bad);

// The end of row i once its column pairs are done: an odd last column and the
// diagonal from the one-vector dot product. 0, or i + 1 with the term in *bad.
int CholeskyRowEnd(double* A, int64_t i, double eps, double* bad);

}  // namespace qor::linalg

#endif
