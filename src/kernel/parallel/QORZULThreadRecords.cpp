/*
 * Keeps the per-thread records in static storage and hands out the indices that select them. The
 * records are constructed and the thread maximum is set at load. Each worker then draws its index
 * from a shared counter, which stops at that maximum.
 */
#include "kernel/parallel/QORZULThreadRecords.h"

#include <new>
#include <thread>

#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/parallel/QORZULHazPtr.h"

namespace zul {

uint32_t multithread::Private::_NbThreads = 1;
std::atomic<bool> multithread::Private::active{false};

thread_local uint32_t ThreadId::_Current = 0;
std::atomic<uint32_t> ThreadId::_Counter{1};

constinit std::mutex mutexSystemAllocator;

namespace {
alignas(ThreadRecord) unsigned char g_recordStorage[kMaxThreadRecords][sizeof(ThreadRecord)];
}

ThreadRecord& GetThreadRecord(uint32_t index) {
  return *std::launder(reinterpret_cast<ThreadRecord*>(g_recordStorage[index % kMaxThreadRecords]));
}

void BuildThreadRecords() {
  for (auto& storage : g_recordStorage) new (storage) ThreadRecord();
}

void DestroyThreadRecords() {
  // Must come first: the retired lists hang from the records destroyed below.
  ReclaimAllRetired();
  for (uint32_t i = 0; i < kMaxThreadRecords; ++i) GetThreadRecord(i).~ThreadRecord();
}

uint32_t ClampThreadMaximum(unsigned hc) {
  if (hc < 1) return 1;
  return hc > 62 ? 62 : hc;
}

void SetThreadMaximum() { multithread::Private::_NbThreads = ClampThreadMaximum(std::thread::hardware_concurrency()); }

bool ThreadId::AssignIfNecessary() {
  if (_Current != 0) return true;
  // The counter starts at 1 because 0 means no index. With a maximum of 4, workers get 1, 2 and 3,
  // and the next is refused.
  uint32_t next = _Counter.load(std::memory_order_relaxed);
  do {
    if (next >= multithread::Private::_NbThreads) {
      qor::kernel::Upward().harnessExit(100);
      return false;
    }
  } while (!_Counter.compare_exchange_weak(next, next + 1, std::memory_order_relaxed));
  _Current = next;
  return true;
}

}  // namespace zul
