/*
 * Counts the live QORStaticZUL objects and, when QORStaticZULCallStack is set, dumps the call
 * stack at each numbered construction. QORStaticZULInt calls the qorzulem hook ahead of its
 * changes, except for an Init on a value already set.
 */
#include "QORMathematics/QORStaticZUL.h"

#include <atomic>

#include "QORMathematics/QORZULDebugHooks.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"
#include "platform/hostsys/QORGetEnv.h"

namespace {

// Trivially destructible: static objects destroyed late still count down.
struct StaticObjects {
  std::atomic<int32_t> live{0};
  bool callStack = QORGetEnv("QORStaticZULCallStack") != nullptr;
};

// Built on first use, so constructors of static objects in other translation units find it ready
// whatever their order.
StaticObjects& Objects() {
  static StaticObjects objects;
  return objects;
}

QORCompactCallStackManager& ThreadStacks() {
  thread_local QORCompactCallStackManager manager = [] {
    QORCompactCallStackManager m;
    m.SetStackDepth(10);
    return m;
  }();
  return manager;
}

}  // namespace

QORStaticZUL::QORStaticZUL() {
  StaticObjects& o = Objects();
  // Not a unique number: with three alive, destroying one lets the next object get 3 again.
  _Serial = o.live.fetch_add(1) + 1;
  if (o.callStack) {
    QORCompactCallStackManager& m = ThreadStacks();
    m.StackChangeConditionalBreakPoint(1.0);
    m.Dump(1, m.GetCurrentStackNumber());
  }
}

// A copy keeps the serial but counts as alive, because its destructor subtracts one too.
QORStaticZUL::QORStaticZUL(const QORStaticZUL& o) : _Serial(o._Serial) { Objects().live.fetch_add(1); }

QORStaticZUL::~QORStaticZUL() {
  _Serial = 0;
  Objects().live.fetch_sub(1);
}

int32_t QORStaticZUL::GetLiveCount() { return Objects().live.load(); }

void QORStaticZULInt::Init(int32_t v) {
  if (_Value == NotInitialised) qorzulem();
  _Value = v;
}

void QORStaticZULInt::Set(int32_t v) {
  qorzulem();
  _Value = v;
}

void QORStaticZULInt::Incr() {
  qorzulem();
  ++_Value;
}

void QORStaticZULInt::Decr() {
  qorzulem();
  --_Value;
}
