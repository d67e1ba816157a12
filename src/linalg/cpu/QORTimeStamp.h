// The time-stamp counter, read inline by the pool and the timers.
#ifndef QOR_linalg_cpu_QORTimeStamp_h
#define QOR_linalg_cpu_QORTimeStamp_h

#include <x86intrin.h>

#include <cstdint>

namespace qor::linalg {

inline uint64_t TimeStamp() { return __rdtsc(); }

// The deadline has passed when the counter, as a signed number, has reached it
// or when the two differ in sign.
inline bool DeadlinePassed(int64_t now, int64_t deadline) {
  return now >= deadline || ((now ^ deadline) < 0);
}

}  // namespace qor::linalg

#endif
