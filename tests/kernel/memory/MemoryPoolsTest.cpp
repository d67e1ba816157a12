// The named pools made at load, pools made by callers, and the block strategies.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MemoryTestSupport.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"
#include "kernel/memory/QORZULemoryTesting.h"

namespace {

// Reads exactly four characters, so the name needs no terminating null; a shorter one comes back
// padded, as "AB" gives "AB  " further down.
std::string Name(const QORPEVMEM* p) { return std::string(p->GetName(), 4); }

TEST(MemoryPools, GlobalPoolsAreMadeAtLoadInOrder) {
  std::vector<std::string> names;
  for (QORPEVMEM* p = qor::memory::SessionPoolList(); p; p = p->GetNext()) names.push_back(Name(p));
  // Each pool joins at the head of the list.
  const std::vector<std::string> tail = {"G7XP", "TOPO", "TEMP", "PERM", "GEOM", "D666"};
  // Stops here if the list is too short, since names.end() - 6 would then point before the
  // vector's start. Only the last six are compared: pools made later stand ahead of them.
  ASSERT_GE(names.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()), tail);

  struct Row {
    QORZULemoryPOOL* pool;
    const char* name;
    char provider;
    bool perThread;
  } rows[] = {{qorzulPool666, "D666", 'h', true}, {qorzulPoolGEOM, "GEOM", 'h', true},
              {qorzulPoolPERM, "PERM", 'h', false}, {qorzulPoolTEMP, "TEMP", 'h', true},
              {qorzulPoolTOPO, "TOPO", 'h', true}, {qorzulPoolG7, "G7XP", 'm', true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.pool, nullptr);
    EXPECT_EQ(Name(r.pool), r.name);
    EXPECT_EQ(r.pool->GetStrategy(), QORPEVMEM::Strategy_Page);
    EXPECT_EQ(r.pool->GetChunkSize(), 0x800000u);
    EXPECT_EQ(r.pool->GetProvider(), r.provider);
    EXPECT_EQ(r.pool->HasPerThreadLists(), r.perThread);
    EXPECT_EQ(r.pool->Slots(), r.perThread ? qor::memory::AllocatorSlots() : 1u);
    // Class i serves cells of i + 1 eight-byte words, so class 5 is (5 + 1) * 8 = 48 bytes, hence
    // the name.
    EXPECT_STREQ(r.pool->SizeClass(5)->_Name, "__048");
    EXPECT_EQ(r.pool->SizeClass(5)->_Pool, r.pool);
  }
  // "PERM" keeps its size classes in static storage, with one-word alignment.
  EXPECT_EQ(qorzulPoolPERM->SizeClass(0)->_Static, 1u);
  EXPECT_EQ(qorzulPoolPERM->SizeClass(0)->_AlignWords, 1);
  EXPECT_EQ(qorzulPoolTEMP->SizeClass(0)->_Static, 0u);
  EXPECT_STREQ(QORPEVMEM::StrategyName(44), "Page[Objects same Size]");
}

TEST(MemoryPools, VisuIsMadeOnFirstUse) {
  QORZULNewMetaBloc* cls = nullptr;
  // The first call finds cls null and fills it in; the second finds it set and must leave it
  // alone, so both births land on one class.
  void* p = qorzulnew(cls, 40, 10, "VisuThing", "unused", nullptr);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(Name(cls->_Pool), "VISU");
  QORZULNewMetaBloc* again = cls;
  void* q = qorzulnew(cls, 40, 10, "VisuThing", "unused", nullptr);
  EXPECT_EQ(cls, again);
  qorzuldel(cls, p);
  qorzuldel(cls, q);
  EXPECT_EQ(cls->Born(), 2u);
  EXPECT_EQ(cls->Killed(), 2u);
}

TEST(MemoryPools, CreatedPoolStandsFirstUntilDestroyed) {
  QORPEVMEM* before = qor::memory::SessionPoolList();
  {
    std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("AB");  // short name: not over-read
    EXPECT_EQ(qor::memory::SessionPoolList(), pool.get());
    EXPECT_EQ(Name(pool.get()), "AB  ");
    EXPECT_EQ(pool->GetNext(), before);
    EXPECT_EQ(QORPEVMEM::NewArray(pool.get(), 0), nullptr);
    QORZULNewMetaBloc* c1 = pool->SizeClass(1);
    // 9 bytes round up to two 8-byte words, which is class 1; DelArray gets the same 9 so that the
    // death is counted on that class too.
    void* cell = QORPEVMEM::NewArray(pool.get(), 9);  // the 2-word class
    EXPECT_EQ(c1->Born(), 1u);
    QORPEVMEM::DelArray(pool.get(), 9, cell);
    EXPECT_EQ(c1->Killed(), 1u);

    // Starts as the opposite of the expected answer, so the check proves that the call wrote it.
    bool previous = true;
    QORPEVMEM::AskNoIntermediateDesallocation(pool.get(), true, previous);
    EXPECT_FALSE(previous);
    QORPEVMEM::AskNoIntermediateDesallocation(pool.get(), false, previous);
    EXPECT_TRUE(previous);
  }
  EXPECT_EQ(qor::memory::SessionPoolList(), before);
}

TEST(MemoryPools, ProviderNames) {
  const std::pair<char, const char*> rows[] = {{'h', "HeapAlloc"}, {'m', "malloc"}, {'n', "new"},
                                               {'s', "SysPool"},   {'v', "VirtualAlloc"}, {'q', "???"}};
  for (auto [c, name] : rows) EXPECT_STREQ(QORPEVMEM::ProviderName(c), name);
}

// Pools built while the session's default strategy is 13 or 23.
class StrategyPool : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    // The session strategy is taken over when the pool is made, so it is set just before and put
    // back to pages at once; otherwise pools of later tests would be built with it too.
    qor::memory::testing::SetSessionStrategy(GetParam());
    pool_ = QORPEVMEM::CreatePOOL("STRA");
    qor::memory::testing::SetSessionStrategy(QORPEVMEM::Strategy_Page);
  }
  std::unique_ptr<QORZULemoryPOOL> pool_;
};

TEST_P(StrategyPool, CellsAreCarvedFreedAndReused) {
  ASSERT_EQ(pool_->GetStrategy(), GetParam());
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 4, "Thing", pool_.get());
  ASSERT_NE(cls, nullptr);
  std::vector<void*> cells;
  // Three whole blocks of 4: nothing is left to carve.
  for (int i = 0; i < 12; ++i) {
    cells.push_back(qorzulnew(cls, 24));
    std::memset(cells.back(), 0x11, 24);
  }
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j) EXPECT_NE(cells[i], cells[j]);
  EXPECT_GT(pool_->_WordsHeld.load(), 0);
  qorzuldel(cls, cells[3]);
  if (GetParam() == QORPEVMEM::Strategy_Block) {
    // The freed cell stays in its block, marked, and is handed out next.
    EXPECT_EQ(*static_cast<uint32_t*>(cells[3]), qor::memory::kFreedMarker);
    EXPECT_EQ(qorzulnew(cls, 24), cells[3]);
  } else {
    // No particular address is expected here; the entry is refilled so that the loop below frees
    // 12 live cells and not a stale one.
    cells[3] = qorzulnew(cls, 24);
  }
  // A size other than the class's 24 bytes is refused without counting a birth: 13 born less 1
  // killed leaves 12.
  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { qorzulnew(cls, 16); }));
  EXPECT_EQ(cls->Born() - cls->Killed(), 12u);
  if (GetParam() == QORPEVMEM::Strategy_Synchronous) {
    // Under this strategy, freeing cell by cell is enough to give back all memory.
    for (void* c : cells) qorzuldel(cls, c);
    EXPECT_EQ(pool_->_WordsHeld.load(), 0);
  } else {
    // Bulk release takes every block back at once.
    QORPEVMEM::DeleteAllObjects(pool_.get());
    EXPECT_EQ(pool_->_WordsHeld.load(), 0);
    // Every pointer in cells is dead after the bulk release, but the class stays usable and has to
    // start a new block.
    void* fresh = qorzulnew(cls, 24);
    EXPECT_NE(fresh, nullptr);
    qorzuldel(cls, fresh);
  }
}

TEST_P(StrategyPool, RecycleBinReleasesClassesWithoutLiveCells) {
  QORZULNewMetaBloc* cls = qorzulinit(40, 8, 3, "Recycled", pool_.get());
  void* a = qorzulnew(cls, 40);
  void* b = qorzulnew(cls, 40);
  qorzuldel(cls, a);
  pool_->EmptyPoolRecycleBin();
  const int64_t held = pool_->_WordsHeld.load();
  EXPECT_GT(held, 0);  // b still lives
  qorzuldel(cls, b);
  // This call names no pool and must still reach pool_; with b freed as well, the class has no
  // live cell and the held words drop to 0.
  QORPEVMEM::EmptyRecycleBin();
  EXPECT_EQ(pool_->_WordsHeld.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(BlockAndSynchronous, StrategyPool,
                         ::testing::Values(QORPEVMEM::Strategy_Block, QORPEVMEM::Strategy_Synchronous));

TEST(MemoryPools, PageStrategyPoolRefusesBlockAllocation) {
  // TEMP is a page pool, so the block path must raise the null-pointer error instead of carving a
  // block for it.
  QORZULNewMetaBloc* cls = qorzulPoolTEMP->SizeClass(2);
  EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { QORPEVMEM::allocate(*cls); }));
}

}  // namespace
