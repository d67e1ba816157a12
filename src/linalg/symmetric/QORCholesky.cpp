// Packed Cholesky factorisation: the entry point and its road table; the row
// kernels are in kernels/QORCholeskyRows.h, the blocked ones (same bits) in
// QORCholeskyBlocked.h.
#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORCholeskyRows.h"
#include "linalg/symmetric/QORCholeskyBlocked.h"

namespace {

// The factorisation's roads, first usable wins. A new kernel is one more row.
struct CholeskyRoad {
  bool (*usable)();
  qor::linalg::CholeskyRowsKernel rows;
};
constexpr CholeskyRoad kCholeskyRoads[] = {{&qor::linalg::HasAvx512, &qor::linalg::CholeskyBlockedAvx512},
                                           {&qor::linalg::HasAvx256, &qor::linalg::CholeskyBlockedAvx},
                                           {nullptr, &qor::linalg::CholeskyRowsSSE2_1x2}};

qor::linalg::CholeskyRowsKernel ChosenCholeskyKernel() {
  for (const CholeskyRoad& road : kCholeskyRoads)
    if (road.usable == nullptr || road.usable()) return road.rows;
  return &qor::linalg::CholeskyRowsSSE2_1x2;
}

}  // namespace

QOR_EXTERN_C int64_t Cholesky(void*, int* first, int* n, double* eps, double* A, int* info, double* bad) {
  QORLinearInitForAsm(0);
  // A start row below 1 would reach before the matrix: start at row 1.
  const int64_t start = *first < 1 ? 0 : int64_t(*first) - 1;
  *info = 0;
  if (start >= *n) return 0;
  *info = ChosenCholeskyKernel()(A, start, *n, *eps, bad);
  return 0;
}
