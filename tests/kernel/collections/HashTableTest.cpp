// The kernel's chained hash set: bucket counts, dense positions, removal by
// moving the last entry, growth, copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULemory.h"

namespace {

// The factor 16 keeps the values distinct and, from 1 on, non-null: P(1) is 0x10. They point to no
// object, so HashInt and CompareInt must not be used on them.
void* P(uintptr_t v) { return reinterpret_cast<void*>(v * 16); }

// Items are ints compared by value, so two pointers may name one item.
unsigned int HashInt(void* p) { return static_cast<unsigned int>(*static_cast<int*>(p)) % 7; }
int CompareInt(void* a, void* b) { return *static_cast<int*>(a) == *static_cast<int*>(b) ? 0 : 1; }

// Every position is found again through its chain.
void ExpectConsistent(const QORZULHashTableBase& t) {
  for (int i = 0; i < t.Size(); ++i) {
    ASSERT_NE(t.Get(i), nullptr);
    // One call reads the dense array, the other has to go from the item through its chain, so a
    // link left stale by a removal or a growth shows up as a different position.
    EXPECT_EQ(t.LocateReturnPos(t.Get(i)), i);
  }
  EXPECT_EQ(t.Get(t.Size()), nullptr);
  EXPECT_EQ(t.Get(-1), nullptr);
}

TEST(HashTableBase, UpToNiceModulo) {
  // From 2 on, each expected value is the smallest prime not below the request, such as 8 to 11.
  // The requests 62 and 134 are twice 31 and 67, the doublings met in growth.
  const std::pair<int, int> cases[] = {{0, 0},   {-5, 0},    {1, 1},     {2, 2},     {4, 5},
                                       {7, 7},   {8, 11},    {9, 11},    {32, 37},   {100, 101},
                                       {1000, 1009}, {1024, 1031}, {62, 67}, {134, 137}};
  for (auto [m, v] : cases) EXPECT_EQ(QORZULHashTableBase::UpToNiceModulo(m), v) << m;
}

TEST(HashTableBase, RequestedSizeChoosesInlineOrHeap) {
  for (int size : {0, 31, -4}) {
    QORZULHashTable t(size);
    EXPECT_EQ(t.GetBucketCount(), 31);
    EXPECT_TRUE(t.IsOnInlineBlock());
  }
  QORZULHashTable big(32);
  EXPECT_EQ(big.GetBucketCount(), 37);
  EXPECT_FALSE(big.IsOnInlineBlock());
  QORZULHashTableTiny tiny;
  EXPECT_EQ(tiny.GetBucketCount(), 3);
}

TEST(HashTableBase, TagsAreCreationSerials) {
  QORZULHashTable a, b;
  EXPECT_EQ(b.GetTag(), a.GetTag() + 1);
}

TEST(HashTableBase, GrowthDoublesToNiceCountsAndKeepsPositions) {
  QORZULHashTable t;
  std::vector<int> seen;
  // 31 items fill the 31 buckets without growth; the 32nd doubles the count to 62, which rounds up
  // to 67.
  for (uintptr_t i = 1; i <= 31; ++i) ASSERT_EQ(t.Insert(P(i)), 1);
  std::vector<void*> before(t.begin(), t.end());
  EXPECT_TRUE(t.IsOnInlineBlock());
  ASSERT_EQ(t.Insert(P(32)), 1);
  EXPECT_EQ(t.GetBucketCount(), 67);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(t[i], before[static_cast<size_t>(i)]);
  // The 68th item finds 67 buckets full, and 134 rounds up to 137.
  for (uintptr_t i = 33; i <= 68; ++i) t.Insert(P(i));
  EXPECT_EQ(t.GetBucketCount(), 137);
  ExpectConsistent(t);

  QORZULHashTableTiny tiny;
  // 3 buckets become 7 at the fourth item (6 rounded up) and 17 at the eighth (14 rounded up).
  for (uintptr_t i = 1; i <= 8; ++i) tiny.Insert(P(i));
  EXPECT_EQ(tiny.GetBucketCount(), 17);
  ExpectConsistent(tiny);
}

// The counters are global, so callers compare a reading before with one after.
uint64_t RawBlocksBooked() {
  uint64_t outstanding, booked, bytes, measuredBooked, measuredCleared;
  QORPEVMEMStats_GetQORZULemBook(&outstanding, &booked, &bytes, &measuredBooked, &measuredCleared);
  return booked;
}

TEST(HashTableBase, NoBlockUntilTheInlineBucketsAreFull) {
  const uint64_t before = RawBlocksBooked();
  QORZULHashTable t;
  for (uintptr_t i = 1; i <= 31; ++i) t.Insert(P(i));
  EXPECT_EQ(RawBlocksBooked(), before);
  t.Insert(P(32));
  EXPECT_EQ(RawBlocksBooked(), before + 1);
}

TEST(HashTableBase, PresentItemInFullTableStillGrowsTheTable) {
  QORZULHashTableTiny t;
  for (uintptr_t i = 1; i <= 3; ++i) t.Insert(P(i));
  // Room is made before a duplicate is ruled out: with 3 items in 3 buckets, inserting P(2) again
  // returns 0 yet leaves 7 buckets.
  EXPECT_EQ(t.Insert(P(2)), 0);
  EXPECT_EQ(t.GetBucketCount(), 7);
  EXPECT_EQ(t.Size(), 3);
  EXPECT_EQ(t.Insert(nullptr), 0);
}

TEST(HashTableBase, RemovalMovesTheLastItemIntoTheHole) {
  QORZULHashTable t;
  t.Insert(P(1));
  t.Insert(P(2));
  t.Insert(P(3));
  // The last item, P(3), moves from position 2 to 0 while P(2) keeps position 1, so positions stay
  // dense but insertion order is lost.
  EXPECT_EQ(t.RemoveReturnPos(P(1)), 0);
  EXPECT_EQ(t[0], P(3));
  EXPECT_EQ(t[1], P(2));
  EXPECT_EQ(t.RemoveReturnPos(P(1)), -1);
  EXPECT_EQ(t.Remove(nullptr), 0);
  ExpectConsistent(t);

  // Here the hole is the last entry itself; the second Insert returning 1 shows that the chain was
  // emptied too.
  QORZULHashTable one;
  one.Insert(P(9));
  EXPECT_EQ(one.RemoveReturnPos(P(9)), 0);
  EXPECT_EQ(one.Size(), 0);
  EXPECT_EQ(one.Insert(P(9)), 1);
}

TEST(HashTableBase, RemovingByAnEqualPointerKeepsTheOthers) {
  int v[6] = {10, 11, 17, 24, 12, 31};  // 10, 17, 24 and 31 share a bucket
  QORZULHashTable t(0, HashInt, CompareInt);
  for (int& x : v) ASSERT_EQ(t.Insert(&x), 1);
  // These ints live outside v, so they are found by value. Removing 31 takes the last position;
  // removing 10 then moves 12, the new last item, from position 4 to 0.
  int last = 31, first = 10;
  EXPECT_EQ(t.Remove(&last), 1);
  EXPECT_EQ(t.RemoveReturnPos(&first), 0);
  EXPECT_EQ(t[0], &v[4]);
  EXPECT_EQ(t.Size(), 4);
  ExpectConsistent(t);
}

TEST(HashTableBase, LookupsAndWalks) {
  QORZULHashTable t;
  EXPECT_EQ(t.Next(nullptr), nullptr);
  EXPECT_EQ(t.Locate(P(1)), nullptr);
  t.Insert(P(1));
  t.Insert(P(2));
  void** e = t.Locate(P(2));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e, P(2));
  EXPECT_EQ(t.KeyLocate(QORZULHashTableBase::HashKeyFunction(P(2))), P(2));
  EXPECT_EQ(t.Next(nullptr), P(1));
  EXPECT_EQ(t.Next(P(1)), P(2));
  EXPECT_EQ(t.Next(P(2)), nullptr);
  int bucket = 0, pos = 0;
  std::vector<void*> walked;
  while (void* item = t.Next(bucket, pos)) walked.push_back(item);
  EXPECT_EQ(walked, (std::vector<void*>{P(1), P(2)}));
  EXPECT_EQ(pos, 2);

  void** dump = QORZULHashTableDumpElem(&t, 1);
  EXPECT_EQ(dump[0], P(2));
  EXPECT_EQ(dump[1], nullptr);
  QORZULHashTableDumpElem(&t, 0x7fffffff);
  EXPECT_EQ(QORZULHashTableDumpElem(nullptr, 0)[0], nullptr);
}

TEST(HashTableBase, RandomOperationsMatchAModel) {
  std::mt19937 rng(7);
  std::vector<int> values(200);
  for (int i = 0; i < 200; ++i) values[static_cast<size_t>(i)] = i;
  // 200 distinct values share seven hash codes, so a chain can grow to 29 entries and removals
  // often hit the middle of one.
  QORZULHashTableTiny t(0, HashInt, CompareInt);
  std::vector<int*> model;  // positions as the table must keep them
  for (int step = 0; step < 5000; ++step) {
    int* v = &values[rng() % values.size()];
    auto it = std::find(model.begin(), model.end(), v);
    if (rng() % 3) {
      EXPECT_EQ(t.Insert(v), it == model.end() ? 1 : 0);
      if (it == model.end()) model.push_back(v);
    } else {
      const int pos = t.RemoveReturnPos(v);
      if (it == model.end()) {
        EXPECT_EQ(pos, -1);
      } else {
        // The position must be read before the model changes. Copying the last entry over the
        // removed one and popping mirrors the table's own move.
        EXPECT_EQ(pos, it - model.begin());
        *it = model.back();
        model.pop_back();
      }
    }
  }
  ASSERT_EQ(t.Size(), static_cast<int>(model.size()));
  for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(t[static_cast<int>(i)], model[i]);
  ExpectConsistent(t);
}

TEST(HashTableBase, CopiesOwnTheirBlocks) {
  QORZULHashTable heap;
  for (uintptr_t i = 1; i <= 40; ++i) heap.Insert(P(i));
  // The removal moves P(40) to position 2, so the copies start from a table whose insertion order
  // has been disturbed.
  heap.Remove(P(3));
  QORZULHashTable small;
  small.Insert(P(99));

  QORZULHashTable copy(heap);
  EXPECT_NE(copy.GetTag(), heap.GetTag());
  heap.Remove(P(1));
  EXPECT_EQ(copy.Size(), 39);
  ExpectConsistent(copy);

  QORZULHashTable inl(small);
  EXPECT_TRUE(inl.IsOnInlineBlock());
  EXPECT_EQ(inl[0], P(99));

  // Inline to heap here, heap back to inline below: an assignment has to take on the source's kind
  // of block as well as its items.
  inl = copy;
  EXPECT_EQ(inl.Size(), 39);
  for (int i = 0; i < 39; ++i) EXPECT_EQ(inl[i], copy[i]);
  ExpectConsistent(inl);
  copy = small;
  EXPECT_TRUE(copy.IsOnInlineBlock());
  EXPECT_EQ(copy.Size(), 1);
  ExpectConsistent(copy);
  QORZULHashTable& same = copy;
  copy = same;
  EXPECT_EQ(copy.Size(), 1);
}

TEST(HashTableBase, RemoveAllKeepsTheBlock) {
  QORZULHashTable t;
  for (uintptr_t i = 1; i <= 40; ++i) t.Insert(P(i));
  t.RemoveAll();
  EXPECT_EQ(t.Size(), 0);
  EXPECT_EQ(t.GetBucketCount(), 67);
  EXPECT_EQ(t.Insert(P(1)), 1);
}

TEST(TagHashTable, TagsInTheItemWord) {
  QORZULTagHashTable* t = new QORZULTagHashTable(HashKeyTag, CompareTag);
  // The item word holds the tag itself, so 0 plays the part of null: Insert refuses it and Get
  // past the end returns it.
  EXPECT_EQ(t->Insert(0u), 0);
  EXPECT_EQ(t->Insert(42u), 1);
  EXPECT_EQ(t->Insert(42u), 0);
  EXPECT_EQ(t->Insert(7u), 1);
  EXPECT_EQ(t->Get(1), 7u);
  EXPECT_EQ(t->Get(2), 0u);
  EXPECT_EQ(t->KeyLocate(42), 42u);
  EXPECT_NE(t->Locate(7u), nullptr);
  EXPECT_EQ(t->Remove(42u), 1);
  EXPECT_EQ(t->Get(0), 7u);
  delete t;
}

}  // namespace
