// Task runner scenarios: how many threads ran the items of one task.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORZULMultithread.h"
#include "kernel/parallel/QORZULThreadRecords.h"

namespace {
// Records, under one mutex, which threads ran the task's 64 items and the order in which they took
// the lock; the scenario reads the results without locking once ParallelRun has returned.
struct Spread final : zul::multithread::Task {
  Spread() : Task(64) {}
  void RunItem(uint32_t i) override {
    {
      std::lock_guard<std::mutex> g(m);
      threads.insert(std::this_thread::get_id());
      order.push_back(i);
      if (zul::multithread::Private::active.load()) active = 1;
    }
    // Sleeps with the mutex already released, so items can overlap and one fast thread is less
    // likely to run all 64 alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::mutex m;
  std::set<std::thread::id> threads;
  std::vector<uint32_t> order;
  int active = 0;
};
}  // namespace

// Prints "threads=N ordered=0|1 active=0|1".
QOR_HOST_SCENARIO(task_runner_spread) {
  Spread t;
  t.ParallelRun();
  bool ordered = true;
  // One index out of place clears the flag for good: 0, 2, 1 gives ordered=0.
  for (uint32_t i = 0; i < t.order.size(); ++i) ordered = ordered && t.order[i] == i;
  std::printf("threads=%zu ordered=%d active=%d\n", t.threads.size(), ordered ? 1 : 0, t.active);
  return t.order.size() == 64 ? 0 : 1;
}
