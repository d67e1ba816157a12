// The links of the allocators to the memory session, the light session, the
// thread records, the throw path, the hooks, the call-count relay and the
// test-support object.
#include "kernel/memory/QORZULemoryLinks.h"

#include <cerrno>
#include <cstdlib>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULemoryTesting.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/os/QOROsThreadEnd.h"

namespace qor::memory {

__thread AllocatorThread t_allocator;
std::atomic<intptr_t> g_staticOffset{0};
constinit std::atomic<uint64_t> g_threadEntries[1u << kThreadEntryBits] = {};

AllocatorThread ThisThreadByCall() { return t_allocator; }

namespace {

// A test that takes the roads of a library opened late turns the proof off.
std::atomic<bool> g_proofOff{false};

// The static area of a thread is one block that ends at the thread pointer
// and holds the blocks of the libraries loaded at start, the C library's
// among them. A block allocated apart for a library opened late never lies
// inside it. So when the record lies between errno and the thread pointer,
// the library's block is in the static area: at the same offset in every
// thread, and proven once for all of them.
void ProveStaticOffset() {
  if (g_staticOffset.load(std::memory_order_relaxed) || g_proofOff.load(std::memory_order_relaxed)) return;
  const uintptr_t tp = ThreadPointer();
  const uintptr_t record = reinterpret_cast<uintptr_t>(&t_allocator);
  const uintptr_t error = reinterpret_cast<uintptr_t>(&errno);
  if (error <= record && record + sizeof(AllocatorThread) <= tp)
    g_staticOffset.store((intptr_t)(record - tp), std::memory_order_relaxed);
}

QORZULemoryPOOL_Session& Session() { return QORZULemoryPOOL_Session::GetMutableGlobalSession(); }

// Slots of the threads outside the task runner: entry 0 is slot 0, entry k
// slot thread maximum + k - 1.
constinit std::mutex g_slotsMutex;
bool g_otherTaken[kOtherThreadSlots] = {};

uint32_t OtherEntry(uint32_t slot) { return slot == 0 ? 0 : slot - ThreadMax() + 1; }

// The thread's own records may hold cells that others gave back: they go home
// before the slot is given back.
__thread bool t_endWatched = false;
// Set once the thread's end function has run: it may not run again, so the
// thread takes no entry any more (a later thread with its pointer would read it).
__thread bool t_ended = false;
// Set at unload: no end function runs any more.
std::atomic<bool> g_entriesClosed{false};

void EndOfThread(void*) {
  // The key's value is cleared before this runs: a pooled operation made
  // after it (by a later thread-end function) must arm the key again.
  t_endWatched = false;
  t_ended = true;
  const uint32_t s = ThisThread().slot;
  if (PoolsAlive() && s != kNoSlot) DrainPendingOf(s);
  ReleaseAllocatorSlot();
}

// The thread's record and, when the thread holds its entry, the entry's copy;
// a thread without a slot lets its entry go.
void SetAllocatorSlot(uint32_t slot) {
  t_allocator = {slot, slot == kNoSlot ? kNoOwnKey : OwnKey(slot)};
  uint32_t held;
  if (!SlotFromEntry(held)) return;
  const uintptr_t tp = ThreadPointer();
  EntryOf(tp).store(slot == kNoSlot ? 0 : EntryWord(tp, slot), std::memory_order_relaxed);
}

// Without a static offset, takes the entry of the thread's pointer for its
// slot when the entry is free and the thread's end will clear it (a thread on
// a worker's slot has its end watched for it here).
void TakeEntry() {
  const uintptr_t tp = ThreadPointer();
  // The entry word keeps the pointer's bits 6 to 61.
  if (StaticOffset() || (tp & 63) || tp >> 62 || t_ended || g_entriesClosed.load(std::memory_order_relaxed)) return;
  if (!WatchThreadEnd()) return;
  uint64_t free = 0;
  EntryOf(tp).compare_exchange_strong(free, EntryWord(tp, t_allocator.slot), std::memory_order_relaxed);
}

qor::os::ThreadEndKey& EndKey() {
  static qor::os::ThreadEndKey key(&EndOfThread);
  return key;
}

}  // namespace

bool WatchThreadEnd() {
  if (t_endWatched) [[likely]]
    return true;
  t_endWatched = EndKey().Set(reinterpret_cast<void*>(uintptr_t(1)));
  return t_endWatched;
}

uint32_t TakeAllocatorSlot() {
  ProveStaticOffset();
  const uint32_t index = ThreadIndex();
  if (index != 0 && index < ThreadMax()) {
    SetAllocatorSlot(index);
    TakeEntry();
    return index;
  }
  uint32_t entry = kOtherThreadSlots;
  {
    std::lock_guard<std::mutex> g(g_slotsMutex);
    for (uint32_t k = 0; k < kOtherThreadSlots; ++k) {
      if (g_otherTaken[k]) continue;
      g_otherTaken[k] = true;
      entry = k;
      break;
    }
  }
  if (entry == kOtherThreadSlots)
    QORFatalErrorSimple("no allocator slot left: at most 128 threads outside the task runner allocate at once",
                        kSrcZULNew, 0);
  const uint32_t slot = entry == 0 ? 0 : ThreadMax() + entry - 1;
  SetAllocatorSlot(slot);
  // Without a key the slot stays taken after the thread (never shared), and
  // the thread takes no entry.
  WatchThreadEnd();
  TakeEntry();
  return slot;
}

void ReleaseAllocatorSlot() {
  const uint32_t s = ThisThread().slot;
  // What the thread holds for other slots is pushed before the slot can pass on.
  if (s != kNoSlot && PoolsAlive()) FlushCrossFrees(s);
  SetAllocatorSlot(kNoSlot);
  if (s == kNoSlot || IsWorkerSlot(s)) return;
  const uint32_t entry = OtherEntry(s);
  if (entry >= kOtherThreadSlots) return;
  std::lock_guard<std::mutex> g(g_slotsMutex);
  g_otherTaken[entry] = false;
}

void ForgetAllocatorSlots() {
  g_entriesClosed.store(true, std::memory_order_relaxed);
  EndKey().Delete();
  for (std::atomic<uint64_t>& e : g_threadEntries) e.store(0, std::memory_order_relaxed);
}

char SessionDefaultRawProvider() { return Session()._DefaultRawProvider; }
char SessionDefaultPoolProvider() { return Session()._DefaultPoolProvider; }
int32_t SessionDefaultStrategy() { return Session()._DefaultStrategy; }
uint64_t SessionChunkSize() { return Session()._ChunkSize; }
QORZULemoryPOOL*& SessionPoolList() { return Session()._Pools; }

RawState& Raw() {
  static std::mutex providers;
  static RawState s{Session()._RawOutstanding, Session()._RawBooked,      Session()._RawBookedBytes,
                    Session()._MeasuredBooked, Session()._MeasuredCleared, Session()._RawSizeHistogram,
                    Session()._PrivateHeap,    Session()._SystemPool,      providers};
  return s;
}

bool DevelopmentStage() { return QORZUL_LightSession::Get()._DevelopmentStage != 0; }
void HarnessExit(int code, bool throwError) { QORZULExitForJQT(code, throwError ? 1 : 0); }


void RaiseNoMoreMemory(uint64_t bytes, const char* source, int line) {
  QORZULThrowFunction(QORZULNoMoreMemoryError(bytes), nullptr, 0)->Throw(source, line);
}

void RaiseNullPointer(const char* source, int line) {
  (void)source;
  (void)line;
  QORZULnull();
}

void ReportMemKO() { QORSysLogAbend("Corrupted Memory detected when running some commun algorithms."); }

void HookNew(void* p) { qor::kernel::Upward().cellNew(p); }
void HookBadNew() { qor::kernel::Upward().badNew(); }
void HookError() { qor::kernel::Upward().error(); }

void ProbeAfterExitOnce() {
  static const int32_t probed = qor::kernel::Upward().safeProbe(nullptr, 1);
  (void)probed;
}

void* PoolsDisabledMalloc(size_t bytes, uint32_t flags) {
  // The relay takes an int: a larger request goes straight to the C heap.
  if (!(flags & (kFlagCallCount | kFlagCallCountTagged)) || bytes > (size_t)INT32_MAX) return std::malloc(bytes);
  int tag = 0;
  if (flags & kFlagCallCountTagged)
    if (const uint32_t current = qor::kernel::Upward().currentTag()) tag = (int)(current + 1);
  return qor::kernel::Upward().countedMalloc((int)bytes, tag);
}

void NoticeCellNew(QORZULemoryPOOL* pool, void* cell, QORZULNewMetaBloc* cls) {
  qor::kernel::Upward().poolCellNew(pool, static_cast<double*>(cell), cls);
}
void NoticeCellDel(QORZULemoryPOOL* pool, void* cell, QORZULNewMetaBloc* cls) {
  qor::kernel::Upward().poolCellDel(pool, static_cast<double*>(cell), cls);
}

void BadSizeExit() {
  if (!SessionFlag(kFlagBadSizeExit) || !qor::kernel::Upward().underHarness()) return;
  QORZULExitForJQT(111, 0);
}

namespace testing {
uint32_t SetSessionFlags(uint32_t flags) { return __atomic_exchange_n(&Session()._Flags, flags, __ATOMIC_RELAXED); }
void SetSessionStrategy(int32_t strategy) { Session()._DefaultStrategy = strategy; }
void SetParallelActive(bool on) { zul::multithread::Private::active.store(on, std::memory_order_relaxed); }
void SetThreadIndex(uint32_t index) {
  zul::ThreadId::SetCurrentForTests(index);
  ReleaseAllocatorSlot();
}
intptr_t SetStaticOffset(intptr_t off) {
  g_proofOff.store(off == 0, std::memory_order_relaxed);
  return g_staticOffset.exchange(off, std::memory_order_relaxed);
}
}  // namespace testing

}  // namespace qor::memory
