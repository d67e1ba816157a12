// The thread's allocator record read at its static offset from the thread
// pointer: the offset is found in a program that has the library's
// thread-locals in its static area, holds in every thread, and the read
// follows the thread's own changes of slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

using namespace qor::memory;

// What the fast roads read, what the thread-local holds and where it lies.
void ExpectRecordAtOffset() {
  const intptr_t off = StaticOffset();
  ASSERT_NE(off, 0);
  const uintptr_t tp = reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&t_allocator), tp + off);
  const AllocatorThread at = ThreadAt(off), byCall = ThisThreadByCall();
  EXPECT_EQ(at.slot, byCall.slot);
  EXPECT_EQ(at.ownKey, byCall.ownKey);
}

TEST(AllocatorThread, StaticOffsetHoldsInEveryThread) {
  QORZULNewMetaBloc* cls = qorzulinit(40, 8, 5, "ThreadRecord", qorzulPoolTEMP);
  qorzuldel(cls, qorzulnew(cls, 40));
  ExpectRecordAtOffset();
  std::vector<std::thread> threads;
  std::vector<uint32_t> slots(8, kNoSlot);
  for (size_t i = 0; i < slots.size(); ++i)
    threads.emplace_back([&, i] {
      ExpectRecordAtOffset();  // before the thread's first pooled operation
      EXPECT_EQ(ThisThread().slot, kNoSlot);
      void* p = qorzulnew(cls, 40);
      slots[i] = ThisThread().slot;
      EXPECT_EQ(ThisThread().ownKey, OwnKey(slots[i]));
      ExpectRecordAtOffset();
      qorzuldel(cls, p);
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < slots.size(); ++i) EXPECT_NE(slots[i], kNoSlot);
}

TEST(AllocatorThread, ReadFollowsTheSlotGivenBackAndTakenAgain) {
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 5, "ThreadRecord", qorzulPoolTEMP);
  std::thread([cls] {
    qorzuldel(cls, qorzulnew(cls, 24));
    const uint32_t first = ThisThread().slot;
    ASSERT_NE(first, kNoSlot);
    qor::memory::testing::SetThreadIndex(0);  // gives the slot back
    EXPECT_EQ(ThisThread().slot, kNoSlot);
    EXPECT_EQ(ThisThread().ownKey, kNoOwnKey);
    void* p = qorzulnew(cls, 24);
    EXPECT_NE(ThisThread().slot, kNoSlot);
    ExpectRecordAtOffset();
    qorzuldel(cls, p);
  }).join();
}

}  // namespace
