// Bindings of the services the primitives take from the layers below.
#include "primitives/QORPrimitivesDeps.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "platform/hostsys/QORGetEnv.h"

namespace qor::prim {

void Fatal(const char* expression, const char* file, int line) {
  std::printf("%s %s %d\n", expression, file, line);
  std::fflush(stdout);
  std::abort();
}

void RaiseNull(const char* /*file*/, int /*line*/) { throw std::logic_error("MathIntNullPointer_ERR_100"); }

void RaiseMathInput(uint32_t code, const char* /*file*/, int /*line*/, std::initializer_list<const char*>) {
  char text[32];
  std::snprintf(text, sizeof text, "QORMathInputError 0x%x", static_cast<unsigned>(code));
  throw std::invalid_argument(text);
}

void ToleranceHooks() { qorzulerror(); }

void DumpCallStack() {}

const char* GetEnv(const char* name) { return QORGetEnv(name); }

bool InternalEnvironment() { return QORZULControlInternalVQ_GVQTST() || QORDevelopmentStage(0) != 0; }

bool DebugAvailable() { return QORZULDebugAvailable() != 0; }

int IntegerSwitch(const char* name) { return qor::debug::IntegerSwitch(name, 0); }

int HarnessXScaleLevel() { return 0; }

bool UnderMemoryChecker() { return false; }

std::mutex& SystemAllocatorMutex() {
  static constinit std::mutex m;
  return m;
}

int ReadSettingDouble(const char* /*repository*/, const char* /*key*/, double& /*value*/) { return 0; }

}  // namespace qor::prim
