// The blocked road of the dense elimination: panels of columns factorised
// step by step, then each panel's exchanges, pivot-row scalings and updates
// applied to the columns on its right and to the right-hand sides as one
// cache-blocked product, spread over the pool once per panel. Every element
// receives the products and sums of the step-by-step road in the same order,
// so pivots, failing rows and results are the same bits.
#ifndef QOR_linalg_solve_QORSolveBlocked_h
#define QOR_linalg_solve_QORSolveBlocked_h

#include <cstdint>

#include "linalg/kernels/QORSolveShared.h"

namespace qor::linalg {

// Step k's exchange and scaling on `cols` columns from `first` (stride ld):
// row k takes old row p times q, row p takes old row k; for p = k, row k is
// multiplied by q.
inline void ExchangeAndScale(double* first, int64_t ld, int64_t cols, int64_t k, int64_t p, double q) {
  if (p != k) {
    for (int64_t j = 0; j < cols; ++j) {
      double* a = first + j * ld;
      const double old = a[p];
      a[p] = a[k];
      a[k] = old * q;
    }
  } else {
    for (int64_t j = 0; j < cols; ++j) first[k + j * ld] = first[k + j * ld] * q;
  }
}

// Steps 1 to 7 of the elimination for every k (pivot search, exchange and
// scaling, trailing update, right-hand sides): -1 when every step passed,
// else the failing row with A and B as the step-by-step road leaves them.
// pooled: the caller holds the pool claim (the pool may share the updates);
// t is the road's thread exponent. Returns -2 when its buffers cannot be
// had, before anything is touched.
int64_t EliminateBlocked(SolvePivotScan pivot, double* A, double* B, double eps, int64_t n, int64_t nrhs,
                         int64_t ld, int t, bool pooled);

// True when the blocked road takes a solve of order n.
bool UseBlockedRoad(int64_t n);

// Test hook: the smallest order taken (0 turns the road off) and the panel
// width (0 keeps the default). Not for concurrent use with solves.
void SetBlockedRoad(int64_t minOrder, int64_t panel);

// Test hook: false keeps the 512-bit tiles out even where the processor has
// them (the 8-row tiles then do all rows). Not for concurrent use with solves.
void SetBlockedTiles(bool avx512);

}  // namespace qor::linalg

#endif
