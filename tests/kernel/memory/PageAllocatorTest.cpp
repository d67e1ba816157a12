// Pages of the page strategy and the cells carved from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

using namespace qor::memory;
namespace mt = qor::memory::testing;

uintptr_t Offset(const void* p) { return reinterpret_cast<uintptr_t>(p) & 4095; }

// A fresh pool, so each test sees its own pages.
class PagePool : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = QORPEVMEM::CreatePOOL("PGTS");
    cls_ = qorzulinit(24, 8, 3, "Cell24", pool_.get());
  }
  uint32_t Allocators(uint32_t slot = 0) const { return pool_->_Allocators[slot]._Count; }
  std::unique_ptr<QORZULemoryPOOL> pool_;
  QORZULNewMetaBloc* cls_ = nullptr;
};

// 24-byte cells: 170 per page from offset 4056 down to 0; the 171st opens a page.
TEST_F(PagePool, CellsPerPageAndTheNextCellOpensAPage) {
  EXPECT_EQ(cls_->_CellsPerBlock, 170u);
  std::vector<void*> cells;
  for (int i = 0; i < 170; ++i) cells.push_back(qorzulnew(cls_, 24));
  EXPECT_EQ(Offset(cells.front()), 4056u);
  EXPECT_EQ(Offset(cells.back()), 0u);
  char* page = PageOf(cells.front());
  for (void* c : cells) EXPECT_EQ(PageOf(c), page);
  EXPECT_EQ(cls_->_Records[0]._Carve, nullptr);
  EXPECT_EQ(CellsInUse(LoadW0(page)), 170u);
  void* next = qorzulnew(cls_, 24);
  EXPECT_NE(PageOf(next), page);
  EXPECT_EQ(Offset(next), 4056u);
  EXPECT_EQ(Allocators(), 1u);  // the same chunk gave the second page
  cells.push_back(next);
  for (void* c : cells) qorzuldel(cls_, c);
  EXPECT_EQ(Allocators(), 0u);  // last page back: the chunk went with it
  EXPECT_EQ(pool_->_WordsHeld.load(), 0);
}

// Freeing a full page in any order: on the partial list at the first free,
// given back at the last.
TEST_F(PagePool, AnyOrderFreesReturnThePage) {
  std::vector<void*> keep;  // a second page keeps the chunk alive
  std::vector<void*> cells;
  for (int i = 0; i < 170; ++i) cells.push_back(qorzulnew(cls_, 24));
  keep.push_back(qorzulnew(cls_, 24));
  char* page = PageOf(cells[0]);
  std::mt19937 rng(7);
  std::shuffle(cells.begin(), cells.end(), rng);
  int32_t k;
  uint16_t tag;
  QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(page, k, tag);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tag, 3u);
  const uint32_t locked = a->GetNumberOfLockedPage();
  for (size_t i = 0; i < cells.size(); ++i) {
    qorzuldel(cls_, cells[i]);
    EXPECT_EQ(*static_cast<uint32_t*>(cells[i]), kFreedMarker);
    if (i == 0) {
      EXPECT_EQ(cls_->_Records[0]._Partial, page);
    }
  }
  EXPECT_EQ(a->GetNumberOfLockedPage(), locked - 1);
  EXPECT_NE(cls_->_Records[0]._Partial, page);
  for (void* c : keep) qorzuldel(cls_, c);
  EXPECT_EQ(Allocators(), 0u);
}

TEST_F(PagePool, FreedCellsAreReusedBeforeNewOnes) {
  std::vector<void*> cells;
  for (int i = 0; i < 340; ++i) cells.push_back(qorzulnew(cls_, 24));  // two full pages
  std::set<void*> freed = {cells[5], cells[200], cells[17]};
  for (void* c : freed) qorzuldel(cls_, c);
  std::set<void*> got;
  for (int i = 0; i < 3; ++i) got.insert(qorzulnew(cls_, 24));
  EXPECT_EQ(got, freed);
  for (void* c : cells) qorzuldel(cls_, c);
  EXPECT_EQ(Allocators(), 0u);
}

TEST_F(PagePool, WrongSizeAndOversizedCells) {
  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { qorzulnew(cls_, 16); }));
  EXPECT_EQ(cls_->Born(), 0u);
  // Too large for a page: served from the C heap, never null.
  QORZULNewMetaBloc* big = qorzulinit(5000, 8, 1, "Big", pool_.get());
  EXPECT_EQ(big->_Kind, QORZULNewMetaBloc::Kind_TooLargeForPage);
  void* p = qorzulnew(big, 5000);
  ASSERT_NE(p, nullptr);
  std::memset(p, 3, 5000);
  qorzuldel(big, p);
  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { qorzulnew(big, 4000); }));
  QORZULNewMetaBloc* huge = qorzulinit(70000, 8, 1, "Huge", pool_.get());
  void* q = qorzulnew(huge, 70000);
  ASSERT_NE(q, nullptr);
  qorzuldel(huge, q);
}

// 300 births and 100 deaths on one worker: the byte counter wraps once.
TEST_F(PagePool, CountersAfterABurstOnAWorker) {
  mt::SetParallelActive(true);
  std::thread([&] {
    mt::SetThreadIndex(1);
    std::vector<void*> cells;
    for (int i = 0; i < 300; ++i) cells.push_back(qorzulnew(cls_, 24));
    for (int i = 0; i < 100; ++i) qorzuldel(cls_, cells[i]);
    EXPECT_EQ(cls_->Born(), 300u);
    EXPECT_EQ(cls_->Killed(), 100u);
    EXPECT_EQ(cls_->_BornBase.load(), 256u);
    for (int i = 100; i < 300; ++i) qorzuldel(cls_, cells[i]);
  }).join();
  mt::SetParallelActive(false);
  EXPECT_EQ(cls_->Born() - cls_->Killed(), 0u);
  EXPECT_EQ(Allocators(1), 0u);
}

// Cells freed by a thread that does not own them: back to the owner by its
// next allocation during the run, or by the end of the run.
TEST_F(PagePool, CrossThreadFreesReachTheOwner) {
  mt::SetParallelActive(true);
  std::vector<void*> cells;
  std::thread([&] {
    mt::SetThreadIndex(1);
    for (int i = 0; i < 170; ++i) cells.push_back(qorzulnew(cls_, 24));  // page full, nothing to carve
  }).join();
  std::set<void*> freed(cells.begin(), cells.begin() + 5);
  std::thread([&] {
    mt::SetThreadIndex(2);
    for (void* c : freed) qorzuldel(cls_, c);
  }).join();
  EXPECT_GE(cls_->_Records[1]._CrossFree.load(), 2u);
  std::thread([&] {
    mt::SetThreadIndex(1);
    std::set<void*> got;
    for (int i = 0; i < 5; ++i) got.insert(qorzulnew(cls_, 24));
    EXPECT_EQ(got, freed);
  }).join();
  EXPECT_EQ(cls_->_Records[1]._CrossFree.load(), 1u);  // empty, still pending
  // Whatever is left on the stack is freed by the end of the run.
  std::thread([&] {
    mt::SetThreadIndex(2);
    for (int i = 5; i < 170; ++i) qorzuldel(cls_, cells[i]);
  }).join();
  for (int i = 0; i < 5; ++i) qorzuldel(cls_, cells[i]);  // index 0: also not the owner
  EndOfParallelRun();
  mt::SetParallelActive(false);
  EXPECT_EQ(cls_->_Records[1]._CrossFree.load(), 0u);
  EXPECT_EQ(Allocators(1), 0u);  // every cell came home: the page and chunk are gone
  EXPECT_EQ(cls_->Born() - cls_->Killed(), 0u);
}

// Owners and foreign threads at once: allocations drain while frees push.
TEST_F(PagePool, ConcurrentCrossThreadFrees) {
  mt::SetParallelActive(true);
  std::mutex m;
  std::vector<void*> handoff;
  std::atomic<bool> done{false};
  std::thread owner([&] {
    mt::SetThreadIndex(1);
    for (int i = 0; i < 20000; ++i) {
      void* c = qorzulnew(cls_, 24);
      std::memset(c, 0x42, 24);
      std::lock_guard<std::mutex> g(m);
      handoff.push_back(c);
    }
    done = true;
  });
  std::thread freer([&] {
    mt::SetThreadIndex(2);
    for (;;) {
      const bool finished = done;  // read before the last look at the list
      void* c = nullptr;
      {
        std::lock_guard<std::mutex> g(m);
        if (!handoff.empty()) {
          c = handoff.back();
          handoff.pop_back();
        }
      }
      if (c) qorzuldel(cls_, c);
      else if (finished) break;
    }
  });
  owner.join();
  freer.join();
  EndOfParallelRun();
  mt::SetParallelActive(false);
  EXPECT_EQ(cls_->Born(), 20000u);
  EXPECT_EQ(cls_->Killed(), 20000u);
  EXPECT_EQ(Allocators(1), 0u);
}

// Frees of another slot's cells go home in runs, one per page visited in
// turn: every cell comes back exactly once, whatever the order. One cell of
// each page stays in use, so the pages stay.
TEST_F(PagePool, CrossThreadRunsGiveEveryCellBackOnce) {
  mt::SetParallelActive(true);
  std::vector<void*> cells;
  std::thread([&] {
    mt::SetThreadIndex(1);
    for (int i = 0; i < 340; ++i) cells.push_back(qorzulnew(cls_, 24));  // two full pages
  }).join();
  // Long runs (one page after the other), then runs of one (pages in turn).
  std::vector<void*> order(cells.begin() + 1, cells.begin() + 100);
  for (int i = 100; i < 170; ++i) {
    order.push_back(cells[i]);
    order.push_back(cells[i + 70]);
  }
  order.insert(order.end(), cells.begin() + 240, cells.end() - 1);
  ASSERT_EQ(order.size(), 338u);
  std::thread([&] {
    mt::SetThreadIndex(2);
    for (void* c : order) qorzuldel(cls_, c);
  }).join();
  for (void* c : {cells.front(), cells.back()}) EXPECT_EQ(CellsInUse(LoadW0(PageOf(c))), 170u);  // not yet home
  std::thread([&] {
    mt::SetThreadIndex(1);
    std::set<void*> again;
    for (int i = 0; i < 338; ++i) again.insert(qorzulnew(cls_, 24));
    EXPECT_EQ(again, std::set<void*>(order.begin(), order.end()));
    EXPECT_EQ(Allocators(1), 1u);
    for (void* c : again) qorzuldel(cls_, c);
    qorzuldel(cls_, cells.front());
    qorzuldel(cls_, cells.back());
  }).join();
  EndOfParallelRun();
  mt::SetParallelActive(false);
  EXPECT_EQ(Allocators(1), 0u);
  EXPECT_EQ(cls_->Born() - cls_->Killed(), 0u);
}

// A thread still holding cells it freed into a pool that goes away drops
// them: its next cross-thread free, into another pool, writes nothing there.
TEST_F(PagePool, HeldCrossThreadFreesOfADestroyedPoolAreDropped) {
  mt::SetParallelActive(true);
  auto other = QORPEVMEM::CreatePOOL("PGT2");
  QORZULNewMetaBloc* otherCls = qorzulinit(24, 8, 3, "Cell24", other.get());
  void *gone = nullptr, *kept = nullptr;
  std::thread([&] {
    mt::SetThreadIndex(1);
    gone = qorzulnew(cls_, 24);
    kept = qorzulnew(otherCls, 24);
  }).join();
  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  std::thread freer([&] {
    mt::SetThreadIndex(2);
    qorzuldel(cls_, gone);
    std::unique_lock<std::mutex> g(m);
    step = 1;
    cv.notify_all();
    cv.wait(g, [&] { return step == 2; });
    qorzuldel(otherCls, kept);
  });
  {
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return step == 1; });
    pool_.reset();
    step = 2;
    cv.notify_all();
  }
  freer.join();
  EndOfParallelRun();
  mt::SetParallelActive(false);
  EXPECT_EQ(otherCls->Born() - otherCls->Killed(), 0u);
  EXPECT_EQ(other->_Allocators[1]._Count, 0u);
}

// A run that claims more cells than its page has in use is reported.
TEST_F(PagePool, DamagedCrossThreadRunIsReported) {
  mt::SetParallelActive(true);
  std::vector<void*> cells;
  std::thread([&] {
    mt::SetThreadIndex(1);
    for (int i = 0; i < 3; ++i) cells.push_back(qorzulnew(cls_, 24));
  }).join();
  std::thread([&] {
    mt::SetThreadIndex(2);
    qorzuldel(cls_, cells[0]);
    qorzuldel(cls_, cells[1]);
  }).join();
  char* page = PageOf(cells[0]);
  const uint64_t w0 = LoadW0(page);
  StoreW0(page, (w0 & ~uint64_t(0xFFFF)) | 1);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(qormemtest::RaisesNullPointer([] { EndOfParallelRun(); }));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Corrupted Memory"), std::string::npos);
  EXPECT_EQ(LoadW0(page), (w0 & ~uint64_t(0xFFFF)) | 1);  // nothing followed
  StoreW0(page, w0 - 2);
  mt::SetParallelActive(false);
}

// A damaged trailer is reported and not followed.
TEST_F(PagePool, DamagedTrailerIsReportedNotFollowed) {
  void* a = qorzulnew(cls_, 24);
  void* b = qorzulnew(cls_, 24);
  char* page = PageOf(a);
  const uint64_t w0 = LoadW0(page), w1 = W1(page);
  const struct {
    uint64_t w0, w1;
  } bad[] = {
      {w0 | (uint64_t(0xFFF) << 16), w1},          // owner slot beyond the pool's slots
      {w0 & ~uint64_t(0xFFFF), w1},                // no cell in use
      {w0, WithFreeHead(w1, 4001)},                // free offset not on a word
      {w0, WithFreeHead(w1, 4080)},                // free offset in the trailer
  };
  for (const auto& t : bad) {
    StoreW0(page, t.w0);
    W1(page) = t.w1;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { qorzuldel(cls_, b); }));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Corrupted Memory"), std::string::npos);
  }
  StoreW0(page, w0);
  W1(page) = w1;
  // A distance that leads to no record finds no allocator.
  SetDistance(page, 100);
  int32_t k;
  uint16_t tag;
  EXPECT_EQ(QORZULPageAllocator::SearchAllocator(page, k, tag), nullptr);
  W1(page) = w1;
  qorzuldel(cls_, a);
  qorzuldel(cls_, b);
  EXPECT_EQ(Allocators(), 0u);
}

// Where the record goes: at the end of a page-aligned chunk, before the
// first page otherwise; 2046 pages from 8 MiB either way.
TEST_F(PagePool, RecordPlacementInTheChunk) {
  const size_t size = 0x800000;
  struct Case {
    size_t shift;
    bool recordBefore;
  } cases[] = {{0, false}, {16, true}, {4000, false}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    char* raw = static_cast<char*>(std::aligned_alloc(4096, size + 4096));
    QORZULPageAllocator* a = QORZULPageAllocator::newAllocator(raw + c.shift, size, *pool_, 'h', 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetNumberOfPages(), 2046u);
    EXPECT_EQ(reinterpret_cast<char*>(a) < static_cast<char*>(a->FirstPage()), c.recordBefore);
    EXPECT_EQ(a->Check(*pool_), 0);
    EXPECT_GE(reinterpret_cast<char*>(a), raw + c.shift);
    EXPECT_LE(a->RecordEnd(), raw + c.shift + size);
    // The record counts its first page as handed out, as NeedPage reserves it.
    EXPECT_EQ(a->ReserveOnePage(7), a->FirstPage());
    for (uint32_t i = 0; i < 3; ++i) {
      void* page = i == 0 ? a->FirstPage() : QORZULPageAllocator::NeedPageForSlot(7, *pool_, 0);
      int32_t k = -1;
      uint16_t tag = 0;
      EXPECT_EQ(QORZULPageAllocator::SearchAllocator(static_cast<char*>(page) + 100, k, tag), a);
      EXPECT_EQ(k, (int32_t)i);
      EXPECT_EQ(tag, 7u);
    }
    // Pages 1 and 2 back, then page 0: the allocator goes (its 'h' chunk is
    // not in the pool's heap, so the test releases it).
    a->FreeThePage(1, 7);
    a->FreeThePage(2, 7);
    EXPECT_EQ(Allocators(), 1u);
    a->FreeThePage(0, 7);
    EXPECT_EQ(Allocators(), 0u);
    std::free(raw);
  }
}

TEST(PageCheck, CheckAddressReportsNullAndFreedCells) {
  const uint32_t flags = SessionFlags();
  mt::SetSessionFlags(flags | kFlagHarnessLog);
  QORZULNewMetaBloc* cls = qorzulPoolTEMP->SizeClass(4);
  void* keep = qorzulnew(cls, cls->_RequestBytes);
  void* p = qorzulnew(cls, cls->_RequestBytes);
  QORPEVMEM::CheckAddress(p, cls);  // a live cell: nothing
  qorzuldel(cls, p);
  ::testing::internal::CaptureStdout();
  const bool nullRaised = qormemtest::RaisesNullPointer([&] { QORPEVMEM::CheckAddress(nullptr, cls); });
  const bool freedRaised = qormemtest::RaisesNullPointer([&] { QORPEVMEM::CheckAddress(p, cls); });
  const std::string out = ::testing::internal::GetCapturedStdout();
  mt::SetSessionFlags(flags);
  qorzuldel(cls, keep);
  EXPECT_TRUE(nullRaised);
  EXPECT_TRUE(freedRaised);
  EXPECT_NE(out.find("QORPEVMEM::CheckAddress KO (QORPEVMEMCheckAddressKOThrow) Diag 1(Null address)"),
            std::string::npos);
  EXPECT_NE(out.find("Diag 5(removed 0xFACADE17) at @"), std::string::npos);
}

TEST(PageCheck, WorkingSetCountsChunksAndPagesPerPool) {
  std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("WSET");
  QORZULNewMetaBloc* cls = qorzulinit(64, 8, 1, "WS", pool.get());
  std::vector<void*> cells;
  for (int i = 0; i < 3 * 63 + 1; ++i) cells.push_back(qorzulnew(cls, 64));  // four pages
  QORRawCollPV names;
  QORRawCollint pages, inUse, bytes, bytesInUse;
  names.Append(nullptr);  // emptied first
  uint64_t total = 0, used = 0;
  QORPEVMEMStats_GetCurrentWorkingSet(&total, &used, &names, &pages, &inUse, &bytes, &bytesInUse);
  ASSERT_GE(names.Size(), 7);
  EXPECT_EQ(std::string(static_cast<const char*>(names[1]), 4), "WSET");  // first in the pool list
  EXPECT_GE(pages[1], 2045);  // 2047 whole pages less the record's
  EXPECT_EQ(inUse[1], 4);
  EXPECT_EQ(bytes[1], 0x800000);
  EXPECT_EQ(bytesInUse[1], 4 * 4096);
  EXPECT_GE(total, used);
  EXPECT_GE(used, 4u * 4096);
  for (void* c : cells) qorzuldel(cls, c);
}

}  // namespace

namespace {

// Bulk release of a page pool: the slot's chunks go, then the pool's heap,
// whose one-time record is reset so that the next page makes a new one.
TEST_F(PagePool, BulkReleaseDropsChunksAndResetsTheHeap) {
  for (int i = 0; i < 400; ++i) qorzulnew(cls_, 24);
  ASSERT_EQ(Allocators(), 1u);
  ASSERT_NE(pool_->_Heap, nullptr);
  const int32_t destroyed = QORCX_HeapDestroy;
  QORPEVMEM::DeleteAllObjects(pool_.get());
  EXPECT_EQ(Allocators(), 0u);
  EXPECT_EQ(pool_->_Heap, nullptr);
  EXPECT_EQ(QORCX_HeapDestroy, destroyed + 1);
  EXPECT_EQ(cls_->_Records[0]._Carve, nullptr);
  EXPECT_EQ(cls_->Born() - cls_->Killed(), 400u);
  EXPECT_EQ(cls_->_Peak, 400u);
  void* again = qorzulnew(cls_, 24);
  EXPECT_NE(pool_->_Heap, nullptr);
  EXPECT_EQ(Offset(again), 4056u);
}

// Cells that another thread freed into pages a bulk release then takes back
// go with those pages: the pages handed out again get none of them twice.
TEST_F(PagePool, BulkReleaseDropsOtherThreadsFreesOfItsPages) {
  bool previous = true;
  QORPEVMEM::AskNoIntermediateDesallocation(pool_.get(), true, previous);
  std::vector<void*> cells;
  for (int i = 0; i < 170; ++i) cells.push_back(qorzulnew(cls_, 24));  // one full page
  std::thread([&] {
    mt::SetThreadIndex(2);
    for (int i = 0; i < 10; ++i) qorzuldel(cls_, cells[i]);
  }).join();
  ASSERT_GE(cls_->_Records[0]._CrossFree.load(), 2u);
  QORPEVMEM::DeleteAllObjects(pool_.get());
  std::set<void*> again;
  for (int i = 0; i < 340; ++i) again.insert(qorzulnew(cls_, 24));  // the same page first, then one more
  EXPECT_EQ(again.size(), 340u);
  EXPECT_EQ(CellsInUse(LoadW0(PageOf(cells[0]))), 170u);
  for (void* c : again) qorzuldel(cls_, c);
  QORPEVMEM::AskNoIntermediateDesallocation(pool_.get(), false, previous);
}

// In reset mode bulk release keeps the chunk and frees every page of it.
TEST_F(PagePool, ResetModeKeepsTheChunkForReuse) {
  bool previous = true;
  QORPEVMEM::AskNoIntermediateDesallocation(pool_.get(), true, previous);
  void* first = qorzulnew(cls_, 24);
  for (int i = 0; i < 400; ++i) qorzulnew(cls_, 24);
  QORZULPageAllocator* a = pool_->_Allocators[0]._Items[0];
  QORPEVMEM::DeleteAllObjects(pool_.get());
  EXPECT_EQ(Allocators(), 1u);
  EXPECT_EQ(a->GetNumberOfLockedPage(), 0u);
  EXPECT_EQ(qorzulnew(cls_, 24), first);  // page 0 of the same chunk again
  QORPEVMEM::AskNoIntermediateDesallocation(pool_.get(), false, previous);
  EXPECT_TRUE(previous);
}

}  // namespace
