// Pieces of the SSE2 elimination that the AVX kernel must match bit for bit.
#ifndef QOR_linalg_kernels_QORSolveShared_h
#define QOR_linalg_kernels_QORSolveShared_h

#include <cstdint>

namespace qor::linalg {

// Pivot row (offset from the pivot position) of a column of `rows` candidates;
// `best` receives its magnitude.
int64_t PivotSSE2(const double* col, int64_t rows, double& best);

// Back substitution of one right-hand side on the unit upper triangle of A,
// four components at a time.
void BackSubstituteBlocked(const double* A, int64_t ld, double* x, int64_t n);

}  // namespace qor::linalg

#endif
