/*
 * Pins the behaviour of two pointer hash tables, a dictionary with text keys and a list of
 * strings. The tables store the caller's pointers, so the elements must outlive them, and a lookup
 * takes a probe that the callbacks find equal to the stored element. Insert gives 1 for a new
 * element and 0 for a duplicate, which leaves the stored one in place. Positions count from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORListValQORUnicodeString.h"
#include "QORMathematics/QORSysSimpleHashTable.h"

namespace {

struct Rec {
  int key;
  int payload;
};
// Only the key is hashed and compared, so a probe with another payload still finds the stored
// record.
uint32_t HashRec(void* p) { return static_cast<uint32_t>(static_cast<Rec*>(p)->key); }
int EqualRec(void* x, void* y) { return static_cast<Rec*>(x)->key == static_cast<Rec*>(y)->key; }
// The opposite convention to EqualRec: 0 means a match here. Handing a table the wrong one of the
// two would make different keys look equal.
int CompareRec(void* x, void* y) { return static_cast<Rec*>(x)->key == static_cast<Rec*>(y)->key ? 0 : 1; }

}  // namespace

TEST(QORSysSimpleHashTable, InsertLocateRemoveKeepDenseOrder) {
  std::vector<Rec> recs;
  // Key i * 7 makes dup, with key 14, equal to recs[2]. The vector is filled before any address is
  // taken, since its growth would move the records.
  for (int i = 0; i < 100; ++i) recs.push_back({i * 7, i});
  QORSysSimpleHashTable t(4, HashRec, EqualRec);  // grows well past its first size
  for (Rec& r : recs) EXPECT_EQ(t.Insert(&r), 1);
  Rec dup{14, -1};
  EXPECT_EQ(t.Insert(&dup), 0);
  EXPECT_EQ(t.Insert(nullptr), 0);
  EXPECT_EQ(t.Size(), 100);
  EXPECT_EQ(t.Locate(&dup), &recs[2]);
  EXPECT_EQ(t.Get(1), &recs[0]);
  EXPECT_EQ(t.Get(100), &recs[99]);
  EXPECT_EQ(t.Get(0), nullptr);
  EXPECT_EQ(t.Get(101), nullptr);

  // Removal moves the last element into the hole; everything stays findable.
  EXPECT_EQ(t.Remove(&dup), &recs[2]);
  EXPECT_EQ(t.Remove(&dup), nullptr);
  EXPECT_EQ(t.Get(3), &recs[99]);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(t.Locate(&recs[i]), i == 2 ? nullptr : &recs[i]) << i;
  t.RemoveAll();
  EXPECT_EQ(t.Size(), 0);
  EXPECT_EQ(t.Locate(&recs[5]), nullptr);
}

TEST(QORSysSimpleHashTable, DefaultsHashAndCompareAddresses) {
  int x = 0, y = 0;
  // Without callbacks the address is the identity: x and y are both 0 and still count as two
  // elements.
  QORSysSimpleHashTable t(10, nullptr, nullptr);
  EXPECT_EQ(t.Insert(&x), 1);
  EXPECT_EQ(t.Insert(&x), 0);
  EXPECT_EQ(t.Insert(&y), 1);
  EXPECT_EQ(QORSimpleHashIt(&x), QORSimpleHashIt(&x));
  EXPECT_NE(QORSimpleHashIt(&x), QORSimpleHashIt(&y));
}

TEST(QORHashTable, ZeroComparesEqualAndIteratesInOrder) {
  Rec r1{1, 0}, r2{2, 0}, r3{3, 0}, probe{2, 9};
  QORHashTable t(HashRec, CompareRec, 2);
  EXPECT_EQ(t.Insert(&r1), 1);
  EXPECT_EQ(t.Insert(&r2), 1);
  EXPECT_EQ(t.Insert(&r3), 1);
  EXPECT_EQ(t.Insert(&probe), 0);
  EXPECT_EQ(t.Locate(&probe), &r2);
  EXPECT_EQ(t.KeyLocate(3), &r3);
  EXPECT_EQ(t.KeyLocate(4), nullptr);

  std::vector<void*> seen;
  // Next moves both variables on by itself; -1 and 0 are the start of a walk.
  int bucket = -1, position = 0;
  while (void* e = t.Next(bucket, position)) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<void*>{&r1, &r2, &r3}));
  EXPECT_EQ(t.Next(nullptr), &r1);
  EXPECT_EQ(t.Next(&r3), nullptr);
  QORHashCodeIter it = t.CreateIterator();
  EXPECT_EQ(it.Next(), &r1);
  EXPECT_EQ(t[it], &r1);

  QORHashTable u(HashRec, CompareRec, 8);
  u.Insert(&r3);
  u.Insert(&r1);
  EXPECT_NE(t, u);
  u.Insert(&probe);
  // probe has key 2 and so stands for r2, though its address and payload differ; the table sizes,
  // 2 and 8, play no part.
  EXPECT_EQ(t, u);  // equal elements, any order
  EXPECT_EQ(t.Remove(&probe), &r2);
}

TEST(QORHashDico, TextKeysInInsertionOrder) {
  QORHashDico d;
  int v = 0;
  EXPECT_EQ(d.Insert("CPU", reinterpret_cast<void*>(1)), 1);
  EXPECT_EQ(d.Insert("MEM", &v), 1);
  EXPECT_EQ(d.Insert(QORUnicodeString(L"CPU"), nullptr), 0);
  EXPECT_EQ(d.Locate("CPU"), reinterpret_cast<void*>(1));
  EXPECT_EQ(d.Locate("cpu"), nullptr);
  EXPECT_FALSE(d.Contains("cpu"));
  d.Insert("NULLVAL", nullptr);
  // Locate gives null for a missing key and for a stored null alike; Contains tells them apart.
  EXPECT_TRUE(d.Contains("NULLVAL"));
  EXPECT_EQ(*d.GetKey(2), QORUnicodeString("MEM"));
  EXPECT_EQ(d.Remove("CPU"), reinterpret_cast<void*>(1));
  EXPECT_EQ(*d.GetKey(1), QORUnicodeString("NULLVAL"));  // the last entry filled the hole
  EXPECT_EQ(d.Locate("MEM"), &v);
  EXPECT_EQ(d.GetKey(3), nullptr);
  d.Replace("MEM", nullptr);
  EXPECT_EQ(d.Locate("MEM"), nullptr);
  EXPECT_EQ(d.Size(), 2);
}

TEST(QORListValQORUnicodeString, CopiesInOneBasedPositions) {
  QORListValQORUnicodeString l;
  QORUnicodeString s("b");
  l.Append(s);
  s = "changed";
  l.Append("a");
  // Position 3 is one past the two strings present, so this insertion appends.
  l.InsertAt(3, "c");
  EXPECT_EQ(l[1], QORUnicodeString("b"));
  EXPECT_EQ(l.Locate("c"), 3);
  l.QuickSort();
  EXPECT_EQ(l[1], QORUnicodeString("a"));
  // Sorted, the list is a, b, c: b leaves from position 2, which is the result, and position 3 no
  // longer exists.
  EXPECT_EQ(l.RemoveValue("b"), 2);
  EXPECT_EQ(l.Size(), 2);
  EXPECT_DEATH(l[3], "iPos > 0 && iPos <= _Size");
}
