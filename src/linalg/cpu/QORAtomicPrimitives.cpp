// Bit, deadline and counter primitives of the pool's hot/cold protocol.
#include <emmintrin.h>

#include "QORMathematics/QORMathProcessor.h"
#include "linalg/cpu/QORTimeStamp.h"

using qor::linalg::DeadlinePassed;
using qor::linalg::TimeStamp;

QOR_EXTERN_C int64_t QORLeading1Bit64(uint64_t x, uint64_t upperHalfMask) {
  if (x < 256) return x < 2 ? 0 : 63 - __builtin_clzll(x);
  // The mask picks the half that holds the highest bit.
  if ((x & upperHalfMask) == 0) return 31 - __builtin_clz(uint32_t(x));
  return 63 - __builtin_clz(uint32_t(x >> 32));
}

QOR_EXTERN_C uint32_t QORCeilLog2(uint32_t x) {
  if (x == 0) return 32;
  if (x == 1) return 0;
  return 1 + (31 - __builtin_clz(x - 1));
}

// The counter is owned by one thread; others only read it, so the update is a
// plain read and store (atomic accesses keep the readers' view well defined).
QOR_EXTERN_C int64_t QORTestDateAndInc(int64_t* counter, int64_t, int64_t deadline) {
  const int64_t now = int64_t(TimeStamp());
  const int64_t old = __atomic_load_n(counter, __ATOMIC_RELAXED);
  __atomic_store_n(counter, old + 1, __ATOMIC_SEQ_CST);
  return (old == 0 && DeadlinePassed(now, deadline)) ? 1 : 0;
}

QOR_EXTERN_C int64_t QORTestDateAndDec(int64_t* counter, int64_t, int64_t deadline) {
  const int64_t now = int64_t(TimeStamp());
  const int64_t old = __atomic_load_n(counter, __ATOMIC_RELAXED);
  if (old < 1) return -1;
  __atomic_store_n(counter, old - 1, __ATOMIC_SEQ_CST);
  return (old - 1 == 0 && DeadlinePassed(now, deadline)) ? 1 : 0;
}

QOR_EXTERN_C void QORAtomicSetBit(volatile uint64_t* word, int64_t bit) {
  __atomic_fetch_or(const_cast<uint64_t*>(word), uint64_t(1) << (bit & 63), __ATOMIC_SEQ_CST);
}

QOR_EXTERN_C void QORAtomicClearBit(volatile uint64_t* word, int64_t bit) {
  __atomic_fetch_and(const_cast<uint64_t*>(word), ~(uint64_t(1) << (bit & 63)), __ATOMIC_SEQ_CST);
}

QOR_EXTERN_C int64_t QORArmDeadline(volatile int64_t* deadline, int64_t ticks) {
  const int64_t value = int64_t(TimeStamp()) + 128 * ticks;
  return __atomic_exchange_n(const_cast<int64_t*>(deadline), value, __ATOMIC_SEQ_CST);
}

QOR_EXTERN_C void QORAtomicAdd(volatile int64_t* word, int64_t value) {
  __atomic_fetch_add(const_cast<int64_t*>(word), value, __ATOMIC_SEQ_CST);
}

QOR_EXTERN_C void QORAtomicExchange(volatile int64_t* word, int64_t value) {
  __atomic_exchange_n(const_cast<int64_t*>(word), value, __ATOMIC_SEQ_CST);
}

QOR_EXTERN_C void QORFlushLine(const volatile void* address) {
  _mm_clflush(const_cast<const void*>(address));
  _mm_mfence();
}

QOR_EXTERN_C uint64_t QORReadTimeStamp(void) { return TimeStamp(); }
