// The oriented box: the fit from 10^2 to 10^6 points beside a principal-axis
// box computed with Eigen's symmetric solver over the same points, and the
// overlap test per pair (object and raw-record forms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORMathOBBBase.h"
#ifdef QOR_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

const std::vector<QORMathPoint>& Cloud(int n) {
  // One cloud per n, shared by both fits. The reference returned stays valid until a call with a
  // new n grows the cache.
  static std::vector<std::pair<int, std::vector<QORMathPoint>>> cache;
  for (const auto& c : cache)
    if (c.first == n) return c.second;
  std::mt19937_64 rng(n);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<QORMathPoint> pts;
  for (int i = 0; i < n; ++i) {
    // Half extents of 4, 1.5 and 0.3 keep the three principal directions well separated.
    const double a = 4 * u(rng), b = 1.5 * u(rng), c = 0.3 * u(rng);
    // Turns the a, b plane by the rotation with cosine 0.6 and sine 0.8, shifts x by 1 and tilts z
    // along a. For a = 4, b = c = 0 the point is (3.4, 3.2, 0.4), so the box axes don't fall on
    // the coordinate axes.
    pts.emplace_back(0.6 * a - 0.8 * b + 1, 0.8 * a + 0.6 * b, c + 0.1 * a);
  }
  cache.emplace_back(n, std::move(pts));
  return cache.back().second;
}

void FitOBB(benchmark::State& state) {
  const auto& pts = Cloud(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QORMathOBBBase b(pts.data(), static_cast<int>(pts.size()));
    benchmark::DoNotOptimize(b.BoxDiagonal());
  }
  // Items are points, so the rates of different cloud sizes can be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

#ifdef QOR_HAVE_EIGEN
// The same steps: mean, covariance, eigenvectors, projection of every point.
void FitEigen(benchmark::State& state) {
  const auto& pts = Cloud(static_cast<int>(state.range(0)));
  const double n = static_cast<double>(pts.size());
  for (auto _ : state) {
    Eigen::Vector3d m = Eigen::Vector3d::Zero();
    for (const auto& p : pts) m += Eigen::Vector3d(p.GetX(), p.GetY(), p.GetZ());
    m /= n;
    // A second pass over the points, since the deviations need the finished mean.
    Eigen::Matrix3d s = Eigen::Matrix3d::Zero();
    for (const auto& p : pts) {
      const Eigen::Vector3d d = Eigen::Vector3d(p.GetX(), p.GetY(), p.GetZ()) - m;
      s += d * d.transpose();
    }
    s /= n;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es;
    es.computeDirect(s);
    const Eigen::Matrix3d axes = es.eigenvectors();
    // The bounds start inverted, so the first point sets both. hi can use lo because declarators
    // are initialised from left to right.
    Eigen::Vector3d lo = Eigen::Vector3d::Constant(1e300), hi = -lo;
    for (const auto& p : pts) {
      // The eigenvectors are the columns of axes, so the transpose gives the point's coordinate
      // along each of them.
      const Eigen::Vector3d c = axes.transpose() * Eigen::Vector3d(p.GetX(), p.GetY(), p.GetZ());
      lo = lo.cwiseMin(c), hi = hi.cwiseMax(c);
    }
    benchmark::DoNotOptimize(hi - lo);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FitEigen)->RangeMultiplier(10)->Range(100, 1000000);
#endif

// The same boxes in two forms: box k of a side is also the raw record that starts at 20 * k.
struct Pairs {
  std::vector<QORMathOBBBase> a, b;
  std::vector<double> ra, rb;  // raw records, 20 doubles each
};

const Pairs& PairsOf() {
  // Filled once on first use and then shared, so both overlap benchmarks test the same 1024 pairs.
  static const Pairs p = [] {
    Pairs out;
    std::mt19937_64 rng(118);
    std::normal_distribution<double> nd;
    std::uniform_real_distribution<double> c(-3, 3), h(0.1, 2);
    for (int i = 0; i < 1024; ++i)
      for (int side = 0; side < 2; ++side) {
        QORMathVector u(nd(rng), nd(rng), nd(rng)), v(nd(rng), nd(rng), nd(rng));
        u.Normalize();
        // The cross product is at right angles to u but not of unit length, so it is normalised. w
        // ^ u below needs no such step, as both factors are unit and perpendicular; u, w ^ u, w
        // form a right-handed frame.
        QORMathVector w = u ^ v;
        w.Normalize();
        const QORMathVector axes[3] = {u, w ^ u, w};
        const QORMathVector half(h(rng), h(rng), h(rng));
        const QORMathPoint centre(c(rng), c(rng), c(rng));
        (side ? out.b : out.a).emplace_back(axes, half, centre);
        std::vector<double>& r = side ? out.rb : out.ra;
        // Record layout: the axes at 0, 4 and 8, the half extents at 12, the centre at 16, each
        // padded with a zero to four doubles. The casts give vectors and points one pointer type
        // for the list.
        for (const QORMathCoord3D* e : {static_cast<const QORMathCoord3D*>(&axes[0]),
                                        static_cast<const QORMathCoord3D*>(&axes[1]),
                                        static_cast<const QORMathCoord3D*>(&axes[2]),
                                        static_cast<const QORMathCoord3D*>(&half),
                                        static_cast<const QORMathCoord3D*>(&centre)})
          r.insert(r.end(), {e->GetX(), e->GetY(), e->GetZ(), 0.0});
      }
    return out;
  }();
  return p;
}

void OverlapObject(benchmark::State& state) {
  const Pairs& p = PairsOf();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.a[i & 1023].IsIntersecting(p.b[i & 1023]));
    ++i;
  }
}

void OverlapRaw(benchmark::State& state) {
  const Pairs& p = PairsOf();
  size_t i = 0;
  for (auto _ : state) {
    // Offset of the record in doubles: pair 3 starts at 60, the last pair at 1023 * 20 = 20460.
    const size_t k = (i++ & 1023) * 20;
    benchmark::DoNotOptimize(QOROBBCollideD(p.ra.data() + k, p.rb.data() + k));
  }
}

}  // namespace

BENCHMARK(FitOBB)->RangeMultiplier(10)->Range(100, 1000000);
BENCHMARK(OverlapObject);
BENCHMARK(OverlapRaw);
