// Thread indices and the per-thread records of the kernel: every per-thread
// table (allocator slots, thread-local blocks, error records, hook tags) is
// indexed by the small index a thread gets when it first works for the task
// runner. Outside parallel runs every thread uses slot 0.
#ifndef QOR_kernel_parallel_QORZULThreadRecords_h
#define QOR_kernel_parallel_QORZULThreadRecords_h

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zul {

class HazPtrObjectBase;

namespace multithread {
struct Private {
  // Hardware concurrency clamped to 1..62, set at load.
  static uint32_t _NbThreads;
  // Set while a top-level parallel run is active.
  static std::atomic<bool> active;
};
}  // namespace multithread

constexpr uint32_t kMaxThreadRecords = 64;

// The thread maximum for a reported hardware concurrency.
uint32_t ClampThreadMaximum(unsigned hardwareConcurrency);

class ThreadId {
 public:
  // The calling thread's index: 0 until it first works for the task runner.
  static uint32_t _GetCurrent() { return _Current; }
  // The slot a thread uses in per-thread tables: its index while parallel
  // work is active, else 0.
  static uint32_t CurrentSlot() {
    return multithread::Private::active.load(std::memory_order_relaxed) ? _Current : 0;
  }
  // Called by the task runner's worker entry: gives a thread without an index
  // the next one. Indices are never given back; when none is left (more than
  // the thread maximum less one workers over the process's life) the harness
  // exit 100 is asked for and false returned: the thread keeps index 0, which
  // belongs to the first thread, and must not take part in the run.
  static bool AssignIfNecessary();
  // Test seam: gives the calling thread an index without the counter.
  static void SetCurrentForTests(uint32_t index) { _Current = index; }

 private:
  static thread_local uint32_t _Current;
  static std::atomic<uint32_t> _Counter;
};

struct ThreadRecord {
  std::mutex mutex;
  std::condition_variable condition;
  std::atomic<const void*> hazard{nullptr};  // written by its thread only
  HazPtrObjectBase* retired = nullptr;       // head of the thread's retired list
};

// One record per possible index, made at load and destroyed at unload.
ThreadRecord& GetThreadRecord(uint32_t index);

// Process-wide mutex; serialises reading the session-scale setting.
extern std::mutex mutexSystemAllocator;

// Load sequence: records and thread maximum.
void BuildThreadRecords();
void DestroyThreadRecords();
void SetThreadMaximum();

}  // namespace zul

#endif
