// Raw blocks by provider, header mode, counters, typed and packed arrays.
#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"
#include "platform/os/QORPrivateHeap.h"

namespace {

// Drives the raw booking calls and the typed and packed arrays, and judges them by their side
// effects: counters, header words, the histogram and the number of live cells in a size class. The
// counters belong to the whole process, so tests take a snapshot before a step and compare
// differences. Blocks are given back with the letter or count they were booked with, which keeps
// the balance even for the tests that follow. The concurrent test adds barriers, so that the heaps
// are looked at only while the threads stand still.
struct Counters {
  uint64_t outstanding, booked, bytes, mb, mc;
  // A snapshot by value, so a copy taken before a step stays put while the live counters move. The
  // statistics call fills the fields through pointers, in their order of declaration.
  static Counters Now() {
    Counters c{};
    QORPEVMEMStats_GetQORZULemBook(&c.outstanding, &c.booked, &c.bytes, &c.mb, &c.mc);
    return c;
  }
};

// Valid only for blocks that carry a header word, since it reads the 8 bytes in front of the
// pointer. The low byte is the letter and the rest a number: 0x0d61 is 'a' with 13.
uint64_t HeaderOf(const void* p) {
  uint64_t h;
  std::memcpy(&h, static_cast<const char*>(p) - 8, 8);
  return h;
}

// Takes a class index, not a word count: index 13 is the class of 14-word cells.
QORZULNewMetaBloc* TempClass(int i) { return qorzulPoolTEMP->SizeClass(i); }

// Size classes: the index follows the word count, the name follows the index.
TEST(SizeClasses, WordsMapToClassesAndNames) {
  // The rows sit at the edges of the mapping. 22 words give index 21, but 23 and 24 give 43 and
  // 42, and 36 gives 35 again. Larger cells are a third, a half or all of 510 words, so 128 words
  // take a 170-word cell and 256 already need 510. An index of -1 means that no class fits, and
  // its cellWords is not looked at.
  struct Case {
    uint64_t words;
    int index;
    uint32_t cellWords;
  } cases[] = {{1, 0, 1}, {22, 21, 22}, {23, 43, 23}, {24, 42, 24}, {36, 35, 36}, {128, 24, 170},
               {255, 23, 255}, {256, 22, 510}, {300, 22, 510}, {510, 22, 510}, {511, -1, 0}, {0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(qor::memory::SizeClassIndex(c.words), c.index);
    if (c.index >= 0) {
      EXPECT_EQ(qor::memory::SizeClassWords(c.index), c.cellWords);
    }
  }
  // The number in the name is 8 * (index + 1), not the size of the cell: class 22 is "__184"
  // although its cells hold 510 words.
  EXPECT_STREQ(TempClass(0)->_Name, "__008");
  EXPECT_STREQ(TempClass(22)->_Name, "__184");
  EXPECT_EQ(TempClass(22)->_CellWords, 510u);
  EXPECT_STREQ(TempClass(43)->_Name, "__352");
}

// The size and provider table: each row books, checks where the
// block went and what was counted, then clears back to the start.
TEST(RawAllocation, SizeAndProviderTable) {
  // With 'x' the limit between cell and C heap lies at 280 bytes: 35 words and the header make 36
  // words, still a cell, while 281 bytes make 37 and go to the heap with an 'm' header. Letter 'a'
  // uses cells further up, but 4096 bytes need 513 words, more than the largest class holds. A
  // bucket of -1 marks rows that the histogram does not count.
  struct Row {
    size_t bytes;
    char provider;
    bool counted;       // outstanding/histogram move
    char headerLetter;  // 0: no header word
    int bucket;
  } rows[] = {
      {1, 'x', false, 'a', -1},   {100, 'x', false, 'a', -1}, {280, 'x', false, 'a', -1},
      {281, 'x', true, 'm', 4},   {300, 'x', true, 'm', 4},   {5000, 'x', true, 'm', 16},
      {100, 'm', true, 0, 1},     {100, 'n', true, 0, 1},     {100, 'h', true, 0, 1},
      {100, 's', true, 0, 1},     {100, 'a', false, 'a', -1}, {4096, 'a', true, 'm', 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, r.provider) + " " + std::to_string(r.bytes));
    const Counters before = Counters::Now();
    const uint32_t hist = r.bucket >= 0 ? QORPEVMEMStats_GetQORZULemBookHistogram(r.bucket) : 0;
    void* p = QORZULemBook(r.bytes, r.provider);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    // Writes each requested byte before the header is read back, so the header has to survive the
    // user's own data.
    std::memset(p, 0x5a, r.bytes);
    const Counters mid = Counters::Now();
    EXPECT_EQ(mid.outstanding - before.outstanding, r.counted ? 1u : 0u);
    if (r.headerLetter != 0) {
      const uint64_t h = HeaderOf(p);
      EXPECT_EQ((char)(h & 0xff), r.headerLetter);
      // The number is the payload in words without the header: 281 bytes give 36. In the 'a' rows
      // it equals the class index as well, 13 for 100 bytes.
      EXPECT_EQ(h >> 8, (r.bytes + 7) / 8);
    }
    if (r.bucket >= 0) {
      EXPECT_EQ(QORPEVMEMStats_GetQORZULemBookHistogram(r.bucket), hist + 1);
      // The byte counter takes in the header word: 281 bytes with 'x' add 37 * 8 = 296, while 100
      // bytes with 'm' have no header and add 13 * 8 = 104.
      const uint64_t words = (r.bytes + 7) / 8 + (r.headerLetter ? 1 : 0);
      EXPECT_EQ(mid.bytes - before.bytes, 8 * words);
    }
    // The letter has to be the one used for booking, because it decides whether a header word is
    // expected in front of the pointer.
    QORZULemClear(p, r.provider);
    EXPECT_EQ(Counters::Now().outstanding, before.outstanding);
  }
}

// Size 0 gives null with and without a header word, so callers may hand the result straight back
// to the clear call.
TEST(RawAllocation, ZeroAndNullChangeNothing) {
  const Counters before = Counters::Now();
  EXPECT_EQ(QORZULemBook(0, 'x'), nullptr);
  EXPECT_EQ(QORZULemBook(0, 'm'), nullptr);
  QORZULemClear(nullptr, 'x');
  const Counters after = Counters::Now();
  EXPECT_EQ(after.booked, before.booked);
  EXPECT_EQ(after.outstanding, before.outstanding);
}

// 100 bytes in header mode: 8 bytes into a 112-byte cell of the 14-word class.
TEST(RawAllocation, HeaderModeSmallBlockIsATempCell) {
  // 100 bytes round up to 13 words, and the header makes 14, hence index 13.
  QORZULNewMetaBloc* c14 = TempClass(13);
  ASSERT_EQ(c14->_CellWords, 14u);
  const uint64_t live = c14->Born() - c14->Killed();
  const Counters before = Counters::Now();
  void* p = QORZULemBook(100, 'x');
  EXPECT_EQ(c14->Born() - c14->Killed(), live + 1);
  EXPECT_EQ(HeaderOf(p), (uint64_t(13) << 8) | 'a');
  // Cells are counted by their size class only; the raw counters stay still, as in the uncounted
  // rows of the table above.
  EXPECT_EQ(Counters::Now().booked, before.booked);
  QORZULemClear(p, 'x');
  EXPECT_EQ(c14->Born() - c14->Killed(), live);
}

// The arguments are old size, old block, new size and letter. The old block is given up by the
// call, so only the newest pointer may be used or cleared.
TEST(RawAllocation, ExtendCopiesTheSmallerSize) {
  char* p = static_cast<char*>(QORZULemBook(16, 'm'));
  std::memcpy(p, "0123456789abcdef", 16);
  char* q = static_cast<char*>(QORZULemExtend(16, p, 8, 'm'));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::memcmp(q, "01234567", 8), 0);
  // Only the first 8 bytes are defined after growing from 8 to 400; the rest must not be compared.
  char* r = static_cast<char*>(QORZULemExtend(8, q, 400, 'm'));
  EXPECT_EQ(std::memcmp(r, "01234567", 8), 0);
  // A new size of 0 gives the block back and returns null, so r needs no clear.
  EXPECT_EQ(QORZULemExtend(400, r, 0, 'm'), nullptr);
  // Header mode: from a size-class cell to a C-heap block and back.
  char* x = static_cast<char*>(QORZULemBook(24, 'x'));
  // 23 letters and the closing zero fill the 24 bytes exactly.
  std::memcpy(x, "abcdefghijklmnopqrstuvw", 24);
  // 1000 bytes are 125 words, 126 with the header, past the 36 words up to which 'x' uses cells.
  // The next call needs only 3 words and returns to a cell, copying 10 bytes.
  x = static_cast<char*>(QORZULemExtend(24, x, 1000, 'x'));
  x = static_cast<char*>(QORZULemExtend(1000, x, 10, 'x'));
  EXPECT_EQ(std::memcmp(x, "abcdefghij", 10), 0);
  QORZULemClear(x, 'x');
  // A null old block with a size copies nothing.
  void* s = QORZULemExtend(64, nullptr, 32, 'x');
  ASSERT_NE(s, nullptr);
  QORZULemClear(s, 'x');
}

TEST(RawAllocation, UnknownProviderAndHugeSizesRaise) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULemBook(10, 'q'); }));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("<* QORZULemBook Unknown Provider "), std::string::npos);
  // Rounding up to words by adding 7 would wrap here: SIZE_MAX + 7 becomes 6, and SIZE_MAX - 3 + 7
  // becomes 3, both zero words after division by 8. The sizes must be refused, not booked as tiny
  // blocks.
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULemBook(SIZE_MAX, 'x'); }));
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULemBook(SIZE_MAX - 3, 'm'); }));
}

// A header word that this allocator did not write is reported, never followed.
TEST(RawAllocation, BadHeaderWordIsReportedNotFollowed) {
  const uint64_t bad[] = {
      (uint64_t(13) << 8) | 'q',       // unknown letter
      (uint64_t(600) << 8) | 'a',      // beyond the largest class
      (uint64_t(0) << 8) | 'm',        // no words
      ~uint64_t(0),
  };
  for (uint64_t word : bad) {
    // Stands in for a block: the header word lies in the first 8 bytes and the user pointer is buf
    // + 8. This is stack memory, so handing it to a heap or a pool would do damage.
    alignas(16) unsigned char buf[64] = {};
    std::memcpy(buf, &word, 8);
    const Counters before = Counters::Now();
    testing::internal::CaptureStderr();
    QORZULemClear(buf + 8, 'x');
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Corrupted Memory"), std::string::npos);
    // A refused block must not be counted as cleared, or the balance would drop below the blocks
    // really held.
    EXPECT_EQ(Counters::Now().outstanding, before.outstanding);
  }
}

TEST(RawAllocation, ExitDoneTurnsBookingIntoAMessage) {
  const uint32_t flags = qor::memory::SessionFlags();
  // Booked before the flag is set, since booking gives null afterwards.
  void* kept = QORZULemBook(64, 'm');
  qor::memory::testing::SetSessionFlags(flags | qor::memory::kFlagExitDone);
  testing::internal::CaptureStdout();
  EXPECT_EQ(QORZULemBook(64, 'x'), nullptr);
  // Under the flag this prints a message and leaves the block alone, which is why kept can be
  // cleared for real once the flags are back.
  QORZULemClear(kept, 'm');
  const std::string out = testing::internal::GetCapturedStdout();
  qor::memory::testing::SetSessionFlags(flags);
  EXPECT_NE(out.find("<* QORZULemBook exit already done\n"), std::string::npos);
  EXPECT_NE(out.find("<* QORZULemClear exit already done\n"), std::string::npos);
  QORZULemClear(kept, 'm');
}

// The shared private heap ('h') and system pool ('s') under four threads that
// book at once and hold their blocks: every block is in its heap with its
// size and contents, the walk finds them all, and clearing brings the
// counters back.
TEST(RawAllocation, PrivateHeapUnderConcurrentBookings) {
  // An even number of blocks, so that each thread books as many with 'h' as with 's': 150 of each,
  // 600 per heap in all.
  constexpr int kThreads = 4, kBlocks = 300;
  using qor::os::PrivateHeap;
  qor::memory::RawState& raw = qor::memory::Raw();
  const Counters start = Counters::Now();
  // Either heap pointer may still be null before the first booking with its letter, which counts
  // as no blocks.
  auto heapBlocks = [&](void* heap) { return heap ? static_cast<PrivateHeap*>(heap)->BlockCount() : 0; };
  const size_t startH = heapBlocks(raw.heap), startS = heapBlocks(raw.systemPool);
  std::vector<std::vector<void*>> blocks(kThreads);
  // The extra place in each barrier is the main thread's. The first one holds it until all blocks
  // are booked, the second holds the threads until it has finished checking.
  std::barrier booked(kThreads + 1), checked(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i) {
        void* p = QORZULemBook(48 + i % 200, i % 2 ? 'h' : 's');
        std::memset(p, t + 1, 48 + i % 200);
        // No lock is needed: the outer vector has its full size beforehand and each thread appends
        // to its own element. The main thread reads them only after the first barrier.
        blocks[t].push_back(p);
      }
      booked.arrive_and_wait();
      checked.arrive_and_wait();
      for (int i = 0; i < kBlocks; ++i) QORZULemClear(blocks[t][i], i % 2 ? 'h' : 's');
    });
  booked.arrive_and_wait();
  EXPECT_EQ(Counters::Now().outstanding, start.outstanding + kThreads * kBlocks);
  EXPECT_EQ(Counters::Now().booked, start.booked + kThreads * kBlocks);
  ASSERT_NE(raw.heap, nullptr);
  ASSERT_NE(raw.systemPool, nullptr);
  auto* heap = static_cast<PrivateHeap*>(raw.heap);
  auto* pool = static_cast<PrivateHeap*>(raw.systemPool);
  EXPECT_EQ(heap->BlockCount(), startH + kThreads * kBlocks / 2);
  EXPECT_EQ(pool->BlockCount(), startS + kThreads * kBlocks / 2);
  EXPECT_TRUE(heap->Validate());
  EXPECT_TRUE(pool->Validate());
  size_t walked = 0;
  heap->Walk([&](void*, size_t) { ++walked; });
  EXPECT_EQ(walked, heap->BlockCount());
  // Each block is in the heap of its letter, with its booked size (rounded
  // to words) and the bytes its thread wrote.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kBlocks; ++i) {
      // For i = 1 this is 49 bytes, rounded to 56.
      const size_t bytes = 48 + i % 200, rounded = (bytes + 7) / 8 * 8;
      void* p = blocks[t][i];
      EXPECT_EQ((i % 2 ? heap : pool)->Size(p), rounded);
      // The last requested byte must still hold the writer's mark, t + 1; an overlap with another
      // thread's block could change it.
      EXPECT_EQ(static_cast<unsigned char*>(p)[bytes - 1], t + 1);
    }
  // From here the threads clear their blocks, so neither the blocks nor the local heap pointers
  // may be used any more.
  checked.arrive_and_wait();
  for (auto& th : threads) th.join();
  const Counters end = Counters::Now();
  EXPECT_EQ(end.outstanding, start.outstanding);
  // The byte counter only grows: clearing does not take it back. The difference is therefore the
  // sum of all rounded sizes, without header words, as 'h' and 's' have none.
  EXPECT_EQ(end.bytes - start.bytes, [&] {
    uint64_t n = 0;
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kBlocks; ++i) n += (48 + i % 200 + 7) / 8 * 8;
    return n;
  }());
  // The heaps are gone when nothing else was outstanding, else back to where
  // they were.
  if (raw.heap) {
    // raw.heap is read afresh, because the local pointer may name a heap that has been destroyed.
    EXPECT_EQ(heapBlocks(raw.heap), startH);
  }
  if (raw.systemPool) {
    EXPECT_EQ(heapBlocks(raw.systemPool), startS);
  }
}

TEST(TypedArrays, ResizeStaysInItsClassOrMoves) {
  double* p = QORZULArrayDoubleNew(3);
  p[0] = 1, p[1] = 2, p[2] = 3;
  // 3 and 2 words belong to different classes, so the array moves and p is only compared, not
  // read.
  double* q = QORZULArrayDoubleResize(p, 3, 2);
  EXPECT_NE(q, p);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 2);
  QORZULArrayDoubleDel(q, 2);

  double* big = QORZULArrayDoubleNew(300);
  // 300 and 320 words both lie in the 510-word class, so the pointer stays the same.
  EXPECT_EQ(QORZULArrayDoubleResize(big, 300, 320), big);
  QORZULArrayDoubleDel(big, 320);

  // 511 words go to raw booking.
  const Counters before = Counters::Now();
  double* raw = QORZULArrayDoubleNew(511);
  EXPECT_EQ(Counters::Now().outstanding, before.outstanding + 1);
  QORZULArrayDoubleDel(raw, 511);
  EXPECT_EQ(Counters::Now().outstanding, before.outstanding);

  EXPECT_EQ(QORZULArrayDoubleNew(0), nullptr);
  EXPECT_EQ(QORZULArrayBytesNew(0), nullptr);
  QORZULArrayDoubleDel(nullptr, 5);
}

// Each count is chosen so that its size in bytes passes 64 bits: 2^61 doubles are 2^64 bytes,
// which wraps to 0. The split families take 10 and 9 bytes per element, so SIZE_MAX / 9 and
// SIZE_MAX / 8 are already too many.
TEST(TypedArrays, CountsThatOverflowRaise) {
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULArrayDoubleNew(uint64_t(1) << 61); }));
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULArrayFloatNew(SIZE_MAX / 2); }));
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULArrayDoubleShortNew(SIZE_MAX / 9, nullptr); }));
  EXPECT_TRUE(qormemtest::RaisesNoMoreMemory([&] { QORZULArrayUPtrsUCharNew(SIZE_MAX / 8); }));
}

TEST(TypedArrays, SplitFamiliesKeepTheirSecondPart) {
  int16_t* shorts = nullptr;
  double* d = QORZULArrayDoubleShortNew(5, &shorts);
  // Both parts share one block, the shorts starting right behind the last double.
  EXPECT_EQ(reinterpret_cast<char*>(shorts), reinterpret_cast<char*>(d + 5));
  shorts[4] = 7;
  QORZULArrayDoubleShortDel(d, 5, shorts);
  // An empty request also sets the second pointer to null, so no stale address is left in it.
  EXPECT_EQ(QORZULArrayDoubleShortNew(0, &shorts), nullptr);
  EXPECT_EQ(shorts, nullptr);

  // ceil(9n/8) words: 250 and 300 elements share the 510-word class (the byte
  // part moves inside the block), the other pairs move to a new block.
  for (size_t from : {4u, 250u}) {
    for (size_t to : {5u, 300u}) {
      uintptr_t* u = QORZULArrayUPtrsUCharNew(from);
      // The byte part begins behind the last pointer, so its place depends on the count: word 250
      // before a resize to 300, word 300 after it.
      auto* bytes = reinterpret_cast<uint8_t*>(u + from);
      // The two parts get different values, so mixing them up shows. The bytes wrap: i = 100
      // stores 300 - 256 = 44.
      for (size_t i = 0; i < from; ++i) u[i] = 100 + i, bytes[i] = (uint8_t)(200 + i);
      uintptr_t* v = QORZULArrayUPtrsUCharResize(u, from, to);
      auto* vb = reinterpret_cast<uint8_t*>(v + to);
      for (size_t i = 0; i < std::min(from, to); ++i) {
        EXPECT_EQ(v[i], 100 + i);
        EXPECT_EQ(vb[i], (uint8_t)(200 + i));
      }
      QORZULArrayUPtrsUCharDel(v, to);
    }
  }
  EXPECT_EQ(QORZULArrayUPtrsUCharResize(QORZULArrayUPtrsUCharNew(3), 3, 0), nullptr);
}

TEST(PackedArrays, DuplicateAndDelete) {
  _QORZULPackedArrayOfPointers* a = new_QORZULPackedArrayOfPointers(3);
  EXPECT_EQ(a->_Count, 3);
  // Plain numbers in place of addresses: copying or deleting the array must not follow its slots.
  for (int i = 0; i < 3; ++i) a->_Slots[i] = reinterpret_cast<void*>(uintptr_t(i + 1));
  _QORZULPackedArrayOfPointers* b = duplicate_QORZULPackedArrayOfPointers(a);
  EXPECT_EQ(b->_Count, 3);
  EXPECT_EQ(b->_Slots[2], reinterpret_cast<void*>(uintptr_t(3)));
  // The delete also sets the variable to null, which makes the repeated delete of a below
  // harmless.
  delete_QORZULPackedArrayOfPointers(a);
  EXPECT_EQ(a, nullptr);
  delete_QORZULPackedArrayOfPointers(b);
  delete_QORZULPackedArrayOfPointers(a);  // null: nothing

  QORZULNewMetaBloc* c0 = qorzulPoolGEOM->SizeClass(0);
  const uint64_t live = c0->Born() - c0->Killed();
  // Unlike the typed arrays, a count of 0 gives a real object that must be deleted.
  _QORZULPackedArrayOfPointers* empty = new_QORZULPackedArrayOfPointers(0);
  EXPECT_EQ(c0->Born() - c0->Killed(), live + 1);  // 8 bytes: the one-word class
  delete_QORZULPackedArrayOfPointers(empty);
  EXPECT_EQ(c0->Born() - c0->Killed(), live);

  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { new_QORZULPackedArrayOfPointers(-1); }));
  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { duplicate_QORZULPackedArrayOfPointers(nullptr); }));
}

// Every block booked and cleared: the counters are back where they were.
TEST(RawAllocation, ReleasingEverythingLeavesCountersAtZero) {
  const Counters before = Counters::Now();
  const uint64_t cells = QORZULemoryPOOL_Session::GetCurrentNbBookOfArrayPool();
  std::vector<std::pair<void*, char>> blocks;
  const char letters[] = {'x', 'm', 'n', 'h', 's', 'a'};
  // Each of the six letters comes up 100 times, with sizes spread over 1 to 3000 bytes so that
  // cells and heap blocks mix. For i = 100 this books 701 bytes with 's'.
  for (int i = 0; i < 600; ++i) {
    const char l = letters[i % 6];
    blocks.emplace_back(QORZULemBook(1 + (i * 37) % 3000, l), l);
  }
  // Only a lower bound, since just the small blocks under 'x' and 'a' become cells.
  EXPECT_GT(QORZULemoryPOOL_Session::GetCurrentNbBookOfArrayPool(), cells);
  for (auto& [p, l] : blocks) QORZULemClear(p, l);
  EXPECT_EQ(Counters::Now().outstanding, before.outstanding);
  EXPECT_EQ(QORZULemoryPOOL_Session::GetCurrentNbBookOfArrayPool(), cells);
}

}  // namespace
