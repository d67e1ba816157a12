// The blocked packed Cholesky against the row road, bit for bit: the whole
// packed array, the failing row and the rejected term.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORCholeskyRows.h"
#include "linalg/symmetric/QORCholeskyBlocked.h"

namespace {

using qor::linalg::CholeskyBlocking;
using qor::linalg::CholeskyTile;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the address or thread sanitizer the tests below take smaller orders, or fewer of them;
// what is compared stays the same.
constexpr bool kSlow = true;
#else
constexpr bool kSlow = false;
#endif

// Start of 0-based row i in the packed lower triangle, where row i holds i + 1 entries. Offset(3)
// = 6, so the diagonal of row 3 sits at 6 + 3 = 9, and Offset(n) is the length of the whole array.
int64_t Offset(int64_t i) { return i * (i + 1) / 2; }

// A diagonally dominant packed matrix whose entries span many decades, so a
// different summation order gives different bits.
std::vector<double> MixedSpd(int64_t n, uint64_t seed) {
  std::mt19937_64 rng{seed};
  std::uniform_real_distribution<double> u(-1.0, 1.0), decade(-9.0, 3.0);
  std::vector<double> a(size_t(Offset(n)));
  // Each off-diagonal entry stands for two places of the symmetric matrix, so its magnitude counts
  // towards both its row and its column.
  std::vector<double> rowSum(size_t(n), 0.0);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < i; ++j) {
      const double v = u(rng) * std::pow(10.0, decade(rng));
      a[size_t(Offset(i) + j)] = v;
      rowSum[size_t(i)] += std::fabs(v);
      rowSum[size_t(j)] += std::fabs(v);
    }
  // The diagonal exceeds the sum of the other magnitudes in its row, which makes the matrix
  // positive definite. The added 1e-3 keeps the pivot positive for order 1, where the sum is 0.
  for (int64_t i = 0; i < n; ++i) a[size_t(Offset(i) + i)] = rowSum[size_t(i)] * (1.0 + std::fabs(u(rng))) + 1e-3;
  return a;
}

// The packed array at a 64-byte boundary plus `shift` doubles, so that both
// alignments of row 0 are reached.
class Placed {
 public:
  // The 16 spare doubles cover both the rounding up to 64 bytes, at most 7 doubles, and the shift
  // of 0 or 1. data_ points into store_, so an object must not be copied: the copy would still
  // point at the first one's storage.
  Placed(const std::vector<double>& values, int shift) : store_(values.size() + 16) {
    const auto base = reinterpret_cast<uintptr_t>(store_.data());
    data_ = reinterpret_cast<double*>((base + 63) & ~uintptr_t(63)) + shift;
    if (!values.empty()) std::memcpy(data_, values.data(), values.size() * sizeof(double));
  }
  double* data() { return data_; }

 private:
  std::vector<double> store_;
  double* data_;
};

// One way to run the blocked factorisation, with a name for failure messages. run takes the packed
// array, the 0-based first row, the order, the pivot threshold and the place for the rejected
// term; it returns 0 or the 1-based failing row.
struct Road {
  std::string name;
  std::function<int(double*, int64_t, int64_t, double, double*)> run;
};

// Pairs each tile the processor supports with each blocking shape. The result is empty without
// AVX, so callers test for that before they use roads[0]. The AVX-512 tile goes in first and the
// tile loop is the outer one; LargeOrders relies on this order.
std::vector<Road> BlockedRoads(bool smallBlocks) {
  std::vector<CholeskyTile> tiles;
  if (qor::linalg::HasAvx512()) tiles.push_back(qor::linalg::kCholeskyTileAvx512);
  if (qor::linalg::HasAvx256()) tiles.push_back(qor::linalg::kCholeskyTileAvx);
  std::vector<CholeskyBlocking> shapes{qor::linalg::kCholeskyBlocking, qor::linalg::kCholeskyBlockingTall};
  // Tiny blocks put many block edges inside orders of a few dozen, where the default shapes would
  // have few or none.
  if (smallBlocks) shapes.insert(shapes.end(), {CholeskyBlocking{4, 8, 6}, CholeskyBlocking{2, 5, 2}, {6, 3, 4}});
  std::vector<Road> roads;
  for (const CholeskyTile& tile : tiles)
    for (const CholeskyBlocking& shape : shapes)
      roads.push_back({"tile " + std::to_string(tile.rows) + "x" + std::to_string(tile.cols) + " panel " +
                           std::to_string(shape.panel) + " rows " + std::to_string(shape.rows) + " depth " +
                           std::to_string(shape.depth),
                       [tile, shape](double* A, int64_t first, int64_t n, double eps, double* bad) {
                         // Tile and shape are captured by value because the vectors they come from
                         // are gone once this function returns.
                         return qor::linalg::CholeskyBlocked(A, first, n, eps, bad, tile, shape);
                       }});
  return roads;
}

// Both roads on copies of `input` placed alike; everything must match.
void ExpectSameBits(const std::vector<double>& input, int64_t n, int64_t first, double eps, int shift,
                    const Road& road, const std::string& what) {
  // Each road factorises in place, so each gets its own copy, and the same shift gives both the
  // same alignment.
  Placed expected(input, shift), actual(input, shift);
  // Both start from the same value, so the later comparison also holds when neither road writes
  // the term, and shows it when only one does.
  double badExpected = 1.5, badActual = 1.5;
  const int infoExpected = qor::linalg::CholeskyRowsSSE2_1x2(expected.data(), first, n, eps, &badExpected);
  const int infoActual = road.run(actual.data(), first, n, eps, &badActual);
  // A failed ASSERT leaves only this helper, so the caller's loops go on to the next road.
  ASSERT_EQ(infoActual, infoExpected) << road.name << ", " << what;
  // Bytes are compared because == would call two equal NaNs different and would let -0.0 pass for
  // 0.0.
  ASSERT_EQ(std::memcmp(&badActual, &badExpected, sizeof(double)), 0) << road.name << ", " << what;
  ASSERT_EQ(std::memcmp(actual.data(), expected.data(), input.size() * sizeof(double)), 0) << road.name << ", " << what;
}

TEST(CholeskyBlocked, EveryOrderBothAlignments) {
  const std::vector<Road> roads = BlockedRoads(false);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  const int64_t last = kSlow ? 160 : 300;
  // A slow build takes each order up to 101 and then every seventh: 108, 115 and so on to 157.
  for (int64_t n = 1; n <= last; n += (kSlow && n > 100) ? 7 : 1) {
    const std::vector<double> a = MixedSpd(n, uint64_t(n));
    for (int shift : {0, 1})
      for (const Road& road : roads)
        ExpectSameBits(a, n, 0, 0.0, shift, road, "n " + std::to_string(n) + " shift " + std::to_string(shift));
  }
}

TEST(CholeskyBlocked, SmallBlocksReachEveryBoundary) {
  const std::vector<Road> roads = BlockedRoads(true);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  for (int64_t n : {1, 2, 3, 4, 5, 7, 8, 9, 13, 24, 25, 31, 48, 49, 64, 97})
    for (int shift : {0, 1})
      for (const Road& road : roads)
        ExpectSameBits(MixedSpd(n, uint64_t(n) + 7), n, 0, 0.0, shift, road, "n " + std::to_string(n));
}

TEST(CholeskyBlocked, LargeOrders) {
  const std::vector<Road> roads = BlockedRoads(false);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  const std::vector<int64_t> orders = kSlow ? std::vector<int64_t>{333, 400} : std::vector<int64_t>{333, 700, 1000, 2000};
  for (int64_t n : orders) {
    const std::vector<double> a = MixedSpd(n, uint64_t(n) * 3);
    for (int shift : {0, 1}) {
      // The widest tile's shapes at every size; the others on the smaller ones.
      for (size_t r = 0; r < roads.size() && (r < 2 || n <= 1000); ++r)
        ExpectSameBits(a, n, 0, 0.0, shift, roads[r], "n " + std::to_string(n));
    }
  }
}

// Rows before `first` are used as they stand: factorised ones, and rows of
// arbitrary values (NaN and infinity included) that only have to be read alike.
TEST(CholeskyBlocked, ResumedRuns) {
  const std::vector<Road> roads = BlockedRoads(true);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  const int64_t n = kSlow ? 150 : 300;
  std::vector<double> a = MixedSpd(n, 11);
  for (int64_t first : {int64_t(1), int64_t(2), int64_t(3), int64_t(23), int64_t(24), int64_t(25), int64_t(47),
                        int64_t(48), int64_t(49), int64_t(100), int64_t(141), n - 1, n}) {
    if (first > n) continue;
    // The row road factorises the leading rows first, with `first` passed as the order. That works
    // because the start of a packed row does not depend on the order, so the leading rows form a
    // complete smaller matrix.
    std::vector<double> resumed = a;
    double bad = 0;
    ASSERT_EQ(qor::linalg::CholeskyRowsSSE2_1x2(resumed.data(), 0, first, 0.0, &bad), 0);
    for (int shift : {0, 1})
      for (const Road& road : roads) ExpectSameBits(resumed, n, first, 0.0, shift, road, "first " + std::to_string(first));
  }
  // The three changed entries lie in rows 30, 40 and 55, all before the resume row 60, so no road
  // factorises them; they only enter the sums of later rows.
  std::vector<double> odd = a;
  odd[size_t(Offset(30) + 4)] = std::numeric_limits<double>::infinity();
  odd[size_t(Offset(40) + 17)] = std::numeric_limits<double>::quiet_NaN();
  odd[size_t(Offset(55) + 54)] = 0.0;
  for (int shift : {0, 1})
    for (const Road& road : roads) ExpectSameBits(odd, n, 60, 0.0, shift, road, "arbitrary rows before first");
}

// A failing pivot leaves its row's earlier entries written, its diagonal and
// every later row as they came, at every place within and between blocks.
TEST(CholeskyBlocked, FailingRows) {
  const std::vector<Road> roads = BlockedRoads(true);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  const int64_t n = kSlow ? 110 : 200;
  struct Fault {
    const char* name;
    void (*apply)(std::vector<double>& a, int64_t row);
  };
  // Each fault must make exactly the given row fail. A NaN left of the diagonal reaches the pivot
  // through the row's sum of squares; for row 0, row / 2 is the diagonal itself. The large entry
  // overflows when squared, so the pivot becomes minus infinity; row 0 has no entry left of its
  // diagonal and takes -1e200 there instead.
  const Fault faults[] = {
      {"negative diagonal", [](std::vector<double>& a, int64_t row) { a[size_t(Offset(row) + row)] = -1.0; }},
      {"zero diagonal", [](std::vector<double>& a, int64_t row) { a[size_t(Offset(row) + row)] = 0.0; }},
      {"NaN diagonal", [](std::vector<double>& a, int64_t row) {
         a[size_t(Offset(row) + row)] = std::numeric_limits<double>::quiet_NaN();
       }},
      {"NaN off the diagonal", [](std::vector<double>& a, int64_t row) {
         a[size_t(Offset(row) + row / 2)] = std::numeric_limits<double>::quiet_NaN();
       }},
      {"large entry", [](std::vector<double>& a, int64_t row) { a[size_t(Offset(row))] = row == 0 ? -1e200 : 1e200; }},
  };
  for (const Fault& fault : faults)
    for (int64_t row : {int64_t(0), int64_t(1), int64_t(2), int64_t(23), int64_t(24), int64_t(47), int64_t(48),
                        int64_t(49), int64_t(95), int64_t(96), int64_t(131), n - 1}) {
      // The slow order of 110 has no row 131.
      if (row >= n) continue;
      std::vector<double> a = MixedSpd(n, uint64_t(row) + 100);
      fault.apply(a, row);
      for (int shift : {0, 1})
        for (const Road& road : roads)
          ExpectSameBits(a, n, 0, 0.0, shift, road, std::string(fault.name) + " at row " + std::to_string(row));
      // The row road's contract, checked once without it.
      Placed run(a, 0);
      double bad = 0;
      // The comparisons above would also pass if both roads were wrong in the same way, so one
      // blocked road is held against the input itself.
      const int info = roads[0].run(run.data(), 0, n, 0.0, &bad);
      ASSERT_EQ(info, int(row + 1)) << fault.name;
      // Covers everything from the failing diagonal to the end of the array. For n = 200 and row
      // 199 that is 20100 - 19900 - 199 = 1 entry, the diagonal alone.
      EXPECT_EQ(std::memcmp(run.data() + Offset(row) + row, a.data() + Offset(row) + row,
                            size_t(Offset(n) - Offset(row) - row) * sizeof(double)),
                0)
          << fault.name;
    }
  // A threshold above some pivots fails where the road fails.
  const std::vector<double> a = MixedSpd(n, 5);
  // 1e300 is above every pivot of this matrix, so the first row is already rejected; the smaller
  // thresholds let the failing row fall where the pivots decide.
  for (double eps : {1e300, 1.0, 10.0, 100.0})
    for (int shift : {0, 1})
      for (const Road& road : roads) ExpectSameBits(a, n, 0, eps, shift, road, "eps " + std::to_string(eps));
}

// With the invalid-operation trap on (the library's test mode), a row after the
// failing one that would give 0 * inf is never worked on, as on the row road.
TEST(CholeskyBlockedDeathTest, TrappingThreadMeetsOnlyTheRowRoadsOperations) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer takes SIGFPE over";
#endif
  const std::vector<Road> roads = BlockedRoads(false);
  if (roads.empty()) GTEST_SKIP() << "no vector tiles on this processor";
  const int64_t n = 200;
  std::vector<double> a = MixedSpd(n, 3);
  // Clearing entries while keeping the diagonals leaves the matrix dominant. Zeros left of the
  // diagonal stay zero in the factor, so an infinity in column 5 of a later row would be
  // multiplied by the zero at row 6, column 5, which is an invalid operation.
  for (int64_t i = 1; i < 10; ++i)
    for (int64_t j = 0; j < i; ++j) a[size_t(Offset(i) + j)] = 0.0;  // exact zeros in L's first rows
  a[size_t(Offset(60) + 60)] = -1.0;                                  // row 61 fails
  a[size_t(Offset(61) + 5)] = std::numeric_limits<double>::infinity();  // row 62 would meet inf * 0
  // This style starts the test binary afresh for the child instead of only forking, so the child
  // does not depend on threads already running here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The trap is unmasked inside the child, which leaves this process's floating-point state alone.
  // An invalid operation kills the child with a signal and a wrong failing row exits with 3, so
  // only exit code 0 passes.
  for (const Road& road : roads)
    EXPECT_EXIT(
        {
          Placed run(a, 0);
          double bad = 0;
          _mm_setcsr(_mm_getcsr() & ~unsigned(_MM_MASK_INVALID));
          const int info = road.run(run.data(), 0, n, 0.0, &bad);
          _exit(info == 61 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << road.name;
}

// The entry point reaches the same bits on whichever road it takes.
TEST(CholeskyBlocked, EntryPointKeepsTheRowRoadBits) {
  // (order, 1-based first row): both sides of the blocked road's threshold.
  for (const auto& [n, start] : {std::pair<int64_t, int64_t>{1, 1}, {2, 1}, {3, 1}, {31, 1}, {32, 1}, {33, 1},
                                 {300, 1}, {1000, 1}, {1100, 1}, {300, 269}, {300, 268}, {300, 250}}) {
    std::vector<double> a = MixedSpd(n, uint64_t(n) + 1);
    double ignored = 0;
    // A resumed call expects its earlier rows already factorised. Start 269 of order 300 leaves
    // 300 - 268 = 32 rows to do and start 268 leaves 33, the same counts as the full runs of
    // orders 32 and 33.
    if (start > 1) qor::linalg::CholeskyRowsSSE2_1x2(a.data(), 0, start - 1, 0.0, &ignored);
    for (int shift : {0, 1}) {
      Placed expected(a, shift), actual(a, shift);
      double badExpected = 0, badActual = 0;
      const int infoExpected = qor::linalg::CholeskyRowsSSE2_1x2(expected.data(), start - 1, n, 0.0, &badExpected);
      // The entry point takes its arguments by pointer and counts rows from 1, while the row road
      // counts from 0. The -7 shows whether info was written at all.
      int first = int(start), order = int(n), info = -7;
      double eps = 0.0;
      EXPECT_EQ(Cholesky(nullptr, &first, &order, &eps, actual.data(), &info, &badActual), 0);
      EXPECT_EQ(info, infoExpected);
      EXPECT_EQ(std::memcmp(actual.data(), expected.data(), a.size() * sizeof(double)), 0)
          << "n " << n << " first " << start;
    }
  }
  // Worked by hand: the root of 4 is 2, then 2 / 2 = 1 and the root of 5 - 1 * 1 is 2. All steps
  // are exact, so plain equality is enough.
  for (const auto& [input, output] : {std::pair<std::vector<double>, std::vector<double>>{{4.0}, {2.0}},
                                      {{4.0, 2.0, 5.0}, {2.0, 1.0, 2.0}}}) {
    std::vector<double> a = input;
    int first = 1, n = int(a.size() == 1 ? 1 : 2), info = -7;
    double eps = 0.0, bad = 0.0;
    Cholesky(nullptr, &first, &n, &eps, a.data(), &info, &bad);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(a, output);
  }
}

}  // namespace
