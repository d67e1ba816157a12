// The dense elimination's driver: one step order, one exchange and scaling
// for every road, so that for the same pivots the SSE2 and AVX roads give the
// same bits; the roads supply the vector pieces.
#include <cstdint>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathAvx.h"
#include "linalg/kernels/QORAvxKernels.h"
#include "linalg/kernels/QORSolveShared.h"
#include "linalg/solve/QORLinearSetup.h"
#include "linalg/solve/QORSolveBlocked.h"

namespace qor::linalg {
namespace {

// The elimination and back substitution with a road's pieces (see
// Sse2SolveRoad). Large orders take the blocked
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

}  // namespace
}  // namespace qor::linalg

QOR_EXTERN_C int QORLinearSolveSSE2(double* A, double* B, double eps, int n, int nrhs, int ldIn, int logThreads,
                                    int maxThreads, QORLinearDispatchFunction dispatch) {
  if (n <= 0) return -1;
  if (ldIn < n) return 0;  // refused: the columns would overlap
  return qor::linalg::Eliminate(qor::linalg::Sse2SolveRoad{}, A, B, eps, n, nrhs, ldIn, logThreads, maxThreads,
                                dispatch);
}

QOR_EXTERN_C int QORLinearSolveA02(double* A, double* B, double eps, int n, int nrhs, int logThreads, int maxThreads,
                                   QORAvxMaskRow* masks, QORLinearDispatchFunction dispatch) {
  if (n <= 0) return -1;
  const int64_t ld = (int64_t(n) + 3) & ~int64_t(3);
  const qor::linalg::AvxSolveRoad road{masks};
  const int result = qor::linalg::Eliminate(road, A, B, eps, n, nrhs, ld, logThreads, maxThreads, dispatch);
  QORAvxTransition();
  return result;
}
