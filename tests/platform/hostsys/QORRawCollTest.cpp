/*
 * Exercises the raw list templates for pointers, ints and doubles through their public calls.
 * Positions start at 1, and 0 is the answer for a value that was not found. Lists are built with
 * the small helpers and compared whole, so both order and length count. Most tests change one list
 * step by step, so each expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "QORMathematics/QORRawColl.h"

namespace {
// Only the addresses of these ints matter; they serve as four distinct non-null pointers.
int a, b, c, d;
void* A = &a;
void* B = &b;
void* C = &c;
void* D = &d;

QORRawCollPV PV(std::initializer_list<void*> v) { return QORRawCollPV(v.begin(), static_cast<int>(v.size())); }
QORRawCollint Ints(std::initializer_list<int> v) { return QORRawCollint(v.begin(), static_cast<int>(v.size())); }
}  // namespace

TEST(QORRawColl, PositionsRunFromOne) {
  QORRawCollPV l;
  l.Append(A);
  l.Append(B);
  EXPECT_EQ(l.Size(), 2);
  EXPECT_EQ(l[1], A);
  EXPECT_EQ(l[2], B);
  l[2] = C;
  EXPECT_EQ(l.Locate(C), 2);
  // The search begins at position 2 and A sits at 1, so it is not found.
  EXPECT_EQ(l.Locate(A, 2), 0);
  EXPECT_EQ(l.Locate(A, 0), 1);  // a start below 1 counts as 1
  EXPECT_EQ(l.Locate(A, 9), 0);

  // The list is A, C here. D goes to the end and B to the front, giving B, A, C, D; removing two
  // from position 2 then leaves B, D.
  l.InsertAt(3, D);  // Size() + 1 appends
  l.InsertAt(1, B);
  EXPECT_EQ(l, PV({B, A, C, D}));
  l.RemovePosition(2, 2);
  EXPECT_EQ(l, PV({B, D}));
  l.Swap(1, 2);
  EXPECT_EQ(l[1], D);
}

// Each EXPECT_DEATH statement runs in a child process, so the list here keeps its single element.
// The patterns are regular expressions, hence the escaped plus sign.
TEST(QORRawCollDeathTest, PositionOutsideStopsTheProcess) {
  QORRawCollint l;
  l.Append(5);
  EXPECT_DEATH(l[0], "iPos > 0 && iPos <= _Size");
  EXPECT_DEATH(l[2], "iPos > 0 && iPos <= _Size");
  EXPECT_DEATH(l.InsertAt(3, 1), "iPos >= 1 && iPos <= _Size\\+1");
  EXPECT_DEATH(l.RemovePosition(2), "iPos > 0");
  EXPECT_DEATH(l.RemovePosition(1, 2), "iCount");
  EXPECT_DEATH(l.Swap(1, 2), "iPos2 <= _Size");
}

TEST(QORRawColl, RemovalsAndSizing) {
  QORRawCollPV l = PV({A, B, A, C, B, nullptr});
  QORRawCollPV dups;
  EXPECT_EQ(l.RemoveNulls(), 1);
  // The first of each value stays in place and the later ones go to dups in the order met: A, B,
  // A, C, B becomes A, B, C with A, B taken out.
  EXPECT_EQ(l.RemoveDuplicates(&dups), 2);
  EXPECT_EQ(l, PV({A, B, C}));
  EXPECT_EQ(dups, PV({A, B}));
  // The result is the position the value had, not a count: B stood at 2, and 0 means it was
  // absent.
  EXPECT_EQ(l.RemoveValue(B), 2);
  EXPECT_EQ(l.RemoveValue(B), 0);
  EXPECT_EQ(l.NbOccur(A), 1);

  // Growing fills the new places with null, and shrinking cuts the tail.
  l.Size(5);
  EXPECT_EQ(l.Size(), 5);
  EXPECT_EQ(l[5], nullptr);
  l.Size(1);
  EXPECT_EQ(l, PV({A}));
  EXPECT_EQ(l.Remove(l), 1);  // removing a list from itself empties it
  EXPECT_EQ(l.Size(), 0);

  QORRawCollint n;
  n.Size(3, 7);
  EXPECT_EQ(n[3], 7);
  n.RemoveAll(QORCollec::KeepAllocation);
  EXPECT_EQ(n.Size(), 0);
}

TEST(QORRawColl, SortCompareIntersectionAndCopies) {
  QORRawCollint n = Ints({3, 1, 2, 1});
  n.QuickSort();
  EXPECT_EQ(n, Ints({1, 1, 2, 3}));
  n.QuickSort([](int x, int y) { return y - x; });
  EXPECT_EQ(n, Ints({3, 2, 1, 1}));

  QORRawCollint shorter = Ints({3});
  // The shorter list matches the start of the longer one, so the length decides.
  EXPECT_EQ(QORRawCollint::Compare(shorter, n, nullptr), -1);
  EXPECT_EQ(QORRawCollint::Compare(n, shorter, nullptr), 1);
  QORRawCollint m(n);
  m[4] = 9;
  EXPECT_LT(QORRawCollint::Compare(n, m, [](int x, int y) { return x - y; }), 0);
  EXPECT_EQ(n[4], 1);  // copies do not share storage

  QORRawCollint out;
  // The result keeps the order and the repeats of the first list: 3, 2, 1, 1 against 1, 3 gives 3,
  // 1, 1.
  QORRawCollint::Intersection(n, Ints({1, 3}), out);
  EXPECT_EQ(out, Ints({3, 1, 1}));

  int arr[2] = {0, 0};
  n.FillArray(arr, 2);
  EXPECT_EQ(arr[1], 2);

  QORRawColldouble w;
  w.Append(1.5);
  // The list is its own source here, so the append must read its elements correctly while it
  // grows.
  w.Append(w);
  EXPECT_EQ(w.Size(), 2);
  EXPECT_EQ(w[2], 1.5);

  void* ptrs[] = {C, A, B};
  kob::internal::QORListQSort(ptrs, 3, [](void* x, void* y) {
    return x < y ? -1 : x > y ? 1 : 0;
  });
  // Where a, b and c lie in memory is not fixed, so the check compares neighbours instead of
  // naming an expected order.
  EXPECT_TRUE(ptrs[0] < ptrs[1] && ptrs[1] < ptrs[2]);
}
