// Entry points of the dense solver: the kernel choice by processor and data
// layout, the pool bracket of a solve, and the portable solver.
#include <cmath>
#include <cstdint>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "QORMathematics/QORMathProcessor.h"
#include "linalg/kernels/QORAvxKernels.h"
#include "linalg/solve/QORLinearSetup.h"

using qor::linalg::ReadShared;

namespace {

inline bool Aligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31) == 0; }

// The solver's roads, first match wins: the AVX kernel on the padded form
// when the exported flag allows it, else the SSE2 kernel (whose success is
// -2 on a processor with AVX). A new kernel is one more row here.
struct SolveRoad {
  bool (*takes)(const double* A, const double* B, int n, int ld);
  int (*run)(double* A, double* B, double eps, int n, int nrhs, int ld, int t, QORLinearDispatchFunction dispatch);
};

bool AvxTakes(const double* A, const double* B, int n, int ld) {
  return QORIsAVX && Aligned32(A) && Aligned32(B) && ld == ((n + 3) & ~3);
}

int RunAvx(double* A, double* B, double eps, int n, int nrhs, int, int t, QORLinearDispatchFunction dispatch) {
  alignas(32) unsigned char save[336];
  QORAvxSave(save);
  const int result =
      QORLinearSolveA02(A, B, eps, n, nrhs, t, ReadShared(QORLinearMaxThreads), QORAvxTailMasks, dispatch);
  QORAvxRestore(save);
  return result;
}

bool Sse2Takes(const double*, const double*, int, int) { return true; }

int RunSse2(double* A, double* B, double eps, int n, int nrhs, int ld, int t, QORLinearDispatchFunction dispatch) {
  const int result = QORLinearSolveSSE2(A, B, eps, n, nrhs, ld, t, ReadShared(QORLinearMaxThreads), dispatch);
  return QORIsAVX && result < 0 ? -2 : result;
}

constexpr SolveRoad kSolveRoads[] = {{&AvxTakes, &RunAvx}, {&Sse2Takes, &RunSse2}};

}  // namespace

QOR_EXTERN_C int QORLinearSolve(double* A, double* B, double eps, int n, int nrhs, int ld) {
  if (ld == 0) ld = (n + 3) & ~3;
  if (n > 0 && ld < n) return 0;  // refused before anything is touched
  const bool large = n >= 80;
  QORLinearInitForAsm(large ? 1 : 0);
  // A solve that cannot take the pool (another solve has it, or this is not
  // its owner thread) runs serially here: the same bits, nothing shared.
  const bool pooled = large && qor::linalg::TakePool();
  int t = 0;
  if (pooled) {
    const int a = QORAwakeCores();
    t = qor::linalg::InitialThreadExponent(n, ReadShared(QORLinearMaxThreads), a);
  }
  const QORLinearDispatchFunction dispatch = pooled ? &qor::linalg::LinearCombineDispatch : nullptr;
  int result = -1;
  for (const SolveRoad& road : kSolveRoads)
    if (road.takes(A, B, n, ld)) {
      result = road.run(A, B, eps, n, nrhs, ld, t, dispatch);
      break;
    }
  if (pooled) {
    QORAsleepCores();
    qor::linalg::GivePoolBack();
  }
  return result;
}

// The portable solver: uppermost row among equal largest magnitudes (a NaN is
// never taken), a step fails when eps >= that magnitude, factors negated by
// flipping the sign, back substitution one component at a time.
QOR_EXTERN_C int QORLinearSolveC(double* A, double* B, double eps, int n, int nrhs, int ldIn) {
  const bool large = n >= 80;
  QORLinearInitForAsm(large ? 1 : 0);
  if (ldIn == 0) ldIn = (n + 3) & ~3;
  if (n <= 0) return -1;
  if (ldIn < n) return 0;
  const int64_t ld = ldIn;
  const bool parallel = large && qor::linalg::TakePool();
  QORLinearPoolContext* ctx = parallel ? QORLinearContext : nullptr;
  int t = 0;
  if (parallel) {
    const int a = QORAwakeCores();
    ctx->portable = 1;
    t = qor::linalg::InitialThreadExponent(n, a, a);
  }
  int result = -1;
  for (int64_t k = 0; k < n && result == -1; ++k) {
    double* col = A + k + k * ld;
    double best = 0.0;
    int64_t p = k;
    for (int64_t i = k; i < n; ++i) {
      const double v = std::fabs(A[i + k * ld]);
      if (v > best) best = v, p = i;
    }
    if (eps >= best) {
      result = int(p);
      break;
    }
    const double q = 1.0 / A[p + k * ld];
    if (p != k) {
      for (int64_t j = k; j < n; ++j) {
        double* a = A + j * ld;
        const double old = a[p];
        a[p] = a[k];
        a[k] = q * old;
      }
      for (int64_t c = 0; c < nrhs; ++c) {
        double* b = B + c * ld;
        const double old = b[p];
        b[p] = b[k];
        b[k] = q * old;
      }
    } else {
      for (int64_t j = k; j < n; ++j) A[k + j * ld] = q * A[k + j * ld];
      for (int64_t c = 0; c < nrhs; ++c) B[k + c * ld] = q * B[k + c * ld];
    }
    const int64_t r = n - k - 1;
    if (r == 0) break;
    bool done = false;
    if (parallel && r >= 80) {
      t = qor::linalg::LowerThreadExponent(t, int(r));
      done = qor::linalg::LinearCombineDispatch(col, int(r), int(ld), t) == 0;
    }
    if (!done) QORLinearCombineC(0, 0, r, col, r, ld);
    for (int64_t c = 0; c < nrhs; ++c) {
      double* b = B + c * ld;
      const double f = -b[k];
      for (int64_t i = k + 1; i < n; ++i) b[i] = b[i] + f * col[i - k];
    }
  }
  if (result == -1) {
    for (int64_t c = 0; c < nrhs; ++c) {
      double* x = B + c * ld;
      for (int64_t i = n - 1; i >= 1; --i) {
        const double f = -x[i];
        const double* a = A + i * ld;
        for (int64_t l = 0; l < i; ++l) x[l] = x[l] + f * a[l];
      }
    }
  }
  if (parallel) {
    QORAsleepCores();
    ctx->portable = 0;
    qor::linalg::GivePoolBack();
  }
  return result;
}
