// Packed Cholesky factorisation, row by row: row i's entries come two columns
// at a time from the two-vector dot product, accumulated from -a(i,j) upward
// and scaled by the two negative reciprocals of one 2-lane division.
#include <emmintrin.h>

#include <cmath>

#include "QORMathematics/QORMathDotProducts.h"
#include "linalg/kernels/QORCholeskyRows.h"

namespace {

inline double* Row(double* A, int64_t i) { return A + i * (i + 1) / 2; }  // 0-based row i

}  // namespace

namespace qor::linalg {

int CholeskyRowsSSE2_1x2(double* A, int64_t first, int64_t n, double eps, double* bad) {
  if (first == 0) {
    if (!(A[0] > eps)) {
      *bad = A[0];
      return 1;
    }
    A[0] = std::sqrt(A[0]);
    first = 1;
  }
  for (int64_t i = first; i < n; ++i) {
    double* li = Row(A, i);
    int64_t j = 0;
    for (; j + 2 <= i; j += 2) {
      double* lj = Row(A, j);
      double* lk = Row(A, j + 1);
      alignas(16) double pair[2] = {-li[j], -li[j + 1]};
      QORScalProdBi64(li, lj, lk, pair, uint32_t(j));
      alignas(16) double reciprocal[2];
      _mm_store_pd(reciprocal, _mm_div_pd(_mm_set1_pd(-1.0), _mm_set_pd(lk[j + 1], lj[j])));
      li[j] = pair[0] * reciprocal[0];
      li[j + 1] = (pair[1] + li[j] * lk[j]) * reciprocal[1];
    }
    if (const int failed = CholeskyRowEnd(A, i, eps, bad)) return failed;
  }
  return 0;
}

int CholeskyRowEnd(double* A, int64_t i, double eps, double* bad) {
  double* li = Row(A, i);
  const int64_t j = i & ~int64_t(1);
  if (j < i) {
    const double* lj = Row(A, j);
    li[j] = (li[j] - QORScalProdMono(li, const_cast<double*>(lj), j, 1)) / lj[j];
  }
  const double d = li[i] - QORScalProdMono(li, li, i, 1);
  if (!(d > eps)) {
    *bad = d;
    return int(i + 1);
  }
  li[i] = std::sqrt(d);
  return 0;
}

}  // namespace qor::linalg
