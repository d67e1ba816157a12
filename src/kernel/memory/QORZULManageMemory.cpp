// Memory-garbage events and the once-read switches of the memory tools.
#include "QORMathematics/QORZULManageMemory.h"

#include <atomic>
#include <mutex>
#include <new>

#include "QORMathematics/QORDUFHistory.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "platform/hostsys/QORGetEnv.h"

QORHashDico* QORZULManageMemory::_qorzulmultirun = nullptr;

namespace {

constexpr int kFrameworks = 6;
// Constant-initialised, so a callback declared from another file's static initialiser is not wiped
// later.
constinit QORZULManageMemory::Callback g_callbacks[kFrameworks] = {};
constinit std::atomic<bool> g_endOfProcess{false};

// Every declared callback but that of the product's end (_ZULG8).
void CallFrameworks(QORZULEventGarbage event) {
  static constexpr QORZULManageMemory::FwGarbage order[] = {
      QORZULManageMemory::_AdvMath, QORZULManageMemory::_GeoZUL, QORZULManageMemory::_TessDisc,
      QORZULManageMemory::_TopoZUL, QORZULManageMemory::_TechTools};
  for (QORZULManageMemory::FwGarbage fw : order)
    if (QORZULManageMemory::Callback cb = g_callbacks[fw]) cb(event);
}

// The test support's and the measurement's part of the event.
void AboveParts(QORZULEventGarbage event) { qor::kernel::Upward().garbageEvent(event); }

}  // namespace

// The first callback declared for a framework stays: a second one is ignored until a null call has
// cleared the slot.
void QORZULManageMemory::DeclareMemoryGarbage(FwGarbage framework, Callback callback) {
  if (framework < 0 || framework >= kFrameworks) return;
  if (!callback)
    g_callbacks[framework] = nullptr;
  else if (!g_callbacks[framework])
    g_callbacks[framework] = callback;
}

void QORZULManageMemory::MemoryGarbage(QORZULEventGarbage event) {
  // Once the end of process has been signalled, further events are dropped, a second end of
  // process included.
  if (g_endOfProcess.load(std::memory_order_acquire)) return;
  switch (event) {
    case QORZULEventGarbage_EndOfFactory:
      // The upper layers hear of this event before the frameworks; at the end of a product they
      // come after the product's callback.
      AboveParts(event);
      CallFrameworks(event);
      break;
    case QORZULEventGarbage_EndOfProcess:
      QORDUFHistory::Management::EndOfLifeCycle();
      // Set before the callbacks run, so an event raised from inside one of them returns at once
      // instead of starting the sequence again.
      g_endOfProcess.store(true, std::memory_order_release);
      AboveParts(event);  // the measurement's end of all measures
      CallFrameworks(event);
      break;
    case QORZULEventGarbage_EndOfProduct:
      if (Callback cb = g_callbacks[_ZULG8]) cb(event);
      AboveParts(event);
      break;
    case QORZULEventGarbage_BeginOfSession: {
      static std::once_flag once;
      // Later sessions of the same process do nothing here, and the frameworks' callbacks are not
      // called for this event.
      std::call_once(once, [] {
        AboveParts(QORZULEventGarbage_BeginOfSession);
        qor::kernel::Upward().toleranceDebug(0);
      });
      break;
    }
    case QORZULEventGarbage_StartFactory:
      AboveParts(event);
      break;
    default:
      // 5 and above go to the frameworks; a negative event is no event.
      if (event > QORZULEventGarbage_StartFactory) CallFrameworks(event);
      break;
  }
}

// True when the variable is absent, the reverse of the two tests below. Each of the three is read
// on its first call and kept, so a later change of the environment has no effect.
bool QORZULManageMemory::NoReplayPurify() {
  static const bool none = QORGetEnv("ReplayPurify") == nullptr;
  return none;
}

bool QORZULManageMemory::WithOmxMlkTracker() {
  static const bool defined = QORGetEnv("FmiLeaks") != nullptr;
  return defined;
}

bool QORZULManageMemory::Withqorzulmultirun() {
  static const bool defined = QORGetEnv("qorzulmultirun") != nullptr;
  return defined;
}
