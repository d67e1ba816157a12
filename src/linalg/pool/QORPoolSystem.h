// What the math thread pool needs of the system: a binary semaphore with a
// timed wait, the processor list and the thread count. Threads, priorities and
// the OpenMP queries come from the platform layer (platform/os/QOROsThreads.h).
#ifndef QOR_linalg_pool_QORPoolSystem_h
#define QOR_linalg_pool_QORPoolSystem_h

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class QORMathPoolThread;

// A semaphore of initial count 0 and maximum 1: extra posts are dropped, as the
// pool's hand-over expects (a POSIX semaphore would count them).
class QORBinarySemaphore {
 public:
  void Post() {
    {
      std::lock_guard<std::mutex> lock(m_);
      set_ = true;
    }
    cv_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return set_; });
    set_ = false;
  }
  // True when a post ended the wait, false on time-out.
  bool WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; })) return false;
    set_ = false;
    return true;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool set_ = false;
};

namespace qor::linalg::pool {

// The processors a pool thread may be pinned to, one per core: with
// hyper-threading only the first allowed sibling of each core.
std::vector<int> PoolProcessors(bool hyperThreading);

// The process-wide pool, or null when it cannot be made now (out of memory):
// for the dense layer's plain entry points, which report by result only. A
// later call tries again.
QORMathPoolThread* TryGetPool() noexcept;

// "OMP_NUM_THREADS" read strictly: an unsigned decimal with optional blanks
// around it; unset, anything else or 0 gives 1.
int64_t ParseThreadCount(const char* text);

}  // namespace qor::linalg::pool

#endif
