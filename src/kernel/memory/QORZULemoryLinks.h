// What the allocators need from the rest of the kernel: the memory session's
// flags and defaults, the thread slot of the caller, the error raisers and the
// debug hooks. Each is reached through one function here.
#ifndef QOR_kernel_memory_QORZULemoryLinks_h
#define QOR_kernel_memory_QORZULemoryLinks_h

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/parallel/QORZULThreadRecords.h"

class QORZULemoryPOOL;
class QORZULNewMetaBloc;
namespace qor::os {
class PrivateHeap;
}

namespace qor::memory {

// Flags of the memory session.
enum : uint32_t {
  kFlagMode = 0x3,
  kFlagStatistics = 0x8,
  kFlagGuardWords = 0x10,
  kFlagHarnessLog = 0x20,
  kFlagMemoryChecker = 0x40,
  kFlagExitDone = 0x100,
  kFlagHeaderMode = 0x800,
  kFlagSizeAccounting = 0x2000,
  kFlagPoolsDisabled = 0x10000,
  kFlagCallCount = 0x20000,
  kFlagCallCountTagged = 0x40000,
  kFlagPoolTrace = 0x80000,
  kFlagBadSizeExit = 0x100000,
};

// Read on every pooled operation: inline.
inline uint32_t SessionFlags() {
  return __atomic_load_n(&QORZULemoryPOOL_Session::GetGlobalSession()._Flags, __ATOMIC_RELAXED);
}
inline bool SessionFlag(uint32_t f) { return (SessionFlags() & f) != 0; }
char SessionDefaultRawProvider();
char SessionDefaultPoolProvider();
int32_t SessionDefaultStrategy();
uint64_t SessionChunkSize();
// Head of the process's pool list.
QORZULemoryPOOL*& SessionPoolList();

// Raw-allocation counters and the providers' shared handles, in the session.
struct RawState {
  std::atomic<uint64_t>& outstanding;
  std::atomic<uint64_t>& booked;
  std::atomic<uint64_t>& bookedBytes;
  std::atomic<uint64_t>& measuredBooked;
  std::atomic<uint64_t>& measuredCleared;
  std::atomic<uint32_t>* histogram;  // 17 buckets
  void*& heap;
  void*& systemPool;
  // Serialises creation and destruction of the private heap and system pool
  // with the bookings that use them.
  std::mutex& providers;
};
RawState& Raw();

// Development stage of the light session.
bool DevelopmentStage();
// Ends the test under the test driver; does nothing elsewhere.
void HarnessExit(int code, bool throwError);

// Parallel work and the caller's thread index.
inline bool ParallelActive() { return zul::multithread::Private::active.load(std::memory_order_relaxed); }
inline uint32_t ThreadIndex() { return zul::ThreadId::_GetCurrent(); }
// Set at load, before the pools are built.
inline uint32_t ThreadMax() { return zul::multithread::Private::_NbThreads; }

// Allocator slots. A worker of the task runner (index 1 to the thread maximum
// less one) uses the slot of its index; every other thread takes a slot of its
// own at its first pooled operation, 0 or one past the workers' slots, and
// gives it back when it ends. No two live threads share a slot, so a slot's
// records are written by one thread only.
constexpr uint32_t kOtherThreadSlots = 128;  // threads outside the task runner allocating at once
constexpr uint32_t kMaxAllocatorSlots = 62 + kOtherThreadSlots - 1;
inline uint32_t AllocatorSlots() { return ThreadMax() + kOtherThreadSlots - 1; }
inline bool IsWorkerSlot(uint32_t slot) { return slot != 0 && slot < ThreadMax(); }
// The caller's slot, kNoSlot before its first pooled operation: above every
// slot count, so one compare both finds it unset and out of a class's slots.
// With it, the owner field and the least count of a page trailer's first word
// for a free that leaves the page in use, as one number (see PageCellFreeOwn).
constexpr uint32_t kNoSlot = ~0u;
constexpr uint32_t kNoOwnKey = 1u << 28;  // matches no trailer
struct alignas(8) AllocatorThread {
  uint32_t slot = kNoSlot;
  uint32_t ownKey = kNoOwnKey;
};
// The library is opened late (dlopen) and so takes no static TLS: the
// default model, where each reach of a thread-local is a call.
extern __thread AllocatorThread t_allocator __attribute__((visibility("hidden")));
[[gnu::noinline]] AllocatorThread ThisThreadByCall();
// Once the library's thread-local block is known to lie in the static area,
// where it sits at one offset from the thread pointer in every thread, that
// offset (negative); 0 before. See ProveStaticOffset.
extern std::atomic<intptr_t> g_staticOffset __attribute__((visibility("hidden")));
inline intptr_t StaticOffset() {
#if defined(__x86_64__)
  return g_staticOffset.load(std::memory_order_relaxed);
#else
  return 0;
#endif
}
// The caller's record in one read at the static offset `off` (not 0), as an
// initial-exec access reads it.
inline AllocatorThread ThreadAt(intptr_t off) {
#if defined(__x86_64__)
  uint64_t v;
  // The clobber orders it after the thread's own writes of the record.
  asm volatile("movq %%fs:(%1), %0" : "=r"(v) : "r"(off) : "memory");
  return {(uint32_t)v, (uint32_t)(v >> 32)};
#else
  (void)off;
  return t_allocator;
#endif
}
// Without a static offset (opened late, or loaded after the C library), the
// common reads find the slot from the thread pointer: a thread whose end
// function is armed writes its slot into the entry its thread pointer hashes
// to, when no other thread holds that entry, and clears it when it gives its
// slot back or ends. An entry is one word, the thread pointer (64-byte
// aligned) over 64 with the slot in the top byte, so a thread that finds its
// own pointer there reads the slot it wrote. Every other thread (one whose
// entry another holds, one past its end function) reads the thread-local
// through the call.
constexpr uint32_t kThreadEntryBits = 10;
constexpr uint32_t kEntrySlotShift = 56;
static_assert(kMaxAllocatorSlots < (1u << (64 - kEntrySlotShift)), "a slot fits the entry's top byte");
extern std::atomic<uint64_t> g_threadEntries[1u << kThreadEntryBits] __attribute__((visibility("hidden")));
inline uintptr_t ThreadPointer() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
// Thread pointers lie a stack apart, whole pages.
inline std::atomic<uint64_t>& EntryOf(uintptr_t tp) {
  return g_threadEntries[((tp >> 12) ^ (tp >> 22)) & ((1u << kThreadEntryBits) - 1)];
}
inline uint64_t EntryWord(uintptr_t tp, uint32_t slot) { return (tp >> 6) | (uint64_t)slot << kEntrySlotShift; }
// The caller's slot from its entry; false when it holds none.
inline bool SlotFromEntry(uint32_t& slot) {
  const uintptr_t tp = ThreadPointer();
  const uint64_t x = EntryOf(tp).load(std::memory_order_relaxed) ^ (tp >> 6);
  if (x << (64 - kEntrySlotShift)) [[unlikely]]
    return false;
  slot = (uint32_t)(x >> kEntrySlotShift);
  return true;
}
inline uint32_t OwnKey(uint32_t slot) { return (slot << 16) + 2; }
inline AllocatorThread ThisThread() {
  if (const intptr_t off = StaticOffset()) [[likely]]
    return ThreadAt(off);
  uint32_t slot;
  if (SlotFromEntry(slot)) return {slot, OwnKey(slot)};
  return ThisThreadByCall();
}
uint32_t TakeAllocatorSlot();
inline uint32_t AllocatorSlot() {
  const uint32_t s = ThisThread().slot;
  if (s != kNoSlot) [[likely]] return s;
  return TakeAllocatorSlot();
}
// Gives the caller's slot back (the thread ends, or its index changed); its
// cells stay with the slot for the next thread that takes it.
void ReleaseAllocatorSlot();
// Makes the end of the calling thread run the slot's end work (its pending
// records drained, the cells it holds for other slots pushed, its entry
// cleared), also for a thread on a worker's slot; false when it cannot.
bool WatchThreadEnd();
// At unload: no thread end gives a slot back any more, and no thread keeps
// or takes an entry.
void ForgetAllocatorSlots();

// Raisers: out-of-memory for a byte count, and the null-pointer error.
[[noreturn]] void RaiseNoMoreMemory(uint64_t bytes, const char* source, int line);
[[noreturn]] void RaiseNullPointer(const char* source, int line);
// A damaged allocator record or header word: the memory check's report.
void ReportMemKO();

// Debug hooks of the allocators.
void HookNew(void* p);
void HookBadNew();
void HookError();
// The guarded probe of a clear after exit, once per process.
void ProbeAfterExitOnce();

// Pools disabled: the C heap, through the call-count relay in a call-count
// mode (tagged: the current tag plus 1 forced, when a tag is set).
void* PoolsDisabledMalloc(size_t bytes, uint32_t flags);

// With the session's mode bits: the test-support object is told of each cell
// of a block or synchronous pool.
inline bool CellNoticesOn(uint32_t flags) { return (flags & kFlagMode) != 0; }
void NoticeCellNew(QORZULemoryPOOL* pool, void* cell, QORZULNewMetaBloc* cls);
void NoticeCellDel(QORZULemoryPOOL* pool, void* cell, QORZULNewMetaBloc* cls);

// A wrong-size request with the bad-size exit flag ends the test under the
// test driver (harness exit 111); elsewhere it does nothing.
void BadSizeExit();

constexpr const char* kSrcZULemory = "Mathematics\\QORZULKernel.m\\src\\QORZULemory";
constexpr const char* kSrcZULemoryPOOL = "Mathematics\\QORZULKernel.m\\src\\QORZULemoryPOOL";
constexpr const char* kSrcPEVMEM = "Mathematics\\QORZULKernel.m\\src\\QORPEVMEM";
constexpr const char* kSrcPageAllocator = "Mathematics\\QORZULKernel.m\\src\\QORZULPageAllocator";
constexpr const char* kSrcZULNew = "Mathematics\\QORZULKernel.m\\src\\QORZULNew";

}  // namespace qor::memory

#endif
