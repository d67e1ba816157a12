// Interval-tree box queries against a brute-force scan, and the sorted
// array's galloping search against std::upper_bound, in one run.
// Run with --benchmark_repetitions=N to get the min and median rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "QORMathematics/QORMathSortedArray.h"
#include "QORMathematics/QORMathTreeDim.h"

namespace {

// Statistic over the repetitions of a run; v must hold at least one value.
double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Boxes and queries lie flat, six doubles each: low and high for x, then y, then z. Box i starts
// at 6 * i. The seed is the count, so TreeQuery and BruteQuery get equal data for equal n.
struct Boxes {
  std::vector<double> boxes, queries;
  int n;
  explicit Boxes(int count) : n(count) {
    std::mt19937 g(count);
    std::uniform_real_distribution<double> pos(0, 1000), size(0, 20);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        const double x = pos(g);
        // The comma operator fixes the order, low before high, and size is never negative, so low
        // <= high holds.
        boxes.push_back(x), boxes.push_back(x + size(g));
      }
    for (int q = 0; q < 256; ++q)
      for (int k = 0; k < 3; ++k) {
        const double x = pos(g);
        queries.push_back(x), queries.push_back(x + size(g));
      }
  }
};

void TreeQuery(benchmark::State& state) {
  Boxes b(static_cast<int>(state.range(0)));
  QORMathTreeDim tree(3, b.n);
  // All boxes go in before BuildTree, and queries start only after it.
  for (int i = 0; i < b.n; ++i) tree.AddBox(&b.boxes[6 * i]);
  tree.BuildTree(0);
  // One entry per box, rewritten by each query.
  std::vector<int> result(b.n);
  size_t q = 0;
  for (auto _ : state) {
    tree.BoolBox(&b.queries[6 * (q++ & 255)], result.data(), nullptr);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BruteQuery(benchmark::State& state) {
  Boxes b(static_cast<int>(state.range(0)));
  std::vector<int> result(b.n);
  size_t q = 0;
  for (auto _ : state) {
    const double* qb = &b.queries[6 * (q++ & 255)];
    for (int i = 0; i < b.n; ++i) {
      const double* bx = &b.boxes[6 * i];
      // Bit k is set when the intervals on axis k meet, touching ends included. Meeting on x and z
      // only gives 1 + 4 = 5; 7 means that the boxes meet.
      int r = 0;
      for (int k = 0; k < 3; ++k)
        if (bx[2 * k] <= qb[2 * k + 1] && bx[2 * k + 1] >= qb[2 * k]) r |= 1 << k;
      result[i] = r;
    }
    benchmark::DoNotOptimize(result.data());
  }
  // Items are queries here, not boxes tested.
  state.SetItemsProcessed(state.iterations());
}

struct Sorted {
  std::vector<double> values, probes;
  explicit Sorted(int n) {
    std::mt19937 g(n);
    std::uniform_real_distribution<double> d(0, 1e6);
    for (int i = 0; i < n; ++i) values.push_back(d(g));
    // Both searches need ascending values; the probes stay in random order.
    std::sort(values.begin(), values.end());
    for (int i = 0; i < 1024; ++i) probes.push_back(d(g));
  }
};

void GallopSearch(benchmark::State& state) {
  Sorted s(static_cast<int>(state.range(0)));
  int key = 0;
  // Holds none of the searched values: the array and its length are passed with each search.
  QORMathSortedArray sa(0, 1, 1, &key, 0);
  const int n = static_cast<int>(s.values.size());
  const int hint = static_cast<int>(state.range(1));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sa.QORMathDoubleDirSearch(s.values.data(), n, &s.probes[i++ & 1023], hint));
  state.SetItemsProcessed(state.iterations());
}

void StdUpperBound(benchmark::State& state) {
  Sorted s(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    // Yields the first value greater than the probe, or end() if there is none.
    auto it = std::upper_bound(s.values.begin(), s.values.end(), s.probes[i++ & 1023]);
    benchmark::DoNotOptimize(it);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(TreeQuery)->Arg(1000)->Arg(100000)->ComputeStatistics("min", MinOf);
BENCHMARK(BruteQuery)->Arg(1000)->Arg(100000)->ComputeStatistics("min", MinOf);
// Second argument: the search hint (0 interpolation, 1 gallop from the start).
BENCHMARK(GallopSearch)->Args({1000, 0})->Args({1000000, 0})->Args({1000000, 1})->ComputeStatistics("min", MinOf);
// The same sizes as GallopSearch, and Sorted seeds with n, so both search the same values with the
// same probes.
BENCHMARK(StdUpperBound)->Arg(1000)->Arg(1000000)->ComputeStatistics("min", MinOf);
