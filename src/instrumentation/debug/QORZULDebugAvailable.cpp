// The developer gate. The development stage is decided when the light session
// is built at load; the internal marker and the test driver are decided on
// first use, each under thread-safe static initialisation, and cached in the
// light session.
#include "QORMathematics/QORZULDebugAvailable.h"

#include <atomic>
#include <cstring>

#include "QORMathematics/QORZUL_LightSession.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "instrumentation/debug/QORZULInternalMarker.h"
#include "platform/hostsys/QORGetEnv.h"

unsigned char QORZULControlInternalVQ_GVQTST() {
  static const bool searched = [] {
    if (qor::debug::FindInternalMarker()) QORZUL_LightSession::Get()._InternalEnvironment = 1;
    return true;
  }();
  (void)searched;
  return QORZUL_LightSession::Get()._InternalEnvironment;
}

unsigned char QORZULControlUnderJQT() {
  static const bool decided = [] {
    const char* log = QORGetEnv("JQT_LOG_NAME");
    if (log && std::strncmp(log, "PerfOnly_", 9) != 0) QORZUL_LightSession::Get()._UnderJQT = 1;
    return true;
  }();
  (void)decided;
  return QORZUL_LightSession::Get()._UnderJQT;
}

unsigned char QORZULDebugAvailable() {
  // Not cached: asked before the light session is built, the stage reads 0.
  if (!QORZUL_LightSession::Get()._DevelopmentStage) return 0;
  return QORZULControlInternalVQ_GVQTST();
}

namespace {

// Read on first use; the setter may change it later from any thread.
std::atomic<short>& TheLightMode() {
  static std::atomic<short> mode{static_cast<short>(qor::debug::IntegerSwitch("LIGHT_ZUL_MODE", 0))};
  return mode;
}

}  // namespace

short LIGHT_ZUL_MODE() { return TheLightMode().load(std::memory_order_relaxed); }

short SET_LIGHT_ZUL_MODE(short value) {
  std::atomic<short>& m = TheLightMode();
  if (QORZUL_LightSession::Get()._DevelopmentStage) m.store(value, std::memory_order_relaxed);
  return m.load(std::memory_order_relaxed);
}

unsigned char QORExtrapolationFixed() {
  static const unsigned char on = qor::debug::IntegerSwitch("QORExtrapolationFixed", 1) != 0;
  return on;
}

unsigned char QORExtrapolationFixedLevel1() {
  static const unsigned char on = qor::debug::IntegerSwitch("QORExtrapolationFixedLevel1", 0) != 0;
  return on;
}
