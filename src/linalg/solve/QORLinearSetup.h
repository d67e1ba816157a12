// Process-wide state of the dense layer, shared by the solver and the other
// entry points of the layer. Set up under a lock; the pool context serves the
// one call that holds the pool claim below.
#ifndef QOR_linalg_solve_QORLinearSetup_h
#define QOR_linalg_solve_QORLinearSetup_h

#include <cstdint>

#include "linalg/kernels/QORKernelState.h"

class QORMathPoolThread;

// Band table of the triangle mirror: band t is rows bounds[t] .. bounds[t+1]-1.
struct QORTriangleBands {
  int64_t bandCount = 0;  // the count the table was made for; 0 at creation
  int32_t bounds[65] = {};
  float table[65] = {};
};

// The computation object registered with the pool for an elimination step.
struct QORLinearPoolContext {
  QORMathPoolThread* pool = nullptr;
  double* taskPointer = nullptr;  // the pivot element of the step
  int64_t taskCount = 0;          // rows below the pivot = trailing columns
  int64_t taskStride = 0;         // ld
  int64_t portable = 0;           // non-zero while a portable twin runs in parallel
  QORTriangleBands bands;         // the work split of the triangle mirror
};

extern "C" {
extern int QORLinearReady;
extern int QORLinearIsAmd;
extern int QORLinearMaxThreads;
extern QORLinearPoolContext* QORLinearContext;
}

namespace qor::linalg {

// The shared words above (vendor, prefetch, thread count) are read by other
// threads' solves and products while either set-up (the solver's or the
// product engine's) may write them: written only when they change, read and
// written as relaxed atomics.
inline void KeepShared(int& word, int value) {
  if (__atomic_load_n(&word, __ATOMIC_RELAXED) != value) __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}
inline int ReadShared(const int& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }

// The solver's dispatch callback (not exported). Only the holder of the
// pool claim passes it to the kernels.
int LinearCombineDispatch(double* pivot, int count, int ld, int logThreads);

// The pool and QORLinearContext serve one dense call at a time. True when the
// caller now holds them: the context exists, the pool has two threads or more,
// no other call holds them and the caller is the pool's owner thread outside
// pool work. Anything else runs its work serially on its own thread.
bool TakePool();
void GivePoolBack();

// Initial thread exponent of a solve of order n: the thresholds 80, 113, 160,
// 226, ... that n reaches, at most `limit` steps of two, capped at a.
int InitialThreadExponent(int n, int limit, int a);

// Lowers t once when the remaining block has fallen below t's threshold.
inline int LowerThreadExponent(int t, int r) {
  if (t >= 1 && (r >> ((t - 1) >> 1)) < ((t & 1) ? 80 : 113)) --t;
  return t;
}

}  // namespace qor::linalg

#endif
