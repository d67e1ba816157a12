#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULThreadLocal.h"
#include "kernel/memory/QORZULSmallBlock.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

namespace mt = qor::memory::testing;
using TL = zul::ThreadLocalTEMPBase;

uintptr_t BlockOf(void* p) { return reinterpret_cast<uintptr_t>(p) & ~uintptr_t(63); }

class ThreadLocalBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    cls_ = qorzulinitThreadLocal(8, 8, "ThreadLocalTest8", qorzulPoolTEMP);
    ASSERT_NE(cls_, nullptr);
    bloc_ = qorzulPoolTEMP->_ThreadLocalBloc;
    // The records of one size are shared by every class of that size in the
    // pool: the current block is used up first, so each case starts afresh.
    do {
      rest_.push_back(TL::New(cls_));
    } while (reinterpret_cast<uintptr_t>(rest_.back()) % 64 != 56);
    blocksBefore_ = Blocks();
  }
  void TearDown() override {
    for (void* o : rest_) TL::Del(cls_, o);
  }
  std::vector<void*> rest_;
  uint64_t Blocks() const { return bloc_->Born() - bloc_->Killed(); }
  QORZULNewMetaBloc* cls_ = nullptr;
  QORZULNewMetaBloc* bloc_ = nullptr;
  uint64_t blocksBefore_ = 0;
};

// One block per floor(64 / s) objects; a copy per slot, 64 bytes apart.
TEST_F(ThreadLocalBlocks, EightObjectsPerBlockThenANewBlock) {
  const uint32_t T = qor::memory::ThreadMax();
  EXPECT_EQ(bloc_->_RequestBytes, 64u * (T + 1));
  std::vector<void*> objs;
  for (int i = 0; i < 8; ++i) objs.push_back(TL::New(cls_));
  EXPECT_EQ(Blocks(), blocksBefore_ + 1);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(BlockOf(objs[i]), BlockOf(objs[0]));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(objs[i]) - BlockOf(objs[0]), 8u * i);
  }
  EXPECT_EQ(BlockOf(objs[0]) % 64, 0u);
  void* ninth = TL::New(cls_);
  EXPECT_NE(BlockOf(ninth), BlockOf(objs[0]));
  EXPECT_EQ(Blocks(), blocksBefore_ + 2);
  for (int i = 1; i < 8; ++i) rest_.push_back(TL::New(cls_));  // nothing left to carve
  // Thread slots 0 and 3 write 192 bytes apart, never in the same line.
  char* base = static_cast<char*>(objs[2]);
  *reinterpret_cast<uint64_t*>(base) = 1;
  *reinterpret_cast<uint64_t*>(base + 64 * 3) = 4;
  EXPECT_EQ(*reinterpret_cast<uint64_t*>(base), 1u);

  // One object of a full block back: the next New gives it again.
  TL::Del(cls_, objs[5]);
  EXPECT_EQ(TL::New(cls_), objs[5]);
  // All of a block back: the block goes.
  for (void* o : objs) TL::Del(cls_, o);
  EXPECT_EQ(Blocks(), blocksBefore_ + 1);
  TL::Del(cls_, ninth);
  for (size_t i = rest_.size() - 7; i < rest_.size(); ++i) TL::Del(cls_, rest_[i]);
  rest_.resize(rest_.size() - 7);
  EXPECT_EQ(Blocks(), blocksBefore_);
}

TEST_F(ThreadLocalBlocks, FreedObjectsAreReusedBeforeCarving) {
  std::vector<void*> objs;
  for (int i = 0; i < 8; ++i) objs.push_back(TL::New(cls_));
  TL::Del(cls_, objs[0]);
  TL::Del(cls_, objs[2]);
  std::set<void*> again{TL::New(cls_), TL::New(cls_)};
  EXPECT_EQ(again, (std::set<void*>{objs[0], objs[2]}));
  for (void* o : objs) TL::Del(cls_, o);
  EXPECT_EQ(Blocks(), blocksBefore_);
}

// An object freed by a thread that does not own its block waits for the
// owner: its next New during the run, or the end of the run.
TEST_F(ThreadLocalBlocks, CrossThreadFreesReachTheOwner) {
  mt::SetParallelActive(true);
  std::vector<void*> objs;
  std::thread([&] {
    mt::SetThreadIndex(1);
    for (int i = 0; i < 8; ++i) objs.push_back(TL::New(cls_));
  }).join();
  std::thread([&] {
    mt::SetThreadIndex(2);
    TL::Del(cls_, objs[1]);
    TL::Del(cls_, objs[6]);
  }).join();
  std::thread([&] {
    mt::SetThreadIndex(1);
    std::set<void*> got{TL::New(cls_), TL::New(cls_)};
    EXPECT_EQ(got, (std::set<void*>{objs[1], objs[6]}));
    for (void* o : objs)
      if (o != objs[3]) TL::Del(cls_, o);
  }).join();
  std::thread([&] {
    mt::SetThreadIndex(4);
    TL::Del(cls_, objs[3]);  // the block's last object, freed by another thread
  }).join();
  EXPECT_EQ(Blocks(), blocksBefore_ + 1);
  qor::memory::EndOfParallelRun();
  mt::SetParallelActive(false);
  mt::SetThreadIndex(0);
  EXPECT_EQ(Blocks(), blocksBefore_);
}

TEST(ThreadLocalTemplate, MadeOnceZeroedOnce) {
  static zul::ThreadLocal<uint64_t> counter;
  uint64_t* p = counter.Get();
  ASSERT_NE(p, nullptr);
  const uint32_t T = qor::memory::ThreadMax();
  for (uint32_t t = 0; t < T; ++t) EXPECT_EQ(counter.At(t), 0u) << t;
  counter.Local() = 7;
  counter.At(3) = 9;
  EXPECT_EQ(counter.Get(), p);
  EXPECT_EQ(counter.Local(), 7u);
  EXPECT_EQ(reinterpret_cast<char*>(&counter.At(3)) - reinterpret_cast<char*>(p), 192);
  static zul::ThreadLocal<unsigned char> bytes;
  EXPECT_NE(static_cast<void*>(bytes.Get()), static_cast<void*>(p));
  EXPECT_EQ(bytes.Local(), 0);
}

TEST(ThreadLocalClass, SizesOutsideOneLineAreRefused) {
  EXPECT_EQ(qorzulinitThreadLocal(0, 8, "none", qorzulPoolTEMP), nullptr);
  EXPECT_EQ(qorzulinitThreadLocal(65, 8, "none", qorzulPoolTEMP), nullptr);
  EXPECT_EQ(qorzulinitThreadLocal(8, 8, "none", nullptr), nullptr);
}

}  // namespace

