// Line and block kernels: the worked values, the round trips of one line,
// and the SSE2 twins against the portable kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "../WaveletTestImages.h"
#include "wavelet/transform/QORWaveletLiftFloat.h"
#include "wavelet/transform/QORWaveletLiftInt.h"
#include "wavelet/transform/QORWaveletMinMax.h"
#include "wavelet/transform/sse2/QORWaveletSse2.h"

using namespace qor::wavelet;

namespace {

// Checks the line kernels and the 2x2 block kernels in three ways: against values worked by hand,
// by undoing a forward with its inverse, and by comparing the SSE2 twins with the portable
// kernels. The two tables feed the line tests, so a kernel added there gets the round-trip and
// twin checks without further code. A portable kernel takes one line and a stride; its twin takes
// four lines and also the step between them. Agreement is exact except at the end of even-length
// Cdf97 inverse lines, where a small tolerance applies.
struct FloatPair {
  const char* name;
  FloatLineKernel forward, inverse;
  sse2::FloatLines4 forward4, inverse4;
};

const FloatPair kFloatKernels[] = {
    {"cdf97-0", Cdf97Forward0, Cdf97Inverse0, sse2::Cdf97Forward0, sse2::Cdf97Inverse0},
    {"cdf97-1", Cdf97Forward1, Cdf97Inverse1, sse2::Cdf97Forward1, sse2::Cdf97Inverse1},
    {"legall", LeGallForward32f, LeGallInverse32f, sse2::LeGallForward32f, sse2::LeGallInverse32f},
    {"legall-scaled", LeGallScaledForward32f, LeGallScaledInverse32f, sse2::LeGallScaledForward32f,
     sse2::LeGallScaledInverse32f},
    {"haar", HaarForward32f, HaarInverse32f, sse2::HaarForward32f, sse2::HaarInverse32f},
};

struct IntPair {
  const char* name;
  IntLineKernel forward, inverse;
  sse2::IntLines4 forward4, inverse4;
};

const IntPair kIntKernels[] = {
    {"legall", LeGallForward32, LeGallInverse32, sse2::LeGallForward32, sse2::LeGallInverse32},
    {"s-transform", STransformForward32, STransformInverse32, sse2::STransformForward32,
     sse2::STransformInverse32},
};

// Scales the round-trip tolerances, since float rounding error grows with the samples; an empty
// vector gives 0.
float MaxMagnitude(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

// With two samples each one has the other as both its neighbours, so a lifting step becomes one
// product with a doubled constant. The steps run b, a, b, a and then scale, in the kernel's own
// order, because the comparison is exact and another order could round differently.
TEST(WaveletFloatKernels, Cdf97OfTwoSamplesFollowsTheMirroredSteps) {
  float x[2] = {3.0f, -1.5f};
  float a = x[0], b = x[1];
  b = b - a * 3.1722686f;
  a = a - b * 0.105960235f;
  b = b + a * 1.7658222f;
  a = a + b * 0.88701373f;
  a = a * 1.2301741f;
  b = b * 0.8128931f;
  Cdf97Forward0(x, 2, 1);
  EXPECT_EQ(x[0], a);
  EXPECT_EQ(x[1], b);
}

TEST(WaveletFloatKernels, ConstantLines) {
  for (int n : {2, 3, 4, 7, 8}) {
    std::vector<float> x(n, 6.0f);
    LeGallForward32f(x.data(), n, 1);
    // Equal neighbours predict each odd sample exactly, leaving 0. The even samples then gain only
    // the constant 0.5 of the update step, so 6 becomes 6.5, and the inverse must take it off
    // again.
    for (int i = 0; i < n; ++i) EXPECT_EQ(x[i], i % 2 ? 0.0f : 6.5f) << n << " " << i;
    LeGallInverse32f(x.data(), n, 1);
    for (float v : x) EXPECT_EQ(v, 6.0f);

    std::vector<float> y(n, 3.0f);
    HaarForward32f(y.data(), n, 1);
    // For odd n the last sample has no partner, yet it is scaled by the square root of 2 like the
    // low-pass values of full pairs.
    for (int i = 0; i < n; ++i) EXPECT_EQ(y[i], i % 2 ? 0.0f : 3.0f * std::sqrt(2.0f)) << n;
  }
}

TEST(WaveletFloatKernels, ThreeSamplesMirrorTheLastNeighbour) {
  // x[3] is x[1]: the odd sample of a 3-line sees x[0] and x[2], and the last
  // even sample is updated from x[1] with the doubled constant.
  float x[3] = {1.0f, 4.0f, 2.0f};
  // By numbers: x1 = 4 - 1.5 = 2.5, x0 = 1 + 1.25 = 2.25 and x2 = 2 + 1.25 = 3.25. Unlike the
  // unscaled kernel, no 0.5 is added here.
  float x1 = 4.0f - (1.0f + 2.0f) * 0.5f;
  float x0 = 1.0f + x1 * 0.5f, x2 = 2.0f + x1 * 0.5f;
  LeGallScaledForward32f(x, 3, 1);
  const float s = std::sqrt(2.0f), k = 1.0f / s;
  EXPECT_EQ(x[0], x0 * s);
  EXPECT_EQ(x[1], x1 * k);
  EXPECT_EQ(x[2], x2 * s);
}

TEST(WaveletFloatKernels, RoundTripsEveryLength) {
  for (const auto& k : kFloatKernels) {
    for (int n = 2; n <= 37; ++n) {
      // Strided, to show the kernels work in place through the stride.
      std::vector<float> line = qortest::RandomFloats(n, n), x(2 * n, 99.0f);
      // The line fills the even slots; the odd slots keep 99 as a guard, so a write that ignores
      // the stride shows up below.
      for (int i = 0; i < n; ++i) x[2 * i] = line[i];
      k.forward(x.data(), n, 2);
      k.inverse(x.data(), n, 2);
      const float tol = 1e-6f * MaxMagnitude(line);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(x[2 * i], line[i], tol) << k.name << " n=" << n << " i=" << i;
        EXPECT_EQ(x[2 * i + 1], 99.0f);
      }
    }
  }
  // Small integers come back exactly through the float 5/3.
  std::vector<float> x = {3, -7, 12, 0, 5, 5, -2};
  auto y = x;
  // The steps only halve, quarter and add, so for integers this small every intermediate is a
  // short binary fraction that a float holds without rounding.
  LeGallForward32f(y.data(), 7, 1);
  LeGallInverse32f(y.data(), 7, 1);
  EXPECT_EQ(x, y);
}

// Four lines at once on the twin, one by one on the portable kernel; rows
// (lineStep = line length) and columns (lineStep 1) both.
TEST(WaveletFloatKernels, Sse2TwinsGiveThePortableBits) {
  for (const auto& k : kFloatKernels) {
    for (int n : {8, 9, 16, 31, 64}) {
      for (bool columns : {false, true}) {
        std::vector<float> src = qortest::RandomFloats(4 * n, 7 * n + columns);
        // Sample i of line j lies at j * lineStep + i * stride: j * n + i for rows, j + 4 * i for
        // columns. Both layouts fill the 4 * n samples exactly.
        const ptrdiff_t stride = columns ? 4 : 1, lineStep = columns ? 1 : n;
        auto twin = src, portable = src;
        k.forward4(twin.data(), n, stride, lineStep);
        for (int j = 0; j < 4; ++j) k.forward(portable.data() + j * lineStep, n, stride);
        ASSERT_TRUE(qortest::SameBits(twin.data(), portable.data(), src.size())) << k.name << n;

        k.inverse4(twin.data(), n, stride, lineStep);
        for (int j = 0; j < 4; ++j) k.inverse(portable.data() + j * lineStep, n, stride);
        // The Cdf97 inverse twins may round the last five samples of an even-length line
        // differently, so only those get a tolerance; for n = 8 they are samples 3 to 7. Odd
        // lengths and the other kernels must match exactly.
        const bool folded = (k.forward == Cdf97Forward0 || k.forward == Cdf97Forward1) && n % 2 == 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < n; ++i) {
            const size_t at = j * lineStep + i * stride;
            if (folded && i >= n - 5)
              EXPECT_NEAR(twin[at], portable[at], 1e-6f * 100.0f) << k.name;
            else
              ASSERT_EQ(twin[at], portable[at]) << k.name << " n=" << n << " i=" << i;
          }
      }
    }
  }
}

TEST(WaveletFloatKernels, Cdf97InverseTwinDiffersOnlyInTheLastFiveSamples) {
  std::vector<float> coeffs = qortest::RandomFloats(16, 3);
  Cdf97Forward0(coeffs.data(), 16, 1);
  std::vector<float> lines(64);
  for (int j = 0; j < 4; ++j) std::copy(coeffs.begin(), coeffs.end(), lines.begin() + 16 * j);
  auto portable = coeffs;
  Cdf97Inverse0(portable.data(), 16, 1);
  sse2::Cdf97Inverse0(lines.data(), 16, 1, 16);
  const float tol = 1e-6f * MaxMagnitude(portable);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 16; ++i) {
      if (i <= 10)
        EXPECT_EQ(lines[16 * j + i], portable[i]) << i;
      else
        EXPECT_NEAR(lines[16 * j + i], portable[i], tol) << i;
    }
}

// The values pin division that truncates toward zero. In the second case the first odd sample
// becomes 0 - (-3 / 2) = 1, where rounding down would give 2, and the last even one -3 + (1 + 3 +
// 2) / 4 = -2. In the S-transform {5, 2} gives 2 - 5 = -3 and 5 + (-3 / 2) = 4; an unpaired last
// sample reuses the detail before it, so 7 becomes 6.
TEST(WaveletIntKernels, WorkedValues) {
  struct Case {
    IntLineKernel forward;
    std::vector<int32_t> in, out;
  } cases[] = {
      {LeGallForward32, {0, 0, 0, -7}, {0, 0, -1, -7}},
      {LeGallForward32, {0, 0, -3, 0}, {1, 1, -2, 3}},
      {LeGallForward32, {7, 7, 7, 7, 7}, {7, 0, 7, 0, 7}},
      {STransformForward32, {5, 2}, {4, -3}},
      {STransformForward32, {5, 2, 7}, {4, -3, 6}},
  };
  for (auto& c : cases) {
    auto x = c.in;
    c.forward(x.data(), static_cast<int32_t>(x.size()), 1);
    EXPECT_EQ(x, c.out);
    (c.forward == LeGallForward32 ? LeGallInverse32 : STransformInverse32)(
        x.data(), static_cast<int32_t>(x.size()), 1);
    EXPECT_EQ(x, c.in);
  }
}

// Wrapping loses nothing: a lifting step changes one set of samples by an amount computed from the
// other, so the inverse can compute the same wrapped amount and take it off.
TEST(WaveletIntKernels, RoundTripExactlyAlsoWhereSumsWrap) {
  for (const auto& k : kIntKernels) {
    for (int n = 2; n <= 33; ++n) {
      for (bool extreme : {false, true}) {
        auto line = extreme ? qortest::RandomInts(n, n, INT32_MIN, INT32_MAX)
                            : qortest::RandomInts(n, n, -1000, 1000);
        auto x = line;
        k.forward(x.data(), n, 1);
        k.inverse(x.data(), n, 1);
        ASSERT_EQ(x, line) << k.name << " n=" << n;
      }
    }
  }
}

TEST(WaveletIntKernels, Sse2TwinsGiveThePortableIntegers) {
  for (const auto& k : kIntKernels) {
    for (int n : {8, 11, 16, 64}) {
      for (bool columns : {false, true}) {
        auto src = qortest::RandomInts(4 * n, n, INT32_MIN, INT32_MAX);
        const ptrdiff_t stride = columns ? 4 : 1, lineStep = columns ? 1 : n;
        auto twin = src, portable = src;
        k.forward4(twin.data(), n, stride, lineStep);
        for (int j = 0; j < 4; ++j) k.forward(portable.data() + j * lineStep, n, stride);
        ASSERT_EQ(twin, portable) << k.name << n;
        // Undone by the other road.
        for (int j = 0; j < 4; ++j) k.inverse(twin.data() + j * lineStep, n, stride);
        k.inverse4(portable.data(), n, stride, lineStep);
        ASSERT_EQ(twin, src);
        ASSERT_EQ(portable, src);
      }
    }
  }
}

// The extreme goes first, then the distances of the other samples in cyclic order from its place,
// with the distance of sample 0 negated. For {3, 1, 4, 1} the minimum is at index 1, giving 4 - 1
// = 3, 1 - 1 = 0 and -(3 - 1) = -2. The negative slot tells the inverse the index. Ties must take
// the first index, or a distance of 0 could not carry the sign.
TEST(WaveletMinMax, WorkedBlocks) {
  struct Case {
    BlockKernel forward, inverse;
    int w, h;
    std::vector<float> in, out;
  } cases[] = {
      {MinForward, MinInverse, 2, 2, {3, 1, 4, 1}, {1, 3, 0, -2}},
      {MaxForward, MaxInverse, 2, 2, {3, 1, 4, 1}, {4, 3, -1, 3}},
      {MinForward, MinInverse, 2, 2, {5, 5, 5, 5}, {5, 0, 0, 0}},
      {MinForward, MinInverse, 3, 3, {3, 1, 9, 4, 1, 2, 5, 2, 7}, {1, 3, 2, 0, -2, -7, 2, -3, 7}},
  };
  for (auto& c : cases) {
    auto x = c.in;
    c.forward(x.data(), c.w, c.h, c.w);
    EXPECT_EQ(x, c.out);
    c.inverse(x.data(), c.w, c.h, c.w);
    EXPECT_EQ(x, c.in);
  }
}

// The distance, about 54.543, is rounded to float steps far coarser than those near 0.66, so
// subtracting it from the maximum misses the small sample in its last digits. The maximum itself
// is stored unchanged.
TEST(WaveletMinMax, SamplesComeBackUpToTheRoundingOfTheirDistance) {
  float x[4] = {53.887547f, -0.65552765f, 1.0f, 2.0f};
  MaxForward(x, 2, 2, 2);
  MaxInverse(x, 2, 2, 2);
  EXPECT_EQ(x[0], 53.887547f);
  EXPECT_EQ(x[1], -0.65552902f);
}

TEST(WaveletMinMax, SignedZerosStayInPlace) {
  const float in[4] = {0.0f, 2.0f, -0.0f, 3.0f};
  for (bool twin : {false, true}) {
    // Four copies of the block side by side so that the twin takes them in
    // one vector.
    std::vector<float> x(16);
    for (int b = 0; b < 4; ++b) {
      x[2 * b] = in[0], x[2 * b + 1] = in[1], x[8 + 2 * b] = in[2], x[8 + 2 * b + 1] = in[3];
    }
    auto portable = x;
    MinForward(portable.data(), 8, 2, 8);
    (twin ? sse2::MinForward : MinForward)(x.data(), 8, 2, 8);
    ASSERT_TRUE(qortest::SameBits(x.data(), portable.data(), 16));
    (twin ? sse2::MinInverse : MinInverse)(x.data(), 8, 2, 8);
    for (int b = 0; b < 4; ++b) {
      // Equality treats both zeros as equal, so the sign needs its own check.
      EXPECT_FALSE(std::signbit(x[2 * b]));
      EXPECT_EQ(x[2 * b + 1], 2.0f);
      EXPECT_EQ(x[8 + 2 * b], 0.0f);  // -0 comes back as a zero, not its sign
      EXPECT_EQ(x[8 + 2 * b + 1], 3.0f);
    }
  }
}

TEST(WaveletMinMax, Sse2TwinsGiveThePortableBits) {
  struct Pair {
    BlockKernel portable, twin;
  } pairs[] = {{MinForward, sse2::MinForward}, {MinInverse, sse2::MinInverse},
               {MaxForward, sse2::MaxForward}, {MaxInverse, sse2::MaxInverse}};
  for (auto [w, h] : {std::pair{8, 2}, {16, 16}, {19, 7}, {2, 2}, {33, 9}}) {
    // Small integer levels give many ties, which exercise the index choice.
    auto ints = qortest::RandomInts(w * h, w * 31 + h, -3, 3);
    std::vector<float> src(ints.begin(), ints.end());
    // The inverses also run on src directly, which need not be the output of a forward; the twins
    // must agree even on such blocks.
    for (auto& p : pairs) {
      auto a = src, b = src;
      p.portable(a.data(), w, h, w);
      p.twin(b.data(), w, h, w);
      ASSERT_TRUE(qortest::SameBits(a.data(), b.data(), a.size())) << w << "x" << h;
    }
    for (int type = 0; type < 2; ++type) {
      auto x = src;
      (type ? MaxForward : MinForward)(x.data(), w, h, w);
      (type ? sse2::MaxInverse : sse2::MinInverse)(x.data(), w, h, w);
      EXPECT_EQ(x, src) << w << "x" << h;
    }
  }
}
