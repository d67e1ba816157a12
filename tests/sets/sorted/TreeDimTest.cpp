/*
 * Checks a box tree against hand-worked cases and a brute force interval test. Boxes go in with
 * AddBox up to the capacity given at construction, BuildTree then indexes them with a tolerance,
 * and queries are answered from the built tree. BoolBox writes one int per box, with bit k set
 * when that box meets the query on axis k. BoolTree writes the same kind of mask for pairs of
 * boxes, as an n by n matrix.
 */
#include <gtest/gtest.h>

#include <new>
#include <random>
#include <vector>

#include "QORMathematics/QORMathTreeDim.h"

namespace {

TEST(TreeDim, OneAxisTwoBoxes) {
  QORMathTreeDim t(1, 2);
  double a[] = {0, 1}, b[] = {2, 3};
  t.AddBox(a), t.AddBox(b);
  t.BuildTree(0.01);
  // With tolerance 0.01, 1.005 still reaches the box ending at 1, because 1.005 - 0.01 = 0.995,
  // while 1.011 gives 1.001 and misses it.
  struct {
    double lo, hi;
    int first, second;
  } cases[] = {{1.5, 1.6, 0, 0}, {0.5, 2.5, 1, 1}, {0.9, 1.9, 1, 0}, {1.005, 1.9, 1, 0}, {1.011, 1.9, 0, 0},
               {-5, -0.02, 0, 0}, {3.02, 9, 0, 0},  {-1, 10, 1, 1}};
  for (auto c : cases) {
    double q[] = {c.lo, c.hi};
    // Starts at -1, which no mask equals, so an entry left unwritten fails the checks.
    int result[2] = {-1, -1};
    t.BoolBox(q, result, nullptr);
    EXPECT_EQ(result[0], c.first) << c.lo << " " << c.hi;
    EXPECT_EQ(result[1], c.second) << c.lo << " " << c.hi;
  }
  int m[4];
  t.BoolTree(m);
  // The diagonal is 1 because a box meets itself; the two boxes are 1 apart, so the other entries
  // are 0.
  EXPECT_EQ(std::vector<int>(m, m + 4), (std::vector<int>{1, 0, 0, 1}));
  double back[2];
  t.GetBox(back, 1);
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[1], 3);
}

TEST(TreeDim, AllOverlappingAndSingleCell) {
  QORMathTreeDim t(3, 4);
  for (int i = 0; i < 4; ++i) {
    double box[] = {-1.0 - i, 1.0 + i, -2.0, 2.0 + i, 0.0 - i, 5.0};
    t.AddBox(box);
  }
  t.BuildTree(0);
  std::vector<int> m(16);
  t.BoolTree(m.data());
  for (int v : m) EXPECT_EQ(v, 7);
  // A query of zero size at the origin. The first box starts at exactly 0 on the third axis, so
  // mask 7 (1 + 2 + 4) also needs touching ends to count.
  double q[] = {0, 0, 0, 0, 0, 0};
  int r[4];
  t.BoolBox(q, r, nullptr);
  for (int v : r) EXPECT_EQ(v, 7);

  // Every end point within tol of the first: one cell takes all.
  QORMathTreeDim one(1, 3);
  for (int i = 0; i < 3; ++i) {
    double box[] = {1.0 + 0.001 * i, 1.002};
    one.AddBox(box);
  }
  one.BuildTree(0.01);
  // Only the first lower end, 1.0, is within 0.01 of 0.99. The boxes starting at 1.001 and 1.002
  // are marked because they share its cell.
  double reach[] = {0.5, 0.99};
  int r1[3];
  one.BoolBox(reach, r1, nullptr);
  for (int v : r1) EXPECT_EQ(v, 1);
}

// Brute force on random boxes: with tol 0 the answer is the plain closed
// interval test; with a tolerance the query is widened by it.
TEST(TreeDim, MatchesBruteForceOnRandomBoxes) {
  for (int axes = 1; axes <= 3; ++axes)
    for (int n : {1, 2, 5, 40, 300})
      for (double tol : {0.0, 1e-3}) {
        // Seeded from n and axes alone, so both tolerances run on the same boxes and a failure can
        // be repeated.
        std::mt19937 g(n * 7 + axes);
        auto coord = [&] { return static_cast<double>(g() % 1000) / 10.0; };
        std::vector<double> boxes;
        QORMathTreeDim t(axes, n);
        for (int i = 0; i < n; ++i) {
          std::vector<double> b;
          for (int k = 0; k < axes; ++k) {
            // About one box side in four gets zero width, which covers degenerate intervals.
            double x = coord(), w = (g() % 4 == 0) ? 0.0 : coord() / 4;
            b.push_back(x), b.push_back(x + w);
          }
          t.AddBox(b.data());
          boxes.insert(boxes.end(), b.begin(), b.end());
        }
        t.BuildTree(tol);
        EXPECT_EQ(t.GetNumberOfBoxes(), n);
        // Ends on the 0.1 grid and queries on 0.05 offsets keep clear of ties.
        for (int trial = 0; trial < 50; ++trial) {
          std::vector<double> q;
          for (int k = 0; k < axes; ++k) {
            double x = coord() - 0.05, w = coord() / 3;
            q.push_back(x), q.push_back(x + w);
          }
          std::vector<int> r(n);
          t.BoolBox(q.data(), r.data(), nullptr);
          for (int i = 0; i < n; ++i) {
            int expected = 0;
            for (int k = 0; k < axes; ++k) {
              // Boxes lie flat, 2 * axes values each: with 3 axes, box 2 on axis 1 has its ends at
              // 14 and 15.
              const double lo = boxes[2 * axes * i + 2 * k], hi = boxes[2 * axes * i + 2 * k + 1];
              if (lo <= q[2 * k + 1] + tol && hi >= q[2 * k] - tol) expected |= 1 << k;
            }
            ASSERT_EQ(r[i], expected) << axes << " " << n << " " << i;
          }
        }
        if (tol == 0.0) {
          std::vector<int> m(static_cast<size_t>(n) * n);
          t.BoolTree(m.data());
          for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
              int expected = 0;
              for (int k = 0; k < axes; ++k) {
                const double* bi = &boxes[2 * axes * i + 2 * k];
                const double* bj = &boxes[2 * axes * j + 2 * k];
                if (bj[0] <= bi[1] && bj[1] >= bi[0]) expected |= 1 << k;
              }
              ASSERT_EQ(m[static_cast<size_t>(i) * n + j], expected) << i << " " << j;
            }
        }
      }
}

TEST(TreeDim, CapacityRefusalAndDeepCopies) {
  QORMathTreeDim t(2, 2);
  double a[] = {0, 1, 0, 1}, b[] = {5, 6, 5, 6}, c[] = {0, 9, 0, 9};
  t.AddBox(a), t.AddBox(b), t.AddBox(c);  // the third is beyond the capacity
  EXPECT_EQ(t.GetNumberOfBoxes(), 2);
  double q[] = {0.5, 0.6, 0.5, 0.6};
  // Filled with 9 so that the 0 expected below must have been written by the call.
  int r[2] = {9, 9};
  t.BoolBox(q, r, nullptr);  // not built yet: nothing marked
  EXPECT_EQ(r[0], 0);
  t.BuildTree(0);
  QORMathTreeDim copy(t);
  QORMathTreeDim assigned(1, 1);
  assigned = t;
  // Destroys the source before the copies are queried, so storage shared with it would show. The
  // placement new then leaves a live object for the destructor at the end of the scope.
  t.~QORMathTreeDim();
  new (&t) QORMathTreeDim(1, 0);
  for (QORMathTreeDim* x : {&copy, &assigned}) {
    int rr[2];
    x->BoolBox(q, rr, nullptr);
    EXPECT_EQ(rr[0], 3);
    EXPECT_EQ(rr[1], 0);
  }
  // Four axes leave a tree with 0 axes and a negative capacity leaves one with no boxes; adding to
  // and building the former must be harmless.
  QORMathTreeDim bad(4, 10), negative(2, -1);
  bad.AddBox(a);
  bad.BuildTree(0);
  EXPECT_EQ(bad.GetNumberOfAxes(), 0);
  EXPECT_EQ(negative.GetNumberOfBoxes(), 0);
}

}  // namespace
