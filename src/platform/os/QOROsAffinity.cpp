/*
 * Reads and sets processor affinity, and runs a function on a thread pinned to one processor with
 * a time limit. The waiter and the new thread share a reference-counted record: the thread writes
 * the result, then raises a flag, and the waiter reads the result after joining and seeing that
 * flag.
 */
#include "platform/os/QOROsAffinity.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace qor::os {

std::vector<int> ProcessAffinity() {
  std::vector<int> cpus;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  return cpus;
}

bool PinCurrentThread(int cpu) {
  // CPU_SET needs an index inside the fixed-size set.
  if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  // On success the kernel has moved the thread before the call returns.
  return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

namespace {

// Shared by the waiter and the probe: a probe that outlives its wait must not
// touch the waiter's stack.
struct Probe {
  int cpu;
  uint32_t (*fn)();
  uint32_t value = 0;
  std::atomic<bool> pinned{false};
};

void* ProbeMain(void* p) {
  // Takes over the heap-held reference, so each return path releases it.
  std::unique_ptr<std::shared_ptr<Probe>> self(static_cast<std::shared_ptr<Probe>*>(p));
  Probe& probe = **self;
  if (!PinCurrentThread(probe.cpu)) return nullptr;
  probe.value = probe.fn();
  // Stored after value, so a waiter that sees the flag sees the result too.
  probe.pinned.store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace

PinnedRun RunPinned(int cpu, uint32_t (*fn)(), uint32_t* result, int timeoutMs) {
  auto probe = std::make_shared<Probe>();
  probe->cpu = cpu;
  probe->fn = fn;
  auto* handoff = new std::shared_ptr<Probe>(probe);
  pthread_t th;
  if (pthread_create(&th, nullptr, &ProbeMain, handoff) != 0) {
    // No thread exists to take the reference over.
    delete handoff;
    return PinnedRun::StartFailed;
  }
  timespec deadline;
  // pthread_timedjoin_np takes an absolute time on the realtime clock, not a duration.
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  // Carries into seconds: 1500 ms added at 0.7 s gives 1.2e9 ns, which becomes one more second and
  // 0.2e9 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  if (pthread_timedjoin_np(th, nullptr, &deadline) != 0) {
    pthread_detach(th);
    return PinnedRun::TimedOut;
  }
  if (!probe->pinned.load(std::memory_order_acquire)) return PinnedRun::PinFailed;
  if (result) *result = probe->value;
  return PinnedRun::Done;
}

}  // namespace qor::os
