// The developer gate. The development stage is decided when the light session
// is built at load; the internal marker and the test driver are decided on
// first use, each under thread-safe static initialisation, and cached in the
// light session.
#include "QORMathematics/QORZULDebugAvailable.h"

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

struct LightMode {
  short value;
  unsigned char read;
};

LightMode& TheLightMode() {
  static LightMode mode = [] {
    LightMode m{static_cast<short>(qor::debug::IntegerSwitch("LIGHT_ZUL_MODE", 0)), 1};
    return m;
  }();
  return mode;
}

}  // namespace

short LIGHT_ZUL_MODE() { return TheLightMode().value; }

short SET_LIGHT_ZUL_MODE(short value) {
  LightMode& m = TheLightMode();
  if (QORZUL_LightSession::Get()._DevelopmentStage) m.value = value;
  return m.value;
}

unsigned char QORExtrapolationFixed() {
  static const unsigned char on = qor::debug::IntegerSwitch("QORExtrapolationFixed", 1) != 0;
  return on;
}

unsigned char QORExtrapolationFixedLevel1() {
  static const unsigned char on = qor::debug::IntegerSwitch("QORExtrapolationFixedLevel1", 0) != 0;
  return on;
}
