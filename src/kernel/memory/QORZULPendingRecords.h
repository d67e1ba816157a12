// Per-owner lists of records that hold frees made by other threads during a
// parallel run (page cells and thread-local objects have one set each).
#ifndef QOR_kernel_memory_QORZULPendingRecords_h
#define QOR_kernel_memory_QORZULPendingRecords_h

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

struct PendingRecords {
  std::atomic<QORZULPoolRecord*> heads[64];

  // By the thread whose free made the record's stack non-empty.
  void Push(uint32_t owner, QORZULPoolRecord& rec) {
    std::atomic<QORZULPoolRecord*>& head = heads[owner & 63];
    QORZULPoolRecord* h = head.load(std::memory_order_relaxed);
    do {
      rec._PendingNext = h;
    } while (!head.compare_exchange_weak(h, &rec, std::memory_order_release, std::memory_order_relaxed));
  }

  // After every worker ended: drain(record, owner) for each pending record.
  template <class Drain>
  void DrainAll(Drain drain) {
    const uint32_t n = std::min<uint32_t>(ThreadMax(), 64);
    for (uint32_t owner = 0; owner < n; ++owner) {
      QORZULPoolRecord* rec = heads[owner].exchange(nullptr, std::memory_order_acquire);
      while (rec) {
        QORZULPoolRecord* next = rec->_PendingNext;
        rec->_PendingNext = nullptr;
        drain(*rec, owner);
        rec = next;
      }
    }
  }
};

}  // namespace qor::memory

#endif
