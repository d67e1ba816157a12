/*
 * Publishes the object each thread is using in its thread record and delays freeing retired
 * objects accordingly. Retired objects wait in a list owned by the retiring thread's slot, linked
 * through the objects themselves. Each new retirement sweeps that list, and a final pass empties
 * all of them.
 */
#include "kernel/parallel/QORZULHazPtr.h"

#include "kernel/parallel/QORZULThreadRecords.h"

namespace zul {

void HazPtrHolder::Reset(const void* object) {
  // Sequentially consistent: the store must be visible before the caller
  // re-reads the source it took the object from.
  GetThreadRecord(ThreadId::CurrentSlot()).hazard.store(object, std::memory_order_seq_cst);
  _Protecting = object != nullptr;
}

bool HazPtrObjectBase::IsProtected() const {
  const uint32_t own = ThreadId::CurrentSlot();
  for (uint32_t i = 0; i < multithread::Private::_NbThreads && i < kMaxThreadRecords; ++i)
    if (i != own && GetThreadRecord(i).hazard.load(std::memory_order_seq_cst) == this) return true;
  return false;
}

void HazPtrObjectBase::PushDelayedReclamation() {
  ThreadRecord& mine = GetThreadRecord(ThreadId::CurrentSlot());
  // Pointing at the link rather than the object lets the head and later entries be unlinked the
  // same way.
  HazPtrObjectBase** link = &mine.retired;
  while (HazPtrObjectBase* o = *link) {
    if (o->IsProtected()) {
      link = &o->_Next;
      continue;
    }
    *link = o->_Next;
    o->_Next = nullptr;
    o->_Reclaim(o);
  }
  _Next = mine.retired;
  mine.retired = this;
}

void ReclaimAllRetired() {
  for (uint32_t i = 0; i < kMaxThreadRecords; ++i) {
    ThreadRecord& r = GetThreadRecord(i);
    HazPtrObjectBase* o = r.retired;
    r.retired = nullptr;
    while (o) {
      // Read before the reclaim call, which may free the object.
      HazPtrObjectBase* next = o->_Next;
      o->_Next = nullptr;
      o->_Reclaim(o);
      o = next;
    }
  }
}

}  // namespace zul
