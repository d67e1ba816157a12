// The SSE2 road of the dense elimination. For the same pivots it makes the
// operations of the AVX road in the same order: factors 0 - x, one
// product and one sum per element, and the back substitution four components
// at a time, so the two give the same bits.
#include <cmath>
#include <cstdint>

#include "QORMathematics/QORLinearKernels.h"
#include "linalg/kernels/QORSolveShared.h"

namespace qor::linalg {

int64_t PivotSSE2(const double* col, int64_t rows, double& best) {
  double m0 = std::fabs(col[0]);
  int64_t r0 = 0;
  if (rows == 1) {
    best = m0;
    return 0;
  }
  double m1 = std::fabs(col[1]);
  int64_t r1 = 1;
  auto lane0 = [&](int64_t i) {
    const double v = std::fabs(col[i]);
    if (v > m0) m0 = v, r0 = i;
  };
  auto lane1 = [&](int64_t i) {
    const double v = std::fabs(col[i]);
    if (v > m1) m1 = v, r1 = i;
  };
  int64_t i = 2;
  if (rows >= 3 && (reinterpret_cast<uintptr_t>(col + 2) & 15) != 0) lane0(i++);
  for (; i + 2 <= rows; i += 2) lane0(i), lane1(i + 1);
  if (i < rows) lane0(i);
  if (m0 > m1) {
    best = m0;
    return r0;
  }
  best = m1;
  return r1;
}

void Sse2SolveRoad::Trailing(double* pivot, int64_t r, int64_t ld) const {
  QORLinearCombineThread(0, 0, r, pivot, r, ld);
}

void Sse2SolveRoad::RightHandSides(const double* pivot, double* b, int64_t ld, int64_t nrhs, int64_t r) const {
  for (int64_t c = 0; c < nrhs; ++c) {
    double* x = b + c * ld;
    const double f = 0.0 - x[0];
    for (int64_t i = 1; i <= r; ++i) x[i] = x[i] + f * pivot[i];
  }
}

void Sse2SolveRoad::BackSubstitute(const double* A, int64_t ld, double* x, int64_t n) const {
  BackSubstituteWith(A, ld, x, n, [](double* y, const double* const* c, const double* f, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
      y[i] = (y[i] + (c[0][i] * f[0] + c[1][i] * f[1])) + (c[2][i] * f[2] + c[3][i] * f[3]);
  });
}

}  // namespace qor::linalg
