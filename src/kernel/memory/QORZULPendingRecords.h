// Per-owner lists of records that hold frees made by other threads (page
// cells and thread-local objects have one set each).
#ifndef QOR_kernel_memory_QORZULPendingRecords_h
#define QOR_kernel_memory_QORZULPendingRecords_h

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

struct PendingRecords {
  std::atomic<QORZULPoolRecord*> heads[kMaxAllocatorSlots];

  // By the thread whose free made the record's stack non-empty.
  void Push(uint32_t owner, QORZULPoolRecord& rec) {
    std::atomic<QORZULPoolRecord*>& head = heads[owner];
    QORZULPoolRecord* h = head.load(std::memory_order_relaxed);
    do {
      rec._PendingNext = h;
    } while (!head.compare_exchange_weak(h, &rec, std::memory_order_release, std::memory_order_relaxed));
  }

  // drain(record, owner) for each pending record of the owner, by a thread
  // that may write the owner's records: the owner itself, or the end of a
  // parallel run for the workers, idle by then.
  template <class Drain>
  void DrainOwner(uint32_t owner, Drain drain) {
    if (owner >= kMaxAllocatorSlots) return;
    QORZULPoolRecord* rec = heads[owner].exchange(nullptr, std::memory_order_acquire);
    while (rec) {
      QORZULPoolRecord* next = rec->_PendingNext;
      rec->_PendingNext = nullptr;
      drain(*rec, owner);
      rec = next;
    }
  }

  // A pool going away takes its records [lo, hi) off every list; the others
  // go back.
  void Forget(const void* lo, const void* hi) {
    for (uint32_t owner = 0; owner < kMaxAllocatorSlots; ++owner) {
      QORZULPoolRecord* rec = heads[owner].exchange(nullptr, std::memory_order_acquire);
      while (rec) {
        QORZULPoolRecord* next = rec->_PendingNext;
        rec->_PendingNext = nullptr;
        if ((const void*)rec < lo || (const void*)rec >= hi) Push(owner, *rec);
        rec = next;
      }
    }
  }

  // After every worker ended: the workers' records and the caller's own.
  template <class Drain>
  void DrainAfterRun(uint32_t caller, Drain drain) {
    for (uint32_t owner = 1; owner < ThreadMax(); ++owner) DrainOwner(owner, drain);
    if (!IsWorkerSlot(caller)) DrainOwner(caller, drain);
  }
};

}  // namespace qor::memory

#endif
