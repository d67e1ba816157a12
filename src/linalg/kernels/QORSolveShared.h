// The elimination that the SSE2 and AVX kernels share: one step order, one
// exchange and scaling, one back-substitution grouping, so that for the same
// pivots the two give the same bits. A road supplies the vector pieces.
#ifndef QOR_linalg_kernels_QORSolveShared_h
#define QOR_linalg_kernels_QORSolveShared_h

#include <cstdint>

#include "QORMathematics/QORLinearSolve.h"
#include "linalg/solve/QORLinearSetup.h"
#include "linalg/solve/QORSolveBlocked.h"

namespace qor::linalg {

// Pivot row (offset from the pivot position) of a column of `rows` candidates;
// `best` receives its magnitude. Candidates go in pairs, one running maximum
// per lane; a third one off a 16-byte boundary joins lane 0 alone, as does a
// last single one; a lane moves only on a strictly greater magnitude; equal
// lanes give lane 1's row.
int64_t PivotSSE2(const double* col, int64_t rows, double& best);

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

// The elimination and back substitution with a road's pieces: Pivot(col,
// rows, best), PivotScan() (the same scan as a function), Trailing(pivot, r,
// ld) (the step's update on this thread), RightHandSides(pivot, B + k, ld,
// nrhs, r) and BackSubstitute(A, ld, x, n). Large orders take the blocked
// road, which gives the same bits, unless the caller handed its own
// dispatch callback (it is then called at every parallel step, as the step
// road does); the pool serves the blocked road only for the solver's own
// dispatch, whose caller holds the pool claim.
template <class Road>
int Eliminate(const Road& road, double* A, double* B, double eps, int64_t n, int64_t nrhs, int64_t ld, int t,
              int maxThreads, QORLinearDispatchFunction dispatch) {
  if (UseBlockedRoad(n) && (dispatch == nullptr || dispatch == &LinearCombineDispatch)) {
    const bool pooled = maxThreads >= 2 && dispatch == &LinearCombineDispatch;
    const int64_t r = EliminateBlocked(road.PivotScan(), A, B, eps, n, nrhs, ld, t, pooled);
    if (r >= 0) return int(r);
    if (r == -1) {
      for (int64_t c = 0; c < nrhs; ++c) road.BackSubstitute(A, ld, B + c * ld, n);
      return -1;
    }
    // No buffers for the blocked road: the step-by-step one, nothing touched yet.
  }
  for (int64_t k = 0; k < n; ++k) {
    double* col = A + k + k * ld;
    double best = 0;
    const int64_t p = k + road.Pivot(col, n - k, best);
    if (!(best > eps)) return int(p);
    const double q = 1.0 / A[p + k * ld];
    ExchangeAndScale(B, ld, nrhs, k, p, q);
    ExchangeAndScale(A + k * ld, ld, n - k, k, p, q);
    const int64_t r = n - k - 1;
    if (r == 0) break;
    bool done = false;
    if (r >= 80 && maxThreads >= 2 && dispatch != nullptr) {
      t = LowerThreadExponent(t, int(r));
      // A callback that could not run the update leaves it to this thread.
      done = dispatch(col, int(r), int(ld), t) == 0;
    }
    if (!done) road.Trailing(col, r, ld);
    if (nrhs > 0) road.RightHandSides(col, B + k, ld, nrhs, r);
  }
  for (int64_t c = 0; c < nrhs; ++c) road.BackSubstitute(A, ld, B + c * ld, n);
  return -1;
}

}  // namespace qor::linalg

#endif
