// The 2D box query against a brute-force scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "QORMathematics/QORMathBox2DQuery.h"

namespace {

const QORMathBox2D kUnit(0, 1, 0, 1);

// Makes GetRange callable from the tests and inherits the constructors.
struct Probe : QORMathBox2DQuery {
  using QORMathBox2DQuery::GetRange;
  using QORMathBox2DQuery::QORMathBox2DQuery;
};

// Tests each box against q with the same tolerance and returns the hits in ascending index, the
// order the query's results are sorted into before comparison.
std::vector<int> BruteForce(const std::vector<QORMathBox2D>& boxes, const QORMathBox2D& q, double tol) {
  std::vector<int> hits;
  for (int k = 0; k < static_cast<int>(boxes.size()); ++k)
    if (boxes[k].IsIntersecting(q, tol)) hits.push_back(k);
  return hits;
}

TEST(MathBox2DQuery, AgreesWithBruteForceOnRandomBoxes) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> pos(-50.0, 50.0), unit(0.0, 1.0);
  // Mostly small boxes, some large ones and some points, a few empty.
  std::vector<QORMathBox2D> boxes;
  for (int k = 0; k < 400; ++k) {
    // Multiples of 37 get sides up to 30, other multiples of 5 collapse to points, and the rest
    // stay within 4. Emptying each multiple of 41 afterwards plants boxes that must not be
    // reported.
    const double size = k % 37 == 0 ? 30.0 : (k % 5 == 0 ? 0.0 : 4.0);
    const double x = pos(rng), y = pos(rng);
    QORMathBox2D b(x, x + size * unit(rng), y, y + size * unit(rng));
    if (k % 41 == 0) b.SetToEmpty();
    boxes.push_back(b);
  }
  Probe query(boxes.data(), static_cast<int>(boxes.size()));
  EXPECT_GE(query.GetRange(), 2);
  EXPECT_LE(query.GetRange(), 101);

  // Boxes start within -50 to 50, so this wider spread sends some queries partly or wholly outside
  // the area the boxes cover.
  std::uniform_real_distribution<double> wide(-120.0, 120.0);
  std::vector<int> found(boxes.size());
  for (int t = 0; t < 600; ++t) {
    const double x = wide(rng), y = wide(rng);
    const double s = t % 3 == 0 ? 40.0 * unit(rng) : 3.0 * unit(rng);
    const QORMathBox2D q(x, x + s, y, y + s * unit(rng));
    const double tol = t % 2 ? 0.0 : 2.0 * unit(rng);
    const std::vector<int> expected = BruteForce(boxes, q, tol);
    SCOPED_TRACE(t);
    // This form takes no tolerance, so its count is comparable with the scan only at tol 0.
    if (tol == 0.0) {
      EXPECT_EQ(query.NbBoxIntersected(q), static_cast<int>(expected.size()));
    }
    const int n = query.BoxesIntersected(q, static_cast<int>(found.size()), found.data(), tol);
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    std::vector<int> got(found.begin(), found.begin() + n);
    // Kept before sorting, because a call with a smaller capacity is checked against the query's
    // own order.
    const std::vector<int> order = got;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // A smaller capacity gives the first ones met, the count unchanged.
    if (n > 2) {
      std::vector<int> few(2, -7);
      // The third slot lies past the capacity of 2 and must still hold -9 after the call.
      few.push_back(-9);
      EXPECT_EQ(query.BoxesIntersected(q, 2, few.data(), tol), n);
      EXPECT_EQ(few[0], order[0]);
      EXPECT_EQ(few[1], order[1]);
      EXPECT_EQ(few[2], -9);
    }
  }
}

TEST(MathBox2DQuery, EdgeArrays) {
  // No boxes: nothing, whatever q.
  Probe none(nullptr, 0);
  EXPECT_EQ(none.NbBoxIntersected(kUnit), 0);
  EXPECT_EQ(none.BoxesIntersected(QORMathBox2D(-1e300, 1e300, -1e300, 1e300), 0, nullptr, 1.0), 0);

  // A thousand equal unit boxes, capacity smaller than the count.
  std::vector<QORMathBox2D> same(1000, kUnit);
  QORMathBox2DQuery q(same.data(), 1000);
  EXPECT_EQ(q.NbBoxIntersected(QORMathBox2D(0.5, 3, 0.5, 3)), 1000);
  std::vector<int> found(11, -1);
  EXPECT_EQ(q.BoxesIntersected(QORMathBox2D(-5, 0.1, -5, 0.1), 10, found.data(), 0.0), 1000);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(found[k], k);
  EXPECT_EQ(found[10], -1);
  // Found null with a capacity: counted only. Marks are back to 0 between queries.
  EXPECT_EQ(q.BoxesIntersected(kUnit, 5, nullptr, 0.0), 1000);
  EXPECT_EQ(q.NbBoxIntersected(QORMathBox2D(2, 3, 2, 3)), 0);
  EXPECT_EQ(q.NbBoxIntersected(kUnit), 1000);

  // Every box empty: never reported. Degenerate and huge boxes build a grid.
  std::vector<QORMathBox2D> ghosts(5, kUnit);
  for (QORMathBox2D& b : ghosts) b.SetToEmpty();
  QORMathBox2DQuery g(ghosts.data(), 5);
  EXPECT_EQ(g.NbBoxIntersected(kUnit), 0);
  std::vector<QORMathBox2D> points(3, QORMathBox2D(2, 2, 2, 2));
  Probe p(points.data(), 3);
  EXPECT_EQ(p.GetRange(), 10);
  // The query's high corner (2, 2) coincides with the points, so contact at a bound counts as a
  // hit.
  EXPECT_EQ(p.NbBoxIntersected(QORMathBox2D(1, 2, 1, 2)), 3);
  // The first box is 3e308 wide, more than a double can hold, so its width overflows to infinity;
  // building and querying must still find both.
  std::vector<QORMathBox2D> huge = {QORMathBox2D(-1.5e308, 1.5e308, 0, 1), QORMathBox2D(0, 1, -1e308, 1e308)};
  Probe h(huge.data(), 2);
  EXPECT_EQ(h.NbBoxIntersected(QORMathBox2D(0.2, 0.3, 0.2, 0.3)), 2);
}

}  // namespace
