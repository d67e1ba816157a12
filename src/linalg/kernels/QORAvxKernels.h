// The AVX road of the dense layer, chosen when QORIsAVX is set (never on AMD
// processors).
#ifndef QOR_linalg_kernels_QORAvxKernels_h
#define QOR_linalg_kernels_QORAvxKernels_h

#include <immintrin.h>

#include "QORMathematics/QORMathAvx.h"
#include "linalg/kernels/QORSolveShared.h"

namespace qor::linalg {

// The column loops of the AVX combine: for each of `columns` targets at
// target + c*stride, rows 1..rows += (0 - target[0]) * source[i], in blocks of
// `rowBlock` rows. Shared by the trailing update and the right-hand sides.
void CombineColumnsAvx(const double* source, double* target, int64_t stride, int64_t columns, int64_t rows,
                       int64_t rowBlock, const QORAvxMaskRow* masks);

// Pivot row (offset) of a column of `rows` candidates by the SSE2 kernel's
// lane rule, on 16-byte vectors.
int64_t PivotAvx(const double* col, int64_t rows, double& best);

// The AVX road's pieces for the solver's driver (see Sse2SolveRoad).
struct AvxSolveRoad {
  const QORAvxMaskRow* masks;
  int64_t Pivot(const double* col, int64_t rows, double& best) const { return PivotAvx(col, rows, best); }
  SolvePivotScan PivotScan() const { return &PivotAvx; }
  void Trailing(double* pivot, int64_t r, int64_t ld) const;
  void RightHandSides(const double* pivot, double* b, int64_t ld, int64_t nrhs, int64_t r) const;
  void BackSubstitute(const double* A, int64_t ld, double* x, int64_t n) const;
};

}  // namespace qor::linalg

#endif
