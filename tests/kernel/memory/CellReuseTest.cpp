// Reuse of freed cells on the common road of qorzulnew: the free list of the
// first partially free page, checked before it is followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MemoryTestSupport.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULSmallBlock.h"

namespace {

using namespace qor::memory;

class CellReuse : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = QORPEVMEM::CreatePOOL("ASPD");
    cls_ = qorzulinit(24, 8, 3, "ReuseCell24", pool_.get());
  }
  QORZULPoolRecord& Record() const { return cls_->_Records[0]; }
  // A full page of 170 cells plus one on the next page: the carve pointer is
  // then on the second page.
  std::vector<void*> FillAPage() {
    std::vector<void*> cells;
    for (int i = 0; i < 171; ++i) cells.push_back(qorzulnew(cls_, 24));
    return cells;
  }
  std::unique_ptr<QORZULemoryPOOL> pool_;
  QORZULNewMetaBloc* cls_ = nullptr;
};

// Cells freed in any order come back last freed first, from one page until
// its free list ends; the page then leaves the partially free list, and the
// counts of the page and the class follow every step.
TEST_F(CellReuse, FreedCellsComeBackLastFreedFirst) {
  std::vector<void*> cells = FillAPage();
  void* onNextPage = cells.back();
  cells.pop_back();
  char* page = PageOf(cells.front());
  // Use up the second page's carve so every request pops a free list.
  std::vector<void*> rest;
  while (Record()._Carve) rest.push_back(qorzulnew(cls_, 24));
  const uint64_t live = cls_->Born() - cls_->Killed();

  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::vector<void*> freed(cells.begin(), cells.begin() + 120);
    std::shuffle(freed.begin(), freed.end(), std::mt19937(seed));
    for (void* c : freed) qorzuldel(cls_, c);
    EXPECT_EQ(Record()._Partial, page);
    EXPECT_EQ(CellsInUse(LoadW0(page)), 50u);
    EXPECT_EQ(cls_->Born() - cls_->Killed(), live - 120);
    for (size_t i = freed.size(); i-- > 0;) {
      void* c = qorzulnew(cls_, 24);
      ASSERT_EQ(c, freed[i]);
      EXPECT_EQ(*static_cast<uint32_t*>(c), 0xFACADE17u);  // the marker stays until the caller writes
      std::memset(c, 0x5A, 24);
    }
    EXPECT_EQ(Record()._Partial, nullptr);
    EXPECT_EQ(FreeHead(W1(page)), kNoFreeCell);
    EXPECT_EQ(CellsInUse(LoadW0(page)), 170u);
    EXPECT_EQ(cls_->Born() - cls_->Killed(), live);
  }
  for (void* c : cells) qorzuldel(cls_, c);
  for (void* c : rest) qorzuldel(cls_, c);
  qorzuldel(cls_, onNextPage);
  EXPECT_EQ(cls_->Born(), cls_->Killed());
  EXPECT_EQ(pool_->_Allocators[0]._Count, 0u);
}

// A damaged trailer or free link on the partially free page is reported as
// corrupted memory and raises the null-pointer error: no cell is handed out
// and no birth is lost or made up once the damage is mended.
TEST_F(CellReuse, DamagedFreeListIsReportedNotFollowed) {
  std::vector<void*> cells = FillAPage();
  while (Record()._Carve) cells.push_back(qorzulnew(cls_, 24));
  char* page = PageOf(cells.front());
  qorzuldel(cls_, cells[5]);
  qorzuldel(cls_, cells[6]);  // the head; its link leads to cells[5]
  ASSERT_EQ(Record()._Partial, page);
  char* head = static_cast<char*>(cells[6]);
  const uint64_t w0 = LoadW0(page), w1 = W1(page);
  uint16_t link;
  std::memcpy(&link, head + 4, 2);

  const struct {
    const char* what;
    uint64_t w0, w1;
    uint16_t link;
  } bad[] = {
      {"free offset not on a word", w0, WithFreeHead(w1, 4001), link},
      {"free offset in the trailer", w0, WithFreeHead(w1, 4080), link},
      {"cell runs into the trailer", w0, WithFreeHead(w1, 4064), link},
      {"every cell in use", (w0 & ~uint64_t(0xFFFF)) | 510, w1, link},
      {"next offset not on a word", w0, w1, 4003},
      {"next offset in the trailer", w0, w1, 4080},
  };
  for (const auto& t : bad) {
    SCOPED_TRACE(t.what);
    StoreW0(page, t.w0);
    W1(page) = t.w1;
    std::memcpy(head + 4, &t.link, 2);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(qormemtest::RaisesNullPointer([&] { qorzulnew(cls_, 24); }));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Corrupted Memory"), std::string::npos);
    StoreW0(page, w0);
    W1(page) = w1;
    std::memcpy(head + 4, &link, 2);
  }
  // The refused requests were counted as births, as a request that raises
  // after its count always was: give them back in the counts only.
  const uint64_t refused = std::size(bad);
  EXPECT_EQ(qorzulnew(cls_, 24), cells[6]);
  EXPECT_EQ(qorzulnew(cls_, 24), cells[5]);
  EXPECT_EQ(cls_->Born() - cls_->Killed(), cells.size() + refused);
  for (void* c : cells) qorzuldel(cls_, c);
  cls_->_KilledBase.fetch_add(refused);
  EXPECT_EQ(cls_->Born(), cls_->Killed());
  EXPECT_EQ(pool_->_Allocators[0]._Count, 0u);
}

}  // namespace
