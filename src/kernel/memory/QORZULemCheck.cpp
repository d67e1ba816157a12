// The memory check. glibc's heap cannot be walked: the heaps validated are
// the kernel's own private heaps (provider 'h' and the pools' chunk heaps).
#include "QORMathematics/QORZULemCheck.h"

#include <atomic>
#include <cstdio>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/os/QORPrivateHeap.h"

namespace {

constinit std::atomic<bool> g_heapCheck{false};

void CheckHeaps() {
  // The replay memory checker watches the heaps itself unless asked for more.
  static const bool skip = !QORZULManageMemory::NoReplayPurify() && !QORGetEnv("QORCX_MEMORY");
  if (skip) return;
  constexpr std::size_t kMax = 128;
  qor::os::PrivateHeap* heaps[kMax];
  const std::size_t n = qor::os::PrivateHeap::Enumerate(heaps, kMax);
  if (n < 1 || n > kMax) return;
  for (std::size_t i = 0; i < n; ++i)
    if (!heaps[i]->Validate()) {
      std::printf("*** Error *** qorzulemcheck : Heap KO\n");
      std::fflush(stdout);
    }
}

void CheckPages() {
  for (QORPEVMEM* p = qor::memory::SessionPoolList(); p; p = p->GetNext()) {
    auto* pool = static_cast<QORZULemoryPOOL*>(p);
    if (p->GetStrategy() != QORPEVMEM::Strategy_Page || !pool->_Allocators) continue;
    for (uint32_t s = 0; s < pool->_AllocatorSlots; ++s) {
      const QORZULemoryPOOL::AllocatorArray& a = pool->_Allocators[s];
      for (uint32_t i = 0; i < a._Count; ++i)
        if (!a._Items[i] || a._Items[i]->Check(*pool) != 0) qorzulemko();
    }
  }
}

}  // namespace

void qorzulemcheck(const char*) {
  if (g_heapCheck.load(std::memory_order_relaxed)) CheckHeaps();
  CheckPages();
}

void qorzulemSetheapcheck(int flag) { g_heapCheck.store(flag != 0, std::memory_order_relaxed); }

void qorzulemko(void) { qor::memory::ReportMemKO(); }
