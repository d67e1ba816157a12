// Which of n planar boxes meet a query box: the 2D grid query beside a
// brute-force scan, over the same boxes and queries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORMathBox2DQuery.h"

namespace {

struct Scene {
  std::vector<QORMathBox2D> boxes;
  std::vector<QORMathBox2D> queries;
};

// Boxes over [0, 100]^2 with extents from 0.01 to 5 (log-uniform); queries of
// extent 2.
const Scene& SceneOf(int n) {
  // Scenes are kept per n, so the benchmarks share the same boxes and repeated calls don't build
  // them again. A returned reference holds only until a call with a new n grows this vector.
  static std::vector<std::pair<int, Scene>> cache;
  for (const auto& c : cache)
    if (c.first == n) return c.second;
  std::mt19937_64 rng(n);
  std::uniform_real_distribution<double> pos(0, 100), u01(0, 1);
  Scene s;
  for (int i = 0; i < n; ++i) {
    const double x = pos(rng), y = pos(rng);
    // Log-uniform: u01 = 0 gives 0.01, 0.5 gives about 0.22 and 1 gives 5, so small boxes are as
    // frequent per decade as large ones.
    const double w = std::pow(10.0, -2 + std::log10(500.0) * u01(rng));
    const double h = std::pow(10.0, -2 + std::log10(500.0) * u01(rng));
    s.boxes.emplace_back(x, x + w, y, y + h);
  }
  for (int i = 0; i < 256; ++i) {
    const double x = pos(rng), y = pos(rng);
    s.queries.emplace_back(x, x + 2, y, y + 2);
  }
  cache.emplace_back(n, std::move(s));
  return cache.back().second;
}

void Grid2DQuery(benchmark::State& state) {
  // Works on a copy, as the query gets a mutable pointer to the boxes and the cached scene must
  // stay the same for the other benchmarks.
  Scene scene = SceneOf(static_cast<int>(state.range(0)));
  QORMathBox2DQuery query(scene.boxes.data(), static_cast<int>(scene.boxes.size()));
  // One slot per box, enough even if a query meets all of them.
  std::vector<int> found(scene.boxes.size());
  size_t q = 0;
  for (auto _ : state) {
    const QORMathBox2D& box = scene.queries[q++ % scene.queries.size()];
    benchmark::DoNotOptimize(query.BoxesIntersected(box, static_cast<int>(found.size()), found.data(), 0.0));
  }
}

void BruteForce2D(benchmark::State& state) {
  const Scene& scene = SceneOf(static_cast<int>(state.range(0)));
  std::vector<int> found(scene.boxes.size());
  size_t q = 0;
  for (auto _ : state) {
    const QORMathBox2D& box = scene.queries[q++ % scene.queries.size()];
    // Counts the hits and also gives the next free slot in found, so each pass overwrites the last
    // one's indices.
    int n = 0;
    for (int k = 0; k < static_cast<int>(scene.boxes.size()); ++k)
      if (scene.boxes[k].IsIntersecting(box, 0.0)) found[n++] = k;
    benchmark::DoNotOptimize(n);
  }
}

void Grid2DBuild(benchmark::State& state) {
  Scene scene = SceneOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Built and destroyed within each iteration, so the time covers both.
    QORMathBox2DQuery query(scene.boxes.data(), static_cast<int>(scene.boxes.size()));
    benchmark::DoNotOptimize(&query);
  }
}

BENCHMARK(Grid2DQuery)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BruteForce2D)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Grid2DBuild)->Arg(1000)->Arg(10000);

}  // namespace
