// Which of n boxes meet a query box: the grid query beside a brute-force
// scan and a sorted sweep (boxes sorted by xmin, candidates found by binary
// search within the largest x extent), over the same boxes and queries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORMathBoxQuery.h"

namespace {

struct Scene {
  std::vector<QORMathBox> boxes;
  std::vector<QORMathBox> queries;
};

// Boxes spread over [0, 100]^3 with extents from 0.01 to 5 (log-uniform), as
// the faces of a model are; queries of extent 2.
const Scene& SceneOf(int n) {
  static std::vector<std::pair<int, Scene>> cache;
  for (const auto& c : cache)
    if (c.first == n) return c.second;
  std::mt19937_64 rng(n);
  std::uniform_real_distribution<double> pos(0, 100), u01(0, 1);
  Scene s;
  for (int i = 0; i < n; ++i) {
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = pos(rng), hi[k] = lo[k] + std::pow(10.0, -2 + std::log10(500.0) * u01(rng));
    s.boxes.emplace_back(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  }
  for (int i = 0; i < 256; ++i) {
    const double x = pos(rng), y = pos(rng), z = pos(rng);
    s.queries.emplace_back(x, x + 2, y, y + 2, z, z + 2);
  }
  cache.emplace_back(n, std::move(s));
  return cache.back().second;
}

bool Meets(const QORMathBox& a, const QORMathBox& b) {
  QORMathBox c;
  c.SetToIntersection(a, b);
  return !c.IsEmpty();
}

void GridQuery(benchmark::State& state) {
  const Scene& s = SceneOf(static_cast<int>(state.range(0)));
  std::vector<QORMathBox> boxes = s.boxes;
  QORMathBoxQuery q(boxes.data(), static_cast<int>(boxes.size()));
  std::vector<int> out(boxes.size());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(q.BoxesIntersected(s.queries[i++ & 255], static_cast<int>(out.size()), out.data()));
  }
}

void GridBuild(benchmark::State& state) {
  const Scene& s = SceneOf(static_cast<int>(state.range(0)));
  std::vector<QORMathBox> boxes = s.boxes;
  for (auto _ : state) {
    QORMathBoxQuery q;
    benchmark::DoNotOptimize(q.Set(boxes.data(), static_cast<int>(boxes.size())));
  }
}

void BruteForce(benchmark::State& state) {
  const Scene& s = SceneOf(static_cast<int>(state.range(0)));
  std::vector<int> out(s.boxes.size());
  size_t i = 0;
  for (auto _ : state) {
    const QORMathBox& q = s.queries[i++ & 255];
    int count = 0;
    for (int b = 0; b < static_cast<int>(s.boxes.size()); ++b)
      if (Meets(s.boxes[b], q)) out[count++] = b;
    benchmark::DoNotOptimize(count);
  }
}

void SortedSweep(benchmark::State& state) {
  const Scene& s = SceneOf(static_cast<int>(state.range(0)));
  // Sorted once by xmin, as the grid is built once.
  std::vector<std::pair<double, int>> order;
  double widest = 0;
  for (int b = 0; b < static_cast<int>(s.boxes.size()); ++b) {
    double x0, x1, y0, y1, z0, z1;
    s.boxes[b].GetLimits(x0, x1, y0, y1, z0, z1);
    order.emplace_back(x0, b);
    widest = std::max(widest, x1 - x0);
  }
  std::sort(order.begin(), order.end());
  std::vector<int> out(s.boxes.size());
  size_t i = 0;
  for (auto _ : state) {
    const QORMathBox& q = s.queries[i++ & 255];
    double x0, x1, y0, y1, z0, z1;
    q.GetLimits(x0, x1, y0, y1, z0, z1);
    auto first = std::lower_bound(order.begin(), order.end(), std::make_pair(x0 - widest, -1));
    int count = 0;
    for (auto it = first; it != order.end() && it->first <= x1; ++it)
      if (Meets(s.boxes[it->second], q)) out[count++] = it->second;
    benchmark::DoNotOptimize(count);
  }
}

}  // namespace

BENCHMARK(GridQuery)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(SortedSweep)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BruteForce)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(GridBuild)->Arg(1000)->Arg(10000)->Arg(100000);
