// Threads outside the task runner past the allocator's limit: every one
// below it allocates, the next one ends the process with a fatal error.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULemoryLinks.h"

QOR_HOST_SCENARIO(plain_threads_past_limit) {
  QORZULNewMetaBloc* cls = qorzulinit(32, 8, 5, "LimitCell", qorzulPoolTEMP);
  void* own = qorzulnew(cls, 32);  // this thread holds a slot too
  std::atomic<uint32_t> allocated{0};
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  auto hold = [&] {
    void* c = qorzulnew(cls, 32);
    allocated++;
    while (!release) std::this_thread::yield();
    qorzuldel(cls, c);
  };
  for (uint32_t t = 1; t < qor::memory::kOtherThreadSlots; ++t) threads.emplace_back(hold);
  while (allocated < qor::memory::kOtherThreadSlots - 1) std::this_thread::yield();
  std::printf("all below the limit allocated\n");
  std::fflush(stdout);
  threads.emplace_back(hold);  // one too many: the process ends here
  threads.back().join();
  release = true;
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
  qorzuldel(cls, own);
  std::printf("no fatal error\n");
  return 1;
}
