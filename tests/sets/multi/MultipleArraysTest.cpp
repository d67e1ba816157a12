/*
 * Checks groups of arrays that are declared one at a time and then share a single block. Declare
 * takes a pointer variable and a count, nulls the variable and adds to the total; Allocate then
 * writes the slice addresses into those same variables. The group therefore keeps hold of the
 * caller's variables, and they must outlive any later write to them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QORMathematics/QORMultipleArrays.h"

namespace {

TEST(MultipleArrays, SlicesLieBackToBackInDeclarationOrder) {
  QORMultipleDoubleArrays group;
  // A non-null junk address, so the null checks below pass only if Declare itself clears the
  // variables.
  double* p1 = reinterpret_cast<double*>(0x10);
  double* p2 = p1;
  double* p3 = p1;
  EXPECT_EQ(group.Declare(p1, 3), nullptr);
  group.Declare(p2, 0);
  group.Declare(p3, 2);
  EXPECT_EQ(p1, nullptr);
  EXPECT_EQ(p3, nullptr);
  EXPECT_EQ(group.GetTotal(), 5);
  group.Allocate();
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p2, p1 + 3);
  // The empty p2 takes no room: counts 3, 0, 2 give offsets 0, 3, 3.
  EXPECT_EQ(p3, p1 + 3);
  for (int i = 0; i < 3; ++i) p1[i] = i;
  p3[0] = 10, p3[1] = 11;
  EXPECT_EQ(p1[2], 2);
}

TEST(MultipleArrays, ManySlicesOfIntsCoverTheBlockExactly) {
  QORMultipleLongArrays group;
  std::vector<int*> ptrs(200);
  int64_t expected = 0;
  std::vector<int64_t> offsets;
  for (size_t i = 0; i < ptrs.size(); ++i) {
    offsets.push_back(expected);
    // Counts repeat 0 to 6, so seven declarations add 21 elements and empty slices recur
    // throughout the block.
    group.Declare(ptrs[i], static_cast<int>(i % 7));
    expected += i % 7;
  }
  group.Allocate();
  for (size_t i = 0; i < ptrs.size(); ++i) {
    EXPECT_EQ(ptrs[i] - ptrs[0], offsets[i]) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptrs[i]) % alignof(int), 0u);
  }
  // Every slot writable once: asan catches a block that is too small.
  for (size_t i = 0; i < ptrs.size(); ++i)
    for (size_t k = 0; k < i % 7; ++k) ptrs[i][k] = static_cast<int>(i);
  // 199 % 7 is 3, so the last slice does have an element 0.
  EXPECT_EQ(ptrs[199][0], 199);
}

TEST(MultipleArrays, EmptyGroupLeavesPointersNull) {
  QORMultipleDoubleArrays group;
  double* a;
  double* b;
  group.Declare(a, 0);
  group.Declare(b, 0);
  group.Allocate();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(MultipleArrays, DestructionClearsPointersOnlyWhenAsked) {
  double *p1, *p2, *p3;
  {
    QORMultipleDoubleArrays group(1);
    group.Declare(p1, 1), group.Declare(p2, 2), group.Declare(p3, 3);
    group.Allocate();
    ASSERT_NE(p1, nullptr);
  }
  EXPECT_EQ(p1, nullptr);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(p3, nullptr);
  double* kept;
  {
    QORMultipleDoubleArrays group(0);
    group.Declare(kept, 4);
    group.Allocate();
    ASSERT_NE(kept, nullptr);
  }
  EXPECT_NE(kept, nullptr);  // dangling, but untouched as documented
}

TEST(MultipleArrays, FreeThenDeclareAgainGivesAFreshGroup) {
  QORMultipleLongArrays group;
  int *a, *b;
  group.Declare(a, 4);
  group.Allocate();
  // Besides nulling a, this drops its declaration, so the next Allocate deals with b alone.
  group.Free(1);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(group.GetTotal(), 0);
  group.Declare(b, 6);
  group.Allocate();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a, nullptr);  // the old declaration is forgotten
  for (int i = 0; i < 6; ++i) b[i] = i;
}

TEST(MultipleArrays, NegativeCountIsRefusedSoSlicesNeverOverlap) {
  QORMultipleDoubleArrays group;
  double *a, *bad, *c;
  group.Declare(a, 4);
  // Counted as 0, the bad entry leaves c at a + 4; taken as -3 it would put c at a + 1, inside the
  // first slice.
  group.Declare(bad, -3);
  group.Declare(c, 2);
  EXPECT_EQ(group.GetTotal(), 6);
  group.Allocate();
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(c, a + 4);
}

TEST(MultipleArrays, TotalIsCountedIn64Bits) {
  QORMultipleDoubleArrays group;
  double *a, *b;
  // The sum is 4294967294, too large for 32 bits. Only the count is tested, as allocating would
  // ask for about 32 GiB.
  group.Declare(a, INT32_MAX);
  group.Declare(b, INT32_MAX);
  EXPECT_EQ(group.GetTotal(), int64_t{2} * INT32_MAX);
}

TEST(MultipleArrays, SecondAllocateReplacesTheBlock) {
  double* a;  // the group clears it when destroyed: it must outlive the group
  QORMultipleDoubleArrays group(1);
  group.Declare(a, 8);
  group.Allocate();
  group.Allocate();  // the first block goes back (asan/leak check)
  ASSERT_NE(a, nullptr);
  a[7] = 1;
}

TEST(MultipleArrays, CopiesNeverShareTheBlock) {
  QORMultipleDoubleArrays group;
  double* a;
  group.Declare(a, 3);
  group.Allocate();
  double* first = a;
  QORMultipleDoubleArrays copy(group);
  EXPECT_EQ(copy.GetTotal(), 3);
  EXPECT_EQ(a, first);  // copying writes nothing
  copy.Allocate();       // the copy writes the same declared variable
  EXPECT_NE(a, nullptr);
  a[2] = 5;
  QORMultipleDoubleArrays other;
  other = copy;
  // The reference makes the next line a self-assignment, which must not lose the declarations.
  const QORMultipleDoubleArrays& self = other;
  other = self;
  EXPECT_EQ(other.GetTotal(), 3);
}

}  // namespace
