/*
 * Checks a grid-based search over 3D boxes: a query box goes in, the indices and number of boxes
 * it meets come out, and a plain scan over the same boxes supplies the expected answer. The query
 * reads the caller's box array again when its grid is rebuilt, so that array must outlive it.
 * Building fails on empty or non-finite boxes, and after a failure counts are 0 until a later
 * build succeeds. Met compares the counting and listing forms and watches for writes beyond the
 * capacity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RaisedError.h"
#include "QORMathematics/QORMathBoxQuery.h"
#include "QORMathematics/QORMathInternalError.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reaches the protected range controls.
class Query : public QORMathBoxQuery {
 public:
  using QORMathBoxQuery::QORMathBoxQuery;
  using QORMathBoxQuery::GetRange;
  using QORMathBoxQuery::Localize;
  using QORMathBoxQuery::SetRange;
};

template <class F>
std::pair<uint32_t, std::vector<std::string>> Raised(F call) {
  return qortest::RaisedError<QORMathInternalError::ThrowSmartPtr>(call);
}

QORMathBox Cube(double lo, double hi) { return QORMathBox(lo, hi, lo, hi, lo, hi); }

// The boxes met, in index order, by the box test the query uses.
std::vector<int> BruteForce(const std::vector<QORMathBox>& boxes, const QORMathBox& q) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    QORMathBox c;
    // The computed intersection decides, without a tolerance; contact on a face leaves a flat box
    // that is not empty and so counts.
    c.SetToIntersection(boxes[i], q);
    if (!c.IsEmpty()) out.push_back(i);
  }
  return out;
}

// Every index met, in scan order, and the count.
std::vector<int> Met(QORMathBoxQuery& query, const QORMathBox& q, int capacity) {
  // One slot more than the capacity, so that an overrun shows as a changed last -7.
  std::vector<int> idx(capacity + 1, -7);
  int count = -1;
  EXPECT_EQ(query.BoxesIntersected(q, capacity, idx.data(), count), S_OK);
  EXPECT_EQ(idx[capacity], -7) << "wrote past the capacity";
  // count may exceed the capacity, in which case no more than capacity slots were filled.
  idx.resize(std::min(count, capacity));
  EXPECT_EQ(query.NbBoxIntersected(q), count);
  return idx;
}

TEST(MathBoxQuery, TwoBoxesGridAndTouchingFaces) {
  std::vector<QORMathBox> boxes = {Cube(0, 1), Cube(5, 6)};
  Query q(boxes.data(), 2);
  EXPECT_EQ(q.GetRange(), 9);
  int i, j, k;
  q.Localize(QORMathPoint(-5, 0.5, 100), i, j, k);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(k, 8);
  // The expected value fits a grid from -1 to 7, one unit beyond the boxes, with 7 inner cells
  // between the border cells 0 and 8. For y = 0.5 this is 1 + int(7 * 1.5 / 8) = 1 + int(1.3125) =
  // 2.
  EXPECT_EQ(j, 1 + static_cast<int>(7 * 1.5 / 8));
  int idx[4] = {-1, -1, -1, -1};
  EXPECT_EQ(q.BoxesIntersected(Cube(0.5, 0.6), 4, idx), 1);
  EXPECT_EQ(idx[0], 0);
  // A face contact counts, and so does a query box of zero extent on a face.
  EXPECT_EQ(q.NbBoxIntersected(QORMathBox(6, 7, 5, 6, 5, 6)), 1);
  EXPECT_EQ(q.NbBoxIntersected(QORMathBox(1, 1, 0, 0.2, 0, 0.2)), 1);
  EXPECT_EQ(q.NbBoxIntersected(QORMathBox(1.01, 4.99, 0, 6, 0, 6)), 0);
  EXPECT_EQ(q.NbBoxIntersected(Cube(-100, 100)), 2);
}

TEST(MathBoxQuery, FailuresAndEmptySets) {
  std::vector<QORMathBox> withEmpty = {Cube(0, 1), QORMathBox(), Cube(2, 3)};
  const auto ctor = Raised([&] { Query q(withEmpty.data(), 3); });
  EXPECT_EQ(ctor.first, 0x20001u);
  EXPECT_EQ(ctor.second, (std::vector<std::string>{"Ctor", "QORMathBoxQuery"}));

  Query q;
  EXPECT_EQ(q.NbBoxIntersected(Cube(0, 1)), 0);  // no grid yet
  // The constructor raises where Set returns E_FAIL for the same input.
  EXPECT_EQ(q.Set(withEmpty.data(), 3), E_FAIL);
  EXPECT_EQ(q.NbBoxIntersected(Cube(0, 1)), 0);
  // A grid cannot place a coordinate that is not finite.
  std::vector<QORMathBox> nonFinite = {Cube(0, 1), QORMathBox(kNaN, 1, 0, 1, 0, 1)};
  EXPECT_EQ(q.Set(nonFinite.data(), 2), E_FAIL);
  nonFinite[1] = QORMathBox(0, std::numeric_limits<double>::infinity(), 0, 1, 0, 1);
  EXPECT_EQ(q.Set(nonFinite.data(), 2), E_FAIL);
  // Both boxes are finite, but together they span about 3.4e308, beyond the range of a double.
  std::vector<QORMathBox> huge = {Cube(-1.7e308, -1.6e308), Cube(1.6e308, 1.7e308)};
  EXPECT_EQ(q.Set(huge.data(), 2), E_FAIL);

  // Having no boxes is a valid state, unlike the failures above: the range is 1 and the query
  // counts 0.
  EXPECT_EQ(q.Set(nullptr, 0), S_OK);
  EXPECT_EQ(q.GetRange(), 1);
  EXPECT_EQ(q.NbBoxIntersected(Cube(0, 1)), 0);

  std::vector<QORMathBox> boxes = {Cube(0, 1)};
  ASSERT_EQ(q.Set(boxes.data(), 1), S_OK);
  const QORMathBox empty;
  int count = 5;
  EXPECT_EQ(q.BoxesIntersected(empty, 0, nullptr, count), E_FAIL);
  // The refused query overwrites the preset 5, so a caller that ignores the status sees no hits.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(q.NbBoxIntersected(empty, count), E_FAIL);
  // The overloads without a count parameter return the count itself and have no status to give, so
  // they raise; SetRange raises on a range of 0.
  const struct {
    const char* method;
    std::function<void()> call;
  } raising[] = {
      {"BoxesIntersected", [&] { q.BoxesIntersected(empty, 0, nullptr); }},
      {"NbBoxIntersected", [&] { q.NbBoxIntersected(empty); }},
      {"SetRange", [&] { q.SetRange(0); }},
  };
  for (const auto& r : raising)
    EXPECT_EQ(Raised(r.call).second, (std::vector<std::string>{r.method, "QORMathBoxQuery"})) << r.method;
  // A box that became empty after Set: rebuilding fails and leaves no grid
  // rather than one that misses it.
  boxes[0].SetToEmpty();
  EXPECT_EQ(Raised([&] { q.SetRange(5); }).first, 0x20001u);
  boxes[0] = Cube(0, 1);
  // boxes[0] is valid again, yet the count stays 0 because the failed rebuild left no grid; the
  // SetRange call below builds one and the box is found.
  EXPECT_EQ(q.NbBoxIntersected(Cube(0, 1)), 0);
  q.SetRange(5);
  EXPECT_EQ(q.NbBoxIntersected(Cube(0, 1)), 1);
}

TEST(MathBoxQuery, CapacityScanOrderAndRepeatedQueries) {
  // Three boxes met, each over several cells.
  std::vector<QORMathBox> boxes = {Cube(4, 6), Cube(0, 2), Cube(1, 5), Cube(8, 9)};
  QORMathBoxQuery q(boxes.data(), 4);
  const QORMathBox probe = Cube(1.5, 4.5);
  const std::vector<int> all = Met(q, probe, 4);
  ASSERT_EQ(all.size(), 3u);
  std::vector<int> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
  int one = -1;
  // Capacity 1 limits what is written, not what is counted: the result is 3 and the slot gets the
  // first index in scan order.
  EXPECT_EQ(q.BoxesIntersected(probe, 1, &one), 3);
  EXPECT_EQ(one, all[0]);
  EXPECT_EQ(Met(q, probe, 4), all);  // the marks were reset
  EXPECT_EQ(q.BoxesIntersected(probe, 4, nullptr), 3);
}

TEST(MathBoxQuery, CopiesOwnTheirGrid) {
  std::vector<QORMathBox> boxes = {Cube(0, 1), Cube(2, 3), Cube(2.5, 4)};
  auto original = std::make_unique<Query>(boxes.data(), 3);
  original->SetRange(4);
  Query copy(*original);
  Query assigned;
  assigned = *original;
  Query& alias = assigned;
  assigned = alias;
  // Destroying the source before the queries exposes a copy that merely shares its grid.
  original.reset();
  EXPECT_EQ(copy.GetRange(), 4);
  EXPECT_EQ(copy.NbBoxIntersected(Cube(2.7, 2.8)), 2);
  EXPECT_EQ(assigned.NbBoxIntersected(Cube(0.5, 2.6)), 3);
}

// Random boxes from tiny to the whole area, some on the grid's edges, and
// queries from inside to far beyond it.
std::vector<QORMathBox> RandomBoxes(std::mt19937_64& rng, int n) {
  std::uniform_real_distribution<double> pos(0, 100), unit(0, 1);
  std::vector<QORMathBox> out;
  for (int i = 0; i < n; ++i) {
    double lo[3], hi[3];
    const double scale = std::pow(10.0, -6 + 8 * unit(rng));  // 1e-6 .. 100
    for (int k = 0; k < 3; ++k) {
      lo[k] = pos(rng);
      hi[k] = lo[k] + scale * unit(rng);
      // These overrides apply in this order: i = 0 passes the three tests, so its span becomes 0
      // to 100 and then shrinks to the point 0.
      if (i % 97 == 0) lo[k] = 0;      // on the low edge of the area
      if (i % 89 == 0) hi[k] = 100;    // on the high edge
      if (i % 211 == 0) hi[k] = lo[k];  // zero extent
    }
    out.emplace_back(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  }
  return out;
}

TEST(MathBoxQuery, MatchesBruteForceOnRandomBoxes) {
  std::mt19937_64 rng(2024);
  std::vector<QORMathBox> boxes = RandomBoxes(rng, 3000);
  Query q(boxes.data(), static_cast<int>(boxes.size()));
  std::vector<QORMathBox> queries = RandomBoxes(rng, 300);
  queries.push_back(Cube(-1e9, 1e9));
  queries.push_back(Cube(200, 300));
  queries.push_back(Cube(-300, -200));
  queries.push_back(Cube(100, 100));
  queries.push_back(Cube(0, 0));
  queries.push_back(QORMathBox(kNaN, 50, 0, 100, 0, 100));  // a NaN bound rules nothing out
  queries.push_back(QORMathBox(0, 100, 0, kNaN, 40, 41));
  for (int range : {0, 1, 2, 7}) {
    // Range 0 stands for the one the constructor chose; 1, 2 and 7 rebuild the grid, and the
    // answers must not depend on it.
    if (range) q.SetRange(range);
    int total = 0;
    for (size_t i = 0; i < queries.size(); ++i) {
      const std::vector<int> expected = BruteForce(boxes, queries[i]);
      std::vector<int> got = Met(q, queries[i], static_cast<int>(boxes.size()));
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "query " << i << " range " << q.GetRange();
      total += static_cast<int>(expected.size());
    }
    // Guards against a pass in which the queries hardly meet anything.
    EXPECT_GT(total, 3000);
  }
}

TEST(MathBoxQuery, ReversedBoxesAreFoundAsTheBoxTestSays) {
  // Nothing makes min <= max: such a box meets what its span covers.
  std::vector<QORMathBox> boxes = {QORMathBox(3, 1, 0, 1, 0, 1), Cube(5, 6)};
  QORMathBoxQuery q(boxes.data(), 2);
  for (const QORMathBox& probe : {Cube(1.5, 1.6), Cube(0, 0.5), QORMathBox(2, 1.8, 0, 1, 0, 1), Cube(0, 10)})
    EXPECT_EQ(q.NbBoxIntersected(probe), static_cast<int>(BruteForce(boxes, probe).size()));
}

}  // namespace
