// The floating-point mode switch as the dense layer's own set-up uses it.
#ifndef QOR_linalg_cpu_QORFloatMode_h
#define QOR_linalg_cpu_QORFloatMode_h

#include <cstdint>

namespace qor::linalg {

// MXCSR of a freshly started thread: every exception masked, round to nearest.
constexpr uint32_t kDefaultMxcsr = 0x1F80;

// The body of AntiRadar / StdRadar; with applyMasks false the bookkeeping is
// kept but the thread's MXCSR is left alone.
void RadarOn(bool applyMasks);
void RadarOff();
void GuardedRadarOn(bool applyMasks);
void GuardedRadarOff();

// Prefetch distance in bytes for a level-2 cache of the given size.
int32_t PrefetchDistanceForL2(unsigned l2Kb);

// "QORFPExceptions" is exactly "TRUE": floating-point exceptions are a test
// mode of the process. Read once.
bool FPExceptionsTestMode();

}  // namespace qor::linalg

#endif
