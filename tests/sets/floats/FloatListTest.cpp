/*
 * Exercises a list of single-precision points that owns its elements by value and counts positions
 * from 1. One test inserts, removes, copies and assigns, and checks that lists stay independent;
 * the other checks that equality forgives tiny coordinate differences.
 */
#include <gtest/gtest.h>

#include "QORMathematics/QORListValQORMathPointf.h"

namespace {

QORListValQORMathPointf Points(std::initializer_list<QORMathPointf> ps) {
  QORListValQORMathPointf l;
  for (const auto& p : ps) l.Append(p);
  return l;
}

TEST(FloatValueList, OwnsCopiesThroughEveryChange) {
  QORListValQORMathPointf l = Points({{1, 0, 0}, {2, 0, 0}});
  l.InsertAt(1, QORMathPointf(0, 0, 0));
  // Position 4 is one past the three points held by now, so this insertion appends and the x
  // values read 0, 1, 2, 3.
  l.InsertAt(4, QORMathPointf(3, 0, 0));
  ASSERT_EQ(l.Size(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(l[i].x, static_cast<float>(i - 1));
  l.RemovePosition(2);
  EXPECT_EQ(l.Size(), 3);
  EXPECT_EQ(l[2].x, 2.0f);

  QORListValQORMathPointf copy(l);
  copy[1].x = 9;
  EXPECT_EQ(l[1].x, 0.0f);
  QORListValQORMathPointf assigned = Points({{7, 7, 7}});
  assigned = l;
  EXPECT_EQ(assigned.Size(), 3);
  EXPECT_EQ(assigned[3].x, 3.0f);
  // The reference makes the next line a self-assignment, which must not empty the list before
  // copying from it.
  QORListValQORMathPointf& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.Size(), 3);
  assigned.RemoveAll();
  EXPECT_EQ(assigned.Size(), 0);
  EXPECT_EQ(l.Size(), 3);
}

TEST(FloatValueList, ComparesCoordinatesRelativeToTheDefaultTolerance) {
  const QORListValQORMathPointf a = Points({{0, 1, 2}, {3, 4, 5}});
  const QORListValQORMathPointf tiny = Points({{1e-20f, 1, 2}, {3, 4, 5}});
  const QORListValQORMathPointf off = Points({{0, 1, 2}, {3, 4, 5.001f}});
  const QORListValQORMathPointf shorter = Points({{0, 1, 2}});
  EXPECT_EQ(a == tiny, 1);
  EXPECT_EQ(a != off, 1);
  EXPECT_EQ(a != shorter, 1);
  EXPECT_EQ(a == a, 1);
  // The arguments 5 and 0 add no point, so both lists are empty and equal.
  EXPECT_EQ(QORListValQORMathPointf() == QORListValQORMathPointf(5, 0), 1);
}

}  // namespace
