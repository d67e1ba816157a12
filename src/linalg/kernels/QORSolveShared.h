// The pieces that the SSE2 and AVX elimination kernels share: one pivot lane
// rule, one back-substitution grouping, so that for the same pivots the two
// give the same bits. The driver that runs a road's pieces is the solver's.
#ifndef QOR_linalg_kernels_QORSolveShared_h
#define QOR_linalg_kernels_QORSolveShared_h

#include <cstdint>

namespace qor::linalg {

// Pivot row (offset from the pivot position) of a column of `rows` candidates;
// `best` receives its magnitude. Candidates go in pairs, one running maximum
// per lane; a third one off a 16-byte boundary joins lane 0 alone, as does a
// last single one; a lane moves only on a strictly greater magnitude; equal
// lanes give lane 1's row.
int64_t PivotSSE2(const double* col, int64_t rows, double& best);

// A road's pivot scan: the offset of the pivot among `rows` candidates
// starting at col, its magnitude in best.
using SolvePivotScan = int64_t (*)(const double* col, int64_t rows, double& best);

// Back substitution of one right-hand side on the unit upper triangle of A,
// four components at a time; rows(x, columns, factors, count) adds to rows
// 0..count-1 the grouping (x + (c1 f1 + c2 f2)) + (c3 f3 + c4 f4).
template <class Rows>
void BackSubstituteWith(const double* A, int64_t ld, double* x, int64_t n, Rows rows) {
  auto a = [&](int64_t i, int64_t j) { return A[i + j * ld]; };
  int64_t m = n;
  while (m > 4) {
    double f[4];
    f[0] = 0.0 - x[m - 1];
    x[m - 2] = x[m - 2] + a(m - 2, m - 1) * f[0];
    f[1] = 0.0 - x[m - 2];
    x[m - 3] = (x[m - 3] + a(m - 3, m - 1) * f[0]) + a(m - 3, m - 2) * f[1];
    f[2] = 0.0 - x[m - 3];
    x[m - 4] = (x[m - 4] + (a(m - 4, m - 1) * f[0] + a(m - 4, m - 2) * f[1])) + a(m - 4, m - 3) * f[2];
    f[3] = 0.0 - x[m - 4];
    const double* c[4] = {A + (m - 1) * ld, A + (m - 2) * ld, A + (m - 3) * ld, A + (m - 4) * ld};
    rows(x, c, f, m - 4);
    m -= 4;
  }
  if (m == 2) {
    x[0] = x[0] - x[1] * a(0, 1);
  } else if (m == 3) {
    const double f1 = 0.0 - x[2];
    x[1] = x[1] + a(1, 2) * f1;
    const double f2 = 0.0 - x[1];
    x[0] = x[0] + (a(0, 2) * f1 + a(0, 1) * f2);
  } else if (m == 4) {
    const double f1 = 0.0 - x[3];
    x[2] = x[2] + a(2, 3) * f1;
    const double f2 = 0.0 - x[2];
    x[1] = x[1] + (a(1, 3) * f1 + a(1, 2) * f2);
    x[0] = (x[0] + (a(0, 3) * f1 + a(0, 2) * f2)) - x[1] * a(0, 1);
  }
}

// A road's pieces for the solver's driver: Pivot(col, rows, best),
// PivotScan() (the same scan as a function), Trailing(pivot, r, ld) (the
// step's update on this thread), RightHandSides(pivot, B + k, ld, nrhs, r)
// and BackSubstitute(A, ld, x, n).
struct Sse2SolveRoad {
  int64_t Pivot(const double* col, int64_t rows, double& best) const { return PivotSSE2(col, rows, best); }
  SolvePivotScan PivotScan() const { return &PivotSSE2; }
  void Trailing(double* pivot, int64_t r, int64_t ld) const;
  void RightHandSides(const double* pivot, double* b, int64_t ld, int64_t nrhs, int64_t r) const;
  void BackSubstitute(const double* A, int64_t ld, double* x, int64_t n) const;
};

}  // namespace qor::linalg

#endif
