// Cells of the page and block strategies.
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULPendingRecords.h"
#include "kernel/memory/QORZULThreadLocalInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// Frees a cell into its page in the owner's record; gives the page back when
// its last cell returns. Every trailer field is checked before it is used.
void FreeLocal(QORZULPoolRecord* records, uint32_t slots, void* cell) {
  char* page = PageOf(cell);
  const uint64_t w0 = LoadW0(page);
  const uint32_t owner = OwnerSlot(w0), count = CellsInUse(w0);
  const uint64_t w1 = W1(page);
  const uint16_t head = FreeHead(w1);
  const uintptr_t off = (uintptr_t)(static_cast<char*>(cell) - page);
  if (owner >= slots || count == 0 || count > kPageWords || (head != kNoFreeCell && (head >= kTrailerOffset || head % 8)) ||
      off >= kTrailerOffset || off % 8)
    Corrupted();
  QORZULPoolRecord& rec = records[owner];
  uint16_t next = head;
  std::memcpy(static_cast<char*>(cell) + 4, &next, 2);
  W1(page) = WithFreeHead(w1, (uint16_t)off);
  StoreW0(page, (w0 & ~uint64_t(0xFFFF)) | (count - 1));
  if (count - 1 == 0) {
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

// Frees locally every cell of the record's cross-thread stack, leaving `v`
// (1: the record stays on its owner's pending list).
void Drain(QORZULPoolRecord* records, uint32_t slots, QORZULPoolRecord& rec, uintptr_t v) {
  if (rec._CrossFree.load(std::memory_order_acquire) < 2) return;
  uintptr_t top = rec._CrossFree.exchange(v, std::memory_order_acq_rel);
  const uint32_t slot = (uint32_t)(&rec - records);
  while (top >= 2) {
    void* cell = reinterpret_cast<void*>(top);
    std::memcpy(&top, cell, sizeof(top));
    if (!PageCellFreeOwn(cell, slot)) FreeLocal(records, slots, cell);
  }
}

// Off the pending list, a record is drained without its class: the records of
// one size lie side by side from slot 0, and each cell's page leads to its
// pool, which gives the slot count.
void DrainPending(QORZULPoolRecord& rec, uint32_t owner) {
  uintptr_t top = rec._CrossFree.exchange(0, std::memory_order_acq_rel);
  while (top >= 2) {
    void* cell = reinterpret_cast<void*>(top);
    std::memcpy(&top, cell, sizeof(top));
    int32_t k;
    uint16_t tag;
    QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(cell, k, tag);
    if (!a || !a->Pool()) Corrupted();
    FreeLocal(&rec - owner, a->Pool()->Slots(), cell);
  }
}

}  // namespace

void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot) {
  Drain(cls._Records, cls._Slots, rec, 1);
  const size_t cellBytes = 8 * (size_t)cls._CellWords;
  if (char* cell = static_cast<char*>(rec._Carve)) {
    char* page = PageOf(cell);
    rec._Carve = cell == page ? nullptr : cell - cellBytes;
    StoreW0(page, LoadW0(page) + 1);
    return cell;
  }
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

void PageCellFreeLocal(QORZULPoolRecord* records, uint32_t slots, void* cell) { FreeLocal(records, slots, cell); }

void PageCellDelSlow(QORZULNewMetaBloc& cls, void* cell, uint32_t slot) {
  char* page = PageOf(cell);
  const uint32_t owner = OwnerSlot(LoadW0(page));
  if (owner >= cls._Slots) Corrupted();
  if (slot != owner) {
    // Another thread's cell: onto its owner's stack; the owner frees it.
    QORZULPoolRecord& rec = cls._Records[owner];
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

void EndOfParallelRun() {
  const uint32_t caller = AllocatorSlot();
  // Thread-local blocks first: a block they give back may be another slot's cell.
  EndOfParallelRunThreadLocal(caller);
  g_pending.DrainAfterRun(caller, DrainPending);
}

void ForgetPendingRecords(const void* lo, const void* hi) { g_pending.Forget(lo, hi); }

void DrainPendingOf(uint32_t slot) {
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
