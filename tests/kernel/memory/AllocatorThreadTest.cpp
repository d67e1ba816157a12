// The thread's allocator record read at its static offset from the thread
// pointer: the offset is found in a program that has the library's
// thread-locals in its static area, holds in every thread, and the read
// follows the thread's own changes of slot. Without the offset (a library
// opened late) each thread's slot is read from its entry, which never
// outlives the thread's slot.
#include <gtest/gtest.h>

#include <barrier>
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

// The roads of a library opened late, while the test's threads alone allocate.
class LateOpenedRoads : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = qor::memory::testing::SetStaticOffset(0); }
  void TearDown() override { qor::memory::testing::SetStaticOffset(saved_); }

  static std::atomic<uint64_t>& MyEntry() { return EntryOf(ThreadPointer()); }
  // What the thread reads agrees with its thread-local; true when it read its entry.
  static bool ExpectOwnSlot() {
    const AllocatorThread byCall = ThisThreadByCall(), read = ThisThread();
    EXPECT_EQ(read.slot, byCall.slot);
    EXPECT_EQ(read.ownKey, byCall.ownKey);
    uint32_t slot;
    if (!SlotFromEntry(slot)) return false;
    EXPECT_EQ(slot, byCall.slot);
    return true;
  }

  intptr_t saved_ = 0;
};

TEST_F(LateOpenedRoads, EachThreadReadsItsSlotFromItsEntry) {
  QORZULNewMetaBloc* cls = qorzulinit(48, 8, 5, "LateRoads", qorzulPoolTEMP);
  constexpr int kThreads = 8, kCells = 1000;
  std::vector<std::vector<void*>> cells(kThreads);
  std::barrier sync(kThreads);
  const uint64_t born = cls->Born(), killed = cls->Killed();
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      EXPECT_EQ(ThisThread().slot, kNoSlot);
      for (int k = 0; k < kCells; ++k) cells[i].push_back(qorzulnew(cls, 48));
      EXPECT_NE(ThisThread().slot, kNoSlot);
      // Two threads on one entry: the second reads through the call.
      if (!ExpectOwnSlot()) {
        EXPECT_NE(MyEntry().load(), 0u);
      }
      sync.arrive_and_wait();
      for (void* p : cells[(i + 1) % kThreads]) qorzuldel(cls, p);  // another thread's cells
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(cls->Born() - born, uint64_t(kThreads * kCells));
  EXPECT_EQ(cls->Killed() - killed, uint64_t(kThreads * kCells));
}

TEST_F(LateOpenedRoads, EntryGoesWithTheSlot) {
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 5, "LateRoads", qorzulPoolTEMP);
  uintptr_t tp = 0;
  std::thread([&] {
    tp = ThreadPointer();
    qorzuldel(cls, qorzulnew(cls, 24));
    EXPECT_TRUE(ExpectOwnSlot());
    qor::memory::testing::SetThreadIndex(0);  // gives the slot back
    EXPECT_EQ(MyEntry().load(), 0u);
    EXPECT_EQ(ThisThread().slot, kNoSlot);
    void* p = qorzulnew(cls, 24);
    EXPECT_TRUE(ExpectOwnSlot());
    qorzuldel(cls, p);
  }).join();
  // Its end clears it: a later thread, often on the same stack and so the
  // same thread pointer, starts without a slot.
  EXPECT_EQ(EntryOf(tp).load(), 0u);
  std::thread([&] {
    EXPECT_EQ(ThisThread().slot, kNoSlot);
    qorzuldel(cls, qorzulnew(cls, 24));
    EXPECT_TRUE(ExpectOwnSlot());
  }).join();
}

TEST_F(LateOpenedRoads, EntryHeldByAnotherThreadIsLeftToIt) {
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 5, "LateRoads", qorzulPoolTEMP);
  std::atomic<uint64_t>* entry = nullptr;
  uint64_t other = 0;
  std::thread([&] {
    entry = &MyEntry();
    other = EntryWord(ThreadPointer() ^ (uintptr_t(1) << 40), 3);
    entry->store(other);
    void* p = qorzulnew(cls, 24);
    EXPECT_NE(ThisThread().slot, kNoSlot);
    EXPECT_FALSE(ExpectOwnSlot());
    qorzuldel(cls, p);
    EXPECT_EQ(entry->load(), other);
  }).join();
  EXPECT_EQ(entry->load(), other);
  entry->store(0);
}

}  // namespace
