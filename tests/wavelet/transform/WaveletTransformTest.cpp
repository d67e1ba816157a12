// The transform driver through the exported members: levels, sub-band
// layout, arguments, round trips on both kernel roads and the road choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "../WaveletTestImages.h"
#include "wavelet/transform/QORWaveletTransform.h"

using qor::wavelet::Road;
using W = QORWaveletCompression;

// Drives whole images through the transform and checks which levels run, where the sub-bands land,
// what the return value means and whether the inverse restores the input. Tests of the public
// contract call the exported members, which choose the road themselves; tests that compare roads
// call TransformInt or TransformFloat with a road given. A level range includes its first level
// and excludes its last, and an inverse has to undo the ranges in the opposite order to the
// forward calls.
TEST(WaveletTransform, LevelCountAndSides) {
  // The larger side decides the count, with halves rounded up: 5 takes three halvings, through 3
  // and 2 to 1, and 1000 takes ten. A 1x1 image has no level.
  EXPECT_EQ(qor::wavelet::LevelCount(256, 4), 8u);
  EXPECT_EQ(qor::wavelet::LevelCount(5, 3), 3u);
  EXPECT_EQ(qor::wavelet::LevelCount(1000, 1000), 10u);
  EXPECT_EQ(qor::wavelet::LevelCount(1, 1), 0u);
  EXPECT_EQ(qor::wavelet::LevelSide(5, 1), 3);
  EXPECT_EQ(qor::wavelet::LevelSide(4, 1), 2);
  EXPECT_EQ(qor::wavelet::LevelSide(5, 3), 1);
  EXPECT_EQ(qor::wavelet::LevelSide(5, 0), 5);
}

// The 2x2 values also pin rows before columns. The rows (5, 2) and (7, 1) give (4, -3) and (4,
// -6); the columns then give 4 and 0 on the left, and -3 - 1 = -4 and -3 on the right. Columns
// first would leave 1 instead of 0 at the bottom left, because the halves are truncated.
TEST(WaveletTransform, IntegerWorkedValuesAndSubBandLayout) {
  int two[4] = {5, 2, 7, 1};
  ASSERT_EQ(W::Transform_32(two, 2, 2, 4, 0, -1), 1);
  EXPECT_EQ(std::vector<int>(two, two + 4), (std::vector<int>{4, -4, 0, -3}));

  // One level of the S-transform on I[r][c] = 10r + c: low-pass quadrant top
  // left, row details top right, column details bottom left.
  std::vector<int> img(16);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) img[r * 4 + c] = 10 * r + c;
  ASSERT_EQ(W::Transform_32(img.data(), 4, 4, 4, 0, 1), 1);
  EXPECT_EQ(img, (std::vector<int>{5, 7, 1, 1, 25, 27, 1, 1, 10, 10, 0, 0, 10, 10, 0, 0}));
}

TEST(WaveletTransform, LevelsStopWhereARegionSideDropsBelowTwo) {
  // 256 x 4: levels 0 and 1 run, level 2 (64 x 1) does not, although L = 8.
  auto src = qortest::RandomInts(256 * 4, 1, -500, 500);
  auto all = src, two = src;
  W::Transform_32(all.data(), 256, 4, 2, 0, -1);
  W::Transform_32(two.data(), 256, 4, 2, 0, 2);
  EXPECT_EQ(all, two);
  auto more = all;
  // Starting at a level whose region is too thin is a success that changes nothing, not an error.
  EXPECT_EQ(W::Transform_32(more.data(), 256, 4, 2, 2, -1), 1);
  EXPECT_EQ(more, all);
  EXPECT_EQ(W::ReverseTransform_32(all.data(), 256, 4, 2, 0, -1), 1);
  EXPECT_EQ(all, src);

  // 5 x 3: level 0 and level 1 (3 x 2) run, level 2 (2 x 1) does not.
  auto s53 = qortest::RandomInts(15, 2, -500, 500);
  auto a = s53, b = s53;
  W::Transform_32(a.data(), 5, 3, 4, 0, -1);
  W::Transform_32(b.data(), 5, 3, 4, 0, 1);
  // Shows that level 1 really changes the image; otherwise the comparison after the second call
  // would prove nothing.
  EXPECT_NE(a, b);
  W::Transform_32(b.data(), 5, 3, 4, 1, 2);
  EXPECT_EQ(a, b);
}

// An empty range still returns 1, so callers cannot use the return value to learn whether any
// level ran. For 8x8, L is 3, so the range -5 to 2 becomes 3 to 2. The 1x64 and 64x1 images have
// levels by count, but a side below 2 stops them at once.
TEST(WaveletTransform, LevelArgumentsThatRunNothing) {
  auto src = qortest::RandomFloats(64, 3);
  struct Case {
    int w, h, from, to;
  } cases[] = {
      {8, 8, 2, 2},    // from equals to
      {8, 8, -1, -1},  // a negative from becomes L
      {8, 8, -5, 2},   // ... and is then above to: the forward runs nothing from L
      {1, 64, 0, -1},  // 1 x n
      {64, 1, 0, -1},  // n x 1
  };
  for (const auto& c : cases) {
    for (bool inverse : {false, true}) {
      auto x = src;
      auto fn = inverse ? W::ReverseTransform_32f : W::Transform_32f;
      EXPECT_EQ(fn(x.data(), c.w, c.h, 0, c.from, c.to), 1);
      EXPECT_EQ(x, src) << c.w << "x" << c.h << " " << c.from << ".." << c.to;
    }
  }
  // A to above L acts as L.
  auto a = src, b = src;
  W::Transform_32f(a.data(), 8, 8, 3, 0, 100);
  W::Transform_32f(b.data(), 8, 8, 3, 0, -1);
  EXPECT_TRUE(qortest::SameBits(a.data(), b.data(), 64));
}

// A return of 0 means the request was refused: a type outside 0 to 6 for floats, anything but 2
// and 4 for 32-bit integers, the 8-bit and 16-bit forms, or a null image. The images are compared
// after all the calls, so a stray write by an earlier one is still caught.
TEST(WaveletTransform, UnsupportedTypesAndFormsLeaveTheImageUntouched) {
  auto f = qortest::RandomFloats(16, 4);
  auto i = qortest::RandomInts(16, 4, -9, 9);
  const auto f0 = f;
  const auto i0 = i;
  for (int type : {7, -1, 100}) {
    EXPECT_EQ(W::Transform_32f(f.data(), 4, 4, type, 0, -1), 0);
    EXPECT_EQ(W::ReverseTransform_32f(f.data(), 4, 4, type, 0, -1), 0);
  }
  for (int type : {0, 1, 3, 5, 6, 7, -1}) {
    EXPECT_EQ(W::Transform_32(i.data(), 4, 4, type, 0, -1), 0);
    EXPECT_EQ(W::ReverseTransform_32(i.data(), 4, 4, type, 0, -1), 0);
  }
  EXPECT_EQ(f, f0);
  EXPECT_EQ(i, i0);
  char c8[4] = {1, 2, 3, 4};
  short c16[4] = {1, 2, 3, 4};
  EXPECT_EQ(W::Transform_8(c8, 2, 2, 2, 0, -1), 0);
  EXPECT_EQ(W::ReverseTransform_8(c8, 2, 2, 2, 0, -1), 0);
  EXPECT_EQ(W::Transform_16(c16, 2, 2, 2, 0, -1), 0);
  EXPECT_EQ(W::ReverseTransform_16(c16, 2, 2, 2, 0, -1), 0);
  EXPECT_EQ(c8[3], 4);
  EXPECT_EQ(c16[3], 4);
  EXPECT_EQ(W::Transform_32f(nullptr, 4, 4, 0, 0, -1), 0);
  EXPECT_EQ(W::ReverseTransform_32(nullptr, 4, 4, 2, 0, -1), 0);
  // Non-positive sizes run no level.
  EXPECT_EQ(W::Transform_32f(f.data(), 0, 0, 0, 0, -1), 1);
  EXPECT_EQ(W::Transform_32f(f.data(), -4, 4, 0, 0, -1), 1);
  EXPECT_EQ(f, f0);
}

TEST(WaveletTransform, ContinuingLaterBuildsTheSamePyramid) {
  auto src = qortest::RandomFloats(40 * 24, 5);
  auto a = src, b = src;
  W::Transform_32f(a.data(), 40, 24, 1, 0, -1);
  W::Transform_32f(b.data(), 40, 24, 1, 0, 2);
  W::Transform_32f(b.data(), 40, 24, 1, 2, -1);
  EXPECT_TRUE(qortest::SameBits(a.data(), b.data(), a.size()));
  // Deep levels come first: they rebuild the low-pass region that the inverse of levels 0 and 1
  // reads.
  W::ReverseTransform_32f(b.data(), 40, 24, 1, 2, -1);
  W::ReverseTransform_32f(b.data(), 40, 24, 1, 0, 2);
  for (size_t k = 0; k < src.size(); ++k) EXPECT_NEAR(b[k], src[k], 1e-3f);
}

namespace {

struct Size {
  int w, h;
};
// Covers sides of 1, which run no level, odd sides, power-of-two squares, and 256x4, which stops
// before its level count is reached.
const Size kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {2, 3}, {3, 2},  {5, 3},
                       {8, 8}, {16, 16}, {17, 9}, {64, 64}, {256, 4}, {33, 65}};
// Includes partial ranges, an end above L, and two ranges that are empty, where the image must
// simply stay as it is.
const std::pair<int, int> kLevels[] = {{0, -1}, {0, 1}, {1, 3}, {2, -1}, {0, 100}, {-1, -1}, {3, 3}};
const Road kRoads[] = {Road::Portable, Road::Sse2, Road::Auto};

}  // namespace

TEST(WaveletTransform, IntegerImagesComeBackBitForBit) {
  for (auto s : kSizes)
    for (auto [from, to] : kLevels)
      for (Road road : kRoads)
        for (int type : {2, 4}) {
          const size_t n = size_t(s.w) * s.h;
          auto src = qortest::RandomInts(n, s.w * 131 + s.h, INT32_MIN / 2, INT32_MAX / 2);
          auto x = src;
          ASSERT_TRUE(qor::wavelet::TransformInt(x.data(), s.w, s.h, type, from, to, false, road));
          ASSERT_TRUE(qor::wavelet::TransformInt(x.data(), s.w, s.h, type, from, to, true, road));
          ASSERT_EQ(x, src) << s.w << "x" << s.h << " levels " << from << ".." << to << " type "
                            << type << " road " << int(road);
        }
}

TEST(WaveletTransform, FloatImagesComeBackToFloatRounding) {
  for (auto s : kSizes)
    for (auto [from, to] : kLevels)
      for (Road road : kRoads)
        for (int type = 0; type <= 6; ++type) {
          const size_t n = size_t(s.w) * s.h;
          // Integer-valued samples: the block types then restore exactly.
          auto ints = qortest::RandomInts(n, s.w * 7 + s.h + type, -1000, 1000);
          // For the block types (5 and 6) distances between integers up to 1000 in size are at
          // most 2000, which a float holds exactly, so their tolerance can be 0. The lifting types
          // round and need the small one.
          std::vector<float> src(ints.begin(), ints.end()), x = src;
          ASSERT_TRUE(qor::wavelet::TransformFloat(x.data(), s.w, s.h, type, from, to, false, road));
          ASSERT_TRUE(qor::wavelet::TransformFloat(x.data(), s.w, s.h, type, from, to, true, road));
          // A few float ulps of the largest sample (1000).
          const float tol = type >= 5 ? 0.0f : 5e-3f;
          for (size_t k = 0; k < n; ++k)
            ASSERT_NEAR(x[k], src[k], tol) << s.w << "x" << s.h << " levels " << from << ".."
                                           << to << " type " << type << " road " << int(road);
        }
}

TEST(WaveletTransform, BothRoadsGiveTheSameCoefficients) {
  for (auto s : {Size{64, 64}, Size{17, 9}, Size{128, 32}})
    for (int type = 0; type <= 6; ++type) {
      auto src = qortest::RandomFloats(size_t(s.w) * s.h, type + s.w);
      auto a = src, b = src;
      qor::wavelet::TransformFloat(a.data(), s.w, s.h, type, 0, -1, false, Road::Portable);
      qor::wavelet::TransformFloat(b.data(), s.w, s.h, type, 0, -1, false, Road::Sse2);
      // Equal coefficients are also what makes the inverse comparison below meaningful, since both
      // roads then start from the same bits.
      ASSERT_TRUE(qortest::SameBits(a.data(), b.data(), a.size())) << type << " " << s.w;
      if (type == 0 || type == 1) continue;  // their inverse twins round the line ends apart
      qor::wavelet::TransformFloat(a.data(), s.w, s.h, type, 0, -1, true, Road::Portable);
      qor::wavelet::TransformFloat(b.data(), s.w, s.h, type, 0, -1, true, Road::Sse2);
      ASSERT_TRUE(qortest::SameBits(a.data(), b.data(), a.size())) << type << " " << s.w;
    }
}

// The address of an image may influence the road taken but must not change forward coefficients,
// so data written from an aligned buffer can be read into a shifted one. For floats only the
// forward is compared, because the inverse of types 0 and 1 may differ between roads.
TEST(WaveletTransform, AlignedAndShiftedImagesTransformAlike) {
  const int n = 64;
  for (int type = 0; type <= 6; ++type) {
    qortest::AlignedImage<float> a(n * n), b(n * n);
    auto src = qortest::RandomFloats(n * n, 11 + type);
    std::copy(src.begin(), src.end(), a.aligned());
    std::copy(src.begin(), src.end(), b.shifted());
    W::Transform_32f(a.aligned(), n, n, type, 0, -1);
    W::Transform_32f(b.shifted(), n, n, type, 0, -1);
    EXPECT_TRUE(qortest::SameBits(a.aligned(), b.shifted(), n * n)) << type;
  }
  // Integer images restore exactly across the roads: forward aligned (SSE2),
  // inverse shifted (portable), and the other way round.
  for (int type : {2, 4}) {
    qortest::AlignedImage<int> a(n * n), b(n * n);
    auto src = qortest::RandomInts(n * n, type, INT32_MIN, INT32_MAX);
    std::copy(src.begin(), src.end(), a.aligned());
    W::Transform_32(a.aligned(), n, n, type, 0, -1);
    std::copy(a.aligned(), a.aligned() + n * n, b.shifted());
    W::ReverseTransform_32(b.shifted(), n, n, type, 0, -1);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), b.shifted()));
    std::copy(src.begin(), src.end(), b.shifted());
    W::Transform_32(b.shifted(), n, n, type, 0, -1);
    std::copy(b.shifted(), b.shifted() + n * n, a.aligned());
    W::ReverseTransform_32(a.aligned(), n, n, type, 0, -1);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), a.aligned()));
  }
}

// The type 0 inverse rounds the line ends differently on the two roads,
// which shows the road the exported function took.
TEST(WaveletTransform, OnlyAlignedSquarePowerOfTwoImagesTakeTheSse2Road) {
  // The flag sse2 names the road whose bits are expected. Each of the last three cases breaks one
  // condition: alignment, a power-of-two side, and equal sides.
  struct Case {
    int w, h;
    bool shifted, sse2;
  } cases[] = {{64, 64, false, true}, {64, 64, true, false}, {48, 48, false, false},
               {64, 32, false, false}};
  for (const auto& c : cases) {
    qortest::AlignedImage<float> img(size_t(c.w) * c.h);
    float* p = c.shifted ? img.shifted() : img.aligned();
    auto coeffs = qortest::RandomFloats(size_t(c.w) * c.h, 21);
    qor::wavelet::TransformFloat(coeffs.data(), c.w, c.h, 0, 0, -1, false, Road::Portable);
    auto portable = coeffs, vectorised = coeffs;
    qor::wavelet::TransformFloat(portable.data(), c.w, c.h, 0, 0, -1, true, Road::Portable);
    qor::wavelet::TransformFloat(vectorised.data(), c.w, c.h, 0, 0, -1, true, Road::Sse2);
    // If both roads gave the same bits here, the final comparison could not tell them apart, so
    // the test stops.
    ASSERT_FALSE(qortest::SameBits(portable.data(), vectorised.data(), coeffs.size()));
    // The coefficients are copied into the aligned or shifted buffer because the exported function
    // gets no road argument and the address is part of what is tested.
    std::copy(coeffs.begin(), coeffs.end(), p);
    ASSERT_EQ(W::ReverseTransform_32f(p, c.w, c.h, 0, 0, -1), 1);
    const auto& expected = c.sse2 ? vectorised : portable;
    EXPECT_TRUE(qortest::SameBits(p, expected.data(), coeffs.size())) << c.w << "x" << c.h;
  }
}
