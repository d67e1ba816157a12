// Bindings of the services the primitives take from the layers below.
#include "primitives/QORPrimitivesDeps.h"

#include <cstdio>
#include <cstdlib>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysSettingRepository.h"

namespace qor::prim {

// Forwards the primitives' error raising, debug hooks, environment checks and settings reads to
// the kernel, instrumentation and platform functions that carry them out. Callers see plain
// results, with several integer flags of the lower layers turned into bool by comparison with 0.
// The functions keep no state of their own; ErrorHookOneShotOrMore works on a state the caller
// passes in.
void Fatal(const char* expression, const char* file, int line) { QORFatalErrorSimple(expression, file, line); }

void RaiseNull(const char* file, int line) {
  // Callers with no place to report, such as QORFunctionNSTOL, pass null and get the form without
  // file and line.
  if (file) QORZULnull(file, line);
  QORZULnull();
}

void RaiseMathInput(uint32_t code, const char* file, int line, std::initializer_list<const char*> params) {
  QORMathInputError* error = new QORMathInputError(code);
  // Codes without message parameters skip SetParameters; 0x20002 from the transformation
  // constructor is one.
  if (params.size()) error->SetParameters(static_cast<int>(params.size()), params.begin());
  QORZULThrowFunction(error, nullptr, 0)->Throw(file, line);
}

void ToleranceHooks() {
  qorcxtol();
  qorzulerror();
}

void ErrorHook() { qorzulerror(); }

void ErrorHookOneShotOrMore(int32_t* state) { qorzulerrordebugoneshotormore(state); }

void DumpCallStack() {
  QORCompactCallStackManager& m = QORCompactCallStackManager::ForThisThread();
  m.StackChangeConditionalBreakPoint(1.0);
  m.Dump(1, m.GetCurrentStackNumber());
}

const char* GetEnv(const char* name) { return QORGetEnv(name); }

// Either sign is enough, and the development stage is not asked for once the marker is found.
bool InternalEnvironment() { return QORZULControlInternalVQ_GVQTST() || QORDevelopmentStage(0) != 0; }

bool DebugAvailable() { return QORZULDebugAvailable() != 0; }

int IntegerSwitch(const char* name) { return qor::debug::IntegerSwitch(name, 0); }

int HarnessXScaleLevel() { return QORZULIsUnderJQT::IsUnderXScale(); }

bool UnderMemoryChecker() { return QORPEVMEM::IsExecutedUnderPurify() != 0; }

std::mutex& SystemAllocatorMutex() { return zul::mutexSystemAllocator; }

int ReadSettingDouble(const char* repository, const char* key, double& value) {
  const QORSettingRepository* r = QORSettingRepository::GetRepository(repository, 0, 1, nullptr);
  if (!r) return 0;
  return r->ReadSetting(key, &value, 1) == S_OK ? 2 : 1;
}

}  // namespace qor::prim
