#ifndef QOR_linalg_cpu_QORCycleTimers_h
#define QOR_linalg_cpu_QORCycleTimers_h

#include <cstdint>

namespace qor::linalg {

// The timers' reading: cycles at 5e-7 ms each, truncated toward zero.
uint64_t CyclesToMilliseconds(int64_t cycles);

}  // namespace qor::linalg

#endif
