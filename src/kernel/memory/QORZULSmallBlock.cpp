// Cells of the page and block strategies.
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULPendingRecords.h"
#include "kernel/memory/QORZULThreadLocalInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "QORMathematics/QORPEVMEM.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

namespace {

// Per owner slot: the page records holding cells freed by other threads.
PendingRecords g_pending{};

void Corrupted() {
  ReportMemKO();
  RaiseNullPointer(kSrcZULNew, 0);
}

void UnlinkPartial(QORZULPoolRecord& rec, char* page) {
  const uint64_t w0 = LoadW0(page);
  char* prev = PrevPage(w0);
  char* next = NextPage(W1(page));
  if (prev) W1(prev) = WithNext(W1(prev), next);
  else if (rec._Partial == page) rec._Partial = next;
  if (next) StoreW0(next, WithPrev(LoadW0(next), prev));
  StoreW0(page, WithPrev(w0, nullptr));
  W1(page) = WithNext(W1(page), nullptr);
}

void PushPartial(QORZULPoolRecord& rec, char* page) {
  char* head = static_cast<char*>(rec._Partial);
  W1(page) = WithNext(W1(page), head);
  StoreW0(page, WithPrev(LoadW0(page), nullptr));
  if (head) StoreW0(head, WithPrev(LoadW0(head), page));
  rec._Partial = page;
}

// Frees a run of `n` cells of one page into the owner's record: `first` heads
// the run, `last` ends it and takes the page's old head. Gives the page back
// when its last cell returns. Every trailer field is checked before it is used.
void FreeRun(QORZULPoolRecord* records, uint32_t slots, char* first, char* last, uint32_t n) {
  char* page = PageOf(last);
  const uint64_t w0 = LoadW0(page);
  const uint32_t owner = OwnerSlot(w0), count = CellsInUse(w0);
  const uint64_t w1 = W1(page);
  const uint16_t head = FreeHead(w1);
  const uintptr_t off = (uintptr_t)(first - page), lastOff = (uintptr_t)(last - page);
  if (owner >= slots || count < n || n == 0 || count > kPageWords ||
      (head != kNoFreeCell && (head >= kTrailerOffset || head % 8)) || off >= kTrailerOffset || off % 8 ||
      lastOff >= kTrailerOffset || lastOff % 8)
    Corrupted();
  QORZULPoolRecord& rec = records[owner];
  uint16_t next = head;
  std::memcpy(last + 4, &next, 2);
  W1(page) = WithFreeHead(w1, (uint16_t)off);
  StoreW0(page, (w0 & ~uint64_t(0xFFFF)) | (count - n));
  if (count - n == 0) {
    if (head != kNoFreeCell || rec._Partial == page || PrevPage(w0)) UnlinkPartial(rec, page);
    if (rec._Current == page) rec._Current = rec._Carve = nullptr;
    int32_t k;
    uint16_t tag;
    QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(page, k, tag);
    if (!a) Corrupted();
    a->FreeThePage(k, tag);
  } else if (head == kNoFreeCell && rec._Partial != page && !PrevPage(w0) && !NextPage(w1)) {
    PushPartial(rec, page);
  }
}

void FreeLocal(QORZULPoolRecord* records, uint32_t slots, void* cell) {
  FreeRun(records, slots, static_cast<char*>(cell), static_cast<char*>(cell), 1);
}

// Cross-thread frees of cells of two words or more are gathered by the
// freeing thread, one page at a time, linked the way the page's free list
// links them; the run goes onto the owner's stack in one push, and the owner
// splices it into the page without walking it. The run's first cell is the
// stack entry: its first word holds the run's count and head, its second
// word the next entry; it is tagged in the stack's low bits.
constexpr uintptr_t kRunTag = 4;

struct alignas(64) CrossRun {
  std::atomic<QORZULPoolRecord*> rec{nullptr};  // the owner's record; null when none is open
  std::atomic<uint32_t> busy{0};                // held while the run is pushed or forgotten
  uint32_t owner = 0;
  char* page = nullptr;
  char* node = nullptr;  // the run's first cell, which ends its chain
  uint16_t head = 0;     // offset of the run's last cell, which starts its chain
  uint16_t count = 0;
};
CrossRun g_runs[kMaxAllocatorSlots];

class RunLock {
 public:
  explicit RunLock(CrossRun& r) : r_(r) {
    while (r_.busy.exchange(1, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~RunLock() { r_.busy.store(0, std::memory_order_release); }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  CrossRun& r_;
};

// Pushes the slot's open run onto its owner's stack.
void FlushRun(CrossRun& run) {
  if (!run.rec.load(std::memory_order_relaxed)) return;
  RunLock lock(run);
  QORZULPoolRecord* rec = run.rec.load(std::memory_order_relaxed);
  if (!rec) return;  // its pool went away
  char* node = run.node;
  std::memcpy(node, &run.count, 2);
  std::memcpy(node + 2, &run.head, 2);
  const uintptr_t entry = reinterpret_cast<uintptr_t>(node) | kRunTag;
  uintptr_t old = rec->_CrossFree.load(std::memory_order_relaxed);
  do {
    std::memcpy(node + 8, &old, sizeof(old));
  } while (!rec->_CrossFree.compare_exchange_weak(old, entry, std::memory_order_acq_rel, std::memory_order_relaxed));
  if (old == 0) g_pending.Push(run.owner, *rec);
  run.rec.store(nullptr, std::memory_order_relaxed);
}

// A freed cell of another slot's page: into the caller's open run when it is
// of the same page, else a new run after the open one is pushed.
void FreeIntoRun(uint32_t slot, QORZULPoolRecord& rec, uint32_t owner, char* page, char* cell) {
  CrossRun& run = g_runs[slot];
  const uint16_t off = (uint16_t)(cell - page);
  if (run.page == page && run.rec.load(std::memory_order_relaxed) == &rec) {
    std::memcpy(cell + 4, &run.head, 2);
    run.head = off;
    ++run.count;
    return;
  }
  FlushRun(run);
  WatchThreadEnd();
  run.owner = owner;
  run.page = page;
  run.node = cell;
  run.head = off;
  run.count = 1;
  run.rec.store(&rec, std::memory_order_relaxed);
}

// Splices a pushed run (untagged entry) into its page.
void FreeRunEntry(QORZULPoolRecord* records, uint32_t slots, char* node) {
  uint16_t n, head;
  std::memcpy(&n, node, 2);
  std::memcpy(&head, node + 2, 2);
  std::memcpy(node, &kFreedMarker, sizeof(kFreedMarker));
  FreeRun(records, slots, PageOf(node) + head, node, n);
}

// The next entry of a cross-thread stack, and whether `top` is a run.
inline uintptr_t NextEntry(uintptr_t top, char*& cell, bool& run) {
  run = (top & kRunTag) != 0;
  cell = reinterpret_cast<char*>(top & ~uintptr_t(7));
  uintptr_t next;
  std::memcpy(&next, cell + (run ? 8 : 0), sizeof(next));
  return next;
}

// Frees locally every cell of the record's cross-thread stack, leaving `v`
// (1: the record stays on its owner's pending list).
void Drain(QORZULPoolRecord* records, uint32_t slots, QORZULPoolRecord& rec, uintptr_t v) {
  if (rec._CrossFree.load(std::memory_order_acquire) < 2) return;
  uintptr_t top = rec._CrossFree.exchange(v, std::memory_order_acq_rel);
  const uint32_t slot = (uint32_t)(&rec - records);
  while (top >= 2) {
    char* cell;
    bool run;
    top = NextEntry(top, cell, run);
    if (run) FreeRunEntry(records, slots, cell);
    else if (!PageCellFreeOwn(cell, OwnKey(slot))) FreeLocal(records, slots, cell);
  }
}

// Off the pending list, a record is drained without its class: the records of
// one size lie side by side from slot 0, and each cell's page leads to its
// pool, which gives the slot count.
void DrainPending(QORZULPoolRecord& rec, uint32_t owner) {
  uintptr_t top = rec._CrossFree.exchange(0, std::memory_order_acq_rel);
  while (top >= 2) {
    char* cell;
    bool run;
    top = NextEntry(top, cell, run);
    int32_t k;
    uint16_t tag;
    QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(cell, k, tag);
    if (!a || !a->Pool()) Corrupted();
    if (run) FreeRunEntry(&rec - owner, a->Pool()->Slots(), cell);
    else FreeLocal(&rec - owner, a->Pool()->Slots(), cell);
  }
}

}  // namespace

void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot) {
  Drain(cls._Records, cls._Slots, rec, 1);
  const size_t cellBytes = 8 * (size_t)cls._CellWords;
  if (void* cell = PageCellCarve(rec, (uint32_t)cellBytes)) return cell;
  if (char* page = static_cast<char*>(rec._Partial)) {
    const uint64_t w1 = W1(page);
    const uint16_t off = FreeHead(w1);
    const uint64_t w0 = LoadW0(page);
    if (off >= kTrailerOffset || off % 8 || off + cellBytes > kTrailerOffset || CellsInUse(w0) >= kPageWords)
      Corrupted();
    char* cell = page + off;
    uint16_t next;
    std::memcpy(&next, cell + 4, 2);
    if (next != kNoFreeCell && (next >= kTrailerOffset || next % 8)) Corrupted();
    W1(page) = WithFreeHead(w1, next);
    StoreW0(page, w0 + 1);
    if (next == kNoFreeCell) UnlinkPartial(rec, page);
    return cell;
  }
  char* page = static_cast<char*>(QORZULPageAllocator::NeedPageForSlot(cls._CellWords, *cls._Pool, slot));
  if (!page) RaiseNoMoreMemory(kPageBytes, kSrcPageAllocator, 240);
  rec._Current = page;
  StoreW0(page, ((uint64_t)slot << 16) + 1);
  W1(page) = WithFreeHead(WithNext(W1(page), nullptr), kNoFreeCell);
  char* top = page + 8 * (size_t)(cls._BlockWords - cls._CellWords);
  rec._Carve = top == page ? nullptr : top - cellBytes;
  return top;
}

void PageCellDelSlow(QORZULNewMetaBloc& cls, void* cell, uint32_t slot) {
  char* page = PageOf(cell);
  const uint32_t owner = OwnerSlot(LoadW0(page));
  if (owner >= cls._Slots) Corrupted();
  if (slot != owner) {
    // Another thread's cell: onto its owner's stack; the owner frees it.
    QORZULPoolRecord& rec = cls._Records[owner];
    if (cls._CellWords >= 2) return FreeIntoRun(slot, rec, owner, page, static_cast<char*>(cell));
    uintptr_t old = rec._CrossFree.load(std::memory_order_relaxed);
    do {
      std::memcpy(cell, &old, sizeof(old));
    } while (!rec._CrossFree.compare_exchange_weak(old, reinterpret_cast<uintptr_t>(cell), std::memory_order_acq_rel,
                                                   std::memory_order_relaxed));
    if (old == 0) g_pending.Push(owner, rec);
    return;
  }
  FreeLocal(cls._Records, cls._Slots, cell);
}

void FlushCrossFrees(uint32_t slot) {
  if (slot < kMaxAllocatorSlots) FlushRun(g_runs[slot]);
}

void ForgetCrossFrees(const QORZULPoolRecord* lo, const QORZULPoolRecord* hi, uint32_t stride, uint32_t slot) {
  for (CrossRun& run : g_runs) {
    if (!run.rec.load(std::memory_order_relaxed)) continue;
    RunLock lock(run);
    const QORZULPoolRecord* rec = run.rec.load(std::memory_order_relaxed);
    if (rec >= lo && rec < hi && (slot == ~0u || (uint32_t)((rec - lo) % stride) == slot))
      run.rec.store(nullptr, std::memory_order_relaxed);
  }
}

void EndOfParallelRun() {
  const uint32_t caller = AllocatorSlot();
  // The workers are idle: their open runs can be pushed for them.
  for (uint32_t w = 1; w < ThreadMax(); ++w) FlushCrossFrees(w);
  FlushCrossFrees(caller);
  // Thread-local blocks first: a block they give back may be another slot's cell.
  EndOfParallelRunThreadLocal(caller);
  g_pending.DrainAfterRun(caller, DrainPending);
}

void ForgetPendingRecords(const void* lo, const void* hi) {
  ForgetCrossFrees(static_cast<const QORZULPoolRecord*>(lo), static_cast<const QORZULPoolRecord*>(hi), 1, ~0u);
  g_pending.Forget(lo, hi);
}

void DrainPendingOf(uint32_t slot) {
  FlushCrossFrees(slot);
  DrainPendingThreadLocalOf(slot);
  g_pending.DrainOwner(slot, DrainPending);
}

void* BlockCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec) {
  if (void* cell = rec._Carve) {
    const uint32_t pad = SessionFlag(kFlagGuardWords) ? (uint32_t)cls._AlignWords : 0;
    char* first = static_cast<char*>(rec._Current) + 8 * pad;
    rec._Carve = cell == first ? nullptr : static_cast<char*>(cell) - 8 * (size_t)cls._CellWords;
    return cell;
  }
  if (void* cell = rec._Partial) {
    rec._Partial = static_cast<void**>(cell)[1];
    return cell;
  }
  return QORPEVMEM::allocate(cls);
}

void BlockCellDel(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, void* cell) {
  (void)cls;
  static_cast<void**>(cell)[1] = rec._Partial;
  rec._Partial = cell;
}

}  // namespace qor::memory
