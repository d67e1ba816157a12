// Session check levels, the shared per-category tolerances and the
// synchronisation with the test harness.
#include <atomic>
#include <cstring>
#include <mutex>

#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULOwner.h"
#include "QORMathematics/QORZULSessionScale.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORToleranceSession.h"

namespace {

// Keeps the session check level and one shared tolerance per scale category. The level is worked
// out from the environment on first use and may later be replaced by the harness level in
// QORToleranceDebug, which then refreshes the default tolerance. GetIsolatedScaledQORTolerance
// builds a category's tolerance on demand, and a static owner holds it until unload. Modes 1 and 2
// of QORToleranceDebug suspend and resume the default tolerance's checks.
constexpr const char* kToleranceSource = "Mathematics\\YN000MAT.m\\src\\QORTolerance";
constexpr const char* kExternalsSource = "Mathematics\\YN000MAT.m\\src\\QORToleranceExternals";

std::atomic<int> g_activated{-1};       // IsZULQORToleranceError_Activated, -1 until read
std::atomic<int> g_sessionLevel{-16};   // L, -16 until read
std::atomic<int> g_harnessLevel{-16};   // X, -16 until read
std::atomic<int> g_checksSuspended{0};  // F

int ComputeActivated() {
  if (!qor::prim::InternalEnvironment()) return 0;
  const char* memory = qor::prim::GetEnv("QORCX_MEMORY");
  if (memory && std::strstr(memory, "PerfOnly")) return 0;
  // The first variable found decides: ZULXScaleChecks set to 2 gives 5 and any other value 3,
  // whatever the later two say.
  if (const char* x = qor::prim::GetEnv("ZULXScaleChecks")) return std::strcmp(x, "2") == 0 ? 5 : 3;
  if (qor::prim::GetEnv("ZULQORToleranceErrorThrow")) return 2;
  if (qor::prim::GetEnv("ZULQORToleranceErrorDetect")) return 1;
  return 0;
}

// Owns the seven category slots; at unload it releases them from the last to
// the first, then detaches what is left as any owner does.
struct CategoryOwner : QORZULOwner {
  std::atomic<QORTolerance*> slots[ScaleCategory_MaxNumber] = {};
  ~CategoryOwner() override {
    for (int c = ScaleCategory_MaxNumber; c-- > 0;)
      if (QORTolerance* t = slots[c].exchange(nullptr)) t->Release(this);
  }
};

CategoryOwner& StaticOwner() {
  static CategoryOwner owner;
  return owner;
}

void ResetDefaultLevel() {
  const QORTolerance& d = QORGetDefaultTolerance();
  if (d.GetOwner() != nullptr) qor::prim::Fatal("NULL==GetOwner()", kToleranceSource, 211);
  QORToleranceSetCheckLevel(d, qor::prim::CheckLevelFromSession());
}

}  // namespace

int IsZULQORToleranceError_Activated() {
  int v = g_activated.load(std::memory_order_relaxed);
  if (v < 0) {
    v = ComputeActivated();
    g_activated.store(v, std::memory_order_relaxed);
  }
  return v;
}

namespace qor::prim {

int SessionCheckLevel() {
  int l = g_sessionLevel.load(std::memory_order_relaxed);
  if (l == -16) {
    int expected = -16;
    // The exchange succeeds only if the level is still unread, so a value stored meanwhile by
    // QORToleranceDebug is not overwritten; the second load picks up whichever won.
    g_sessionLevel.compare_exchange_strong(expected, IsZULQORToleranceError_Activated(), std::memory_order_relaxed);
    l = g_sessionLevel.load(std::memory_order_relaxed);
  }
  return l;
}

int CheckLevelFromSession() {
  const int l = SessionCheckLevel();
  // 0 marks an owned tolerance, and ChecksBeforeModification would stop on it, so a session
  // without checks is passed on as -1.
  return l == 0 ? -1 : l;
}

}  // namespace qor::prim

int QORTolerance_IsScaleNeeded(const QORTolerance* t) {
  // With session checks on the answer is 2 for any t, null included. Otherwise 1 stands for null
  // or a category other than Normal, and 0 for Normal.
  if (qor::prim::SessionCheckLevel() > 0) return 2;
  if (!t) return 1;
  if (t->GetCheckLevel() > 0) QORToleranceError(t);
  return t->_ScaleCategory != ScaleCategory_Normal ? 1 : 0;
}

const QORTolerance* GetIsolatedScaledQORTolerance(int c) {
  if (c >= ScaleCategory_MaxNumber)
    qor::prim::Fatal("iScaleCategory < ScaleCategory_MaxNumber", kExternalsSource, 64);
  if (c < 1) qor::prim::Fatal("iScaleCategory > 0", kExternalsSource, 65);
  if (!IsQORZULScaleCategoryAllowed(static_cast<QORZULScaleCategory>(c)))
    qor::prim::Fatal("IsQORZULScaleCategoryAllowed(iScaleCategory)", kExternalsSource, 66);
  CategoryOwner& owner = StaticOwner();
  if (QORTolerance* t = owner.slots[c].load(std::memory_order_acquire)) return t;
  // The owner's ring is not thread-safe: concurrent first requests link and
  // unlink under this lock; readers of a published slot never take it.
  static std::mutex ring;
  QORTolerance* fresh = new QORTolerance();
  // The category must come before the owner: once SetToleranceOwner has stored level 0, a change
  // of scale would stop the process.
  fresh->SetScaleCategory(static_cast<QORZULScaleCategory>(c));
  {
    std::lock_guard<std::mutex> lock(ring);
    fresh->SetToleranceOwner(&owner);
  }
  QORTolerance* expected = nullptr;
  if (owner.slots[c].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
  {
    std::lock_guard<std::mutex> lock(ring);
    fresh->Release(&owner);
  }
  // When another thread published first, the failed exchange has left its tolerance in expected,
  // and that one is returned.
  return expected;
}

void QORToleranceDebug(unsigned int mode) {
  int x = g_harnessLevel.load(std::memory_order_relaxed);
  if (x == -16) {
    x = qor::prim::HarnessXScaleLevel();
    // Under the memory checker a level below 5 counts as no checks.
    if (x < 5 && qor::prim::UnderMemoryChecker()) x = 0;
    g_harnessLevel.store(x, std::memory_order_relaxed);
  }
  if (mode == 0) {
    const QORTolerance* n = GetIsolatedScaledQORTolerance(ScaleCategory_Normal);
    if (n->GetOwner() == nullptr) qor::prim::Fatal("NULL != TolN.GetOwner()", kToleranceSource, 524);
  }
  if (x != qor::prim::SessionCheckLevel()) {
    // Tolerances built earlier keep the level they took; just the default one is refreshed here.
    g_sessionLevel.store(x, std::memory_order_relaxed);
    ResetDefaultLevel();
  }
  if (x >= 1 && mode == 1) {
    if (g_checksSuspended.load(std::memory_order_relaxed) != 1 && x < 4 && IsZULScaleValue_Activated()) {
      g_checksSuspended.store(1, std::memory_order_relaxed);
      // The default tolerance goes to the negative level, 3 becoming -3, until mode 2 takes the
      // level from the session again. Levels 4 and up are not suspended.
      QORToleranceSetCheckLevel(QORGetDefaultTolerance(), -x);
    }
  }
  if (x >= 1 && mode == 2 && g_checksSuspended.load(std::memory_order_relaxed) == 1) {
    ResetDefaultLevel();
    g_checksSuspended.store(0, std::memory_order_relaxed);
  }
}
