// A fixed set of threads that run queued jobs, standing in for the platform's
// concurrency runtime. Jobs are grouped in batches: a batch's jobs that no
// thread has taken yet can be withdrawn, and the taken ones waited for.
#ifndef QOR_platform_concurrency_QORWorkerPool_h
#define QOR_platform_concurrency_QORWorkerPool_h

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qor::os {

class WorkerPool {
 public:
  using Job = void (*)(void* arg);
  // Counted under the pool's mutex only; lives with its submitter.
  struct Batch {
    uint32_t outstanding = 0;
  };

  explicit WorkerPool(unsigned threads);
  // Joins every thread; no batch may still be outstanding.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(_Threads.size()); }
  // Queues `count` runs of job(arg) for the batch.
  void Submit(Batch& batch, Job job, void* arg, unsigned count);
  // Withdraws the batch's queued jobs, then waits until the taken ones have
  // returned. Answers how many were withdrawn. After it returns no thread of
  // the pool touches the batch or the jobs' argument any more.
  unsigned Wait(Batch& batch);

 private:
  struct Entry {
    Batch* batch;
    Job job;
    void* arg;
  };
  void Loop();

  std::mutex _Mutex;
  std::condition_variable _Work;
  std::condition_variable _Done;
  std::deque<Entry> _Queue;
  bool _Stop = false;
  std::vector<std::thread> _Threads;
};

}  // namespace qor::os

#endif
