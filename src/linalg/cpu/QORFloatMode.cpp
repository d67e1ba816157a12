// The nested MXCSR switch of the dense layer.
//
// An unmasked exception is SIGFPE on Linux and ends the host process, so the
// layer's own set-up unmasks only in the floating-point exception test mode;
// the exported switch itself unmasks as asked.
#include "linalg/cpu/QORFloatMode.h"

#include <xmmintrin.h>

#include <cstring>
#include <mutex>

#include "QORMathematics/QORMathProcessor.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/os/QOROsProcessorFeatures.h"

extern "C" {
QOR_API int32_t QORIsAntiRadar = 0;
QOR_API uint32_t QORSauveException = 0;
QOR_API int32_t QORSauveExCnt = 0;
}

namespace qor::linalg {
namespace {

// Whether the outermost switch changed the masks, so that its close restores them.
bool g_masksApplied = false;

std::mutex& RadarSection() {
  static std::mutex section;
  return section;
}

int32_t PrefetchDistanceFromL2() {
  const qor::os::ProcessorFeatures& f = qor::os::ProcessorFeaturesTable();
  if (!f.HasExtendedLeaf(0x80000006u)) return PrefetchDistanceForL2(0);
  return PrefetchDistanceForL2(f.extended6.ecx >> 16);
}

}  // namespace

int32_t PrefetchDistanceForL2(unsigned l2Kb) { return l2Kb >= 4096 ? 832 : 512; }

void RadarOn(bool applyMasks) {
  const uint32_t mxcsr = _mm_getcsr();
  // Written only when it changes: other threads read it while set-up repeats.
  const int32_t distance = PrefetchDistanceFromL2();
  if (__atomic_load_n(&QORPrefetchDistance, __ATOMIC_RELAXED) != distance)
    __atomic_store_n(&QORPrefetchDistance, distance, __ATOMIC_RELAXED);
  if (QORSauveExCnt == 0) {
    QORSauveException = mxcsr;
    g_masksApplied = applyMasks;
    // Clear the invalid-operation (bit 7) and division-by-zero (bit 9) masks.
    if (applyMasks) _mm_setcsr(mxcsr & 0xFD7Fu);
  }
  QORSauveExCnt += 1;
}

void RadarOff() {
  const int32_t count = QORSauveExCnt - 1;
  if (count == 0 && g_masksApplied) _mm_setcsr(QORSauveException);
  QORSauveExCnt = count;
}

// The guard word is tested and set under the section: the engine and the
// solver may set up from two threads at once.
void GuardedRadarOn(bool applyMasks) {
  std::lock_guard<std::mutex> lock(RadarSection());
  if (QORIsAntiRadar != 0) return;
  QORIsAntiRadar = 1;
  RadarOn(applyMasks);
}

void GuardedRadarOff() {
  std::lock_guard<std::mutex> lock(RadarSection());
  if (QORIsAntiRadar == 0) return;
  QORIsAntiRadar = 0;
  RadarOff();
}

bool FPExceptionsTestMode() {
  static const bool on = [] {
    const char* v = QORGetEnv("QORFPExceptions");
    return v != nullptr && std::strcmp(v, "TRUE") == 0;
  }();
  return on;
}

}  // namespace qor::linalg

QOR_EXTERN_C void AntiRadar(void) { qor::linalg::RadarOn(true); }
QOR_EXTERN_C void StdRadar(void) { qor::linalg::RadarOff(); }
QOR_EXTERN_C void QORAntiRadar(void) { qor::linalg::GuardedRadarOn(true); }
QOR_EXTERN_C void QORStdRadar(void) { qor::linalg::GuardedRadarOff(); }
