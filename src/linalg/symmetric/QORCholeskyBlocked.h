// The packed Cholesky by blocks of rows, with the bits of the row road
// (CholeskyRowsSSE2_1x2): every entry keeps the two lanes of the two-vector dot
// product and receives its products lane by lane in the road's order.
#ifndef QOR_linalg_symmetric_QORCholeskyBlocked_h
#define QOR_linalg_symmetric_QORCholeskyBlocked_h

#include <cstdint>

#include "linalg/kernels/QORCholeskyTile.h"

namespace qor::linalg {

// panel: columns finished together (even); rows: rows per block; depth: steps
// per packed chunk (even).
struct CholeskyBlocking {
  int64_t panel;
  int64_t rows;
  int64_t depth;
};
constexpr CholeskyBlocking kCholeskyBlocking{24, 48, 512};
// Taller blocks pack each panel for more rows; from kCholeskyTallFrom on that
// outweighs their longer diagonal blocks.
constexpr CholeskyBlocking kCholeskyBlockingTall{24, 96, 512};
constexpr int64_t kCholeskyTallFrom = 1024;

// Same contract as the row kernels (QORCholeskyRows.h). Falls back to the row
// road when its buffers cannot be had, A is not 8-byte aligned or the thread
// traps a floating-point exception.
int CholeskyBlocked(double* A, int64_t first, int64_t n, double eps, double* bad, const CholeskyTile& tile,
                    const CholeskyBlocking& blocking = kCholeskyBlocking);

// The roads of the entry point: blocked when at least kCholeskyBlockedFrom rows
// are to be factorised, the row road for fewer (a few appended rows would pay
// for packing the whole triangle).
constexpr int64_t kCholeskyBlockedFrom = 32;
int CholeskyBlockedAvx512(double* A, int64_t first, int64_t n, double eps, double* bad);
int CholeskyBlockedAvx(double* A, int64_t first, int64_t n, double eps, double* bad);

}  // namespace qor::linalg

#endif
