// Spin waits of the math thread pool.
#ifndef QOR_linalg_pool_QORPoolSpin_h
#define QOR_linalg_pool_QORPoolSpin_h

#include <emmintrin.h>

#include <cstdint>

#include "QORMathematics/QORMathProcessor.h"
#include "platform/os/QOROsThreads.h"

namespace qor::linalg::pool {

// AMD processors spin without the pause hint, with a short countdown instead.
inline void Relax() {
  // Read as an atomic: the flag may be probed again while workers spin.
  if (__atomic_load_n(&QORIsAmd, __ATOMIC_RELAXED) != 0) {
    for (int k = 8; k > 0; --k) __asm__ volatile("");
  } else {
    _mm_pause();
  }
}

// A spin that has waited long gives the processor up now and then, so that a
// descheduled partner on a loaded machine can run.
template <class Done>
inline void SpinUntil(Done done) {
  for (uint32_t n = 1; !done(); ++n) {
    Relax();
    if ((n & 0x3FFFu) == 0) qor::os::YieldProcessor();
  }
}

// 256 countdown steps.
inline void CountDown(int steps) {
  for (int k = steps; k > 0; --k) __asm__ volatile("" : "+r"(k));
}
inline void SpinDelay() { CountDown(256); }

}  // namespace qor::linalg::pool

#endif
