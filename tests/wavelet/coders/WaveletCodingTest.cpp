// The coding interface: every accepted method and chain round trips, the
// refused methods and sizes, bounded decoding of damaged streams, and the
// block cut-outs.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "../WaveletTestImages.h"
#include "wavelet/coders/QORBitPlaneCoder.h"
#include "wavelet/coders/QORWaveletCoders.h"

using W = QORWaveletCompression;

namespace {

// Numbers missing here, such as 10, 11, 14 and 15, must be refused by the entry points, which
// RefusedMethodsSizesAndInputs checks. The byte list holds even numbers only, since the 8-bit
// entry points refuse the odd ones.
const int kIntMethods[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
const int kByteMethods[] = {2, 4, 6, 8, 12};

// The lowest bit of a method number selects the bit-plane stage. Those methods ignore the levels
// and reject every shortened stream, so the truncation test needs to tell them apart.
bool UsesBitPlane(int method) { return method & 1; }

// Generated images: a transformed smooth gradient, a texture and noise, in
// 8-, 16- and 32-bit ranges.
std::vector<int> Image(int kind, int bits, int w, int h) {
  std::vector<int> v(size_t(w) * h);
  // The range is symmetric: 8 bits give -127 to 127, so the most negative value, which the
  // bit-plane coder refuses, never appears. Callers pass at most 31, because 1 << 31 does not fit
  // an int.
  auto noise = qortest::RandomInts(v.size(), kind * 10 + bits, -(1 << (bits - 1)) + 1, (1 << (bits - 1)) - 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      // The product is formed in 64 bits, since x + y times a 30-bit peak would overflow an int.
      // With 8 bits and 64x64, the last pixel is 126 * 127 / 128 = 125.
      if (kind == 0) v[i] = static_cast<int>(int64_t{x + y} * ((1 << (bits - 1)) - 1) / (w + h));
      if (kind == 1) v[i] = int(std::sin(x * 0.3) * std::cos(y * 0.2) * ((1 << (bits - 2)) - 1));
      if (kind == 2) v[i] = noise[i];
    }
  // Noise skips the transform and reaches the coders as raw values without structure, while the
  // other two kinds arrive as coefficients.
  if (kind < 2) W::Transform_32(v.data(), w, h, 2, 0, -1);
  return v;
}

// The buffer is not trimmed to the stream, so readers must go by length and not by bytes.size(). A
// refused input leaves -1 in length.
struct Coded {
  std::vector<unsigned char> bytes;
  int length;
};

Coded Encode32(const std::vector<int>& img, int w, int h, int method, int outer = 0, int inner = -1) {
  // Room for the longest stream of any method.
  Coded c{std::vector<unsigned char>(qor::wavelet::BitPlaneEncodeBound_32(w, h) * 2 + 4096), 0};
  // This call is given no capacity, so the buffer has to be large enough beforehand; nothing here
  // would stop an overrun.
  c.length = W::Encode_32(img.data(), w, h, c.bytes.data(), method, outer, inner);
  return c;
}

}  // namespace

TEST(WaveletCoding, EveryIntMethodRestoresBitForBit) {
  for (int bits : {8, 16, 32})
    for (int kind = 0; kind < 3; ++kind)
      for (auto [w, h] : {std::pair{64, 64}, {37, 21}, {2, 2}})
        for (int method : kIntMethods) {
          // The 32-bit case asks for 31 bits, which keeps the shifts in Image within int and the
          // noise within 2^30 - 1 either way.
          auto img = Image(kind, bits == 32 ? 31 : bits, w, h);
          auto c = Encode32(img, w, h, method);
          ASSERT_GT(c.length, 0) << method;
          // The odd filler makes a value the decoder skipped show up as a mismatch, where zeros
          // could pass for decoded coefficients.
          std::vector<int> back(img.size(), 12345);
          const int r = W::Decode_32(c.bytes.data(), c.length, w, h, back.data(), method, 0, -1);
          EXPECT_EQ(r, w * h) << "method " << method;
          ASSERT_EQ(back, img) << "method " << method << " bits " << bits << " kind " << kind << " " << w << "x" << h;
        }
}

TEST(WaveletCoding, EveryByteMethodRestoresBitForBit) {
  for (int kind = 0; kind < 3; ++kind)
    for (int method : kByteMethods) {
      const int w = 48, h = 40;
      auto ints = Image(kind, 8, w, h);
      std::vector<char> img(ints.size());
      // Transformed values may leave the char range and wrap here. That does no harm, as the
      // decoded bytes are compared with the wrapped ones and not with the ints.
      for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<char>(ints[i]);
      std::vector<unsigned char> out(4 * img.size() + 1024);
      const int n = W::Encode_8(img.data(), w, h, out.data(), method, 0, -1);
      ASSERT_GT(n, 0) << method;
      std::vector<char> back(img.size(), 9);
      EXPECT_EQ(W::Decode_8(out.data(), n, w, h, back.data(), method, 0, -1), w * h) << method;
      ASSERT_EQ(back, img) << "method " << method << " kind " << kind;
    }
}

// Full-range noise makes the bit-plane stream longer than 4 bytes per value:
// the chained intermediates must still hold it.
TEST(WaveletCoding, BitPlaneChainsHoldStreamsLongerThanFourBytesPerValue) {
  const int w = 32, h = 32;
  auto img = qortest::RandomInts(w * h, 77, INT_MIN + 1, INT_MAX);
  auto plain = Encode32(img, w, h, 1);
  // This is the precondition of the test: the plain stream must exceed 4096 bytes for 32x32
  // values, or the chains below would not be put under the strain they are tested for.
  ASSERT_GT(plain.length, 4 * w * h);
  for (int method : {1, 3, 5, 7, 9, 13}) {
    auto c = Encode32(img, w, h, method);
    ASSERT_GT(c.length, 0) << method;
    std::vector<int> back(img.size());
    EXPECT_EQ(W::Decode_32(c.bytes.data(), c.length, w, h, back.data(), method, 0, -1), w * h);
    EXPECT_EQ(back, img) << method;
  }
}

TEST(WaveletCoding, RegionMethodsRestoreTheRegionAndLeaveTheRest) {
  const int w = 40, h = 24, inner = 2;
  auto img = Image(1, 16, w, h);
  for (int method : {2, 4, 6, 8, 12}) {
    auto c = Encode32(img, w, h, method, 0, inner);
    ASSERT_GT(c.length, 0);
    // The filler marks the inner block, which the decoder must leave alone, so -7 has to survive
    // there and nowhere else.
    std::vector<int> back(img.size(), -7);
    const int r = W::Decode_32(c.bytes.data(), c.length, w, h, back.data(), method, 0, inner);
    // Level 2 divides both sides by 4, so 40x24 gives a 10x6 block. The result counts only
    // restored values: 960 - 60 = 900.
    EXPECT_EQ(r, w * h - 10 * 6) << method;  // the inner block is 10 x 6
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x < 10 && y < 6;
        ASSERT_EQ(back[y * w + x], inside ? -7 : img[y * w + x]) << method << " " << x << "," << y;
      }
  }
  // The bit-plane methods ignore the levels and restore everything.
  for (int method : {1, 3, 5, 7, 9, 13}) {
    auto c = Encode32(img, w, h, method, 1, 3);
    std::vector<int> back(img.size(), -7);
    EXPECT_EQ(W::Decode_32(c.bytes.data(), c.length, w, h, back.data(), method, 1, 3), w * h);
    EXPECT_EQ(back, img) << method;
  }
}

TEST(WaveletCoding, ResultsOfTheSingleStages) {
  const int w = 16, h = 8;
  auto img = qortest::RandomInts(w * h, 4, -1000, 1000);  // no runs: raw form
  // The raw form costs one 32-bit word on top of the values: 128 values take 4 * 129 = 516 bytes.
  auto c4 = Encode32(img, w, h, 4);
  EXPECT_EQ(c4.length, 4 * (w * h + 1));
  std::vector<int> back(img.size());
  // Without a length the raw form reads w*h values.
  EXPECT_EQ(W::Decode_32(c4.bytes.data(), w, h, back.data(), 4, 0, -1), w * h);
  EXPECT_EQ(back, img);
  auto c1 = Encode32(img, w, h, 1);
  std::vector<unsigned char> direct(c1.bytes.size());
  // The fifth and sixth arguments are levels in this overload, not a capacity, so the target takes
  // the full size of the first buffer.
  EXPECT_EQ(c1.length, qor::wavelet::BitPlaneEncode_32(img.data(), w, h, direct.data(), 0, -1));
  // A word run-length stream at an address that is not 4-byte aligned.
  std::vector<unsigned char> shifted(c4.length + 1);
  // Vector storage is aligned for int, so starting one byte in guarantees a misaligned address.
  // The extra byte of the buffer makes room for that shift, and the encode at the end fills it
  // exactly.
  std::copy(c4.bytes.begin(), c4.bytes.begin() + c4.length, shifted.begin() + 1);
  std::fill(back.begin(), back.end(), 0);
  EXPECT_EQ(W::Decode_32(shifted.data() + 1, c4.length, w, h, back.data(), 4, 0, -1), w * h);
  EXPECT_EQ(back, img);
  EXPECT_EQ(W::Encode_32(img.data(), w, h, shifted.data() + 1, 4, 0, -1), 4 * (w * h + 1));
}

TEST(WaveletCoding, RefusedMethodsSizesAndInputs) {
  std::vector<int> img(16, 3);
  std::vector<char> bytes(16, 3);
  std::vector<unsigned char> out(4096, 0);
  for (int method : {0, 10, 11, 14, 15, 16, -1, INT_MIN}) {
    EXPECT_EQ(W::Encode_32(img.data(), 4, 4, out.data(), method, 0, -1), -1) << method;
    EXPECT_EQ(W::Decode_32(out.data(), 100, 4, 4, img.data(), method, 0, -1), -1) << method;
  }
  // The odd methods fail for bytes although the 32-bit entry points accept them, as the bit-plane
  // stage takes ints only.
  for (int method : {1, 3, 5, 7, 9, 13, 0, 10}) {
    EXPECT_EQ(W::Encode_8(bytes.data(), 4, 4, out.data(), method, 0, -1), -1) << method;
    EXPECT_EQ(W::Decode_8(out.data(), 100, 4, 4, bytes.data(), method, 0, -1), -1) << method;
  }
  short s[16] = {};
  // The 16-bit entry points refuse even method 2, which both other widths accept.
  EXPECT_EQ(W::Encode_16(s, 4, 4, out.data(), 2, 0, -1), -1);
  EXPECT_EQ(W::Decode_16(out.data(), 100, 4, 4, s, 2, 0, -1), -1);
  // 65536 * 65536 is 2^32 and would wrap to 0 in 32 bits. The refusal must also come before any
  // pixel is read, as the image holds just 16 values.
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 4}, {65536, 65536}})
    EXPECT_EQ(W::Encode_32(img.data(), w, h, out.data(), 2, 0, -1), -1) << w << "x" << h;
  EXPECT_EQ(W::Encode_32(nullptr, 4, 4, out.data(), 2, 0, -1), -1);
  EXPECT_EQ(W::Decode_8(nullptr, 10, 4, 4, bytes.data(), 2, 0, -1), -1);
  // The bit-plane coder cannot code the most negative int, nor a side of 1.
  img[5] = INT_MIN;
  EXPECT_EQ(W::Encode_32(img.data(), 4, 4, out.data(), 1, 0, -1), -1);
  EXPECT_EQ(W::Encode_32(img.data(), 4, 4, out.data(), 7, 0, -1), -1);
  EXPECT_EQ(W::Encode_32(img.data(), 16, 1, out.data(), 3, 0, -1), -1);
}

// Every prefix of every stream decodes inside its buffers: most are refused,
// a raw run-length prefix may decode fewer values.
TEST(WaveletCoding, TruncatedStreamsStayInsideTheirBuffers) {
  const int w = 12, h = 10;
  auto img = Image(1, 16, w, h);
  for (int method : kIntMethods) {
    auto c = Encode32(img, w, h, method);
    ASSERT_GT(c.length, 0);
    for (int len = 0; len < c.length; ++len) {
      // Copying the prefix into a vector of exactly its length lets a memory checker catch a read
      // past the end; reading from the full stream would hide it.
      std::vector<unsigned char> prefix(c.bytes.begin(), c.bytes.begin() + len);
      std::vector<int> back(img.size());
      const int r = W::Decode_32(prefix.data(), len, w, h, back.data(), method, 0, -1);
      // A refusal, -1, passes this check too; only a count above the image size fails.
      EXPECT_LE(r, w * h) << method << " " << len;
      if (UsesBitPlane(method)) {
        EXPECT_EQ(r, -1) << method << " " << len;
      }
    }
  }
}

TEST(WaveletCoding, Blocks) {
  std::vector<int> img(100);
  for (int i = 0; i < 100; ++i) img[i] = i;
  std::vector<int> block(16, -1);
  // Column -1 lies outside the image, so three of the four columns remain: 3 * 4 = 12 values
  // copied.
  EXPECT_EQ(W::GetBlock_32(img.data(), 10, 10, block.data(), -1, 0, 4, 4), 12);
  // Rows are packed at the clipped width of 3, not at the requested 4, and the unused end of the
  // block is zeroed.
  EXPECT_EQ(block, (std::vector<int>{0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32, 0, 0, 0, 0}));

  std::vector<char> c(100);
  for (int i = 0; i < 100; ++i) c[i] = char(i);
  char cb[4] = {9, 9, 9, 9};
  EXPECT_EQ(W::GetBlock_8(c.data(), 10, 10, cb, 3, 4, 2, 2), 4);
  EXPECT_EQ(std::vector<char>(cb, cb + 4), (std::vector<char>{43, 44, 53, 54}));

  std::vector<short> s(100, 5);
  short sb[6] = {1, 1, 1, 1, 1, 1};
  // x = 10 is the first column past the right edge, so nothing is copied, yet the whole block is
  // still cleared.
  EXPECT_EQ(W::GetBlock_16(s.data(), 10, 10, sb, 10, 0, 3, 2), 0);
  for (short v : sb) EXPECT_EQ(v, 0);

  std::vector<float> f(100, 2.5f);
  float fb[4] = {7, 7, 7, 7};
  EXPECT_EQ(W::GetBlock_32f(f.data(), 10, 10, fb, 9, 9, 2, 2), 1);
  EXPECT_EQ(fb[0], 2.5f);
  EXPECT_EQ(fb[1], 0.0f);
  // Bad sizes and null blocks copy nothing; a null image zeroes the rows.
  EXPECT_EQ(W::GetBlock_32(img.data(), 10, 10, block.data(), 0, 0, -4, 4), 0);
  EXPECT_EQ(W::GetBlock_32(img.data(), 10, 10, nullptr, 0, 0, 4, 4), 0);
  EXPECT_EQ(W::GetBlock_32(img.data(), 10, 10, block.data(), 20, 20, 4, 4), 0);
  std::fill(block.begin(), block.end(), -1);
  // The count stays 4 without an image, and just the 2x2 entries of the request are zeroed, so
  // block[4] keeps its -1.
  EXPECT_EQ(W::GetBlock_32(nullptr, 10, 10, block.data(), 1, 1, 2, 2), 4);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[3], 0);
  EXPECT_EQ(block[4], -1);
}

// The output sizes the header promises hold the longest stream of every
// chain, composed from the stages' own bounds.
TEST(WaveletCoding, PromisedOutputSizesHoldEveryChain) {
  using namespace qor::wavelet;
  for (int side : {2, 3, 5, 8, 64, 511, 4096}) {
    const int64_t n = int64_t{side} * side;
    const int64_t bp = BitPlaneEncodeBound_32(side, side, 30);
    // Chained bounds nest from the inside out: the longest output of one stage is the input size
    // of the next. The word run-length bound counts 32-bit words, hence the factor 4 when it
    // stands alone.
    const int64_t intChains[] = {bp,
                                 HuffmanEncodeBound_32(n),
                                 4 * RunLengthEncodeBound_32(n),
                                 RangeEncodeBound_32(n),
                                 HuffmanEncodeBound_8(bp),
                                 RunLengthEncodeBound_8(bp),
                                 HuffmanEncodeBound_32(RunLengthEncodeBound_32(n)),
                                 HuffmanEncodeBound_8(RunLengthEncodeBound_8(bp)),
                                 RangeEncodeBound_8(bp),
                                 RangeEncodeBound_32(RunLengthEncodeBound_32(n)),
                                 RangeEncodeBound_8(RunLengthEncodeBound_8(bp))};
    const int64_t byteChains[] = {HuffmanEncodeBound_8(n), RunLengthEncodeBound_8(n),
                                  HuffmanEncodeBound_8(RunLengthEncodeBound_8(n)), RangeEncodeBound_8(n),
                                  RangeEncodeBound_8(RunLengthEncodeBound_8(n))};
    // For side 2 the limits are 12 * 4 + 1024 = 1072 and 3 * 4 + 1024 = 1036 bytes, so the
    // constant carries small images, while the factor must hold for large ones.
    for (int64_t b : intChains) EXPECT_LE(b, 12 * n + 1024) << side;
    for (int64_t b : byteChains) EXPECT_LE(b, 3 * n + 1024) << side;
  }
}
