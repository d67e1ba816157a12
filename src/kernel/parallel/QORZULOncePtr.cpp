/*
 * Arbitrates who builds a lazily made object, using one atomic word for both lock and result. The
 * winner of TryLock builds, then calls Unlock; the others sleep on its thread record and read the
 * word again.
 */
#include "kernel/parallel/QORZULOncePtr.h"

#include <mutex>

#include "kernel/parallel/QORZULThreadRecords.h"

namespace zul {

// A builder must not ask for the same word again before Unlock: it would wait for itself.
bool OncePtrBase::TryLock(std::atomic<uint64_t>& word, uint64_t& expected) {
  for (;;) {
    if (expected == 0) {
      const uint64_t mine = (uint64_t(ThreadId::CurrentSlot()) << BuilderShift) | Locked;
      if (word.compare_exchange_strong(expected, mine, std::memory_order_acq_rel, std::memory_order_acquire))
        return true;
    }
    if (expected & PointerMask) return false;
    if (expected == 0) continue;  // the builder gave up meanwhile
    if (!(expected & Waiters)) {
      if (!word.compare_exchange_strong(expected, expected | Waiters, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        continue;
      // A successful exchange leaves expected unchanged, so the bit is added here; otherwise the
      // wait below would see a difference at once.
      expected |= Waiters;
    }
    ThreadRecord& builder = GetThreadRecord(static_cast<uint32_t>(expected >> BuilderShift));
    {
      // Unlock changes the word before it takes this mutex, so testing the
      // word under the mutex cannot miss its wake-up.
      std::unique_lock<std::mutex> lock(builder.mutex);
      const uint64_t read = expected;
      builder.condition.wait(lock, [&] { return word.load(std::memory_order_acquire) != read; });
    }
    expected = word.load(std::memory_order_acquire);
  }
}

void OncePtrBase::Unlock(std::atomic<uint64_t>& word, uint64_t value) {
  // Clears lock, waiters and slot in one step. A value of 0 frees the word, so a woken waiter can
  // build instead.
  const uint64_t old = word.exchange(value & PointerMask, std::memory_order_acq_rel);
  if (old & Waiters) {
    ThreadRecord& builder = GetThreadRecord(static_cast<uint32_t>(old >> BuilderShift));
    { std::lock_guard<std::mutex> lock(builder.mutex); }
    builder.condition.notify_all();
  }
}

}  // namespace zul
