// Operands and reference products for the matrix-product tests.
#ifndef QOR_tests_linalg_gemm_GemmTestSupport_h
#define QOR_tests_linalg_gemm_GemmTestSupport_h

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <random>
#include <vector>

#include "QORMathematics/QORMatrixMult.h"

namespace gemmtest {

// A column-major operand stored rows x cols with leading dimension ld,
// starting `offset` doubles into a 16-byte aligned buffer.
struct Operand {
  std::vector<double> storage;
  double* data = nullptr;
  int64_t rows = 0, cols = 0, ld = 0;
  Operand(int64_t r, int64_t c, int64_t pad, int64_t offset, uint32_t seed, double guard = 777.0)
      : storage(size_t((r + pad) * (c > 0 ? c : 1) + offset + 4), guard), rows(r), cols(c), ld(r + pad) {
    data = storage.data() + offset;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int64_t j = 0; j < c; ++j)
      for (int64_t i = 0; i < r; ++i) at(i, j) = u(gen);
  }
  Operand(const Operand& o) : storage(o.storage), rows(o.rows), cols(o.cols), ld(o.ld) {
    data = storage.data() + (o.data - o.storage.data());
  }
  Operand& operator=(const Operand&) = delete;
  double& at(int64_t i, int64_t j) { return data[i + j * ld]; }
  double at(int64_t i, int64_t j) const { return data[i + j * ld]; }
};

// op(A)(i, l) of an operand stored m x k (untransposed) or k x m.
inline double OpA(const Operand& A, bool trans, int64_t i, int64_t l) { return trans ? A.at(l, i) : A.at(i, l); }

// Checks C against C0 (+)= op(A)*B summed in long double, within a bound of
// (k + 2) unit roundoffs of |C0| + sum |a||b| per element. Returns the count
// of elements outside the bound and of guard values changed.
inline int64_t CheckProduct(const Operand& A, const Operand& B, const Operand& C0, const Operand& C, int64_t m,
                            int64_t n, int64_t k, bool trans, bool acc) {
  int64_t bad = 0;
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < m; ++i) {
      long double s = acc ? C0.at(i, j) : 0.0L, mag = acc ? std::fabs(C0.at(i, j)) : 0.0L;
      for (int64_t l = 0; l < k; ++l) {
        s += (long double)OpA(A, trans, i, l) * B.at(l, j);
        mag += std::fabs((long double)OpA(A, trans, i, l) * B.at(l, j));
      }
      const long double err = std::fabs((long double)C.at(i, j) - s);
      if (!(err <= (k + 2) * 0x1p-52L * mag + 1e-300L)) ++bad;
    }
  // Rows between m and ld, and everything past the block, keep their values.
  for (size_t x = 0; x < C.storage.size(); ++x) {
    const int64_t pos = int64_t(x) - (C.data - C.storage.data());
    const bool inside = pos >= 0 && pos / C.ld < n && pos % C.ld < m;
    if (!inside && C.storage[x] != C0.storage[x]) ++bad;
  }
  return bad;
}

inline void Mult(Operand& A, Operand& B, Operand& C, int m, int n, int k, int trans, int acc) {
  int lda = int(A.ld), ldb = int(B.ld), ldc = int(C.ld);
  QORMatrixMult(A.data, B.data, C.data, &m, &n, &k, &lda, &ldb, &ldc, &trans, &acc);
}

// The stored operand A of op(A) of m x k.
inline Operand MakeA(int64_t m, int64_t k, bool trans, int64_t pad, int64_t offset, uint32_t seed) {
  return trans ? Operand(k, m, pad, offset, seed) : Operand(m, k, pad, offset, seed);
}

inline bool SameBits(const Operand& x, const Operand& y) {
  return x.storage.size() == y.storage.size() &&
         std::equal(x.storage.begin(), x.storage.end(), y.storage.begin(), [](double a, double b) {
           return std::memcmp(&a, &b, sizeof a) == 0;
         });
}

}  // namespace gemmtest

#endif
