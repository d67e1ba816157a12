// The debug hooks. Each counting hook costs three atomic operations and one
// thread-local increment: allocation and error paths call them constantly.
#include "QORMathematics/QORZULDebugHooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasureGlobal.h"
#include "QORMathematics/QORStackTrace.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "platform/os/QOROsProcess.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"
#include "instrumentation/debug/QORZULDebugHooksState.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/hostsys/QORGetEnv.h"

// Breakpoint places must stay real functions of their own.
#define QOR_HOOK extern "C" QOR_API __attribute__((noinline))

std::atomic<int64_t> QORPEVMeasureGlobal::_qorcxbreakpoints_called{0};

QORIZULObjectK21TagDecoder* _FreeQORIZULObjectTagDecoder = nullptr;
QORIZULObjectK17TagDecoder* _FreeQORIZULObjectTagDecoderK17 = nullptr;
int32_t _QORMathStream = -1;
std::atomic<int32_t> QORCXIO_NUMBER{0};
std::atomic<int64_t> QORCXTOPO_ACTIVATE{0};
std::atomic<int64_t> QORZUL_InitTransactionBit{0};
std::atomic<int64_t> QORCXListMembers_Containers{0};
std::atomic<int64_t> QORCXListMembers_Objects{0};

namespace qor::hooks {

// Volatile, so each use reads the current value. Null turns the tag watch off.
const void* volatile g_watchedTag = nullptr;
volatile int32_t g_errorTarget = 0;
volatile int32_t g_printStackOnThrow = 0;
volatile uint64_t g_newToFollow = 0;

namespace {

// Every counting hook and the two anchors, each with its thread counter.
#define QOR_COUNTED_HOOKS(X)                                                                            \
  X(qorzulcatch) X(qorzulcatchunsecured) X(qorzulerror) X(qorzulerrordebug) X(qorzulerrorreached)       \
  X(qorzulerrortarget) X(qorzulerrortracked) X(qorzulflush) X(qorzulfollowtag) X(qorzulinterrupt)       \
  X(qorzulload) X(qorzullog) X(qorzulnotyetdefined) X(qorzulrunoperator) X(qorzulstream) X(qorzulg8)    \
  X(qorzulmultirun) X(qorzulnull) X(qorzuloperatorid) X(qorzulthrow) X(qorcxactivate) X(qorcxbadnew)    \
  X(qorcxcheckcleantag) X(qorcxclosedlevel) X(qorcxfactory) X(qorcxfreeze) X(qorcxjournaltag)           \
  X(qorcxko) X(qorcxkos) X(qorcxkowarn) X(qorcxlogalloc) X(qorcxolk) X(qorcxslow) X(qorcxsoftdel)       \
  X(qorcxsubd) X(qorcxtaglost) X(qorcxtagrefnum) X(qorcxtagrefnumtarget) X(qorcxusejournaltag)          \
  X(qorcxusejournaltags) X(qorcxusenew) X(qorcxusetagoneshot) X(qorcxdel) X(qorcxdynamic)               \
  X(qorcxfollow) X(qorcxinittransactionbit) X(qorcxio) X(qorcxjournalcheckko) X(qorcxlistmembers)       \
  X(qorcxnew) X(qorcxquota) X(qorcxtagcreate) X(qorcxtagremove) X(qorcxtagremoved) X(qorcxtol)          \
  X(qorcxusetag) X(qorcxusetags) X(qorcxnewtofollow) X(qorcxfollowifequal) X(qorcxtagset) X(qorcxtagchanged)

// Generated from the list above, so a hook added there gets its id, its thread counter and its
// place in ThreadCount together. Id_Count comes last and sizes the counter array.
enum HookId : int {
#define QOR_HOOK_ID(name) Id_##name,
  QOR_COUNTED_HOOKS(QOR_HOOK_ID)
#undef QOR_HOOK_ID
      Id_Count
};

std::atomic<int32_t> g_hookCalls{0};
std::atomic<const void*> g_lastHook{nullptr};
std::atomic<int32_t> g_throwCount{0};
std::atomic<int32_t> g_errorCount{0};
std::atomic<int32_t> g_useTagCount{0};
std::atomic<int32_t> g_useTagOneShot{0};
// Relaxed atomics: any thread may set them, and nothing is ordered by them.
std::atomic<int32_t> g_errorTracking{0};
std::atomic<int32_t> g_slow{0};
std::atomic<QORIZULObjectK21TagDecoder*> g_lastFirstDecoder{nullptr};
std::atomic<QORIZULObjectK17TagDecoder*> g_lastSecondDecoder{nullptr};

thread_local int32_t t_counts[Id_Count];
thread_local uint32_t t_currentTag = 0;
thread_local int32_t t_catchState = 0;  // 0 none, 1 throw pending, 2 second throw while pending
// How many throws this thread has already matched with catches; CatchCompensation compares it with
// the reported number of throws.
thread_local int32_t t_catchesSeen = 0;

// Raises the process-wide total, this thread's counter and the hook call count, then remembers the
// hook as the last one.
inline void Count(HookId id, const void* self) {
  QORPEVMeasureGlobal::_qorcxbreakpoints_called.fetch_add(1);
  ++t_counts[id];
  g_hookCalls.fetch_add(1);
  g_lastHook.exchange(self);
}

// The function's address serves as the hook's identity, the same address that ThreadCount looks
// up. Using this macro counts a hook without calling its function.
#define QOR_COUNT(name) Count(Id_##name, reinterpret_cast<const void*>(&name))

// Per-thread-slot tables of the tag watch, one line per slot.
struct alignas(64) TagSlot {
  const void* address;
  uint64_t value;
};
TagSlot g_watchA[zul::kMaxThreadRecords];

// Copies eight bytes, so the address needs no alignment but all eight bytes must be readable.
uint64_t ReadWatched(const void* address) {
  uint64_t v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

// Detects a change by comparing the watched eight bytes with the value kept in this thread's slot.
// A change is noticed only at the next hook that calls this, and each slot notices it separately.
void TagWatch() {
  const uint32_t t = zul::ThreadId::CurrentSlot() % zul::kMaxThreadRecords;
  const void* watched = g_watchedTag;
  TagSlot& slot = g_watchA[t];
  if (!watched) {
    // Forgets the old value, so that watching the same address again later starts from a fresh
    // reading.
    slot = TagSlot{};
    return;
  }
  if (slot.address != watched) {
    // The first look at an address only stores its value; there is nothing yet to compare with.
    slot.address = watched;
    slot.value = ReadWatched(watched);
    return;
  }
  const uint64_t now = ReadWatched(watched);
  // With 5 stored and 7 read, the change is counted once and 7 is stored, so the next look at 7 is
  // silent.
  if (slot.value != now) {
    QOR_COUNT(qorcxtagchanged);
    slot.value = now;
  }
}

// Catches that came without a counted throw get their throws now.
void CatchCompensation() {
  // State 2 exists only while qorzulthrow reports its second throw. Returning here keeps that
  // report from counting further throws.
  if (t_catchState == 2) {
    t_catchState = 1;
    return;
  }
  // With 3 throws reported and 3 already matched, this catch is the fourth, so one throw is
  // missing and the loop runs once. With 6 reported, nothing is missing and the matched number
  // jumps to 6.
  const int32_t n = QORZULThrowCount(QORZULThrowCount_Thrown);
  const int32_t s = t_catchesSeen + 1;
  if (n < s) {
    for (int32_t i = 0; i < s - n; ++i) {
      // Reset before each call: a pending state would make qorzulthrow call qorzulcatchunsecured,
      // which would come back into this function.
      t_catchState = 0;
      qorzulthrow();
      QORGeoAbendInfo::_ZULError.thrown.fetch_add(1);
    }
    t_catchesSeen = s;
  } else {
    t_catchesSeen = n;
  }
}

void StackPrintMode1(int skip) {
  QORStackTrace trace;
  const int depth = trace.GetTrace();
  char text[1024];
  // With skip 1, printing starts at frame index 4. A negative start becomes 0, and a frame that
  // Read answers with a negative number is left out.
  for (int i = skip + 3 < 0 ? 0 : skip + 3; i < depth; ++i)
    if (trace.Read(i, text, sizeof text) >= 0) std::printf("     %s \n", text);
  std::fflush(stdout);
}

// The thread's own stacks of the throws, printed when the thread ends.
void StackCheckMode0() {
  // One manager for each thread, made at the first printed throw, so recording a stack needs no
  // lock. Dump(0, 0) must be asked for right after construction, because it is what makes the
  // destructor print.
  thread_local std::unique_ptr<QORCompactCallStackManager> manager;
  if (!manager) {
    manager = std::make_unique<QORCompactCallStackManager>();
    manager->Dump(0, 0);
  }
  manager->StackChangeConditionalBreakPoint(1.0);
}
}  // namespace

int32_t HookCallCount() { return g_hookCalls.load(); }
const void* LastHook() { return g_lastHook.load(); }
int32_t ErrorCount() { return g_errorCount.load(); }
int32_t UseTagCount() { return g_useTagCount.load(); }
int32_t CatchState() { return t_catchState; }

// Compares the address with each listed hook. A function outside the list answers 0, as
// qorzulcatchsecured does: its calls are counted under qorzulcatch.
int32_t ThreadCount(const void* hook) {
#define QOR_HOOK_LOOKUP(name) \
  if (hook == reinterpret_cast<const void*>(&name)) return t_counts[Id_##name];
  QOR_COUNTED_HOOKS(QOR_HOOK_LOOKUP)
#undef QOR_HOOK_LOOKUP
  return 0;
}

namespace {
int32_t g_loadResult = 0;
}

void LoadStep() {
  const char* v = QORGetEnv("QORMathStream");
  // An unset variable gives -1, and a negative position makes _qormathstream return at once.
  _QORMathStream = v ? std::atoi(v) : -1;
  g_loadResult = qorzulload();
}

}  // namespace qor::hooks

using namespace qor::hooks;

// Counting-only hooks.
#define QOR_PLAIN_HOOK(name) \
  QOR_HOOK void name(void) { QOR_COUNT(name); }
// These hooks do nothing but count, so they serve as named places to stop at.
QOR_PLAIN_HOOK(qorzulcatch)
QOR_PLAIN_HOOK(qorzulerrorreached)
QOR_PLAIN_HOOK(qorzulerrortarget)
QOR_PLAIN_HOOK(qorzulerrortracked)
QOR_PLAIN_HOOK(qorzulfollowtag)
QOR_PLAIN_HOOK(qorzullog)
QOR_PLAIN_HOOK(qorzulnotyetdefined)
QOR_PLAIN_HOOK(qorzulrunoperator)
QOR_PLAIN_HOOK(qorzulstream)
QOR_PLAIN_HOOK(qorzulg8)
QOR_PLAIN_HOOK(qorcxbadnew)
QOR_PLAIN_HOOK(qorcxcheckcleantag)
QOR_PLAIN_HOOK(qorcxclosedlevel)
QOR_PLAIN_HOOK(qorcxfactory)
QOR_PLAIN_HOOK(qorcxfreeze)
QOR_PLAIN_HOOK(qorcxjournaltag)
QOR_PLAIN_HOOK(qorcxko)
QOR_PLAIN_HOOK(qorcxkos)
QOR_PLAIN_HOOK(qorcxkowarn)
QOR_PLAIN_HOOK(qorcxlogalloc)
QOR_PLAIN_HOOK(qorcxolk)
QOR_PLAIN_HOOK(qorcxslow)
QOR_PLAIN_HOOK(qorcxsoftdel)
QOR_PLAIN_HOOK(qorcxsubd)
QOR_PLAIN_HOOK(qorcxtaglost)
QOR_PLAIN_HOOK(qorcxtagrefnum)
QOR_PLAIN_HOOK(qorcxtagrefnumtarget)
QOR_PLAIN_HOOK(qorcxusejournaltag)
QOR_PLAIN_HOOK(qorcxusejournaltags)
QOR_PLAIN_HOOK(qorcxusenew)
QOR_PLAIN_HOOK(qorcxusetagoneshot)
QOR_PLAIN_HOOK(qorcxfollow)
QOR_PLAIN_HOOK(qorcxquota)
QOR_PLAIN_HOOK(qorcxtol)
#undef QOR_PLAIN_HOOK

// Counting-only hooks that answer 0.
#define QOR_ZERO_HOOK(name)    \
  QOR_HOOK int32_t name(void) { \
    QOR_COUNT(name);           \
    return 0;                  \
  }
QOR_ZERO_HOOK(qorzulnull)
QOR_ZERO_HOOK(qorzulinterrupt)
QOR_ZERO_HOOK(qorcxdynamic)
QOR_ZERO_HOOK(qorzulload)
#undef QOR_ZERO_HOOK
QOR_HOOK void qorcxnew(void*) { QOR_COUNT(qorcxnew); }

// The empty assembly statement counts as a side effect, which keeps the compiler from dropping
// calls to an otherwise empty function. This hook is not counted.
QOR_HOOK void qorzulem(void) { __asm__ volatile(""); }

// Catch state and throws.
QOR_HOOK int32_t qorzulthrow(void) {
  QOR_COUNT(qorzulthrow);
  g_throwCount.fetch_add(1);
  if (g_printStackOnThrow) StackCheckMode0();
  // From state 0 the throw becomes pending and 0 is returned. From state 1 the earlier throw was
  // never caught: state 2 is set, qorzulcatchunsecured accounts for it and ends in state 0, and 1
  // is returned.
  const int32_t old = t_catchState;
  t_catchState = 1;
  if (old == 1) {
    t_catchState = 2;
    qorzulcatchunsecured();
  }
  return old;
}

QOR_HOOK int32_t qorzulthrow_number(void) { return g_throwCount.load(); }

QOR_HOOK void qorzulcatchsecured(void) {
  QORZULThrowCount(QORZULThrowCount_AddSecured);
  // Must run before the state is cleared: it reads the state, and a throw that it adds leaves the
  // state at 1.
  CatchCompensation();
  t_catchState = 0;
  QOR_COUNT(qorzulcatch);
}

QOR_HOOK void qorzulcatchunsecured(void) {
  // Counted under its own name and, at the end, under qorzulcatch too, so the latter covers
  // secured and unsecured catches together.
  QOR_COUNT(qorzulcatchunsecured);
  QORZULThrowCount(QORZULThrowCount_AddUnsecured);
  CatchCompensation();
  t_catchState = 0;
  QOR_COUNT(qorzulcatch);
}

QOR_HOOK int32_t qorzulflush(void) {
  QOR_COUNT(qorzulflush);
  // A throw still pending is closed as an unsecured catch; in any other state nothing is added to
  // the catches.
  if (t_catchState == 1) qorzulcatchunsecured();
  t_catchState = 0;
  return 0;
}

// Errors.
QOR_HOOK int32_t qorzulerror(void) {
  QOR_COUNT(qorzulerror);
  // The tracking hook is counted only while qorzulerrortrack has set the flag; the target hook is
  // counted for every error.
  if (g_errorTracking.load(std::memory_order_relaxed)) QOR_COUNT(qorzulerrortracked);
  QOR_COUNT(qorzulerrortarget);
  const int32_t n = g_errorCount.fetch_add(1) + 1;
  // n is this error's own number, from 1, so the default target 0 does not match the first errors.
  // With target 3, the third error counts qorzulerrorreached.
  if (n == g_errorTarget) QOR_COUNT(qorzulerrorreached);
  return n;
}

QOR_HOOK void qorzulerrordebug(void) {
  QOR_COUNT(qorzulerrordebug);
  qorzulerror();
}

QOR_HOOK void qorzulerrordebugoneshotormore(int32_t* state) {
  // The caller's state chooses the behaviour: 0 reports once and becomes -1, which is silent from
  // then on; any other value reports each time. A null pointer is silent.
  if (!state || *state == -1) return;
  if (*state == 0) *state = -1;
  qorzulerror();
}

QOR_HOOK void qorzulerrortrack(int32_t flag) { g_errorTracking.store(flag, std::memory_order_relaxed); }

QOR_HOOK int32_t qorzulforcesafeIPR(const unsigned char* address, int32_t flag) {
  // A nonzero flag normally answers 1 without touching the address. The guarded read is made when
  // the flag is 0 or when IsExecutedUnderPurify holds.
  if (flag != 0 && !QORPEVMEM::IsExecutedUnderPurify()) return 1;
  return qor::os::ReadByteGuarded(address) ? 1 : 0;
}

QOR_HOOK void qorzulmultirun(const QORUnicodeString& name, QORZULOperator* op, int32_t value) {
  QOR_COUNT(qorzulmultirun);
  // The switch is asked once, at the first call, while QORMathJQT::IsAvailable is asked each time
  // the switch is on.
  static const bool on = QORZULManageMemory::Withqorzulmultirun();
  if (on && QORMathJQT::IsAvailable()) QORMathJQT::Pop_qorzulmultirun(name, op, value);
}

QOR_HOOK void qorzuloperatorid(void) {
  QOR_COUNT(qorzuloperatorid);
  std::printf(
      "\n <** BAD ATTEMPT TO SAVE QORZULOperator->IsRecordable() with NULL GetOperatorId, contact specific "
      "Class Operator \n");
  StackPrintMode1(1);
}

// Counters, tags and following.
QOR_HOOK void qorcxactivate(int32_t n) {
  QOR_COUNT(qorcxactivate);
  QORCXTOPO_ACTIVATE.fetch_add(n);
}

QOR_HOOK void qorcxbreakpoints(void* hook, int32_t* increment, int32_t* decrement) {
  // Raises the hook call count but neither the process-wide total nor a thread counter, so
  // ThreadCount does not show these calls. The caller's own counters are changed without atomics,
  // and null ones are skipped.
  g_hookCalls.fetch_add(1);
  if (increment) ++*increment;
  if (decrement) --*decrement;
  g_lastHook.exchange(hook);
}

QOR_HOOK uint32_t qorcxcurtag(void) { return t_currentTag; }

// Answers the tag of a decoder not seen at the previous look, or 0 when nothing changed. The first
// list wins: if both changed, the second is left for the next call. Decoders are compared by
// address, and a null one leaves the remembered address alone.
QOR_HOOK uint16_t qorcxdecodetag(QORIZULObjectK21TagDecoder** first, QORIZULObjectK17TagDecoder** second) {
  if (QORIZULObjectK21TagDecoder* d = first ? *first : nullptr;
      d && d != g_lastFirstDecoder.load(std::memory_order_relaxed)) {
    g_lastFirstDecoder.store(d, std::memory_order_relaxed);
    return d->_Tag;
  }
  if (QORIZULObjectK17TagDecoder* d = second ? *second : nullptr;
      d && d != g_lastSecondDecoder.load(std::memory_order_relaxed)) {
    g_lastSecondDecoder.store(d, std::memory_order_relaxed);
    return d->_Tag;
  }
  return 0;
}

QOR_HOOK void qorcxdel(void) {
  QOR_COUNT(qorcxdel);
  QORZULExitForJQT(33, 0);
}

QOR_HOOK void qorcxfollowifequal(const void* a, const void* b) {
  QOR_COUNT(qorcxfollowifequal);
  // The test of a keeps two null pointers from counting as a match.
  if (a && a == b) QOR_COUNT(qorcxfollow);
}

QOR_HOOK void qorcxinittransactionbit(void) {
  QOR_COUNT(qorcxinittransactionbit);
  QORZUL_InitTransactionBit.fetch_add(1);
}

QOR_HOOK void qorcxio(void) {
  QOR_COUNT(qorcxio);
  QORCXIO_NUMBER.fetch_add(1);
}

QOR_HOOK void qorcxjournalcheckko(void) {
  QOR_COUNT(qorcxjournalcheckko);
  qorzulerror();
}

// Adds one container and n objects, and hands n back unchanged so that the call can stand inside
// an expression.
QOR_HOOK int32_t qorcxlistmembers(int32_t n) {
  QOR_COUNT(qorcxlistmembers);
  QORCXListMembers_Containers.fetch_add(1);
  QORCXListMembers_Objects.fetch_add(n);
  return n;
}

QOR_HOOK uint64_t qorcxnewtofollow(void) {
  QOR_COUNT(qorcxnewtofollow);
  QOR_COUNT(qorcxusenew);
  return g_newToFollow;
}

QOR_HOOK int32_t qorcxslownoslowoneshot(int32_t flag) {
  // The flag is reduced to 0 or 1, and the previous setting is returned so that a caller can
  // restore it.
  return g_slow.exchange(flag != 0, std::memory_order_relaxed);
}

QOR_HOOK void qorcxtag(const void*) { TagWatch(); }

QOR_HOOK void qorcxtagcreate(void) {
  QOR_COUNT(qorcxtagcreate);
  TagWatch();
}
QOR_HOOK void qorcxtagremove(void) {
  QOR_COUNT(qorcxtagremove);
  TagWatch();
}
QOR_HOOK void qorcxtagremoved(void) {
  QOR_COUNT(qorcxtagremoved);
  TagWatch();
}

QOR_HOOK void qorcxusetag(const void*, uint32_t tag) {
  QOR_COUNT(qorcxusetag);
  // The tag is discarded; the call is made to update the remembered decoders.
  qorcxdecodetag(&_FreeQORIZULObjectTagDecoder, &_FreeQORIZULObjectTagDecoderK17);
  g_useTagCount.fetch_add(1);
  t_currentTag = tag;
  // The exchange lets exactly one call in the whole process see 0, even when several threads
  // arrive together.
  if (g_useTagOneShot.exchange(1) == 0) QOR_COUNT(qorcxusetagoneshot);
  QOR_COUNT(qorcxtagset);
  // Comes last, so the current tag and the counts are already up to date when a change is noticed.
  TagWatch();
}

// Sets and counts the tag as qorcxusetag does, but leaves out the decoder look and the one-time
// hook.
QOR_HOOK void qorcxusetags(const void*, const void*, uint32_t tag) {
  QOR_COUNT(qorcxusetags);
  g_useTagCount.fetch_add(1);
  t_currentTag = tag;
  QOR_COUNT(qorcxtagset);
  TagWatch();
}

void qorcxtagset(const int32_t* value) {
  // Null and a pointer to zero are both quiet. The tag hooks above only count this name, so this
  // test runs only on a direct call.
  if (value && *value != 0) QORZULnull();
}

// The body is empty because TagWatch needs only the address, as the identity under which changes
// are counted.
void qorcxtagchanged(void) {}

// Stream position.
QOR_HOOK void _qormathstream(uint64_t end, uint64_t size) {
  // Rejecting a size above end keeps the unsigned subtraction below from wrapping.
  if (_QORMathStream < 0 || size > end) return;
  const uint64_t p = static_cast<uint64_t>(_QORMathStream);
  // Tests the half-open range of the last size bytes: with end 100 and size 20, positions 80 to 99
  // match and 100 does not. A size of 0 matches nothing.
  if (p >= end - size && p < end) qormathstream();
}

QOR_HOOK void qormathstream(void) {
  std::printf("\n QORMathStream on position %d with qormathstream breakpoint\n", _QORMathStream);
  // The position is printed in any case; the stack is added only when QORDevelopmentStage agrees.
  if (QORDevelopmentStage(0)) StackPrintMode1(1);
  std::fflush(stdout);
}
