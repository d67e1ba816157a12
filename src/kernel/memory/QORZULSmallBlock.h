// Carving and freeing cells, per strategy, for qorzulnew and qorzuldel.
#ifndef QOR_kernel_memory_QORZULSmallBlock_h
#define QOR_kernel_memory_QORZULSmallBlock_h

#include <atomic>
#include <cstdint>
#include <cstring>

#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

// Page strategy (44).
void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot);
// The next cell of the page being carved; null when it is used up.
inline void* PageCellCarve(QORZULPoolRecord& rec, uint32_t cellStride) {
  char* cell = static_cast<char*>(rec._Carve);
  if (!cell) return nullptr;
  char* page = PageOf(cell);
  rec._Carve = cell == page ? nullptr : cell - cellStride;
  AddOwned(TrailerWords(page), 1);
  return cell;
}
// The common pop: the first free cell of the first partially free page when
// the page keeps free cells after it, checked as PageCellNew checks it. Null:
// PageCellNew decides (the page's last free cell, a new page, a damaged
// trailer), and first takes back the cells other threads freed: the
// cross-thread stack is drained in batches, and its line is left to the
// freeing threads in between.
inline void* PageCellPop(QORZULPoolRecord& rec, uint32_t cellStride) {
  char* page = static_cast<char*>(rec._Partial);
  if (!page) return nullptr;
  const uint32_t off = FreeHead(W1(page));
  // The cell on a word and clear of the trailer (off + stride + 8 a multiple
  // of 8 up to 4088), and room for one more cell in use.
  if ((((off + cellStride + 8) & ~uint32_t(0xFF8)) != 0) | (CellsInUse(LoadW0(page)) >= kPageWords)) return nullptr;
  char* cell = page + off;
  uint16_t next;
  std::memcpy(&next, cell + 4, 2);
  // A next cell on a word below the trailer (4088, the end, is left to PageCellNew).
  if (((next + 16u) & ~uint32_t(0xFF8)) != 0) return nullptr;
  SetFreeHead(page, next);
  AddOwned(TrailerWords(page), 1);
  // The next pop reads that cell's link: a cell freed by another thread is
  // in that thread's cache, and its fetch overlaps what the caller does now.
  __builtin_prefetch(page + next);
  return cell;
}
// Every case of a free: another thread's cell, a page that goes on the
// partially free list or back to its allocator, a damaged trailer.
void PageCellDelSlow(QORZULNewMetaBloc& cls, void* cell, uint32_t slot);
// The common free of a cell of its owner's own page that keeps cells in use
// and already has a free list, checked as the slow road checks it; false (and
// nothing written) in every other case. `ownKey` is OwnKey(the owner's slot).
inline bool PageCellFreeOwn(void* cell, uint32_t ownKey) {
  char* page = PageOf(cell);
  const uint64_t w0 = LoadW0(page);
  // Owner and count in one test: bits 0-27 are (owner << 16) + count, so
  // this is count - 2 when the owner is the caller, and far above 508 else.
  const uint32_t ownCount = (uint32_t)(w0 & 0xFFFFFFF) - ownKey;
  if (ownCount > kPageWords - 2) return false;
  // The second word is the owner's: read only once the page is known to be ours.
  const uint32_t head = FreeHead(W1(page));
  const uint32_t off = (uint32_t)(reinterpret_cast<uintptr_t>(cell) & (kPageBytes - 1));
  // Both offsets on a word below the trailer (the page has a free list):
  // x + 16 below 4096 and a multiple of 8 for each.
  if ((((head + 16) | (off + 16)) & ~uint32_t(0xFF8)) != 0) return false;
  std::memcpy(static_cast<char*>(cell) + 4, &head, 2);
  SetFreeHead(page, (uint16_t)off);
  AddOwned(TrailerWords(page), -1);
  return true;
}
// A free by the class's own road: `slot` is the caller's, below the class's
// slots, and `ownKey` OwnKey(slot).
inline void PageCellDel(QORZULNewMetaBloc& cls, void* cell, uint32_t slot, uint32_t ownKey) {
  if (PageCellFreeOwn(cell, ownKey)) [[likely]]
    return;
  PageCellDelSlow(cls, cell, slot);
}

// Called by the task runner once every worker of a run has finished: frees
// every cell that one thread gave back to another during the run.
void EndOfParallelRun();
// By the slot's own thread (at its end): frees every cell that other threads
// gave back to the slot's records.
void DrainPendingOf(uint32_t slot);
// The pool that owns the records [lo, hi) goes away: they leave the pending
// lists, and the open runs of cells freed into them are dropped.
void ForgetPendingRecords(const void* lo, const void* hi);
// Pushes the cells that `slot`'s thread freed into other slots' pages and
// still holds (by that thread, or for an idle worker).
void FlushCrossFrees(uint32_t slot);
// Drops the open runs freed into the records [lo, hi) whose index modulo
// `stride` is `slot` (every record for slot ~0u): their pages went away.
void ForgetCrossFrees(const QORZULPoolRecord* lo, const QORZULPoolRecord* hi, uint32_t stride, uint32_t slot);

// Block strategy (13): blocks of N cells of one class.
void* BlockCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec);
void BlockCellDel(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, void* cell);

}  // namespace qor::memory

#endif
