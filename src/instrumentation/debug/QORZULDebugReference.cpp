/*
 * Counts references between pairs of addresses: each (referenced, referencer) couple has one
 * object, found through a map and dumped through a doubly linked list. Create adds or increments a
 * couple, Delete decrements it and unlinks it at zero, and both then go through Trace, which
 * compares the targets and prints when traces are on. Unlinked objects wait on a free list for
 * reuse until the final report releases them. One mutex, taken at the public entry points, guards
 * the list, map and counters; Find, Trace, Unlink and FullDump expect it to be held.
 */
#include "instrumentation/debug/QORZULDebugReference.h"

#include <cmath>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>

#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "instrumentation/trace/QORUntilUnload.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORZULDebugReference, "D666", 20)

QORZULDebugReference::QORZULDebugReference(void* referenced, void* referencer, int32_t number, int32_t event)
    : _Referenced(referenced),
      _Referencer(referencer),
      _Previous(nullptr),
      _Next(nullptr),
      _Count(1),
      _Number(number),
      _Event(event),
      _Cumulated(1) {}

// Out of line, so that it stays one of the library's exported functions.
QORZULDebugReference& QORZULDebugReference::operator=(const QORZULDebugReference&) = default;

QORZULDebugReference::~QORZULDebugReference() {
  _Referenced = _Referencer = nullptr;
  _Previous = _Next = nullptr;
  _Count = _Number = _Event = _Cumulated = 0;
}

// Constant initialisation makes the state usable before dynamic initialisation, so references
// counted from a static constructor elsewhere find it ready.
constinit QORZULDebugReferenceState QORZULDebugReferences{};

// The empty asm statement acts as a side effect, which keeps the compiler from treating calls to
// this function as useless and dropping them.
extern "C" void QORZULDebugReferenceBreakPoint(void) { asm volatile("" ::: "memory"); }

namespace {

using State = QORZULDebugReferenceState;
State& S() { return QORZULDebugReferences; }

// The references may be fed from worker threads when the switch is on: one
// lock, taken only on those paths.
constinit std::mutex g_lock;

// Couples by (referenced, referencer); the list keeps the dump order. Made
// on first use and never destroyed: deletes may come from late destructors.
std::map<std::pair<void*, void*>, QORZULDebugReference*>& Index() {
  static auto* index = new std::map<std::pair<void*, void*>, QORZULDebugReference*>;
  return *index;
}

QORZULDebugReference* Find(void* referenced, void* referencer) {
  auto& index = Index();
  auto it = index.find({referenced, referencer});
  return it == index.end() ? nullptr : it->second;
}

// The stacks of every target match, printed when it is destroyed at unload.
struct MatchStacksTag;
QORCompactCallStackManager* MatchStacks() {
  return qor::trace::UntilUnload<QORCompactCallStackManager, MatchStacksTag>();
}

void CoupleLine(std::ostream& os, const QORZULDebugReference& c) {
  os << " Referenced: #" << c._Referenced << " by: #" << c._Referencer << " (Obj" << c._Number << ", Event"
     << c._Event << ")" << " (" << c._Count << ") (cumulated " << c._Cumulated << ")";
}

void FullDump(std::ostream& os) {
  State& s = S();
  if (!s.live) os << " OK: No more reference remaining ---" << std::endl;
  int count = 0;
  for (QORZULDebugReference* c = s.live; c; c = c->_Next) ++count;
  std::unordered_set<const QORZULDebugReference*> printed;
  // Couples are grouped by referenced object. With the list A-x, B-x, A-y, the first pass prints
  // A-x and then A-y with an exclamation mark; B-x follows as the next head not yet printed.
  for (QORZULDebugReference* head = s.live; head;) {
    for (QORZULDebugReference* c = head; c; c = c->_Next) {
      if (c->_Referenced != head->_Referenced || printed.count(c)) continue;
      os << " (#" << static_cast<const void*>(c) << ")" << (c == head ? " " : "!");
      CoupleLine(os, *c);
      os << std::endl;
      printed.insert(c);
    }
    QORZULDebugReference* next = head->_Next;
    while (next && printed.count(next)) next = next->_Next;
    head = next;
  }
  // Each live couple should have been printed once, so the set size must equal the list length. On
  // a mismatch the list is printed again in plain link order, without grouping.
  if (static_cast<int>(printed.size()) != count) {
    os << "************ Dump error; missing or extraneaous; check code logic; will be done again in sequential mode "
          "***********"
       << std::endl;
    qorzulerror();
    for (QORZULDebugReference* c = s.live; c; c = c->_Next) {
      os << " (#" << static_cast<const void*>(c) << ") ";
      CoupleLine(os, *c);
      os << std::endl;
    }
  }
  double p = qor::debug::DebugReferencePercentage(s.peak);
  int score = qor::debug::DebugReferenceScore(s.peak);
  os << " (QORZULDebugReference) Max reference count on all couples (total): " << s.total << std::endl;
  os << " (QORZULDebugReference) Max reference count on all couples  (peak): " << s.peak << std::endl;
  os << " (QORZULDebugReference) MaintenabilityPercentage        (100/peak): " << p << " LogarithmicScore=" << score
     << "/10" << std::endl;
  os << " (QORZULDebugReference) (sumup)" << " Maintenability Score(=log(Percentage))=" << score << "/10"
     << " Percentage(=100/Peak)=" << p << " Peak=" << s.peak << " Cumul=" << s.total << std::endl;
}

// Needs g_lock held: the mutex is not recursive, so callers lock first and then come here. Raising
// finalReports makes DeleteZULDebugReference return later objects to the pool instead of the free
// list, and keeps DebugReferencesAtUnload from reporting again.
int FinalReportLocked() {
  State& s = S();
  while (QORZULDebugReference* c = s.free) {
    s.free = c->_Next;
    delete c;
  }
  std::ostream& os = std::cout;
  os << "QORZULDebugReferenceTracesBeforeExit() --- QORZULDebugReference final state. begin ---" << std::endl;
  os << " References may remain here: exit routines run in no consistent order, so they need not appear in the "
        "final memory summary."
     << std::endl;
  os << " Remaining references may be debugged by setting the targets (object, referenced, event, count, "
        "cumulated)"
     << std::endl;
  os << " with a breakpoint in QORZULDebugReferenceBreakPoint()." << std::endl;
  FullDump(os);
  os << "QORZULDebugReferenceTracesBeforeExit() --- QORZULDebugReference final state. end   ---" << std::endl;
  ++s.finalReports;
  return 1;
}

int FinalReportCallback() { return qor::debug::DebugReferencesFinalReport(); }

enum class Kind { Create, Delete };

// Runs with g_lock held, after the event was counted. A couple that reached zero arrives after
// Unlink but before its destructor, so its fields can still be printed while the dump no longer
// shows it; c is null when an unknown couple was deleted.
void Trace(Kind kind, void* referenced, const QORZULDebugReference* c) {
  State& s = S();
  const bool first = s.events == 1;
  if (first) {
    int target = qor::debug::IntegerSwitch("ZULDebugReferenceObjectTarget", 0);
    if (target > 0) s.objectTarget = target;
  }
  bool match = false;
  // Zero means no target. Without a couple, the number of couples made so far is compared instead:
  // with three made and a target of 3, deleting an unknown couple matches.
  if (s.objectTarget != 0 && (c ? c->_Number : s.couples) == s.objectTarget) match = true;
  if (s.referencedTarget && (c ? c->_Referenced : referenced) == s.referencedTarget) match = true;
  if (s.eventTarget != 0 && s.events == s.eventTarget) match = true;
  // A count that has just dropped to zero is excluded, which also keeps a zero countTarget
  // inactive.
  if (c && c->_Count != 0 && c->_Count == s.countTarget) match = true;
  if (c && c->_Cumulated != 0 && c->_Cumulated == s.cumulatedTarget) match = true;
  if (match) {
    QORZULDebugReferenceBreakPoint();
    if (QORCompactCallStackManager* m = MatchStacks()) {
      m->StackChangeConditionalBreakPoint(1.0);
      m->Dump(0, 0);
    }
  }
  std::ostream& os = std::cout;
  if (first) {
    os << "**** QORZULDebugReference traces ";
    if (qor::debug::StringSwitch("ZULDebugReferenceTraces")) {
      os << " activated by export ZULDebugReferenceTraces";
      s.traces = 1;
    } else {
      os << " may be activated by export ZULDebugReferenceTraces";
    }
    os << "****" << std::endl;
    QORPEVMEM_BeforeExit(&FinalReportCallback);
    os << "**** export ZULDebugReferenceObjectTarget=xxx may be used in a second run with number xxx read in first "
          "run traces ****"
       << std::endl;
  }
  if (s.traces || s.printOnce) {
    s.printOnce = 0;
    os << std::endl << (kind == Kind::Create ? "after Create(" : "after Delete(");
    if (c) CoupleLine(os, *c);
    os << ")" << std::endl;
    FullDump(os);
  }
}

void Unlink(QORZULDebugReference* c) {
  State& s = S();
  if (c->_Previous) c->_Previous->_Next = c->_Next;
  else s.live = c->_Next;
  if (c->_Next) c->_Next->_Previous = c->_Previous;
  c->_Previous = c->_Next = nullptr;
  // The key is rebuilt from the couple's own fields, so this must happen before the destructor
  // clears them.
  Index().erase({c->_Referenced, c->_Referencer});
}

}  // namespace

extern "C" void CreateZULDebugReference(void* referenced, void* referencer) {
  std::lock_guard<std::mutex> guard(g_lock);
  State& s = S();
  ++s.events;
  QORZULDebugReference* c = Find(referenced, referencer);
  if (c) {
    ++c->_Count;
    ++c->_Cumulated;
  } else {
    ++s.couples;
    if ((c = s.free) != nullptr) {
      // The free list moves on before the object is assigned, because the assignment overwrites
      // _Next and would lose the rest of the list.
      s.free = c->_Next;
      *c = QORZULDebugReference(referenced, referencer, s.couples, s.events);
    } else {
      c = new QORZULDebugReference(referenced, referencer, s.couples, s.events);
    }
    c->_Next = s.live;
    if (s.live) s.live->_Previous = c;
    s.live = c;
    Index()[{referenced, referencer}] = c;
  }
  // Both are maxima over single couples, not sums. Create, create, delete, create on one couple
  // gives counts 1, 2, 1, 2 and cumulated 1, 2, 2, 3, so peak becomes 2 and total 3.
  if (c->_Count > s.peak) s.peak = c->_Count;
  if (c->_Cumulated > s.total) s.total = c->_Cumulated;
  Trace(Kind::Create, referenced, c);
}

extern "C" void DeleteZULDebugReference(void* referenced, void* referencer) {
  std::lock_guard<std::mutex> guard(g_lock);
  State& s = S();
  ++s.events;
  QORZULDebugReference* c = Find(referenced, referencer);
  // Deleting an unknown couple still counts as an event and is traced, but changes no couple.
  if (!c) {
    Trace(Kind::Delete, referenced, nullptr);
    return;
  }
  if (--c->_Count != 0) {
    Trace(Kind::Delete, referenced, c);
    return;
  }
  Unlink(c);
  Trace(Kind::Delete, referenced, c);
  c->~QORZULDebugReference();
  if (s.finalReports == 0) {
    // Rebuilt empty so that the free list holds constructed objects, which Create can assign to
    // and the final report can delete.
    new (c) QORZULDebugReference(nullptr, nullptr, 0, 0);
    c->_Next = s.free;
    s.free = c;
    return;
  }
  // After the final report a couple goes back to its pool (which keeps it
  // when the pools are already gone).
  QORZULDebugReference::operator delete(c);
  std::ostream& os = std::cout;
  os << "QORZULDebugReference Late remove after Exit() --- QORZULDebugReference final state. begin ---" << std::endl;
  FullDump(os);
  os << "QORZULDebugReference Late remove after Exit() --- QORZULDebugReference final state. end   ---" << std::endl;
}

extern "C" QORZULDebugReference* FindZULDebugReference(void* referenced, void* referencer) {
  std::lock_guard<std::mutex> guard(g_lock);
  return Find(referenced, referencer);
}

extern "C" QORZULDebugReference* FindAnyZULDebugReference(void* referenced) {
  std::lock_guard<std::mutex> guard(g_lock);
  // New couples enter at the front, so this finds the most recently created live couple for the
  // object.
  for (QORZULDebugReference* c = S().live; c; c = c->_Next)
    if (c->_Referenced == referenced) return c;
  return nullptr;
}

extern "C" void QORZULDebugReferenceErrorBreakPoint(void*, int force) {
  if (!force && !__atomic_load_n(&S().traces, __ATOMIC_RELAXED)) return;
  std::lock_guard<std::mutex> guard(g_lock);
  std::cout << " ZULDebugReference status at error flush" << std::endl;
  FullDump(std::cout);
}

namespace qor::debug {

int DebugReferencesFinalReport() {
  std::lock_guard<std::mutex> guard(g_lock);
  return FinalReportLocked();
}

void DebugReferencesAtUnload() {
  std::lock_guard<std::mutex> guard(g_lock);
  State& s = S();
  if (s.couples > 0 && s.finalReports == 0 && !s.traces) FinalReportLocked();
}

double DebugReferencePercentage(int32_t peak) { return peak == 0 ? 100.0 : 100.0 / static_cast<double>(peak); }

// Works out to 10 - ln(peak), truncated toward zero: a peak of 4 gives 25 percent, then 3.22 + 10
// - 4.61 = 8.61, so the score is 8.
int DebugReferenceScore(int32_t peak) {
  return static_cast<int>(std::log(DebugReferencePercentage(peak)) + 10.0 - std::log(100.0));
}

}  // namespace qor::debug
