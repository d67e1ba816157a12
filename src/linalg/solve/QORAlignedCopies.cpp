// Copies into and out of the padded form that the AVX road of the solver
// needs: 32-byte aligned start, leading dimension (n+3)&~3, pad rows zero.
//
// The buffer's size is computed in 64-bit arithmetic: a need beyond the int
// capacity, or a block that cannot be grown, does nothing and returns null,
// with the caller's buffer and capacity untouched.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/kernels/QORAvxKernels.h"

namespace {

inline int64_t Padded(int n) { return (int64_t(n) + 3) & ~int64_t(3); }

double* AlignedStart(void* block) {
  return reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t(31));
}

// Grows the caller's block to `need` doubles; false when that cannot be done.
bool Reserve(void** buffer, int* capacity, int64_t need) {
  if (need <= *capacity) return true;
  if (need > INT_MAX) return false;
  void* block = *capacity == 0 ? std::malloc(size_t(need) * sizeof(double))
                               : std::realloc(*buffer, size_t(need) * sizeof(double));
  if (block == nullptr) return false;
  *buffer = block;
  *capacity = int(need);
  return true;
}

void CopyIn(const double* src, double* dst, int n, int m, int ld) {
  const int64_t p = Padded(n);
  for (int64_t j = 0; j < m; ++j) {
    std::memcpy(dst + j * p, src + j * ld, sizeof(double) * size_t(n));
    std::memset(dst + j * p + n, 0, sizeof(double) * size_t(p - n));
  }
}

void SquareIn(const double* A, const double* B, double* aligned, double** alignedB, int rows, int rhs, int ld) {
  CopyIn(A, aligned, rows, rows, ld);
  *alignedB = aligned + Padded(rows) * rows;
  CopyIn(B, *alignedB, rows, rhs, ld);
}

void CopyOut(double* dst, const double* aligned, int n, int m, int ld) {
  const int64_t p = Padded(n);
  const size_t bytes = sizeof(double) * size_t(n);
  for (int64_t j = 0; j < m; ++j) {
    double* to = dst + j * ld;
    const double* from = aligned + j * p;
    const bool overlap = to < from + n && from < to + n;
    if (!overlap) {
      std::memcpy(to, from, bytes);
    } else {
      for (int64_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }
}

// The copies' roads, first usable wins (the exported AVX flag is read on
// every call, as the solver's road choice does). A new kernel is one more row.
struct CopyRoad {
  bool (*usable)();
  void (*in)(const double* src, double* aligned, int n, int m, int ld);
  void (*square)(const double* A, const double* B, double* aligned, double** alignedB, int n, int nrhs, int ld);
  void (*out)(double* dst, const double* aligned, int n, int m, int ld);
};

bool AvxFlag() { return QORIsAVX != 0; }

constexpr CopyRoad kCopyRoads[] = {
    {&AvxFlag, &QORAlignMatrixInC, &QORAlignSquareVectorInC, &QORBackFromAlignInC},
    {nullptr, &CopyIn, &SquareIn, &CopyOut},
};

const CopyRoad& Road() {
  for (const CopyRoad& road : kCopyRoads)
    if (road.usable == nullptr || road.usable()) return road;
  return kCopyRoads[1];
}

}  // namespace

QOR_EXTERN_C double* QORAlignMatrix(const double* src, void** buffer, int* capacity, int n, int m, int ld) {
  const int rows = n > 0 ? n : 0, cols = m > 0 ? m : 0;
  if (cols > 0 && ld < rows) return nullptr;
  if (!Reserve(buffer, capacity, Padded(rows) * cols + 4)) return nullptr;
  double* aligned = AlignedStart(*buffer);
  QORLinearInitForAsm(n >= 80 ? 1 : 0);
  if (cols == 0) return aligned;
  Road().in(src, aligned, rows, cols, ld);
  return aligned;
}

QOR_EXTERN_C double* QORAlignSqVector(const double* A, const double* B, void** buffer, double** alignedB,
                                      int* capacity, int n, int nrhs, int ld) {
  const int rows = n > 0 ? n : 0, rhs = nrhs > 0 ? nrhs : 0;
  if (rows > 0 && ld < rows) return nullptr;
  if (!Reserve(buffer, capacity, Padded(rows) * (rows + rhs) + 4)) return nullptr;
  double* aligned = AlignedStart(*buffer);
  QORLinearInitForAsm(n >= 80 ? 1 : 0);
  Road().square(A, B, aligned, alignedB, rows, rhs, ld);
  return aligned;
}

QOR_EXTERN_C void QORBackFromAlign(double* dst, const double* aligned, int n, int m, int ld) {
  if (n <= 0 || m <= 0 || ld < n) return;
  Road().out(dst, aligned, n, m, ld);
}
