// The bit-plane coder: worked streams, exact round trips, the inputs it
// refuses, and bounded reading and writing.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "../WaveletTestImages.h"
#include "wavelet/coders/QORBitPlaneCoder.h"

using namespace qor::wavelet;

namespace {

std::vector<unsigned char> Encode(const std::vector<int>& img, int w, int h) {
  std::vector<unsigned char> out(BitPlaneEncodeBound_32(w, h));
  const int n = BitPlaneEncode_32(img.data(), w, h, out.data(), static_cast<int64_t>(out.size()));
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? n : 0);
  return out;
}

}  // namespace

TEST(WaveletBitPlane, WorkedStreams) {
  EXPECT_EQ(Encode({5, -3, 0, 1}, 2, 2), (std::vector<unsigned char>{0x62, 0x20, 0xC0, 0x18}));
  EXPECT_EQ(Encode({0, 0, 0, 0}, 2, 2), (std::vector<unsigned char>{0x00, 0x00}));
  std::vector<int> back(4, 77);
  const unsigned char s[4] = {0x62, 0x20, 0xC0, 0x18};
  EXPECT_EQ(BitPlaneDecode_32(s, 4, back.data(), 2, 2), 4);
  EXPECT_EQ(back, (std::vector<int>{5, -3, 0, 1}));
}

TEST(WaveletBitPlane, RoundTripsExactly) {
  struct Case {
    int w, h, lo, hi;
  } cases[] = {{2, 2, -9, 9},   {3, 5, -100, 100},      {17, 9, -5000, 5000},
               {64, 64, -3, 3}, {33, 2, -(1 << 30), 1 << 30}, {2, 40, INT_MIN + 1, INT_MAX}};
  for (const auto& c : cases) {
    auto img = qortest::RandomInts(size_t(c.w) * c.h, c.w * 100 + c.h, c.lo, c.hi);
    auto stream = Encode(img, c.w, c.h);
    std::vector<int> back(img.size(), 123);
    ASSERT_EQ(BitPlaneDecode_32(stream.data(), int64_t(stream.size()), back.data(), c.w, c.h),
              c.w * c.h);
    EXPECT_EQ(back, img) << c.w << "x" << c.h;
  }
  // A transformed image, the coder's real input; and the top plane 30.
  auto img = qortest::RandomInts(128 * 96, 5, 0, 255);
  ASSERT_TRUE(QORWaveletCompression::Transform_32(img.data(), 128, 96, 2, 0, -1));
  img[5] = 1 << 30;
  img[6] = -(1 << 30);
  auto stream = Encode(img, 128, 96);
  EXPECT_EQ(stream[0] & 31, 30);
  std::vector<int> back(img.size());
  ASSERT_EQ(BitPlaneDecode_32(stream.data(), back.data(), 128, 96, 0, -1), 128 * 96);
  EXPECT_EQ(back, img);
}

TEST(WaveletBitPlane, RefusesWhatItCannotRepresent) {
  std::vector<unsigned char> out(1024);
  std::vector<int> img(64, 1);
  for (auto [w, h] : {std::pair{1, 64}, {64, 1}, {0, 0}, {-2, 4}})
    EXPECT_EQ(BitPlaneEncode_32(img.data(), w, h, out.data(), 1024), -1) << w << "x" << h;
  // The most negative int, found by the vector search and by the tail loop.
  for (int at : {0, 7, 37, 63}) {
    auto v = img;
    v[at] = INT_MIN;
    EXPECT_EQ(BitPlaneTopPlane(v.data(), 64), -1);
    EXPECT_EQ(BitPlaneEncode_32(v.data(), 8, 8, out.data(), 1024), -1);
  }
  EXPECT_EQ(BitPlaneTopPlane(img.data(), 64), 0);
  std::vector<int> back(64);
  EXPECT_EQ(BitPlaneDecode_32(out.data(), 1024, back.data(), 1, 64), -1);
}

TEST(WaveletBitPlane, BoundedStreams) {
  auto img = qortest::RandomInts(40 * 30, 8, -(1 << 30), 1 << 30);
  auto stream = Encode(img, 40, 30);
  ASSERT_LE(int64_t(stream.size()), BitPlaneEncodeBound_32(40, 30));
  // One byte short of room: refused, nothing written past the capacity.
  std::vector<unsigned char> small(stream.size() + 8, 0xAB);
  EXPECT_EQ(BitPlaneEncode_32(img.data(), 40, 30, small.data(), int64_t(stream.size()) - 1), -1);
  for (size_t i = stream.size() - 1; i < small.size(); ++i) EXPECT_EQ(small[i], 0xAB);
  // Every truncation of the stream is refused by the bounded decoder.
  std::vector<int> back(img.size());
  for (size_t len : {size_t(0), size_t(1), stream.size() / 2, stream.size() - 1})
    EXPECT_EQ(BitPlaneDecode_32(stream.data(), int64_t(len), back.data(), 40, 30), -1) << len;
  // Noise decodes to something or is refused, but stays inside the buffers.
  auto noise = qortest::RandomInts(64, 3, 0, 255);
  std::vector<unsigned char> bytes(noise.begin(), noise.end());
  BitPlaneDecode_32(bytes.data(), int64_t(bytes.size()), back.data(), 40, 30);
}
