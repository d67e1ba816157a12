// The tables around the hash set: flat small table, maps, counters, two words
// per key, names, records.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QORMathematics/QORHashTabZULULongPointers.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULHashNames.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULHashTableSmall.h"
#include "QORMathematics/QORZULHashTableWithAssoc.h"

namespace {

// Multiplying by 16 spaces the keys like aligned addresses: P(3) is 48. P(0) is therefore null.
void* P(uintptr_t v) { return reinterpret_cast<void*>(v * 16); }

// Each stored key must be found again at its own position. This catches a lookup chain left stale
// after an entry was moved or replaced.
void ExpectConsistent(const QORZULHashTableWithAssoc& t) {
  for (int i = 0; i < t.Size(); ++i) EXPECT_EQ(t.LocateItem(t.GetItem(i)), i) << i;
}

TEST(HashTableSmall, FourFlatItemsThenAtLeast101Buckets) {
  QORZULHashTableSmall t;
  for (uintptr_t i = 1; i <= 4; ++i) EXPECT_EQ(t.Insert(P(i)), 1);
  EXPECT_TRUE(t.IsFlat());
  EXPECT_EQ(t.Insert(P(5)), 1);
  EXPECT_FALSE(t.IsFlat());
  // The fifth item ends the flat form, and the items keep their insertion positions through the
  // change.
  EXPECT_EQ(t.GetBucketCount(), 101);
  for (uintptr_t i = 1; i <= 5; ++i) EXPECT_EQ(t[static_cast<int>(i - 1)], P(i));
  for (uintptr_t i = 6; i <= 102; ++i) t.Insert(P(i));
  // 102 items no longer fit the limit of 101 buckets, so the table has grown.
  EXPECT_EQ(t.GetBucketCount(), 211);
  EXPECT_EQ(t.LocateReturnPos(P(50)), 49);
  EXPECT_EQ(t.RemoveReturnPos(P(1)), 0);
  // Removal fills the gap with the last item: P(102) moves from position 101 to 0 and must be
  // found there. Positions are thus not stable across a removal.
  EXPECT_EQ(t[0], P(102));
  EXPECT_EQ(t.LocateReturnPos(P(102)), 0);
}

TEST(HashTableSmall, AcceptsDuplicatesAndRemovesFlat) {
  QORZULHashTableSmall t;
  EXPECT_EQ(t.Insert(nullptr), 0);
  t.Insert(P(1));
  t.Insert(P(1));
  t.Insert(P(2));
  EXPECT_EQ(t.Size(), 3);
  // With P(1), P(1), P(2) stored, the first copy goes and P(2) takes position 0; the second copy
  // stays at 1.
  EXPECT_EQ(t.RemoveReturnPos(P(1)), 0);
  EXPECT_EQ(t[0], P(2));
  EXPECT_EQ(t.LocateReturnPos(P(1)), 1);
  EXPECT_EQ(t.RemoveReturnPos(P(7)), -1);
  QORZULHashTableSmall big(5);
  EXPECT_FALSE(big.IsFlat());
  // A size given to the constructor starts with buckets at once and is not raised to 101.
  EXPECT_EQ(big.GetBucketCount(), 5);
  QORZULHashTableSmall copy(t);
  EXPECT_EQ(copy.Size(), 2);
  EXPECT_EQ(copy[1], P(1));
  for (uintptr_t i = 1; i <= 6; ++i) big.Insert(P(i));
  // Here a flat table of two items takes over a bucketed one of six, so both the form and the
  // contents must be replaced.
  copy = big;
  EXPECT_EQ(copy.Size(), 6);
  EXPECT_EQ(copy.LocateReturnPos(P(6)), 5);
}

TEST(HashTableWithAssoc, MapOperations) {
  QORZULHashTableWithAssoc t;
  EXPECT_EQ(t.Insert(nullptr, P(1)), 0);
  EXPECT_EQ(t.Insert(P(1), P(100)), 1);
  EXPECT_EQ(t.Insert(P(1), P(200)), 0);
  // The refused insertion left the first association in place. InsertReturnPos on a known key
  // below likewise reports its position without changing the value.
  EXPECT_EQ(t.LocateAssoc(P(1)), P(100));
  EXPECT_EQ(t.InsertReturnPos(P(2), P(300)), 1);
  EXPECT_EQ(t.InsertReturnPos(P(1), P(0)), 0);
  EXPECT_EQ(t.InsertReturnPos(nullptr, P(0)), -1);
  void* w = nullptr;
  EXPECT_EQ(t.LocateItem(P(2), &w), 1);
  EXPECT_EQ(w, P(300));
  void* k = nullptr;
  // This lookup takes a hash already computed and gives back both the key and its association.
  EXPECT_EQ(t.KeyLocateItem(QORZULHashTableBase::HashKeyFunction(P(2)), &k, &w), 1);
  EXPECT_EQ(k, P(2));
  EXPECT_EQ(t.SetAssoc(P(2), P(301)), 1);
  EXPECT_EQ(t.SetAssoc(P(9), P(301)), 0);
  t.SetAssoc(7, P(1));  // outside: nothing
  EXPECT_EQ(t.GetItemAndAssoc(1, &w), P(2));
  EXPECT_EQ(w, P(301));
  // Positions 0 and 1 are in use, so 2 is outside and reads as null.
  EXPECT_EQ(t.GetAssoc(2), nullptr);

  t.Insert(P(3), P(400));
  EXPECT_EQ(t.Remove(P(1), w), 1);
  EXPECT_EQ(w, P(100));
  // P(3) was last and fills the place of P(1); its association has to move with it.
  EXPECT_EQ(t.GetItem(0), P(3));
  EXPECT_EQ(t.GetAssoc(0), P(400));
  EXPECT_EQ(t.Remove(P(1)), 0);
  ExpectConsistent(t);

  // The dump returns the keys, ended by a null, while the associations are read from a global
  // array at the same indexes.
  void** keys = QORZULHashTableWithAssocDumpElem(&t, 0);
  EXPECT_EQ(keys[1], P(2));
  EXPECT_EQ(QORZULHashTableWithAssocAsDump[1], P(301));
  EXPECT_EQ(keys[2], nullptr);
}

TEST(HashTableWithAssoc, SetItemKeepsTheKeyReachable) {
  QORZULHashTableWithAssoc t;
  t.Insert(P(1), P(10));
  t.Insert(P(2), P(20));
  // Replacing a key keeps its association, here P(10), and must also refile the entry under the
  // new hash; otherwise P(5) would not be found, or P(1) still would.
  t.SetItem(0, P(5));
  EXPECT_EQ(t.GetItem(0), P(5));
  EXPECT_EQ(t.LocateAssoc(P(5)), P(10));
  EXPECT_EQ(t.LocateItem(P(1)), -1);
  t.SetItem(0, P(2));  // already stored elsewhere: refused
  // A null key is ignored too, as the unchanged position 1 shows.
  t.SetItem(1, nullptr);
  EXPECT_EQ(t.GetItem(0), P(5));
  EXPECT_EQ(t.GetItem(1), P(2));
  ExpectConsistent(t);
}

TEST(HashTableWithAssoc, GrowsCopiesAndAssigns) {
  QORZULHashTableWithAssoc t;
  for (uintptr_t i = 1; i <= 70; ++i) t.Insert(P(i), P(i + 1000));
  EXPECT_EQ(t.GetBucketCount(), 137);
  // P(5) sits at index 4, so the last key P(70) moves there. The copies below must show this order
  // and 69 entries.
  t.Remove(P(5));
  QORZULHashTableWithAssoc copy(t), assigned;
  // An entry put in beforehand makes sure that assignment discards the old contents.
  assigned.Insert(P(1), P(2));
  assigned = t;
  // Emptying the source shows that both copies hold their own storage.
  t.RemoveAll();
  for (const auto* c : {&copy, &assigned}) {
    EXPECT_EQ(c->Size(), 69);
    EXPECT_EQ(c->GetItem(4), P(70));
    EXPECT_EQ(c->LocateAssoc(P(70)), P(1070));
    ExpectConsistent(*c);
  }
}

TEST(HashTableWithCounter, CountsRepeatedKeys) {
  QORZULHashTableWithCounter t;
  EXPECT_EQ(t.InsertReturnPos(nullptr, 1), -1);
  EXPECT_EQ(t.Insert(P(1), 5), 1);
  EXPECT_EQ(t.Insert(P(1), 5), 0);
  // The counter is kept in the association word itself, hence the cast. Inserting again adds one
  // to the stored 5 and ignores the 5 passed the second time.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t.LocateAssoc(P(1))), 6u);

  QORZULCountHashTable* c = new QORZULCountHashTable;
  // Insert returns the position here, not a success flag, so the repeated key gives 0 each time
  // while its count rises to 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->Insert(P(7)), 0);
  EXPECT_EQ(c->Insert(P(8)), 1);
  // An integer argument is a position and a pointer is a key. An unknown key and a position past
  // the end both count as 0.
  EXPECT_EQ(c->GetCount(0), 3u);
  EXPECT_EQ(c->GetCount(P(8)), 1u);
  EXPECT_EQ(c->GetCount(P(9)), 0u);
  EXPECT_EQ(c->GetCount(2), 0u);
  EXPECT_EQ(c->Get(1), P(8));
  delete c;
}

TEST(MapVoidToVoid, Accessors) {
  QORMapVoidToVoid* m = new QORMapVoidToVoid;
  m->Insert(P(1), P(2));
  EXPECT_EQ(m->GetPtr1(0), P(1));
  EXPECT_EQ(m->GetPtr2(0), P(2));
  EXPECT_EQ(m->GetPtr2(m->Size()), nullptr);
  EXPECT_EQ(m->LocatePtr1(P(1)), P(2));
  void* v = nullptr;
  // Locate returns a position, so 0 means found and -1 means missing; testing the result as a
  // boolean would get both wrong.
  EXPECT_EQ(m->Locate(P(1), &v), 0);
  EXPECT_EQ(m->Locate(P(3)), -1);
  // The key changes but its value P(2) stays attached.
  m->SetPtr1(0, P(4));
  EXPECT_EQ(m->LocatePtr1(P(4)), P(2));
  delete m;
}

TEST(HashTableWithDoubleAssoc, OneEntryPerFirstWordAndBucketOrderWalk) {
  QORZULHashTableWithDoubleAssoc t;
  EXPECT_EQ(t.Insert(nullptr, P(1), P(2)), 0);
  EXPECT_EQ(t.Insert(P(1), P(10), P(11)), 1);
  EXPECT_EQ(t.Insert(P(1), P(20), P(21)), 1);
  // Key and first word together identify an entry, so a different second word does not make a new
  // one.
  EXPECT_EQ(t.Insert(P(1), P(10), P(99)), 0);
  void* w2 = nullptr;
  EXPECT_EQ(t.LocateItemAssoc1ReturnBoolean(P(1), P(20), &w2), 1);
  EXPECT_EQ(w2, P(21));
  EXPECT_EQ(t.LocateItemAssoc1ReturnBoolean(P(1), P(30)), 0);
  for (uintptr_t i = 2; i <= 40; ++i) t.Insert(P(i), P(i), nullptr);
  EXPECT_EQ(t.GetBucketCount(), 67);

  std::multiset<std::pair<void*, void*>> walked;
  void *cursor = nullptr, *k, *a1, *a2;
  // A null cursor starts the walk, and Next sets it back to null after the last entry. The
  // multiset makes the check independent of bucket order: 2 entries for P(1) plus 39 others give
  // 41.
  for (t.Next(cursor, k, a1, a2); cursor; t.Next(cursor, k, a1, a2)) walked.insert({k, a1});
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(walked.size(), 41u);
  EXPECT_EQ(walked.count({P(1), P(20)}), 1u);

  QORZULHashTableWithDoubleAssoc empty;
  cursor = P(1);
  cursor = nullptr;
  // On an empty table the first call already leaves the cursor null, so a loop like the one above
  // would not run its body.
  empty.Next(cursor, k, a1, a2);
  EXPECT_EQ(cursor, nullptr);
}

TEST(HashNames, OwnsNameCopies) {
  QORZULHashNames* t = new QORZULHashNames;
  EXPECT_EQ(t->GetBucketCount(), 1031);
  char name[] = "abc";
  // The hash is the sum of the characters: 97 + 98 + 99 = 294.
  EXPECT_EQ(HashKeyQORZULHashNames(name), 294u);
  EXPECT_EQ(t->Insert(name, 7), 1);
  EXPECT_EQ(t->Insert("abc", 8), 0);
  EXPECT_EQ(t->Size(), 1);
  name[0] = 'x';  // the table kept its own copy
  // The starting 99 shows that Locate writes the id in both cases: 7 when found, 0 when not.
  uint64_t id = 99;
  const char* stored = t->Locate("abc", id);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, "abc");
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(t->Locate("xbc", id), nullptr);
  EXPECT_EQ(id, 0u);

  QORZULHashNames copy(*t);
  // Different addresses mean the copy duplicated the text, so it survives the deletion of t below.
  EXPECT_NE(copy.GetName(0), t->GetName(0));
  QORZULHashNames assigned(4);
  assigned.Insert("other", 1);
  assigned = *t;
  delete t;
  EXPECT_STREQ(copy.GetName(0), "abc");
  EXPECT_STREQ(assigned.GetName(0), "abc");
  EXPECT_EQ(assigned.GetId(0), 7u);
}

TEST(HashNames, NullNamesRaise) {
  QORZULHashNames t(8);
  uint64_t id;
  // Null names raise, unlike null keys in the pointer tables above, where Insert returns 0.
  EXPECT_THROW(t.Insert(nullptr, 1), QORMathIntError::ThrowSmartPtr);
  EXPECT_THROW(t.Locate(nullptr, id), QORMathIntError::ThrowSmartPtr);
  EXPECT_THROW(HashKeyQORZULHashDico(nullptr), QORMathIntError::ThrowSmartPtr);
}

TEST(HashDico, ByteOrderAndCallerPointers) {
  char ab[] = "ab", abc[] = "abc", b[] = "b";
  // A text that is the start of another sorts before it.
  EXPECT_EQ(CompareQORZULHashDico(ab, abc), -1);
  EXPECT_EQ(CompareQORZULHashDico(b, abc), 1);
  EXPECT_EQ(CompareQORZULHashDico(abc, abc), 0);
  // As an unsigned byte this is 233, above 'b' at 98; compared as signed it would be negative and
  // sort first.
  char high[] = "\xe9";
  EXPECT_EQ(CompareQORZULHashDico(high, b), 1);  // unsigned bytes

  QORZULHashDico d;
  std::vector<std::string> names;
  // The vector is filled completely before the first insertion: the dictionary works with the
  // caller's pointers, and a growing vector would move its strings.
  for (int i = 0; i < 10; ++i) names.push_back("name" + std::to_string(i));
  for (int i = 0; i < 10; ++i) d.Insert(names[static_cast<size_t>(i)].c_str(), P(static_cast<uintptr_t>(i + 1)));
  EXPECT_EQ(d.Locate("name3"), P(4));
  std::string last = "name9";  // another pointer to an equal text
  EXPECT_EQ(d.Remove(last.data()), 1);
  std::string first = "name0";
  EXPECT_EQ(d.Remove(first.data()), 1);
  // Removing name9 takes the last entry, so name8 is last when name0 goes and fills position 0.
  // Eight entries remain, which makes position 8 the first one outside.
  EXPECT_STREQ(d.GetName(0), "name8");
  for (int i = 0; i < d.Size(); ++i) EXPECT_EQ(d.Locate(d.GetName(i)), d.GetAssoc(i));
  EXPECT_EQ(d.GetName(8), nullptr);
}

TEST(HashTabZULULongPointers, RecordsByKey) {
  // a and a2 are separate records with the same key, 2^32 + 5.
  ZULULongPointers a{0x100000005ull}, a2{0x100000005ull}, b{6};
  QORHashTabZULULongPointers t(HashKeyZULULongPointers, CompareZULULongPointers, 4);
  EXPECT_EQ(t.Insert(&a), 1);
  EXPECT_EQ(t.Insert(&a2), 0);
  EXPECT_EQ(t.Insert(&b), 1);
  // The search goes by key value but returns the stored record, so asking with a2 yields a.
  EXPECT_EQ(t.Locate(&a2), &a);
  // The hash of that key is 5, its low 32 bits.
  EXPECT_EQ(t.KeyLocate(5), &a);
  QORHashTabZULULongPointers copy(t);
  EXPECT_TRUE(copy == t);
  // Remove returns the stored record, not the one passed in. The copy keeps both entries, so the
  // two tables now differ.
  EXPECT_EQ(t.Remove(&a2), &a);
  EXPECT_TRUE(copy != t);
  EXPECT_EQ(t.Size(), 1);
  EXPECT_EQ(copy.Size(), 2);
  EXPECT_THROW(HashKeyZULULongPointers(nullptr), QORMathIntError::ThrowSmartPtr);
  EXPECT_THROW(CompareZULULongPointers(&a, nullptr), QORMathIntError::ThrowSmartPtr);
}

}  // namespace
