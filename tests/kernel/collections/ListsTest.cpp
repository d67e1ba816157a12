// Pointer lists of both families, raw collections of unsigned values and the
// ordered map.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORListPtrZULVoid.h"
#include "QORMathematics/QORRawCollQORULONGPTR.h"
#include "QORMathematics/QORZULMapQORULONGPTR.h"
#include "QORMathematics/QORZULPointerPList.h"

namespace {

void* P(uintptr_t v) { return reinterpret_cast<void*>(v * 16); }

// Positions run from 1 to Size(), so the loop starts at 1; position 0 would stop the process.
template <class L>
std::vector<void*> Items(const L& l) {
  std::vector<void*> v;
  for (int i = 1; i <= l.Size(); ++i) v.push_back(l[i]);
  return v;
}

TEST(PointerPList, InlineSlotsThenDoublingHeapArray) {
  QORListPtrZULVoidP l;
  EXPECT_EQ(l.Capacity(), 10);
  for (uintptr_t i = 1; i <= 10; ++i) l.Append(P(i));
  EXPECT_EQ(l.Capacity(), 10);
  // The 11th item leaves the ten inline slots for a heap array of 20, and the 21st doubles it to
  // 40.
  l.Append(P(11));
  EXPECT_EQ(l.Capacity(), 20);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(l[i], P(static_cast<uintptr_t>(i)));
  for (uintptr_t i = 12; i <= 21; ++i) l.Append(P(i));
  EXPECT_EQ(l.Capacity(), 40);
  l.RemoveAll(QORCollec::KeepAllocation);
  EXPECT_EQ(l.Capacity(), 40);
  l.RemoveAll(QORCollec::ReleaseAllocation);
  EXPECT_EQ(l.Capacity(), 10);
  EXPECT_EQ(l.Size(), 0);

  // A requested size is taken exactly, with no rounding, and the array form counts its null
  // entries as items.
  QORListPtrZULVoidP big(25);
  EXPECT_EQ(big.Capacity(), 25);
  void* arr[12] = {};
  QORListPtrZULVoidP fromArray(arr, 12);
  EXPECT_EQ(fromArray.Capacity(), 12);
  EXPECT_EQ(fromArray.Size(), 12);
}

TEST(PointerPList, InsertLocateAndRemove) {
  QORListPtrZULVoidP l;
  l.InsertAt(1, P(2));
  l.InsertAt(1, P(1));
  l.InsertAt(3, P(3));  // size + 1 appends
  EXPECT_EQ(Items(l), (std::vector<void*>{P(1), P(2), P(3)}));
  l.Append(P(1));
  EXPECT_EQ(l.Locate(P(1)), 1);
  EXPECT_EQ(l.Locate(P(1), 2), 4);
  // A start past the end finds nothing, while one below 1 searches from the beginning.
  EXPECT_EQ(l.Locate(P(1), 9), 0);
  EXPECT_EQ(l.Locate(P(1), -3), 1);
  EXPECT_EQ(l.NbOccur(P(1)), 2);
  EXPECT_EQ(l.RemoveValue(P(1)), 1);
  EXPECT_EQ(l.RemoveValue(P(9)), 0);
  EXPECT_EQ(Items(l), (std::vector<void*>{P(2), P(3), P(1)}));
  l.RemovePosition(2);
  l.Swap(1, 2);
  EXPECT_EQ(Items(l), (std::vector<void*>{P(1), P(2)}));

  QORListPtrZULVoidP full;
  for (uintptr_t i = 1; i <= 10; ++i) full.Append(P(i));
  // The insertion has to grow the full array and shift positions 5 to 10 up by one, so P(10) ends
  // at 11.
  full.InsertAt(5, P(99));
  EXPECT_EQ(full.Capacity(), 20);
  EXPECT_EQ(full[5], P(99));
  EXPECT_EQ(full[11], P(10));
}

TEST(PointerPList, RemovalsThatScan) {
  QORListPtrZULVoidP l, removed;
  for (uintptr_t v : {1, 2, 1, 3, 2}) l.Append(P(v));
  // First occurrences stay in order, and the later ones, P(1) at position 3 and P(2) at 5, are
  // handed back in the order met.
  EXPECT_EQ(l.RemoveDuplicates(&removed), 2);
  EXPECT_EQ(Items(l), (std::vector<void*>{P(1), P(2), P(3)}));
  EXPECT_EQ(Items(removed), (std::vector<void*>{P(1), P(2)}));

  QORListPtrZULVoidP n;
  for (void* v : {P(1), (void*)nullptr, P(2), (void*)nullptr, (void*)nullptr, P(1)}) n.Append(v);
  EXPECT_EQ(n.RemoveDuplicates(), 3);  // null counts as a value too
  EXPECT_EQ(n.RemoveNulls(), 1);
  EXPECT_EQ(Items(n), (std::vector<void*>{P(1), P(2)}));

  QORListPtrZULVoidP a, two;
  for (uintptr_t v : {1, 2, 1}) a.Append(P(v));
  two.Append(P(1));
  two.Append(P(1));
  EXPECT_EQ(a.Remove(two), 2);
  EXPECT_EQ(Items(a), (std::vector<void*>{P(2)}));

  QORListPtrZULVoidP self;
  for (uintptr_t i = 1; i <= 15; ++i) self.Append(P(i));
  // The argument is the list that is being emptied, yet all 15 items must be counted; capacity 10
  // shows that the heap array was given up too.
  EXPECT_EQ(self.Remove(self), 15);
  EXPECT_EQ(self.Size(), 0);
  EXPECT_EQ(self.Capacity(), 10);
}

TEST(PointerPList, SizeCopiesAndComparisons) {
  QORListPtrZULVoidP l;
  for (uintptr_t i = 1; i <= 3; ++i) l.Append(P(i));
  // Size grows to exactly 15, not to the doubled 20, and fills the new positions with null;
  // cutting to 2 later keeps the 15 slots.
  l.Size(15);
  EXPECT_EQ(l.Size(), 15);
  EXPECT_EQ(l.Capacity(), 15);
  for (int i = 4; i <= 15; ++i) EXPECT_EQ(l[i], nullptr);
  l.Size(2);
  EXPECT_EQ(Items(l), (std::vector<void*>{P(1), P(2)}));

  QORListPtrZULVoidP big;
  for (uintptr_t i = 1; i <= 12; ++i) big.Append(P(i));
  QORListPtrZULVoidP copy(big);
  EXPECT_EQ(copy.Capacity(), 12);
  EXPECT_TRUE(copy == big);
  l = big;  // fits in the 15 slots it has
  EXPECT_EQ(l.Capacity(), 15);
  EXPECT_EQ(Items(l), Items(big));
  QORListPtrZULVoidP small;
  small = big;
  EXPECT_EQ(small.Capacity(), 12);
  // Appending a list makes room for exactly 12 + 12 items, where doubling 15 would give 30.
  l.Append(big);
  EXPECT_EQ(l.Size(), 24);
  EXPECT_EQ(l.Capacity(), 24);
  // Appending a list to itself must read the 24 old items even though they no longer fit the
  // array; position 25 then repeats the first.
  l.Append(l);
  EXPECT_EQ(l.Size(), 48);
  EXPECT_EQ(l[25], P(1));
  EXPECT_TRUE(l != big);

  int calls = 0;
  // Without a capture the lambda converts to a plain function pointer, so the call count is
  // reached through a static pointer. It refers to a local, so cmp may run only within this test.
  static int* counter;
  counter = &calls;
  auto cmp = [](void* a, void* b) -> int {
    ++*counter;
    return a < b ? -1 : a > b ? 1 : 0;
  };
  QORListPtrZULVoidP one, pair;
  one.Append(P(1));
  pair.Append(P(1));
  pair.Append(P(2));
  // Sizes decide first: one item against two gives -1 without a single call to cmp. With equal
  // sizes the first differing pair decides, here P(3) against P(2).
  EXPECT_EQ(QORListPtrZULVoidP::Compare(one, pair, cmp), -1);
  EXPECT_EQ(calls, 0);
  one.Append(P(3));
  EXPECT_EQ(QORListPtrZULVoidP::Compare(one, pair, cmp), 1);

  QORListPtrZULVoidP s;
  for (uintptr_t v : {3, 1, 2}) s.Append(P(v));
  s.QuickSort(cmp);
  EXPECT_EQ(Items(s), (std::vector<void*>{P(1), P(2), P(3)}));
  void* out[5] = {};
  s.FillArray(out, 2);
  EXPECT_EQ(out[1], P(2));
  EXPECT_EQ(out[2], nullptr);

  QORListPtrZULVoidP inter;
  QORListPtrZULVoidP::Intersection(pair, s, inter);
  EXPECT_EQ(Items(inter), (std::vector<void*>{P(1), P(2)}));
  // The result list is not cleared, so the two new matches join the two already there.
  QORListPtrZULVoidP::Intersection(pair, pair, inter);
  EXPECT_EQ(inter.Size(), 4);
}

TEST(PointerPList, BadPositionsStopTheProcess) {
  const std::string plist = R"(Mathematics\YN000MAT.m\src\QORZULPointerPList)";
  struct Case {
    const char* op;
    std::string text;
  } cases[] = {
      {"index", "iPos > 0 && iPos <= _Size, file QORZULPointerPList, line 22"},
      {"index_const", "iPos > 0 && iPos <= _Size, file QORZULPointerPList, line 22"},
      {"insert0", "iPos >= 1 && iPos <= _Size+1, file " + plist + ", line 5"},
      {"insert_past", "iPos >= 1 && iPos <= _Size+1, file " + plist + ", line 5"},
      {"remove", "iPos > 0 && iPos <= _Size, file " + plist + ", line 5"},
      {"swap", "iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size, file " + plist + ", line 5"},
      {"trd_index", "iPos > 0 && iPos <= _Size, file ListPOfQORTrd, line 12"},
      {"trd_insert", "iPos >= 1 && iPos <= _Size+1, file ListPOfQORTrd, line 3"},
      {"measures_index",
       R"(iPos > 0 && iPos <= _Size, file Mathematics\ProtectedInterfaces\QORListOfQORPEVreport_Measures, line 23)"},
      {"cockpit_index",
       R"(iPos > 0 && iPos <= _Size, file Mathematics\ProtectedInterfaces\QORListOfQORZULCockpit, line 24)"},
  };
  for (const Case& c : cases) {
    // Each bad position aborts, so it has to run in a child process; the parent then checks the
    // signal and the message.
    auto r = qortest::RunHost("plist_bad_position", {c.op});
    EXPECT_EQ(r.signal, SIGABRT) << c.op;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << c.op << ": " << r.err;
  }
}

TEST(RawPtrList, ForwardsToTheHostCollection) {
  QORListPtrQORMathPoint l;
  auto* a = reinterpret_cast<QORMathPoint*>(P(1));
  auto* b = reinterpret_cast<QORMathPoint*>(P(2));
  l.Append(a);
  l.Append(b);
  l.Append(a);
  EXPECT_EQ(l[3], a);
  l[3] = b;
  EXPECT_EQ(l.NbOccur(b), 2);
  EXPECT_EQ(l.RemoveDuplicates(), 1);
  l.Size(4);
  EXPECT_EQ(l[4], nullptr);
  EXPECT_EQ(l.RemoveNulls(), 2);
  QORListPtrQORMathPoint copy(l);
  EXPECT_TRUE(copy == l);
  copy.InsertAt(1, b);
  EXPECT_TRUE(copy != l);
  EXPECT_EQ(copy.Locate(a), 2);
  QORListPtrZULVoid v;
  v.Append(nullptr);
  EXPECT_EQ(v.Size(), 1);
}

TEST(RawCollUnsigned, GrowthAndEdits) {
  QORRawCollQORULONGPTR c;
  std::vector<int> caps;
  for (uint64_t i = 1; i <= 5; ++i) {
    c.Append(i);
    caps.push_back(c.Capacity());
  }
  // Without inline slots the capacity goes to 1 at the first item, then doubles whenever the array
  // is full.
  EXPECT_EQ(caps, (std::vector<int>{1, 2, 4, 4, 8}));
  QORRawCollQORULONGPTR e;
  e.InsertAt(1, 7);
  EXPECT_EQ(e[1], 7u);

  QORRawCollQORULONG32 n;
  for (uint32_t v : {0u, 5u, 0u, 7u}) n.Append(v);
  // Zero is the null of these collections, so 5 moves up to position 1.
  EXPECT_EQ(n.RemoveNulls(), 2);
  EXPECT_EQ(n.Size(), 2);
  EXPECT_EQ(n[1], 5u);

  QORRawCollQORULONG32 f;
  f.Size(3, 9);
  EXPECT_EQ(f.Size(), 3);
  EXPECT_EQ(f[3], 9u);
  f.Size(1, 0);
  EXPECT_EQ(f.Size(), 1);
  f.Size(4);
  EXPECT_EQ(f.Size(), 4);

  QORRawCollQORULONGPTR d, removed;
  for (uint64_t v : {1, 2, 1, 3, 2}) d.Append(v);
  EXPECT_EQ(d.RemoveDuplicates(&removed), 2);
  EXPECT_EQ(d.Size(), 3);
  EXPECT_EQ(removed[1], 1u);
  EXPECT_EQ(removed[2], 2u);
  EXPECT_EQ(d.Remove(d), 3);
  EXPECT_EQ(d.Capacity(), 0);

  QORRawCollQORULONGPTR big;
  for (uint64_t i = 1; i <= 3; ++i) big.Append(i);
  QORRawCollQORULONGPTR copy(big), assigned;
  // A copy takes just the 3 slots it needs, although its source grew to 4.
  EXPECT_EQ(copy.Capacity(), 3);
  assigned = big;
  EXPECT_TRUE(assigned == big);
  assigned.Append(assigned);
  EXPECT_EQ(assigned.Size(), 6);
  EXPECT_EQ(assigned[4], 1u);
}

TEST(RawCollUnsigned, OrderIsUnsigned) {
  const uint64_t half = 1ull << 63;
  // half + 1 has the top bit set: read as signed it would be negative and sort before 0.
  uint64_t vals[] = {half + 1, 0, 1ull << 62, 5};
  QORRawCollQORULONGPTR c(vals, 4);
  c.QuickSort();
  EXPECT_EQ(c[1], 0u);
  EXPECT_EQ(c[2], 5u);
  EXPECT_EQ(c[3], 1ull << 62);
  EXPECT_EQ(c[4], half + 1);

  auto make = [](std::initializer_list<uint32_t> v) {
    QORRawCollQORULONG32 c;
    for (uint32_t x : v) c.Append(x);
    return c;
  };
  EXPECT_EQ(QORRawCollQORULONG32::Compare(make({1, 2}), make({1, 3})), -1);
  // Size outweighs content: three items beat two although 1 is less than 9.
  EXPECT_EQ(QORRawCollQORULONG32::Compare(make({1, 2, 0}), make({9, 9})), 1);
  // Compared as signed, 0xffffffff would be -1 and lose to 0.
  EXPECT_EQ(QORRawCollQORULONG32::Compare(make({0xffffffffu}), make({0})), 1);
  EXPECT_EQ(QORRawCollQORULONG32::Compare(make({4}), make({4})), 0);

  QORRawCollQORULONG32 inter;
  QORRawCollQORULONG32 a = make({1, 2, 1}), b = make({1});
  // Both 1s of a match the single 1 of b, so repeats in the first operand are kept.
  QORRawCollQORULONG32::Intersection(a, b, inter);
  EXPECT_EQ(inter.Size(), 2);
  uint32_t out[2];
  a.FillArray(out, 2);
  EXPECT_EQ(out[1], 2u);
}

TEST(RawCollUnsigned, BadPositionsStopTheProcess) {
  const std::string ptr = R"(Mathematics\QORZULKernel.m\src\QORZULListOfQORULONGPTR, line 43)";
  const std::string u32 = R"(Mathematics\QORZULKernel.m\src\QORListOfULONG32, line 17)";
  // Locate demands a start above 0 here, unlike the pointer list, which accepts -3.
  const std::pair<const char*, std::string> cases[] = {
      {"insert", "iPos >= 1 && iPos <= _Size+1, file " + ptr},
      {"index", "iPos > 0 && iPos <= _Size, file " + ptr},
      {"swap32", "iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size, file " + u32},
      {"locate", "iPos > 0, file " + ptr},
      {"size", "iSize >= 0, file " + u32},
  };
  for (const auto& [op, text] : cases) {
    auto r = qortest::RunHost("rawcoll_bad_position", {op});
    EXPECT_EQ(r.signal, SIGABRT) << op;
    EXPECT_NE(r.err.find(text), std::string::npos) << op << ": " << r.err;
  }
}

TEST(MapQORULONGPTR, MapLocateSearch) {
  QORZULMapQORULONGPTR* m = new QORZULMapQORULONGPTR(10);
  // Map returns 1 for a new key and 0 when it replaces the value of a known one; Search gives its
  // second argument back for a missing key.
  EXPECT_EQ(m->Map(5, 50), 1);
  EXPECT_EQ(m->Map(5, 51), 0);
  EXPECT_EQ(m->Search(5, 0), 51u);
  EXPECT_EQ(m->Search(6, 77), 77u);
  uint64_t v = 0;
  EXPECT_EQ(m->Locate(5, v), 1);
  EXPECT_EQ(v, 51u);
  EXPECT_EQ(m->Locate(~0ull, v), 0);
  // The copy is taken before key 1 is added and the assignment after it, so the sizes are 1 and 2;
  // both are read after m is deleted and so need storage of their own.
  QORZULMapQORULONGPTR copy(*m);
  m->Map(1, 1);
  QORZULMapQORULONGPTR assigned;
  assigned = *m;
  delete m;
  EXPECT_EQ(copy.Size(), 1);
  EXPECT_EQ(assigned.Size(), 2);
  EXPECT_EQ(assigned.GetEstimatedMemoryBytes(), 8u);
}

}  // namespace
