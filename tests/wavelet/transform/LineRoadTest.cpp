// The line road (the default for every image) against the line-by-line
// roads, bit for bit: every type, both directions, several level ranges, on
// shapes around the vector widths, the window of rows and the rows waiting
// for their band place (tall and wide images), at every alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../WaveletTestImages.h"
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/QORWaveletLineRoad.h"
#include "wavelet/transform/QORWaveletRowOps.h"
#include "wavelet/transform/QORWaveletTransform.h"
#include "wavelet/transform/avx/QORWaveletAvx.h"

namespace qw = qor::wavelet;
using qw::Road;

namespace {

struct Shape {
  int w, h, offset;  // offset: samples past a 64-byte boundary
};
const Shape kShapes[] = {
    {2, 2, 0},   {3, 2, 1},    {2, 3, 0},    {5, 3, 2},    {4, 4, 0},     {8, 8, 0},    {9, 7, 1},
    {16, 16, 0}, {16, 16, 3},  {17, 17, 0},  {15, 33, 2},  {33, 15, 3},   {32, 32, 0},  {64, 64, 0},
    {64, 64, 1}, {64, 64, 4},  {128, 128, 0}, {40, 24, 0}, {31, 64, 0},   {64, 31, 1},  {100, 75, 0},
    {1, 17, 0},  {17, 1, 0},   {3, 200, 0},  {200, 3, 1},  {6, 301, 2},   {256, 4, 0},  {4, 256, 0},
    {257, 129, 1}, {24, 1000, 0}};
const std::pair<int, int> kLevels[] = {{0, -1}, {1, 3}, {2, -1}, {0, 1}};

template <class T>
struct Buffer {
  explicit Buffer(size_t n, int offset)
      : mem(static_cast<T*>(std::aligned_alloc(64, ((n + 16) * sizeof(T) + 63) / 64 * 64)), &std::free),
        at(mem.get() + offset) {}
  std::unique_ptr<T, decltype(&std::free)> mem;
  T* at;
};

template <class T>
bool Transform(T* x, const Shape& s, int type, std::pair<int, int> lv, bool inverse, Road road) {
  if constexpr (std::is_same_v<T, float>)
    return qw::TransformFloat(x, s.w, s.h, type, lv.first, lv.second, inverse, road);
  else
    return qw::TransformInt(x, s.w, s.h, type, lv.first, lv.second, inverse, road);
}

// Aligned square power-of-two images keep the folded type 0 and 1 inverse
// of the four-line twins; all others the portable bits.
bool Folded(const Shape& s) { return s.offset % 4 == 0 && s.w == s.h && (s.w & (s.w - 1)) == 0; }

template <class T>
void CompareRoads(int type, const std::vector<T>& (*input)(size_t, uint32_t)) {
  for (const Shape& s : kShapes)
    for (auto lv : kLevels)
      for (bool inverse : {false, true}) {
        const size_t n = size_t(s.w) * s.h;
        const std::vector<T>& src = input(n, uint32_t(s.w * 31 + s.h * 7 + type));
        Buffer<T> line(n, s.offset);
        std::vector<T> want(src);
        std::memcpy(line.at, src.data(), n * sizeof(T));
        const bool sse2 = inverse && type <= 1 && std::is_same_v<T, float> && Folded(s);
        ASSERT_TRUE(Transform(want.data(), s, type, lv, inverse, sse2 ? Road::Sse2 : Road::Portable));
        ASSERT_TRUE(Transform(line.at, s, type, lv, inverse, Road::Auto));
        ASSERT_TRUE(qortest::SameBits(want.data(), line.at, n))
            << "type " << type << (inverse ? " inverse " : " forward ") << s.w << "x" << s.h << "+" << s.offset
            << " levels " << lv.first << ".." << lv.second;
      }
}

// Floats over a wide range of magnitudes, signs and a few zeros of both signs.
const std::vector<float>& Floats(size_t n, uint32_t seed) {
  static std::vector<float> v;
  v = qortest::RandomFloats(n, seed, 1000.0f);
  for (size_t i = 0; i < n; i += 7) v[i] = std::ldexp(v[i], int(i % 41) - 20);
  for (size_t i = 3; i < n; i += 37) v[i] = (i & 1) ? -0.0f : 0.0f;
  return v;
}

// Full-range integers: the sums wrap.
const std::vector<int32_t>& Ints(size_t n, uint32_t seed) {
  static std::vector<int32_t> v;
  v = qortest::RandomInts(n, seed, INT32_MIN, INT32_MAX);
  for (size_t i = 0; i < n; i += 5) v[i] /= 4096;
  return v;
}

}  // namespace

TEST(WaveletLineRoad, FloatTypesMatchTheLineByLineRoads) {
  for (int type = 0; type <= 6; ++type) CompareRoads<float>(type, Floats);
}

TEST(WaveletLineRoad, IntTypesMatchThePortableRoad) {
  for (int type : {2, 4}) CompareRoads<int32_t>(type, Ints);
}

// Each run kind and direction, on every length around the vector widths and
// at every offset: the runs of every vector width the processor has against
// the expressions on one float or one wrapping integer at a time.
TEST(WaveletLineRoad, RunsMatchTheScalarExpressions) {
  using qw::RunKind;
  const RunKind floatKinds[] = {RunKind::SumTimes, RunKind::OneTimes, RunKind::One,     RunKind::SumOffset,
                                RunKind::TwiceOffset, RunKind::LeftFirst, RunKind::Scale, RunKind::ScaleOf,
                                RunKind::Folded};
  const RunKind intKinds[] = {RunKind::One, RunKind::HalfSum, RunKind::QuarterSum, RunKind::QuarterTwice,
                              RunKind::HalfOne};
  const qw::FloatRun floatRoads[] = {qw::FloatRunsOf(4), qw::FloatRunsOf(8), qw::FloatRunsOf(16)};
  const qw::IntRun intRoads[] = {qw::IntRunsOf(4), qw::IntRunsOf(8)};
  for (int n = 0; n <= 69; ++n)
    for (int at = 0; at < 4; ++at)
      for (bool plus : {false, true}) {
        for (RunKind kind : floatKinds) {
          const qw::RunOp op{kind, plus, 0.44350687f, 0.54559064f};
          const auto x0 = qortest::RandomFloats(80, uint32_t(n * 4 + at), 500.0f);
          const auto a = qortest::RandomFloats(80, uint32_t(n * 4 + at + 1000), 500.0f);
          const auto b = qortest::RandomFloats(80, uint32_t(n * 4 + at + 2000), 500.0f);
          std::vector<float> want = x0;
          qw::runs::ForFloat(op, [&](auto f) {
            for (int j = 0; j < n; ++j) want[at + j] = f(want[at + j], a[at + j], b[at + j]);
          });
          for (qw::FloatRun road : floatRoads) {
            if (!road) continue;
            std::vector<float> got = x0;
            road(op, got.data() + at, a.data() + at, b.data() + at, n);
            ASSERT_TRUE(qortest::SameBits(want.data(), got.data(), want.size())) << int(kind) << " n " << n;
          }
        }
        for (RunKind kind : intKinds) {
          const qw::RunOp op{kind, plus};
          const auto x0 = qortest::RandomInts(80, uint32_t(n * 4 + at), INT32_MIN, INT32_MAX);
          const auto a = qortest::RandomInts(80, uint32_t(n * 4 + at + 1000), INT32_MIN, INT32_MAX);
          const auto b = qortest::RandomInts(80, uint32_t(n * 4 + at + 2000), INT32_MIN, INT32_MAX);
          std::vector<int32_t> want = x0;
          qw::runs::ForInt(op, [&](auto f) {
            for (int j = 0; j < n; ++j)
              want[at + j] = f(qw::WrapInt(want[at + j]), qw::WrapInt(a[at + j]), qw::WrapInt(b[at + j])).v;
          });
          for (qw::IntRun road : intRoads) {
            if (!road) continue;
            std::vector<int32_t> got = x0;
            road(op, got.data() + at, a.data() + at, b.data() + at, n);
            ASSERT_EQ(want, got) << int(kind) << " n " << n;
          }
        }
      }
}

// A wide run is taken exactly where the compiler's processor model has its
// set, the system saving the registers included.
TEST(WaveletLineRoad, WideRunsFollowTheProcessorModel) {
  __builtin_cpu_init();
  EXPECT_EQ(qw::avx::Usable(), __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ(qw::avx::Usable2(), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(qw::avx::Usable512(), __builtin_cpu_supports("avx512f") != 0);
}
