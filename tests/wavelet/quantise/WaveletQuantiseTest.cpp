// Quantisation of coefficients: the worked values, zones of mode 1,
// saturation, remainders, and the blocked loop against the one-at-a-time one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "../WaveletTestImages.h"
#include "wavelet/quantise/QORWaveletQuantise.h"

using W = QORWaveletCompression;

namespace {

// The fields are filled by position, so the argument order here must follow the struct. The fifth
// field is always 0 in these tests.
QORWavelet_QINFO Info(float step, int type, int zoneWidth = 0, float zoneStep = 1.0f, int levelLimit = -1) {
  return QORWavelet_QINFO{step, type, zoneWidth, zoneStep, 0, levelLimit};
}

// Comparing bits tells apart values that float comparison calls equal, such as 0.0 and -0.0.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

}  // namespace

TEST(WaveletQuantise, UniformWorkedValues) {
  // Repeated to 18 values so that the sixteen-wide loop and the tail both run.
  const float in[3] = {1.3f, -1.3f, -0.2f};
  const float inMinMax[3] = {-1.3f, -0.2f, 0.7f};
  std::vector<float> a(18), b(18);
  for (int i = 0; i < 18; ++i) a[i] = in[i % 3], b[i] = inMinMax[i % 3];
  std::vector<int> qa(18), qb(18);
  ASSERT_TRUE(W::Quantize_32f(a.data(), 6, 3, qa.data(), 0, Info(0.5f, 0), nullptr));
  ASSERT_TRUE(W::Quantize_32f(b.data(), 6, 3, qb.data(), 0, Info(0.5f, 5), nullptr));
  // With step 0.5, type 0 cuts toward zero: -1.3 is -2.6 steps and gives -2. Type 5 rounds down:
  // -2.6 gives -3 and -0.4 gives -1.
  const int ea[3] = {2, -2, 0}, eb[3] = {-3, -1, 1};
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(qa[i], ea[i % 3]) << i;
    EXPECT_EQ(qb[i], eb[i % 3]) << i;
  }
}

TEST(WaveletQuantise, RestoreOfTheBlockTypesKeepsTheSign) {
  const int v[3] = {-3, -1, 1};
  float out[3];
  ASSERT_TRUE(W::Restore_32f(v, 3, 1, out, 0, Info(0.5f, 5)));
  // Type 5 rounded negatives down, so the restore moves them one step back toward zero: (-3 + 1) *
  // 0.5 = -1.0. Type 0 below multiplies directly and gives -1.5.
  EXPECT_EQ(out[0], -1.0f);
  // The same shift would turn -1 into plain zero and lose the sign, so a tiny negative number
  // stands in. The exact bits are checked because a tolerance would accept zero.
  EXPECT_EQ(Bits(out[1]), 0x81391D15u);
  EXPECT_EQ(out[2], 0.5f);
  ASSERT_TRUE(W::Restore_32f(v, 3, 1, out, 0, Info(0.5f, 0)));
  EXPECT_EQ(out[0], -1.5f);
  EXPECT_EQ(out[1], -0.5f);
}

TEST(WaveletQuantise, OutOfRangeProductsSaturateAndNaNGivesZero) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const float in[6] = {3e9f, -3e9f, inf, -inf, nan, -2147483648.0f};
  // The lower limit is -INT32_MAX, not INT32_MIN, even for -2147483648.0f, which an int could
  // hold. The bit-plane coder refuses INT32_MIN, so these results stay codable.
  const int expected[6] = {INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX, 0, -INT32_MAX};
  for (int type : {0, 5}) {
    int q[6];
    ASSERT_TRUE(W::Quantize_32f(in, 6, 1, q, 0, Info(1.0f, type), nullptr));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q[i], expected[i]) << type << " " << i;
  }
  // A zero step is not rejected: every non-zero coefficient saturates.
  const float small[2] = {0.25f, 0.0f};
  int q[2];
  // The reciprocal of a zero step is infinite: 0.25 times infinity saturates, while 0 times
  // infinity is NaN and gives 0.
  ASSERT_TRUE(W::Quantize_32f(small, 2, 1, q, 0, Info(0.0f, 0), nullptr));
  EXPECT_EQ(q[0], INT32_MAX);
  EXPECT_EQ(q[1], 0);
}

TEST(WaveletQuantise, BlockedLoopMatchesOneAtATime) {
  auto c = qortest::RandomFloats(1000, 9, 50.0f);
  // The special values sit inside the sixteen-wide part: 1000 values make 62 blocks and a tail of
  // 8, so index 42 is well before the tail.
  c[17] = std::nanf(""), c[40] = -0.0f, c[41] = 1e30f, c[42] = -1e30f;
  for (int type : {0, 6}) {
    for (float step : {0.37f, 3.0f}) {
      std::vector<int> q(1000);
      W::Quantize_32f(c.data(), 40, 25, q.data(), 0, Info(step, type), nullptr);
      for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(q[i], qor::wavelet::QuantizeValue(c[i], 1.0f / step, type == 6)) << i;
      // In place: the coefficients' buffer receives the integers.
      auto inPlace = c;
      // Sharing the buffer works only if each block of floats is read before its ints are stored,
      // and because both types take 4 bytes.
      W::Quantize_32f(inPlace.data(), 40, 25, reinterpret_cast<int*>(inPlace.data()), 0, Info(step, type),
                      nullptr);
      ASSERT_EQ(std::memcmp(inPlace.data(), q.data(), 4000), 0);
    }
  }
}

TEST(WaveletQuantise, RemainderAndBadModes) {
  const float c[4] = {1.3f, -1.3f, 2.0f, 0.1f};
  int q[4] = {7, 7, 7, 7};
  std::vector<float> rem(4, 99.0f);
  float* r = rem.data();
  ASSERT_TRUE(W::Quantize_32f(c, 2, 2, q, 0, Info(0.5f, 0), &r));
  // fmod keeps the sign of the coefficient, so -1.3 leaves about -0.3 and the quantised part plus
  // the remainder gives the input back.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rem[i], std::fmod(c[i], 0.5f));
  // The address is valid but the pointer behind it is null; this must count as no remainder
  // wanted, not as an error.
  float* none = nullptr;
  EXPECT_TRUE(W::Quantize_32f(c, 2, 2, q, 0, Info(0.5f, 0), &none));
  int untouched[4] = {7, 7, 7, 7};
  float out[4] = {5, 5, 5, 5};
  // Only modes 0 and 1 exist, and a refused call must leave its output as it was.
  EXPECT_FALSE(W::Quantize_32f(c, 2, 2, untouched, 2, Info(0.5f, 0), nullptr));
  EXPECT_FALSE(W::Quantize_32f(c, 2, 2, untouched, -1, Info(0.5f, 0), nullptr));
  EXPECT_FALSE(W::Restore_32f(q, 2, 2, out, 2, Info(0.5f, 0)));
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(out[0], 5.0f);
}

TEST(WaveletQuantise, ZoneTables) {
  qor::wavelet::BandZones z(8, 8, Info(1.0f, 0, 8));
  EXPECT_EQ(z.Levels(), 3u);
  const int widths[4] = {6, 5, 5, 4};
  for (uint32_t k = 0; k <= 3; ++k) EXPECT_EQ(z.ZoneWidth(k), widths[k]);
  // Levels count up toward the origin corner, where the coarsest band lies: (0, 0) is level 3,
  // while x = 7 falls in the outer half and is level 0.
  EXPECT_EQ(z.LevelOf(0, 0), 3u);
  EXPECT_EQ(z.LevelOf(1, 0), 2u);
  EXPECT_EQ(z.LevelOf(7, 3), 0u);

  struct Case {
    int type, width;
    int expected[4];
    // Count is Levels() + 1, as level 0 has a zone too. Type -1 has a single zone, half the given
    // width: 4 gives 2.
    int count;
  } cases[] = {{5, 8, {6, 4, 2, 2}, 4}, {2, 8, {5, 4, 3, 2}, 4}, {-1, 4, {2}, 1}};
  for (const auto& c : cases) {
    qor::wavelet::BandZones t(8, 8, Info(1.0f, c.type, c.width));
    ASSERT_EQ(t.Levels() + 1, uint32_t(c.count)) << c.type;
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(t.ZoneWidth(k), c.expected[k]) << c.type;
  }
}

TEST(WaveletQuantise, ZonesOfTypeMinusOneAreTheImageBorder) {
  const int w = 12, h = 9;
  std::vector<float> c(w * h, 1000.0f);
  std::vector<int> q(w * h);
  ASSERT_TRUE(W::Quantize_32f(c.data(), w, h, q.data(), 1, Info(1.0f, -1, 4, 100.0f, 5), nullptr));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Width 4 puts two pixels on each side in the zone. There the step is 100, so 1000 becomes
      // 10; inside, step 1 keeps 1000.
      const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      EXPECT_EQ(q[y * w + x], border ? 10 : 1000) << x << "," << y;
    }
  std::vector<float> back(w * h);
  ASSERT_TRUE(W::Restore_32f(q.data(), w, h, back.data(), 1, Info(1.0f, -1, 4, 100.0f, 5)));
  // Exact comparison holds because 10 * 100 and 1000 * 1 have no rounding error in float.
  EXPECT_EQ(back, c);
}

TEST(WaveletQuantise, BandsRoundTripWithinAStep) {
  const int w = 37, h = 20;
  auto c = qortest::RandomFloats(w * h, 4, 500.0f);
  for (int type = 0; type <= 6; ++type) {
    const auto info = Info(0.25f, type, 6, 2.0f, -1);
    std::vector<int> q(w * h);
    std::vector<float> back(w * h), rem(w * h);
    float* r = rem.data();
    ASSERT_TRUE(W::Quantize_32f(c.data(), w, h, q.data(), 1, info, &r));
    ASSERT_TRUE(W::Restore_32f(q.data(), w, h, back.data(), 1, info));
    qor::wavelet::BandZones z(w, h, info);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        // The step of the pixel's zone appears only in the failure message; the check itself does
        // not depend on it.
        const float s = z.InZone(x, y) ? 2.0f : 0.25f;
        // Truncation: the restored value plus the remainder gives back the
        // coefficient; the block types' -1 restores as a signed near-zero.
        if (type >= 5 && q[i] == -1) {
          EXPECT_TRUE(back[i] < 0.0f && back[i] > -1e-30f);
          continue;
        }
        // For -0.6 at step 0.25, type 0 stores -2 and type 5 stores -3, but both restore -0.5, and
        // the remainder of -0.1 completes the value.
        EXPECT_NEAR(back[i] + rem[i], c[i], 1e-3f) << type << " " << x << "," << y << " " << s;
      }
  }
}
