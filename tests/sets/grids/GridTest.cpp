/*
 * Tests grids of points and vectors addressed by row and column or by one flat index. Most tests
 * start from Grid(), whose X coordinates number the points in storage order, so that a single X
 * value tells where a point came from after a transpose, reversal, copy or resize. Bad positions
 * and sizes are expected either as an E_FAIL result or as a raised input error, depending on the
 * method. Nearest-point searches are checked against a plain double loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../PointsTestSupport.h"
#include "QORMathematics/QORMathGrid.h"
#include "QORMathematics/QORMathSetOfPoints.h"
#include "QORMathematics/QORMathTransformation.h"

namespace {

using qortest::ExpectSame;
using qortest::InputError;
using qortest::RandomPoints;

// Point k is (base + k, 10k, -k), with k = row * columns + column; in a 2 x 3 grid, row 1 column 0
// is k = 3. The vector p dies on return, so the grid must have copied the points.
QORMathGridOfPoints Grid(int rows, int columns, int base = 0) {
  std::vector<QORMathPoint> p;
  for (int k = 0; k < rows * columns; ++k) p.emplace_back(base + k, 10 * k, -k);
  return QORMathGridOfPoints(rows, columns, p.data());
}

TEST(GridOfPoints, ItemsAreStoredRowByRow) {
  QORMathGridOfPoints g = Grid(2, 3);
  ExpectSame(g.GetPoint(1, 0), QORMathPoint(3, 30, -3));
  ExpectSame(g.GetPoint(3), QORMathPoint(3, 30, -3));
  // The start value -1 is no valid position, so the checks below show that the search wrote both.
  // Point 4 lies at row 4 / 3 = 1, column 4 % 3 = 1.
  int row = -1, column = -1;
  EXPECT_EQ(g.SquareDistanceTo(QORMathPoint(4, 40, -4), row, column), 0.0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  QORMathPoint p(5, 5, 5);
  // A 2 x 3 grid has no row 2, so the call fails and p must keep its 5s.
  EXPECT_EQ(g.GetOnePoint(2, 0, p), E_FAIL);
  EXPECT_EQ(p.GetX(), 5);
  EXPECT_EQ(g.SetOnePoint(p, 1, 2), S_OK);
  ExpectSame(g.GetPoint(5), p);
}

TEST(GridOfPoints, EveryPositionIsChecked) {
  QORMathGridOfPoints g = Grid(2, 3);
  QORMathGridOfVectors v(2, 3);
  const std::vector<std::string> getPoint = {"Wrong Index", "GetPoint"}, setPoint = {"Wrong Index", "SetPoint"};
  struct Case {
    std::function<void()> call;
    std::vector<std::string> params;
  };
  // Valid flat indexes run from 0 to 5. Position (0, 3) would be flat index 3, which exists, so
  // the column has to be checked by itself and not merely the computed index.
  const Case cases[] = {
      {[&] { g.GetPoint(6); }, getPoint},
      {[&] { g.GetPoint(0, 3); }, getPoint},
      {[&] { g.SetPoint(QORMathPoint(), -1); }, setPoint},
      {[&] { g.SetPoint(1, 2, 3, 6); }, setPoint},     // unchecked in the first design
      {[&] { g.SetPoint(1, 2, 3, 2, 0); }, setPoint},  // likewise
      {[&] { v.GetVector(1, 3); }, {"Wrong Index", "GetVector"}},
      {[&] { v.SetVector(1, 2, 3, 6); }, {"Wrong Index", "SetVector"}},
  };
  for (const Case& c : cases) {
    const auto e = InputError(c.call);
    EXPECT_EQ(e.first, 0x20007u);
    EXPECT_EQ(e.second, c.params);
  }
}

TEST(GridOfPoints, TransposeMatchesAModelOnRandomShapes) {
  std::mt19937 rng(5);
  for (int rows = 1; rows <= 7; ++rows)
    for (int columns = 1; columns <= 7; ++columns) {
      QORMathGridOfPoints g = Grid(rows, columns);
      g.TransposeGrid();
      ASSERT_EQ(g.GetNumberOfRows(), columns);
      ASSERT_EQ(g.GetNumberOfColumns(), rows);
      // The point at (i, j) had X = i * columns + j and must now be found at (j, i). The shapes
      // include single rows, single columns and oblong grids, where a swap across the diagonal is
      // not enough.
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) EXPECT_EQ(g.GetPoint(j, i).GetX(), i * columns + j) << rows << "x" << columns;
    }
}

TEST(GridOfPoints, ReversalsAndCopies) {
  QORMathGridOfPoints g = Grid(3, 2);
  // The rows 0 1, 2 3, 4 5 become 4 5, 2 3, 0 1. Reversing the columns afterwards gives 5 4, 3 2,
  // 1 0.
  g.ReverseRowsOfGrid();
  EXPECT_EQ(g.GetPoint(0, 0).GetX(), 4);
  EXPECT_EQ(g.GetPoint(1, 1).GetX(), 3);  // middle row stays
  g.ReverseColumnsOfGrid();
  EXPECT_EQ(g.GetPoint(0, 0).GetX(), 5);
  // One column has nothing to swap with, so the points must stay where they are.
  QORMathGridOfPoints one = Grid(3, 1);
  one.ReverseColumnsOfGrid();
  EXPECT_EQ(one.GetPoint(2, 0).GetX(), 2);

  // big numbers its points 100 to 108. Laid at (1, 1), the 2 x 2 grid covers the lower right
  // corner, and (1, 0) keeps 103.
  QORMathGridOfPoints big = Grid(3, 3, 100), small = Grid(2, 2);
  ASSERT_EQ(big.CopyGrid(small, 1, 1), S_OK);
  EXPECT_EQ(big.GetPoint(1, 1).GetX(), 0);
  EXPECT_EQ(big.GetPoint(2, 2).GetX(), 3);
  EXPECT_EQ(big.GetPoint(1, 0).GetX(), 103);
  // From row 2 the two rows of small would need a row 3, which big lacks. CopyGrid reports this by
  // its result, CopyIntoGrid by raising an error.
  EXPECT_EQ(big.CopyGrid(small, 2, 1), E_FAIL);
  EXPECT_EQ(big.CopyGrid(small, -1, 0), E_FAIL);
  const auto e = InputError([&] { big.CopyIntoGrid(small, 2, 1); });
  EXPECT_EQ(e.first, 0x20006u);
  EXPECT_EQ(e.second, (std::vector<std::string>{"the grid", "bigger than the copied one", "CopyIntoGrid()"}));

  // Start bounds are included and end bounds excluded, so rows 1 to 2 and columns 1 to 2 are
  // taken. Point (1, 1) of the result is (2, 2) of the source: 2 * 4 + 2 = 10.
  QORMathGridOfPoints sub(Grid(3, 4), 1, 3, 1, 3);
  EXPECT_EQ(sub.GetNumberOfRows(), 2);
  EXPECT_EQ(sub.GetPoint(1, 1).GetX(), 10);
  EXPECT_EQ(InputError([&] { QORMathGridOfPoints bad(Grid(3, 4), 1, 4, 0, 1); }).first, 0x20006u);
  // sub holds 5 6 and 9 10, and its first row is kept. As source and target are one object, the
  // points must be read before they are overwritten.
  EXPECT_EQ(sub.Set(sub, 0, 1, 0, 2), S_OK);  // a sub-grid of itself
  EXPECT_EQ(sub.GetPoint(0, 1).GetX(), 6);
}

TEST(GridOfPoints, SizingRules) {
  QORMathGridOfPoints g;
  // Without data Set reports failure but has already sized the grid to 2 x 2. The constructor
  // raises an error for the same input.
  EXPECT_EQ(g.Set(2, 2, nullptr), E_FAIL);
  EXPECT_EQ(g.GetNumberOfPoints(), 4);
  EXPECT_EQ(InputError([] { QORMathGridOfPoints bad(2, 2, nullptr); }).first, 0x20006u);
  QORMathGridOfPoints h = Grid(2, 3);
  // Shrinking from 2 x 3 to 1 x 2 keeps the room for six points and the leading points themselves.
  ASSERT_EQ(h.ResizeTheGrid(1, 2), S_OK);
  EXPECT_EQ(h.GetCapacity(), 6);
  EXPECT_EQ(h.GetPoint(0, 1).GetX(), 1);
  EXPECT_EQ(h.SetNumberOfGridElements(-1, 2), E_FAIL);
  EXPECT_EQ(h.SetNumberOfGridElements(65536, 65536), E_FAIL);  // 3 x rows x columns beyond 32 bits
  EXPECT_EQ(h.GetNumberOfPoints(), 2);
  QORMathGridOfPoints copy(h), assigned;
  assigned = h;
  EXPECT_EQ(assigned.GetNumberOfColumns(), 2);
  EXPECT_EQ(copy.GetPoint(1).GetX(), 1);

  const QORMathPoint p[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  QORMathSetOfPoints set(3, p);
  // The set has three points and the grid needs two, so it takes the first ones.
  QORMathGridOfPoints fromSet(set, 1, 2);
  EXPECT_EQ(fromSet.GetPoint(0, 1).GetX(), 2);
}

TEST(GridOfPoints, NearestPairsMatchBruteForce) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 10; ++trial) {
    const int r1 = 1 + trial % 3, c1 = 1 + trial % 4, r2 = 2, c2 = 1 + trial % 3;
    const auto a = RandomPoints(rng, r1 * c1), b = RandomPoints(rng, r2 * c2);
    QORMathGridOfPoints ga(r1, c1, a.data()), gb(r2, c2, b.data());
    QORMathSetOfPoints sb(static_cast<int>(b.size()), b.data());
    double best = INFINITY;
    int bi = 0, bj = 0;
    // The strict comparison keeps the first of equally near pairs in row order; the indexes found
    // by the grid are compared with this pair.
    for (int i = 0; i < r1 * c1; ++i)
      for (int j = 0; j < r2 * c2; ++j)
        if (a[i].SquareDistanceTo(b[j]) < best) best = a[i].SquareDistanceTo(b[j]), bi = i, bj = j;
    int row, column, otherRow, otherColumn, index;
    EXPECT_EQ(ga.SquareDistanceTo(&gb, row, column, otherRow, otherColumn), best);
    EXPECT_EQ(row * c1 + column, bi);
    EXPECT_EQ(otherRow * c2 + otherColumn, bj);
    EXPECT_EQ(ga.SquareDistanceTo(&sb, row, column, index), best);
    EXPECT_EQ(row * c1 + column, bi);
    EXPECT_EQ(index, bj);
  }
}

TEST(GridOfPoints, EmptyPartnersGiveTheNullOtherValue) {
  QORMathGridOfPoints g = Grid(2, 2), empty;
  QORMathSetOfPoints none;
  int a = 1, b = 2, c = 3, d = 4;
  // 1e12 is the answer when a partner is null or empty, whereas an empty grid measured to a point
  // gives 0. The positions must not be written in any of these calls, so a + b + c + d stays 1 + 2
  // + 3 + 4 = 10.
  EXPECT_EQ(g.SquareDistanceTo(nullptr, a, b, c, d), 1e12);
  EXPECT_EQ(g.SquareDistanceTo(&empty, a, b, c, d), 1e12);  // no division by 0 columns
  EXPECT_EQ(empty.SquareDistanceTo(&g, a, b, c, d), 1e12);
  EXPECT_EQ(g.SquareDistanceTo(&none, a, b, c), 1e12);
  EXPECT_EQ(empty.SquareDistanceTo(QORMathPoint(), a, b), 0.0);
  EXPECT_EQ(a + b + c + d, 10);
}

TEST(GridOfVectors, TransformationAppliesOnlyTheMatrix) {
  QORMathGridOfPoints g = Grid(1, 2);
  std::vector<QORMathVector> v = {{1, 0, 0}, {0, 1, 0}};
  QORMathGridOfVectors gv(1, 2, v.data());
  QORMathTransformation t;
  // The transformation is a pure translation, so point 1 moves from (1, 10, -1) to (6, 16, 6)
  // while the vectors stay as they were.
  t.SetVector(QORMathVector(5, 6, 7));
  g.ApplyTransformation(t);
  gv.ApplyTransformation(t);
  ExpectSame(g.GetPoint(1), QORMathPoint(6, 16, 6));
  EXPECT_EQ(gv.GetVector(1).GetY(), 1);
  EXPECT_EQ(gv.GetVector(1).GetX(), 0);
}

TEST(GridOfPoints, DumpNamesRowsAndColumns) {
  std::ostringstream os;
  Grid(1, 2).Dump(1, &os);
  // Searching backwards from position 0 can match only at the very start, so this is a test of the
  // prefix.
  EXPECT_EQ(os.str().rfind(" Number of rows : 1, \t of columns : 2\nObject (0, 0) \t : ( ", 0), 0u);
  EXPECT_NE(os.str().find("Object (0, 1) \t : ( "), std::string::npos);
}

}  // namespace
