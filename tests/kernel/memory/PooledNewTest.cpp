// A class with its own operator new and delete on a cell class of "TEMP".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MemoryTestSupport.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/memory/QORZULPageTrailer.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {

struct Pooled {
  QORZUL_DECLARE_POOLED_NEW()
  double values[5];
  int tag = 0;
};

// A derived class that forgot its own operator new.
struct PooledBigger : Pooled {
  // Makes the object larger than Pooled, while the operator new it inherits still serves cells of
  // sizeof(Pooled).
  char more[64];
};

}  // namespace

QORZUL_DEFINE_POOLED_NEW(Pooled, "TEMP")

namespace {

// Call it after a first new Pooled, as both tests here allocate one before the cell class is
// needed.
auto* CellClass() { return static_cast<QORZULNewMetaBloc*>(qorzul_pooled_Pooled.cell); }

TEST(PooledNew, ObjectsLiveInTheirClassCellsOfTheNamedPool) {
  std::vector<Pooled*> objects;
  for (int i = 0; i < 500; ++i) {
    objects.push_back(new Pooled);
    objects.back()->tag = i;
  }
  QORZULNewMetaBloc* cls = CellClass();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->_Pool, qorzulPoolTEMP);
  EXPECT_EQ(cls->_RequestBytes, sizeof(Pooled));
  // Kept as a baseline, because the counters belong to the class and not to this test: after the
  // 500 deletes the difference must be exactly live - 500.
  const uint64_t live = cls->Born() - cls->Killed();
  EXPECT_GE(live, 500u);
  for (Pooled* p : objects) {
    int32_t k;
    uint16_t tag;
    QORZULPageAllocator* a = QORZULPageAllocator::SearchAllocator(p, k, tag);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Pool(), qorzulPoolTEMP);
    EXPECT_EQ(tag, cls->_CellWords);
  }
  // Read back only after all 500 allocations: a cell handed out twice would hold the later index.
  for (int i = 0; i < 500; ++i) EXPECT_EQ(objects[i]->tag, i);
  for (Pooled* p : objects) delete p;
  EXPECT_EQ(cls->Born() - cls->Killed(), live - 500);
  // Placement forms stay usable.
  alignas(Pooled) unsigned char buf[sizeof(Pooled)];
  Pooled* in = new (buf) Pooled;
  in->~Pooled();
}

TEST(PooledNew, ADerivedClassOfAnotherSizeIsRefused) {
  delete new Pooled;  // the cell class exists
  // The error is expected from new itself, so the delete is not reached.
  EXPECT_TRUE(qormemtest::RaisesNullPointer([] { delete new PooledBigger; }));
}

}  // namespace
