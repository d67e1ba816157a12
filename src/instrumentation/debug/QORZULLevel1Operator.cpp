#include "QORMathematics/QORZULLevel1Operator.h"

#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULDynamic.h"

namespace {
thread_local const char* t_level1 = nullptr;
// The recorder's entry point takes nothing and answers an int.
typedef int (*KeepWritingRecord)(void);
}  // namespace

extern "C" const char* QORZULGetLevel1OperatorId(void) { return t_level1; }

extern "C" void QORZULSetLevel1OperatorId(const char* id) { t_level1 = id; }

extern "C" int QORMathDebugForceKeepWritingRecord(void) {
  // Looked up at every call: the library may come and go.
  void* entry = QORZULDynamicFunction("QORGeometricObjects", "QORZULReplayRecordForceKeepWritingRecord");
  if (entry) return reinterpret_cast<KeepWritingRecord>(entry)();
  return qorzulerror();
}
