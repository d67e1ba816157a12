// Shape similarity. (1) The isometry search on a body of 10^2 to 10^4
// trihedra (faces of 10 random trihedra, each face its own extent) against a
// moved copy whose faces come in another order, beside the least work that
// recovers the same motion once the correspondence is known: the Kabsch fit
// of all trihedron origins with Eigen's SVD. (2) The signature's compressed
// stream beside zlib and zstd at several levels on the same payload bytes.
// The search asks for 0.999 of the mass: with a ratio of exactly 1 an
// isometry search first compares the two sums of squared sizes within the
// square length tolerance, which rounding alone exceeds on bodies this large.
// Run with --benchmark_repetitions=N for the min and median.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdReport.h"
#include "QORMathematics/QORTrdSSet.h"
#include "QORMathematics/QORTrdSet.h"
#ifdef QOR_HAVE_EIGEN
#include <Eigen/Dense>
#endif
#ifdef QOR_HAVE_ZSTD
#include <zstd.h>
#endif

namespace {

constexpr int kPerFace = 10;

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

QORMathTransformation Motion() {
  return QORMathTransformation(QORMathVector(3, -2, 5)) *
         QORMathTransformation(0.7, QORMathLine(QORMathPoint(1, -1, 0.5), QORMathVector(1, 2, 2)));
}

// Origins and frames of n trihedra, face by face; a fixed seed. Random
// frames and coordinates for the search; for the signature, a modelled
// body's kind of values: coordinates on a 1/8 grid, axis-aligned frames.
struct Body {
  std::vector<QORMathPoint> origin;
  std::vector<QORMathVector> I, J;
  Body(int n, bool modelled = false) {
    std::mt19937_64 rng(20261227);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const QORMathVector axes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int t = 0; t < n; ++t) {
      const int face = t / kPerFace;
      const double extent = 1.0 + 0.37 * face;  // no two faces of one size
      const QORMathPoint centre(7.0 * face, 3.0 * (face % 5), 0.0);
      QORMathVector d(u(rng), u(rng), u(rng));
      if (modelled) {
        d = QORMathVector(std::round(8 * d.GetX()) / 8, std::round(8 * d.GetY()) / 8, std::round(8 * d.GetZ()) / 8);
        const int i = static_cast<int>(rng() % 6), j = (i + 1 + static_cast<int>(rng() % 2)) % 3 + 3 * (rng() % 2);
        origin.push_back(centre + d * std::round(extent));
        I.push_back(axes[i]);
        J.push_back(axes[j]);
        continue;
      }
      origin.push_back(centre + d * extent);
      QORMathVector a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
      a = a * (1.0 / a.Norm());
      b = b - a * (a * b);
      I.push_back(a);
      J.push_back(b * (1.0 / b.Norm()));
    }
  }
  // Face sets of the body moved by M, in the given face order; owned by the
  // caller.
  QORListPtrQORTrdSet Sets(const QORMathTransformation& M, const std::vector<int>& order) const {
    QORListPtrQORTrdSet sets;
    for (int f : order) {
      QORTrdSet* s = new QORTrdSet(static_cast<unsigned char>(1));
      for (int t = f * kPerFace; t < (f + 1) * kPerFace && t < static_cast<int>(origin.size()); ++t)
        s->Trd().Append(new QORTrd(M * origin[t], M * I[t], M * J[t], M * (I[t] ^ J[t]), QORTrd::VertexJAgainstI));
      s->SetTag(f + 1);
      sets.Append(s);
    }
    return sets;
  }
};

std::vector<int> Order(int faces, bool shuffled) {
  std::vector<int> order(faces);
  for (int f = 0; f < faces; ++f) order[f] = f;
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
  return order;
}

void DeleteSets(QORListPtrQORTrdSet& sets) {
  for (int i = sets.Size(); i >= 1; --i) delete sets[i];
  sets.RemoveAll();
}

void IsometrySearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), faces = (n + kPerFace - 1) / kPerFace;
  const Body body(n);
  QORListPtrQORTrdSet a = body.Sets(QORMathTransformation(), Order(faces, false));
  QORListPtrQORTrdSet b = body.Sets(Motion(), Order(faces, true));
  QORListPtrQORTrdRep r1, r2;
  for (int i = 1; i <= a.Size(); ++i) r1.Append(a[i]), r2.Append(b[i]);
  QORSoftwareConfiguration configuration;
  double similarity = 0;
  for (auto _ : state) {
    QORTrdReport report;
    const HRESULT rc =
        QORTrdRep::AreIsometric(configuration, r1, r2, 1e-6, 1e-10, 0.999, QORTrdOptionsOnlyIsometry, report);
    if (rc != S_OK) state.SkipWithError("the moved copy was not found");
    similarity = report.GetSimilarity();
  }
  state.counters["faces"] = faces;
  state.counters["similarity"] = similarity;
  DeleteSets(a);
  DeleteSets(b);
}

#ifdef QOR_HAVE_EIGEN
// The peer: the motion from the known correspondence of all origins.
void KabschPeer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Body body(n);
  const QORMathTransformation M = Motion();
  Eigen::Matrix3Xd P(3, n), Q(3, n);
  for (int t = 0; t < n; ++t) {
    const QORMathPoint q = M * body.origin[t];
    P.col(t) << body.origin[t].GetX(), body.origin[t].GetY(), body.origin[t].GetZ();
    Q.col(t) << q.GetX(), q.GetY(), q.GetZ();
  }
  for (auto _ : state) {
    const Eigen::Vector3d p0 = P.rowwise().mean(), q0 = Q.rowwise().mean();
    const Eigen::Matrix3d H = (P.colwise() - p0) * (Q.colwise() - q0).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d R = svd.matrixV() * svd.matrixU().transpose();
    if (R.determinant() < 0) {
      Eigen::Matrix3d V = svd.matrixV();
      V.col(2) *= -1;
      R = V * svd.matrixU().transpose();
    }
    const Eigen::Vector3d t = q0 - R * p0;
    benchmark::DoNotOptimize(R.data());
    benchmark::DoNotOptimize(t.data());
  }
}
#endif

// The signature of a body of 10^4 trihedra: its stream, and the payload
// bytes alone (the stream at level 0 past its 21-byte header).
struct Signature {
  std::unique_ptr<QORTrdSSet> sset;
  std::vector<unsigned char> payload;
  Signature() {
    const Body body(10000, true);
    QORListPtrQORTrdSet sets = body.Sets(QORMathTransformation(), Order(1000, false));
    QORTrdDic* none = nullptr;
    sset = std::make_unique<QORTrdSSet>(10.0, sets, none);
    unsigned char* bytes = nullptr;
    int length = 0;
    sset->Stream(bytes, length, 0);
    payload.assign(bytes + 21, bytes + length);
    delete[] bytes;
  }
};

Signature& TheSignature() {
  static Signature s;
  return s;
}

void Report(benchmark::State& state, size_t in, size_t out) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in));
  state.counters["ratio"] = static_cast<double>(in) / static_cast<double>(out);
}

void SignatureStream(benchmark::State& state) {
  Signature& s = TheSignature();
  const int level = static_cast<int>(state.range(0));
  int length = 0;
  for (auto _ : state) {
    unsigned char* bytes = nullptr;
    s.sset->Stream(bytes, length, level);
    delete[] bytes;
  }
  Report(state, s.payload.size(), static_cast<size_t>(length - 21));
}

void ZlibPeer(benchmark::State& state) {
  const auto& p = TheSignature().payload;
  const int level = static_cast<int>(state.range(0));
  std::vector<unsigned char> out(compressBound(p.size()));
  uLongf length = 0;
  for (auto _ : state) {
    length = out.size();
    benchmark::DoNotOptimize(compress2(out.data(), &length, p.data(), p.size(), level));
  }
  Report(state, p.size(), length);
}

#ifdef QOR_HAVE_ZSTD
void ZstdPeer(benchmark::State& state) {
  const auto& p = TheSignature().payload;
  const int level = static_cast<int>(state.range(0));
  std::vector<unsigned char> out(ZSTD_compressBound(p.size()));
  size_t length = 0;
  for (auto _ : state) length = ZSTD_compress(out.data(), out.size(), p.data(), p.size(), level);
  Report(state, p.size(), length);
}
#endif

}  // namespace

BENCHMARK(IsometrySearch)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf);
#ifdef QOR_HAVE_EIGEN
BENCHMARK(KabschPeer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", MinOf);
#endif
BENCHMARK(SignatureStream)
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->Arg(9)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf);
BENCHMARK(ZlibPeer)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", MinOf);
#ifdef QOR_HAVE_ZSTD
BENCHMARK(ZstdPeer)->Arg(1)->Arg(3)->Arg(9)->Arg(19)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", MinOf);
#endif
