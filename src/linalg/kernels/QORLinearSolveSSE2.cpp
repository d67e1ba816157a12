// SSE2 elimination kernel of the dense solver. For the same pivots it makes
// the operations of the AVX kernel in the same order: factors 0 - x, one
// product and one sum per element, and the back substitution four components
// at a time, so the two give the same bits.
#include <cmath>
#include <cstdint>

#include "QORMathematics/QORLinearSolve.h"
#include "linalg/kernels/QORSolveShared.h"
#include "linalg/solve/QORLinearSetup.h"

namespace qor::linalg {

// Pivot row (offset from the pivot position) of a column of `rows` candidates.
// The candidates are read in pairs, one maximum per lane; a third candidate
// off a 16-byte boundary joins the first lane alone, as does a last single one.
// A lane moves only on a strictly greater magnitude; when the two lanes are
// equal the second one's row wins.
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

void BackSubstituteBlocked(const double* A, int64_t ld, double* x, int64_t n) {
  auto a = [&](int64_t i, int64_t j) { return A[i + j * ld]; };
  int64_t m = n;
  while (m > 4) {
    const double f1 = 0.0 - x[m - 1];
    x[m - 2] = x[m - 2] + a(m - 2, m - 1) * f1;
    const double f2 = 0.0 - x[m - 2];
    x[m - 3] = (x[m - 3] + a(m - 3, m - 1) * f1) + a(m - 3, m - 2) * f2;
    const double f3 = 0.0 - x[m - 3];
    x[m - 4] = (x[m - 4] + (a(m - 4, m - 1) * f1 + a(m - 4, m - 2) * f2)) + a(m - 4, m - 3) * f3;
    const double f4 = 0.0 - x[m - 4];
    const double* c1 = A + (m - 1) * ld;
    const double* c2 = A + (m - 2) * ld;
    const double* c3 = A + (m - 3) * ld;
    const double* c4 = A + (m - 4) * ld;
    for (int64_t i = 0; i < m - 4; ++i) x[i] = (x[i] + (c1[i] * f1 + c2[i] * f2)) + (c3[i] * f3 + c4[i] * f4);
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

}  // namespace qor::linalg

QOR_EXTERN_C int QORLinearSolveSSE2(double* A, double* B, double eps, int n, int nrhs, int ldIn, int logThreads,
                                    int maxThreads, QORLinearDispatchFunction dispatch) {
  if (n <= 0) return -1;
  if (ldIn < n) return 0;  // refused: the columns would overlap
  const int64_t ld = ldIn;
  int t = logThreads;
  for (int64_t k = 0; k < n; ++k) {
    double* col = A + k + k * ld;
    double best = 0;
    const int64_t p = k + qor::linalg::PivotSSE2(col, n - k, best);
    if (!(best > eps)) return int(p);
    const double q = 1.0 / A[p + k * ld];
    if (p != k) {
      for (int64_t c = 0; c < nrhs; ++c) {
        double* b = B + c * ld;
        const double old = b[p];
        b[p] = b[k];
        b[k] = old * q;
      }
      for (int64_t j = k; j < n; ++j) {
        double* a = A + j * ld;
        const double old = a[p];
        a[p] = a[k];
        a[k] = old * q;
      }
    } else {
      for (int64_t c = 0; c < nrhs; ++c) B[k + c * ld] = B[k + c * ld] * q;
      for (int64_t j = k; j < n; ++j) A[k + j * ld] = A[k + j * ld] * q;
    }
    const int64_t r = n - k - 1;
    if (r == 0) break;
    bool done = false;
    if (r >= 80 && maxThreads >= 2 && dispatch != nullptr) {
      t = qor::linalg::LowerThreadExponent(t, int(r));
      // A callback that could not run the update leaves it to this thread.
      done = dispatch(col, int(r), int(ld), t) == 0;
    }
    if (!done) QORLinearCombineThread(0, 0, r, col, r, ld);
    for (int64_t c = 0; c < nrhs; ++c) {
      double* b = B + c * ld;
      const double f = 0.0 - b[k];
      for (int64_t i = k + 1; i < n; ++i) b[i] = b[i] + f * col[i - k];
    }
  }
  for (int64_t c = 0; c < nrhs; ++c) qor::linalg::BackSubstituteBlocked(A, ld, B + c * ld, n);
  return -1;
}
