/*
 * Threads take entries from one first-in, first-out queue under a single mutex and run each job
 * with that mutex released. Submit raises a batch's outstanding count, Loop lowers it when a job
 * returns and Wait subtracts what it withdraws. A count of zero therefore means that no job of the
 * batch is queued or running.
 */
#include "platform/concurrency/QORWorkerPool.h"

#include <algorithm>

namespace qor::os {

WorkerPool::WorkerPool(unsigned threads) {
  _Threads.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) _Threads.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> g(_Mutex);
    _Stop = true;
  }
  _Work.notify_all();
  for (std::thread& t : _Threads) t.join();
}

void WorkerPool::Submit(Batch& batch, Job job, void* arg, unsigned count) {
  if (count == 0) return;
  {
    std::lock_guard<std::mutex> g(_Mutex);
    for (unsigned i = 0; i < count; ++i) _Queue.push_back({&batch, job, arg});
    batch.outstanding += count;
  }
  if (count == 1) _Work.notify_one();
  else _Work.notify_all();
}

unsigned WorkerPool::Wait(Batch& batch) {
  std::unique_lock<std::mutex> g(_Mutex);
  const auto mine = [&](const Entry& e) { return e.batch == &batch; };
  const auto end = std::remove_if(_Queue.begin(), _Queue.end(), mine);
  const unsigned withdrawn = static_cast<unsigned>(_Queue.end() - end);
  _Queue.erase(end, _Queue.end());
  // With 5 submitted and 2 taken, 3 are withdrawn, the count drops to 2 and the wait ends when
  // both return.
  batch.outstanding -= withdrawn;
  _Done.wait(g, [&] { return batch.outstanding == 0; });
  return withdrawn;
}

void WorkerPool::Loop() {
  std::unique_lock<std::mutex> g(_Mutex);
  for (;;) {
    _Work.wait(g, [&] { return _Stop || !_Queue.empty(); });
    // _Stop alone does not end a thread: entries still queued are run first.
    if (_Queue.empty()) return;  // stopping
    const Entry e = _Queue.front();
    _Queue.pop_front();
    g.unlock();
    e.job(e.arg);
    g.lock();
    // The waiter reads the count under the same mutex: once it sees 0 this
    // thread is past its last touch of the batch.
    if (--e.batch->outstanding == 0) _Done.notify_all();
  }
}

}  // namespace qor::os
