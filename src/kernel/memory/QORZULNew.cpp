// Cell classes: qorzulinit, qorzulnew, qorzuldel and their counters.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPoolTrace.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {
namespace {

// Static storage for the cell class of classes: made at load, before the pools.
alignas(QORZULNewMetaBloc) unsigned char g_classOfClassesStorage[sizeof(QORZULNewMetaBloc)];
bool g_classOfClassesMade = false;

// Every counter array hangs on one list until its class goes: class records
// may live in chunks that leak checkers do not scan.
struct alignas(64) CounterLink {
  CounterLink* previous;
  CounterLink* next;
};
constinit std::mutex g_countersMutex;
CounterLink* g_counters = nullptr;

void FreeSlotCounters(QORZULSlotCounter* c) {
  if (!c) return;
  CounterLink* l = reinterpret_cast<CounterLink*>(c) - 1;
  {
    std::lock_guard<std::mutex> g(g_countersMutex);
    if (l->previous) l->previous->next = l->next;
    else g_counters = l->next;
    if (l->next) l->next->previous = l->previous;
  }
  std::free(l);
}

// Null when no memory is left: the count then goes to the base atomically,
// which every other writer of the base also does (a release must not throw).
QORZULSlotCounter* MakeSlotCounters(std::atomic<QORZULSlotCounter*>& where, uint32_t slots) {
  QORZULSlotCounter* c = where.load(std::memory_order_acquire);
  if (c) return c;
  const size_t bytes = sizeof(CounterLink) + sizeof(QORZULSlotCounter) * slots;
  auto* l = static_cast<CounterLink*>(std::aligned_alloc(64, bytes));
  if (!l) return nullptr;
  std::memset(static_cast<void*>(l), 0, bytes);
  {
    std::lock_guard<std::mutex> g(g_countersMutex);
    l->next = g_counters;
    if (g_counters) g_counters->previous = l;
    g_counters = l;
  }
  auto* mem = reinterpret_cast<QORZULSlotCounter*>(l + 1);
  QORZULSlotCounter* expected = nullptr;
  if (where.compare_exchange_strong(expected, mem, std::memory_order_acq_rel)) return mem;
  FreeSlotCounters(mem);  // another thread made them first
  return expected;
}

// Set at the session's start-up only, before any class: a class whose road
// opens under them keeps it closed, and the inline roads do not read them.
constexpr uint32_t kFlagsOffTheInlineRoad = kFlagPoolsDisabled | kFlagPoolTrace;

// The class's counters, both made on first use; once it has them, the inline
// roads open and no longer test for them.
QORZULSlotCounter* ClassCounters(QORZULNewMetaBloc& cls, std::atomic<QORZULSlotCounter*>& slots) {
  if (QORZULSlotCounter* c = slots.load(std::memory_order_acquire)) return c;
  QORZULSlotCounter* c = MakeSlotCounters(slots, cls._Slots);
  std::atomic<QORZULSlotCounter*>& other = &slots == &cls._BornSlots ? cls._KilledSlots : cls._BornSlots;
  if (c && MakeSlotCounters(other, cls._Slots) && cls._InlineKey && !(SessionFlags() & kFlagsOffTheInlineRoad))
    __atomic_store_n(&cls._InlineSlots, cls._Slots, __ATOMIC_RELEASE);
  return c;
}

// Counts one birth or death on the slot: the base count under the pool's
// mutex, else the slot's byte counter, carried every 256. Only the slot's own
// thread writes its byte, so several threads count at once without a lock.
void Count(QORZULNewMetaBloc& cls, std::atomic<uint64_t>& base, std::atomic<QORZULSlotCounter*>& slots,
           const SlotChoice& sc, bool perThread) {
  if (!perThread || sc.locked) {
    base.store(base.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return;
  }
  QORZULSlotCounter* c = ClassCounters(cls, slots);
  if (!c) [[unlikely]] {
    base.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::atomic<uint8_t>& b = c[sc.slot]._Count;
  uint8_t v = (uint8_t)(b.load(std::memory_order_relaxed) + 1);
  b.store(v, std::memory_order_relaxed);
  if (v == 0) base.fetch_add(256, std::memory_order_relaxed);
}

uint64_t SumSlots(const QORZULNewMetaBloc& cls, const std::atomic<QORZULSlotCounter*>& slots) {
  const QORZULSlotCounter* c = slots.load(std::memory_order_acquire);
  uint64_t n = 0;
  if (c)
    for (uint32_t i = 0; i < cls._Slots; ++i) n += c[i]._Count.load(std::memory_order_relaxed);
  return n;
}

void* PoolsDisabledNew(size_t bytes) {
  void* p = PoolsDisabledMalloc(bytes ? bytes : 1, SessionFlags());
  if (!p) {
    HookNew(nullptr);
    RaiseNoMoreMemory(bytes, kSrcZULNew, 0);
  }
  return p;
}

// The pool's mutex for the whole operation, when the slot choice asks for it.
class PoolLock {
 public:
  PoolLock(QORZULemoryPOOL& pool, const SlotChoice& sc) : m_(sc.locked ? &pool._Mutex : nullptr) {
    if (m_) m_->lock();
  }
  ~PoolLock() {
    if (m_) m_->unlock();
  }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  std::mutex* m_;
};

}  // namespace

QORZULNewMetaBloc& ClassOfClasses() { return *reinterpret_cast<QORZULNewMetaBloc*>(g_classOfClassesStorage); }

void MakeClassOfClasses() {
  if (g_classOfClassesMade) return;
  auto* c = new (g_classOfClassesStorage) QORZULNewMetaBloc();
  // Its pool is "PERM", which is not built yet: the records are attached when
  // "PERM" is.
  std::memset(static_cast<void*>(c), 0, sizeof(*c));
  c->_Name = "QORZULNewMetaBloc";
  c->_Static = 1;
  g_classOfClassesMade = true;
}

// A pool without per-thread lists is shared by every thread: its mutex is held
// for every operation. Synchronous blocks are linked across slots when they
// are given back, so those pools are serialised too.
SlotChoice ChooseSlot(const QORZULemoryPOOL& pool) {
  if (!pool.HasPerThreadLists()) return {0, true};
  const uint32_t slot = AllocatorSlot();
  if (slot >= pool.Slots()) [[unlikely]] {
    ReportMemKO();
    RaiseNullPointer(kSrcZULNew, 0);
  }
  return {slot, pool.GetStrategy() == QORPEVMEM::Strategy_Synchronous};
}

void InitClass(QORZULNewMetaBloc& cls, size_t cellBytes, size_t alignBytes, int32_t objectsPerBlock,
               const char* name, QORZULemoryPOOL* pool) {
  std::memset(static_cast<void*>(&cls), 0, sizeof(cls));
  const int32_t strategy = pool->GetStrategy();
  int32_t alignWords = std::max<int32_t>(1, (int32_t)(alignBytes / 8));
  uint64_t words = (cellBytes + 7) / 8;
  if (words == 0) words = 1;
  // Carving from a page keeps a cell aligned only when its size is a multiple
  // of the alignment.
  words = (words + alignWords - 1) / alignWords * alignWords;
  if (strategy == QORPEVMEM::Strategy_Block && words < 2) words = 2;  // freed cells link through word 2
  cls._Name = name;
  cls._CellWords = (uint32_t)std::min<uint64_t>(words, UINT32_MAX);
  cls._AlignWords = alignWords;
  cls._RequestBytes = cellBytes;
  cls._CellBytes = cellBytes >= 65535 ? 0 : (uint16_t)cellBytes;
  cls._Kind = QORZULNewMetaBloc::Kind_Cell;
  cls._Pool = pool;
  cls._Slots = pool->Slots();
  if (strategy == QORPEVMEM::Strategy_Page) {
    if (words > kPageWords) {
      cls._Kind = QORZULNewMetaBloc::Kind_TooLargeForPage;
      cls._CellsPerBlock = 1;
      cls._BlockWords = cls._CellWords;
    } else {
      cls._CellsPerBlock = kPageWords / (uint32_t)words;
      cls._BlockWords = cls._CellsPerBlock * (uint32_t)words;
      cls._Records = pool->PageRecords((uint32_t)words);
      if (pool->HasPerThreadLists()) cls._InlineKey = kInlineKeyBase + (uint32_t)cellBytes;
    }
  } else {
    uint32_t n = strategy == QORPEVMEM::Strategy_Block ? (uint32_t)std::max(1, objectsPerBlock) : 1;
    if (SessionFlag(kFlagGuardWords)) n = 1;
    cls._CellsPerBlock = n;
    cls._BlockWords = n * cls._CellWords;
    const size_t bytes = pool->Slots() * sizeof(QORZULPoolRecord);
    cls._OwnRecords = static_cast<QORZULPoolRecord*>(std::aligned_alloc(64, bytes));
    if (!cls._OwnRecords) RaiseNoMoreMemory(bytes, kSrcZULNew, 0);
    std::memset(static_cast<void*>(cls._OwnRecords), 0, bytes);
    cls._Records = cls._OwnRecords;
  }
  QORZULNewMetaBloc* head = pool->_Classes.load(std::memory_order_relaxed);
  do {
    cls._Previous = head;
  } while (!pool->_Classes.compare_exchange_weak(head, &cls, std::memory_order_acq_rel));
}

void FiniClass(QORZULNewMetaBloc& cls) {
  std::free(cls._OwnRecords);
  cls._OwnRecords = nullptr;
  __atomic_store_n(&cls._InlineSlots, 0u, __ATOMIC_RELAXED);
  FreeSlotCounters(cls._KilledSlots.exchange(nullptr));
  FreeSlotCounters(cls._BornSlots.exchange(nullptr));
}

void FoldCounters(QORZULNewMetaBloc& cls) {
  uint64_t born = cls.Born(), killed = cls.Killed();
  cls._Peak = std::max(cls._Peak, born - killed);
  if (QORZULSlotCounter* c = cls._BornSlots.load(std::memory_order_acquire))
    for (uint32_t i = 0; i < cls._Slots; ++i) c[i]._Count.store(0, std::memory_order_relaxed);
  if (QORZULSlotCounter* c = cls._KilledSlots.load(std::memory_order_acquire))
    for (uint32_t i = 0; i < cls._Slots; ++i) c[i]._Count.store(0, std::memory_order_relaxed);
  cls._BornBase.store(born, std::memory_order_relaxed);
  cls._KilledBase.store(killed, std::memory_order_relaxed);
}

}  // namespace qor::memory

using namespace qor::memory;

uint64_t QORZULNewMetaBloc::Born() const {
  return _BornBase.load(std::memory_order_relaxed) + SumSlots(*this, _BornSlots);
}
uint64_t QORZULNewMetaBloc::Killed() const {
  return _KilledBase.load(std::memory_order_relaxed) + SumSlots(*this, _KilledSlots);
}

QORZULNewMetaBloc* qorzulinit(size_t cellBytes, size_t alignBytes, int32_t objectsPerBlock, const char* name,
                              QORPEVMEM* pool) {
  auto* p = static_cast<QORZULemoryPOOL*>(pool);
  if (!p) RaiseNullPointer(kSrcZULNew, 0);
  void* mem = qorzulnew(&ClassOfClasses(), sizeof(QORZULNewMetaBloc));
  if (!mem) return nullptr;
  auto* cls = new (mem) QORZULNewMetaBloc();
  const char* kept = nullptr;
  if (name && SessionFlag(kFlagStatistics) && qorzulPoolPERM) {
    size_t len = std::strlen(name) + 1;
    if (char* copy = static_cast<char*>(QORPEVMEM::NewArray(qorzulPoolPERM, len))) {
      std::memcpy(copy, name, len);
      kept = copy;
    }
  }
  InitClass(*cls, cellBytes, alignBytes, objectsPerBlock, kept, p);
  return cls;
}

// Cells of block and synchronous pools; the page strategy is never told.
inline bool NoticedCell(const QORZULNewMetaBloc& cls, uint32_t flags) {
  return CellNoticesOn(flags) && !(flags & kFlagPoolsDisabled) && cls._Kind == QORZULNewMetaBloc::Kind_Cell &&
         cls._Pool && cls._Pool->GetStrategy() != QORPEVMEM::Strategy_Page;
}

// A cell of a per-thread page pool costs a few loads and stores: the
// thread's own slot and byte counter, no lock and no atomic read-modify-write.
// -1: not a page-pool cell served that way.
inline int64_t PageFastSlot(const QORZULNewMetaBloc& cls, uint32_t flags) {
  if ((flags & kFlagPoolsDisabled) || !cls._InlineKey) return -1;
  const uint32_t slot = AllocatorSlot();
  return slot < cls._Slots ? (int64_t)slot : -1;
}

// Only the slot's own thread writes its byte; Born() and Killed() read it.
inline void CountByte(std::atomic<uint64_t>& base, QORZULSlotCounter& counter) {
  static_assert(sizeof(counter._Count) == 1);
  if (IncrementOwned(reinterpret_cast<uint8_t*>(&counter._Count))) [[unlikely]]
    base.fetch_add(256, std::memory_order_relaxed);
}

inline void CountFast(QORZULNewMetaBloc& cls, std::atomic<uint64_t>& base, std::atomic<QORZULSlotCounter*>& slots,
                      int64_t slot) {
  QORZULSlotCounter* c = slots.load(std::memory_order_acquire);
  if (!c) [[unlikely]] {
    c = ClassCounters(cls, slots);
    if (!c) {
      base.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  CountByte(base, c[slot]);
}

static_assert(offsetof(QORZULNewMetaBloc, _InlineSlots) + sizeof(uint32_t) <= 64,
              "what the inline roads read of a class is on its first line");

// The caller's slot when the inline road of the class's cells can be taken,
// else kNoSlot. A class whose road is open has its inline key and counters,
// and the session neither disables the pools nor traces them.
inline uint32_t InlineSlot(const QORZULNewMetaBloc& cls, uint32_t slot) {
  if (slot >= __atomic_load_n(&cls._InlineSlots, __ATOMIC_ACQUIRE))
    return kNoSlot;
  return slot;
}

namespace {

// Every other case of qorzulnew: the first operation of a thread or a class,
// the session flags, other strategies and kinds, wrong sizes.
[[gnu::noinline]] void* NewCell(QORZULNewMetaBloc* cls, size_t bytes) {
  if (!cls) RaiseNullPointer(kSrcZULNew, 0);
  const uint32_t flags = SessionFlags();
  void* cell = nullptr;
  if (const int64_t slot = PageFastSlot(*cls, flags); slot >= 0 && bytes == cls->_RequestBytes) {
    CountFast(*cls, cls->_BornBase, cls->_BornSlots, slot);
    QORZULPoolRecord& rec = cls->_Records[slot];
    cell = PageCellCarve(rec, 8 * cls->_CellWords);
    if (!cell) cell = PageCellNew(*cls, rec, (uint32_t)slot);
  } else {
    QORZULemoryPOOL& pool = *cls->_Pool;
    const SlotChoice sc = ChooseSlot(pool);
    PoolLock lock(pool, sc);
    // A refused request is not counted as a birth, or it would show as a leak.
    if (cls->_Kind == QORZULNewMetaBloc::Kind_Cell && bytes != cls->_RequestBytes &&
        !SessionFlag(kFlagPoolsDisabled))
      RaiseNullPointer(kSrcZULNew, 0);
    Count(*cls, cls->_BornBase, cls->_BornSlots, sc, pool.HasPerThreadLists());
    if (SessionFlag(kFlagPoolsDisabled)) {
      cell = PoolsDisabledNew(bytes);
    } else if (cls->_Kind != QORZULNewMetaBloc::Kind_Cell) {
      cell = pool.BadSizeAllocate(*cls, bytes);
      if (!cell) HookNew(nullptr);
    } else {
      QORZULPoolRecord& rec = cls->_Records[sc.slot];
      switch (pool.GetStrategy()) {
        case QORPEVMEM::Strategy_Page:
          cell = PageCellNew(*cls, rec, sc.slot);
          break;
        case QORPEVMEM::Strategy_Block:
          cell = BlockCellNew(*cls, rec);
          break;
        default:
          cell = QORPEVMEM::allocate(*cls);
          break;
      }
      if (!cell) HookNew(nullptr);
    }
  }
  // Told after the pool's lock is gone: the test-support object may allocate.
  if (cell && NoticedCell(*cls, flags)) [[unlikely]]
    NoticeCellNew(cls->_Pool, cell, cls);
  if (flags & kFlagPoolTrace) [[unlikely]]
    TracePoolNew(cls->_Name, cell);
  return cell;
}

[[gnu::noinline]] void DelCell(QORZULNewMetaBloc* cls, void* cell) {
  const uint32_t flags = SessionFlags();
  if (flags & kFlagPoolTrace) [[unlikely]]
    TracePoolDel(cls->_Name, cell);
  if (NoticedCell(*cls, flags)) [[unlikely]]
    NoticeCellDel(cls->_Pool, cell, cls);
  if (const int64_t slot = PageFastSlot(*cls, flags); slot >= 0) {
    CountFast(*cls, cls->_KilledBase, cls->_KilledSlots, slot);
    *static_cast<uint32_t*>(cell) = kFreedMarker;
    PageCellDel(*cls, cell, (uint32_t)slot, OwnKey((uint32_t)slot));
    return;
  }
  QORZULemoryPOOL& pool = *cls->_Pool;
  const SlotChoice sc = ChooseSlot(pool);
  PoolLock lock(pool, sc);
  Count(*cls, cls->_KilledBase, cls->_KilledSlots, sc, pool.HasPerThreadLists());
  if (SessionFlag(kFlagPoolsDisabled)) {
    std::free(cell);
    return;
  }
  if (cls->_Kind != QORZULNewMetaBloc::Kind_Cell) {
    pool.BadSizeRelease(*cls, cell);
    return;
  }
  switch (pool.GetStrategy()) {
    case QORPEVMEM::Strategy_Page:
      *static_cast<uint32_t*>(cell) = kFreedMarker;
      PageCellDel(*cls, cell, sc.slot, OwnKey(sc.slot));
      break;
    case QORPEVMEM::Strategy_Block:
      *static_cast<uint32_t*>(cell) = kFreedMarker;
      BlockCellDel(*cls, cls->_Records[sc.slot], cell);
      break;
    default:
      *static_cast<uint32_t*>(cell) = kFreedMarker;
      QORPEVMEM::desallocate(*cls, cell);
      break;
  }
}

}  // namespace

// The common case reads one line of the class and writes only the slot's
// own lines: its byte counter, its record and the page's trailer.
// Cross-thread frees are drained in batches, once the carve pointer and the
// free list of the first partially free page are used up.
namespace {

[[gnu::always_inline]] inline void* NewOnSlot(QORZULNewMetaBloc* cls, size_t bytes, uint32_t threadSlot) {
  if (const uint32_t slot = InlineSlot(*cls, threadSlot); slot != kNoSlot) [[likely]] {
    CountByte(cls->_BornBase, cls->_BornSlots.load(std::memory_order_relaxed)[slot]);
    QORZULPoolRecord& rec = cls->_Records[slot];
    if (void* cell = PageCellCarve(rec, 8 * cls->_CellWords)) return cell;
    if (void* cell = PageCellPop(rec, 8 * cls->_CellWords)) return cell;
    return PageCellNew(*cls, rec, slot);
  }
  return NewCell(cls, bytes);
}

[[gnu::always_inline]] inline void DelOnSlot(QORZULNewMetaBloc* cls, void* cell, uint32_t threadSlot,
                                             uint32_t ownKey) {
  if (const uint32_t slot = InlineSlot(*cls, threadSlot); slot != kNoSlot) [[likely]] {
    CountByte(cls->_KilledBase, cls->_KilledSlots.load(std::memory_order_relaxed)[slot]);
    *static_cast<uint32_t*>(cell) = kFreedMarker;
    PageCellDel(*cls, cell, slot, ownKey);
    return;
  }
  DelCell(cls, cell);
}

// Without a static offset, the same roads from the thread's entry, else with
// the thread-local read through its call; each kept out of the function that
// calls it, which then needs no frame for the call.
[[gnu::noinline]] void* NewByCall(QORZULNewMetaBloc* cls, size_t bytes) {
  return NewOnSlot(cls, bytes, t_allocator.slot);
}
[[gnu::noinline]] void DelByCall(QORZULNewMetaBloc* cls, void* cell) {
  const AllocatorThread me = t_allocator;
  DelOnSlot(cls, cell, me.slot, me.ownKey);
}
[[gnu::noinline]] void* NewByEntry(QORZULNewMetaBloc* cls, size_t bytes) {
  uint32_t slot;
  if (!SlotFromEntry(slot)) [[unlikely]]
    return NewByCall(cls, bytes);
  return NewOnSlot(cls, bytes, slot);
}
[[gnu::noinline]] void DelByEntry(QORZULNewMetaBloc* cls, void* cell) {
  uint32_t slot;
  if (!SlotFromEntry(slot)) [[unlikely]]
    return DelByCall(cls, cell);
  DelOnSlot(cls, cell, slot, OwnKey(slot));
}

}  // namespace

void* qorzulnew(QORZULNewMetaBloc* cls, size_t bytes) {
  // The key matches only a request of the class's own size; InlineSlot finds
  // whether the road is open (never for a key of 0).
  if (cls && kInlineKeyBase + (uint64_t)bytes == cls->_InlineKey) [[likely]] {
    const intptr_t off = StaticOffset();
    if (!off) [[unlikely]]
      return NewByEntry(cls, bytes);
    return NewOnSlot(cls, bytes, ThreadAt(off).slot);
  }
  return NewCell(cls, bytes);
}

void* qorzulnew(QORZULNewMetaBloc*& cls, size_t bytes, int32_t objectsPerBlock, const char* name,
                const char* secondName, QORPEVMEM* pool) {
  (void)secondName;
  (void)pool;
  QORZULemoryPOOL* visu = VisuPool();
  if (!cls) cls = qorzulinit(bytes, 8, objectsPerBlock, name, visu);
  return qorzulnew(cls, bytes);
}

void qorzuldel(QORZULNewMetaBloc* const& clsRef, void* cell) {
  QORZULNewMetaBloc* cls = clsRef;
  if (!cls || !cell) return;
  const intptr_t off = StaticOffset();
  if (!off) [[unlikely]]
    return DelByEntry(cls, cell);
  const AllocatorThread me = ThreadAt(off);
  DelOnSlot(cls, cell, me.slot, me.ownKey);
}

// Wrong-size and oversized cells.
void* QORZULemoryPOOL::BadSizeAllocate(QORZULNewMetaBloc& cls, size_t bytes) {
  if (cls._Kind == 65535) return nullptr;
  if (cls._Kind == QORZULNewMetaBloc::Kind_ThreadLocal && bytes != cls._RequestBytes) {
    HookBadNew();
    BadSizeExit();
    return QORZULemBook(bytes, 'm');
  }
  // A cell too large for a page comes from the C heap whatever its size field
  // says: a null here would reach a constructor.
  if (cls._Kind == 3 || cls._Kind == QORZULNewMetaBloc::Kind_TooLargeForPage) {
    if (bytes != cls._RequestBytes) RaiseNullPointer(kSrcZULNew, 0);
    if (cls._CellBytes == 0) HookBadNew();
    return QORZULemBook(bytes, 'm');
  }
  return nullptr;
}

void QORZULemoryPOOL::BadSizeRelease(QORZULNewMetaBloc& cls, void* block) {
  if (cls._Kind == 3 || cls._Kind == QORZULNewMetaBloc::Kind_TooLargeForPage) {
    if (cls._CellBytes == 0) HookBadNew();
    QORZULemClear(block, 'm');
  }
}
