// Pooled and raw allocation from threads that are not the task runner's
// workers: each has its own slot, frees of another thread's cells go back to
// their owner, and the counters end where they started.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

using namespace qor::memory;
namespace mt = qor::memory::testing;

constexpr size_t kSizes[] = {24, 40, 64, 128, 256};

uint64_t RawOutstanding() {
  return QORZULemoryPOOL_Session::GetGlobalSession()._RawOutstanding.load(std::memory_order_relaxed);
}

// A block handed from thread to thread, with the pattern its first owner wrote.
struct Block {
  void* p;
  int kind;  // index in kSizes, or -1 - provider index for a raw block
  uint8_t fill;
};

// Cells of a fresh per-thread page pool, one class per size, and raw blocks of
// several providers, taken and given back by several threads at once; about
// half of every thread's blocks are freed by another thread.
class PlainThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = QORPEVMEM::CreatePOOL("PLTH");
    for (size_t i = 0; i < std::size(kSizes); ++i) classes_[i] = qorzulinit(kSizes[i], 8, 5, "PlainCell", pool_.get());
  }
  size_t Bytes(const Block& b) const { return b.kind >= 0 ? kSizes[b.kind] : 48 + 8 * (-1 - b.kind); }
  Block Take(std::mt19937& rng) {
    Block b{};
    b.fill = (uint8_t)rng();
    if (rng() % 8 == 0) {
      static const char kProviders[] = {'m', 'a', 'h'};
      b.kind = -1 - (int)(rng() % 3);
      b.p = QORZULemBook(Bytes(b), kProviders[-1 - b.kind]);
    } else {
      b.kind = (int)(rng() % std::size(kSizes));
      b.p = qorzulnew(classes_[b.kind], kSizes[b.kind]);
    }
    std::memset(b.p, b.fill, Bytes(b));
    return b;
  }
  // Whoever frees a block first checks that nobody else wrote into it.
  void Give(const Block& b) {
    const auto* bytes = static_cast<const uint8_t*>(b.p);
    for (size_t i = 0; i < Bytes(b); ++i)
      if (bytes[i] != b.fill) {
        damaged_ = true;
        break;
      }
    if (b.kind >= 0) {
      qorzuldel(classes_[b.kind], b.p);
    } else {
      static const char kProviders[] = {'m', 'a', 'h'};
      QORZULemClear(b.p, kProviders[-1 - b.kind]);
    }
  }
  // Each thread keeps some blocks, frees some of its own and some that other
  // threads handed over.
  void Churn(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    std::vector<Block> mine;
    for (int s = 0; s < steps; ++s) {
      const uint32_t r = rng() % 4;
      if (r < 2 || mine.empty()) {
        mine.push_back(Take(rng));
      } else if (r == 2) {
        const size_t k = rng() % mine.size();
        std::lock_guard<std::mutex> g(shared_);
        handoff_.push_back(mine[k]);
        mine[k] = mine.back();
        mine.pop_back();
      } else {
        Block b{};
        bool got = false;
        {
          std::lock_guard<std::mutex> g(shared_);
          if (!handoff_.empty()) {
            b = handoff_.back();
            handoff_.pop_back();
            got = true;
          }
        }
        if (!got) {
          b = mine.back();
          mine.pop_back();
        }
        Give(b);
      }
    }
    // What is left goes to the others half of the time.
    for (size_t k = 0; k < mine.size(); ++k) {
      if (k % 2) {
        std::lock_guard<std::mutex> g(shared_);
        handoff_.push_back(mine[k]);
      } else {
        Give(mine[k]);
      }
    }
  }
  void ExpectAllBack() {
    for (const Block& b : handoff_) Give(b);
    handoff_.clear();
    EXPECT_FALSE(damaged_);
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      SCOPED_TRACE(kSizes[i]);
      EXPECT_GT(classes_[i]->Born(), 0u);
      EXPECT_EQ(classes_[i]->Born(), classes_[i]->Killed());
    }
  }

  std::unique_ptr<QORZULemoryPOOL> pool_;
  QORZULNewMetaBloc* classes_[std::size(kSizes)] = {};
  std::mutex shared_;
  std::vector<Block> handoff_;
  std::atomic<bool> damaged_{false};
};

// Sixteen threads, random sizes, a fixed count of operations each.
TEST_F(PlainThreads, ManyThreadsAllocateAndFreeEachOthersBlocks) {
  const uint64_t raw = RawOutstanding();
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 15; ++t) threads.emplace_back([this, t] { Churn(17 + t, 30000); });
  Churn(5, 30000);  // the test's own thread takes part
  for (std::thread& t : threads) t.join();
  ExpectAllBack();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Corrupted Memory"), std::string::npos) << err;
  EXPECT_EQ(RawOutstanding(), raw);
}

// Workers of a parallel run and plain threads at the same time: the run's end
// drains the workers' records while nobody else writes them.
TEST_F(PlainThreads, PlainThreadsBesideAParallelRun) {
  const uint32_t workers = std::min<uint32_t>(ThreadMax() - 1, 4);
  if (workers == 0) GTEST_SKIP() << "a thread maximum of 1 leaves no worker";
  mt::SetParallelActive(true);
  std::vector<std::thread> threads;
  for (uint32_t w = 1; w <= workers; ++w)
    threads.emplace_back([this, w] {
      mt::SetThreadIndex(w);
      Churn(100 + w, 20000);
    });
  for (uint32_t t = 0; t < 4; ++t) threads.emplace_back([this, t] { Churn(200 + t, 20000); });
  for (std::thread& t : threads) t.join();
  for (const Block& b : handoff_) Give(b);
  handoff_.clear();
  EndOfParallelRun();
  mt::SetParallelActive(false);
  ExpectAllBack();
  for (uint32_t w = 1; w <= workers; ++w) EXPECT_EQ(pool_->_Allocators[w]._Count, 0u) << "worker " << w;
}

// Threads alive at once never share a slot, and none takes the workers'.
TEST_F(PlainThreads, LiveThreadsHaveSlotsOfTheirOwn) {
  constexpr int kThreads = 24;
  std::vector<void*> cells(kThreads);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      cells[t] = qorzulnew(classes_[0], kSizes[0]);
      ready++;
      while (!go) std::this_thread::yield();
      qorzuldel(classes_[0], cells[t]);
    });
  while (ready < kThreads) std::this_thread::yield();
  void* own = qorzulnew(classes_[0], kSizes[0]);
  std::set<uint32_t> slots{OwnerSlot(LoadW0(PageOf(own)))};
  for (void* c : cells) {
    const uint32_t s = OwnerSlot(LoadW0(PageOf(c)));
    EXPECT_FALSE(IsWorkerSlot(s)) << s;
    EXPECT_LT(s, pool_->Slots());
    slots.insert(s);
  }
  EXPECT_EQ(slots.size(), (size_t)kThreads + 1);
  go = true;
  for (std::thread& t : threads) t.join();
  qorzuldel(classes_[0], own);
  EXPECT_EQ(classes_[0]->Born(), classes_[0]->Killed());
}

// A thread's end gives its slot back: far more threads than slots, one after
// the other, and the cells freed by others after a thread ended are taken up
// by the slot's next thread.
TEST_F(PlainThreads, EndedThreadsGiveTheirSlotsBack) {
  std::vector<void*> left;
  for (uint32_t t = 0; t < 3 * kOtherThreadSlots; ++t) {
    void* kept = nullptr;
    std::thread([&] {
      void* a = qorzulnew(classes_[1], kSizes[1]);
      kept = qorzulnew(classes_[1], kSizes[1]);
      qorzuldel(classes_[1], a);
    }).join();
    left.push_back(kept);
    if (left.size() == 16) {
      for (void* c : left) qorzuldel(classes_[1], c);
      left.clear();
    }
  }
  for (void* c : left) qorzuldel(classes_[1], c);
  EXPECT_EQ(classes_[1]->Born(), 6u * kOtherThreadSlots);
  EXPECT_EQ(classes_[1]->Killed(), 6u * kOtherThreadSlots);
}

// A pooled operation made by another library's thread-end function, after
// the thread gave its slot back, takes a slot again; that one is given back
// too, or far more threads than slots would run out of them.
QORZULNewMetaBloc* g_lateClass = nullptr;
void LateThreadEnd(void*) { qorzuldel(g_lateClass, qorzulnew(g_lateClass, kSizes[0])); }

TEST_F(PlainThreads, SlotsTakenAtThreadEndAreGivenBackToo) {
  g_lateClass = classes_[0];
  pthread_key_t late;  // made after the allocator's key: its function runs after the allocator's
  ASSERT_EQ(pthread_key_create(&late, &LateThreadEnd), 0);
  for (uint32_t t = 0; t < 3 * kOtherThreadSlots; ++t)
    std::thread([&] {
      qorzuldel(classes_[0], qorzulnew(classes_[0], kSizes[0]));
      pthread_setspecific(late, reinterpret_cast<void*>(uintptr_t(1)));
    }).join();
  pthread_key_delete(late);
  EXPECT_EQ(classes_[0]->Born(), 6u * kOtherThreadSlots);
  EXPECT_EQ(classes_[0]->Killed(), 6u * kOtherThreadSlots);
}

// More threads allocating at once than there are slots: a fatal error that
// says so, never a shared slot. Its own process: the error ends it.
TEST(PlainThreadLimit, PastTheLimitIsAClearFatalError) {
  const auto r = qortest::RunHost("plain_threads_past_limit");
  EXPECT_NE(r.signal, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Fatal error: no allocator slot left"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Corrupted Memory"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("all below the limit allocated"), std::string::npos) << r.out;
}

}  // namespace
