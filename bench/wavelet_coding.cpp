// Lossless coding of transformed images: encode and decode speed (MB/s of
// the 32-bit coefficient image) and coded size of every method and chain,
// beside zlib (level 6) and zstd (level 3) on the same bytes. Images:
// smooth, textured and noisy 8-bit pictures of 512 x 512 and 2048 x 2048,
// taken through a full reversible 5/3 decomposition.
#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef QOR_HAVE_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "wavelet/coders/QORBitPlaneCoder.h"

namespace {

// The values travel as the second benchmark argument, 0 to 2, and also enter the cache key and the
// random seed, so reordering them changes the reported image numbers and the noise.
enum Kind { kSmooth, kTextured, kNoisy };

// Builds an image on first request and afterwards returns the cached one, so all methods code
// identical coefficients. References stay valid because a std::map does not move its elements when
// others are added. The cache has no lock: call it from one thread at a time.
const std::vector<int>& Coefficients(Kind kind, int n) {
  static std::map<std::pair<int, int>, std::vector<int>> cache;
  auto& v = cache[{kind, n}];
  // operator[] inserts an empty vector for a new key, so empty means not built yet.
  if (!v.empty()) return v;
  v.resize(size_t(n) * n);
  // A seed made from size and kind repeats the same noise in every run: the noisy 512 image uses
  // 514.
  std::mt19937 rng(n + kind);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // u and w run from 0 to just under 1, so the smooth part keeps its shape at every size. The
      // texture below uses x and y themselves and keeps its period in pixels.
      const double u = double(x) / n, w = double(y) / n;
      double p = 128 + 60 * std::sin(3 * u + 2 * w) + 40 * std::cos(5 * w);
      if (kind == kTextured) p += 40 * std::sin(x * 0.7) * std::sin(y * 0.9);
      // The noise is -32 to 32. The cast comes before the subtraction because rng returns an
      // unsigned value, which would wrap below zero.
      if (kind == kNoisy) p += int(rng() % 65) - 32;
      // The smooth part stays within 28 to 228, but texture can take it to -12 or 268 and noise to
      // -4 or 260, hence the clamp to 8 bits.
      v[size_t(y) * n + x] = std::clamp(int(p), 0, 255);
    }
  // The transform works in place, so what the cache keeps is coefficients, not pixels.
  QORWaveletCompression::Transform_32(v.data(), n, n, 2, 0, -1);
  return v;
}

// Encode_32 is given no capacity, so the buffer must be large enough beforehand. One generous size
// serves every method: twice the bit-plane bound plus 65536 bytes.
int64_t OutCapacity(int n) { return qor::wavelet::BitPlaneEncodeBound_32(n, n) * 2 + (1 << 16); }

// raw is the size of the 32-bit image, 1048576 bytes for n = 512, whichever direction runs.
// kIsRate divides the total by the elapsed time, and MB means a million bytes.
void Report(benchmark::State& state, int n, int64_t coded) {
  const double raw = 4.0 * n * n;
  state.counters["MB/s"] = benchmark::Counter(raw * state.iterations() / 1e6, benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(coded);
  state.counters["ratio"] = raw / double(coded);
}

void Encode(benchmark::State& state, int method) {
  const int n = int(state.range(0));
  const auto& img = Coefficients(Kind(state.range(1)), n);
  std::vector<unsigned char> out(OutCapacity(n));
  int len = 0;
  for (auto _ : state) {
    len = QORWaveletCompression::Encode_32(img.data(), n, n, out.data(), method, 0, -1);
    benchmark::DoNotOptimize(out.data());
  }
  // A negative length signals failure. It is tested after the loop to keep the test out of the
  // timing.
  if (len < 0) state.SkipWithError("encode failed");
  Report(state, n, len);
}

void Decode(benchmark::State& state, int method) {
  const int n = int(state.range(0));
  const auto& img = Coefficients(Kind(state.range(1)), n);
  std::vector<unsigned char> out(OutCapacity(n));
  const int len = QORWaveletCompression::Encode_32(img.data(), n, n, out.data(), method, 0, -1);
  std::vector<int> back(img.size());
  for (auto _ : state) {
    QORWaveletCompression::Decode_32(out.data(), len, n, n, back.data(), method, 0, -1);
    benchmark::DoNotOptimize(back.data());
  }
  // The full comparison shows that the method is lossless on this image. It stays outside the
  // timing and looks at the result of the last iteration.
  if (back != img) state.SkipWithError("not restored");
  Report(state, n, len);
}

void Zlib(benchmark::State& state, bool decode) {
  const int n = int(state.range(0));
  const auto& img = Coefficients(Kind(state.range(1)), n);
  const uLong raw = uLong(img.size() * 4);
  std::vector<unsigned char> out(compressBound(raw));
  // On entry len is the buffer's capacity and on return the coded size, which the decode runs and
  // the report both use.
  uLongf len = out.size();
  compress2(out.data(), &len, reinterpret_cast<const Bytef*>(img.data()), raw, 6);
  std::vector<int> back(img.size());
  for (auto _ : state) {
    if (decode) {
      uLongf got = raw;
      uncompress(reinterpret_cast<Bytef*>(back.data()), &got, out.data(), len);
    } else {
      // A separate length keeps len intact and starts each pass with the full capacity.
      uLongf l = out.size();
      compress2(out.data(), &l, reinterpret_cast<const Bytef*>(img.data()), raw, 6);
    }
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, n, int64_t(len));
}

#ifdef QOR_HAVE_ZSTD
// Unlike zlib, zstd takes the capacity by value and returns the size, so nothing has to be reset
// between iterations.
void Zstd(benchmark::State& state, bool decode) {
  const int n = int(state.range(0));
  const auto& img = Coefficients(Kind(state.range(1)), n);
  const size_t raw = img.size() * 4;
  std::vector<unsigned char> out(ZSTD_compressBound(raw));
  const size_t len = ZSTD_compress(out.data(), out.size(), img.data(), raw, 3);
  std::vector<int> back(img.size());
  for (auto _ : state) {
    if (decode)
      ZSTD_decompress(back.data(), raw, out.data(), len);
    else
      ZSTD_compress(out.data(), out.size(), img.data(), raw, 3);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, n, int64_t(len));
}
#endif

// Two sides times three kinds make six runs per registration. The order matters: the side is read
// as range(0), the kind as range(1).
void Images(benchmark::internal::Benchmark* b) {
  for (int n : {512, 2048})
    for (int k : {kSmooth, kTextured, kNoisy}) b->Args({n, k});
  b->ArgNames({"side", "image"})->Unit(benchmark::kMillisecond);
}

}  // namespace

#define QOR_METHOD(m)                                                   \
  BENCHMARK_CAPTURE(Encode, method_##m, m)->Apply(Images)->MinTime(0.2); \
  BENCHMARK_CAPTURE(Decode, method_##m, m)->Apply(Images)->MinTime(0.2);
QOR_METHOD(1)
QOR_METHOD(2)
QOR_METHOD(3)
QOR_METHOD(4)
QOR_METHOD(5)
QOR_METHOD(6)
QOR_METHOD(7)
QOR_METHOD(8)
QOR_METHOD(9)
QOR_METHOD(12)
QOR_METHOD(13)
BENCHMARK_CAPTURE(Zlib, encode_level6, false)->Apply(Images)->MinTime(0.2);
// The flag picks the timed direction; both directions take the same six images as the methods
// above.
BENCHMARK_CAPTURE(Zlib, decode_level6, true)->Apply(Images)->MinTime(0.2);
#ifdef QOR_HAVE_ZSTD
BENCHMARK_CAPTURE(Zstd, encode_level3, false)->Apply(Images)->MinTime(0.2);
BENCHMARK_CAPTURE(Zstd, decode_level3, true)->Apply(Images)->MinTime(0.2);
#endif
