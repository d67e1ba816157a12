// Huffman streams byte for byte, and what the decoder refuses.
#include <gtest/gtest.h>

#include <vector>

#include "wavelet/coders/QORWaveletCoders.h"

namespace qw = qor::wavelet;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes Encode32(const std::vector<int>& v, int w, int h, int a = 0, int b = -1) {
  Bytes out(static_cast<size_t>(qw::HuffmanEncodeBound_32(static_cast<int64_t>(v.size()))));
  const int n = qw::HuffmanEncode_32(v.data(), w, h, out.data(), static_cast<int64_t>(out.size()), a, b);
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

TEST(HuffmanCoder, WorkedStreams) {
  // Table 5:1, 7:1, 3:2 in that order; codes 3 = 0, 5 = 10, 7 = 11.
  EXPECT_EQ(Encode32({3, 5, 3, 7}, 4, 1),
            (Bytes{4, 0, 0, 0, 3, 0, 0, 0, 1, 1, 5, 1, 7, 1, 3, 2, 0x32}));
  // Four equal counts: codes 00, 01, 10, 11 in table order (by value on ties).
  EXPECT_EQ(Encode32({9, 8, 7, 6}, 2, 2),
            (Bytes{4, 0, 0, 0, 4, 0, 0, 0, 1, 1, 6, 1, 7, 1, 8, 1, 9, 1, 0x27, 0x00}));
  // One value: one 1 bit per value.
  EXPECT_EQ(Encode32(std::vector<int>(10, 9), 10, 1), (Bytes{10, 0, 0, 0, 1, 0, 0, 0, 1, 1, 9, 10, 0xFF, 0x03}));
  // Exactly eight bits are followed by an empty byte.
  EXPECT_EQ(Encode32(std::vector<int>(8, -1), 8, 1), (Bytes{8, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0xFF, 8, 0xFF, 0x00}));
  // 128 needs two value bytes, -1 and 127 one.
  EXPECT_EQ(Encode32({-1, 127}, 2, 1)[8], 1);
  EXPECT_EQ(Encode32({-1, 128}, 2, 1)[8], 2);
}

TEST(HuffmanCoder, ByteFormOfAnEmptyRegionStoresAllValues) {
  const char image[1] = {0};
  Bytes out(qw::HuffmanEncodeBound_8(0));
  const int n = qw::HuffmanEncode_8(image, 0, 0, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  ASSERT_EQ(n, 10 + 512 + 1);
  EXPECT_EQ(out[4] | out[5] << 8, 256);
  EXPECT_EQ(out[10], 0x80);  // -128, count 0
  EXPECT_EQ(out[11], 0);
  EXPECT_EQ(out[522], 0);
}

TEST(HuffmanCoder, CodesLongerThan31BitsStayDecodable) {
  // 33 values with Fibonacci counts make a chain-shaped tree whose two
  // rarest values get 32-bit paths.
  std::vector<char> v;
  uint64_t f0 = 1, f1 = 1;
  for (int sym = 0; sym < 33; ++sym) {
    v.insert(v.end(), f0, static_cast<char>(sym));
    const uint64_t f2 = f0 + f1;
    f0 = f1;
    f1 = f2;
  }
  const int w = static_cast<int>(v.size());
  Bytes s(static_cast<size_t>(qw::HuffmanEncodeBound_8(w)));
  const int len = qw::HuffmanEncode_8(v.data(), w, 1, s.data(), static_cast<int64_t>(s.size()), 0, -1);
  ASSERT_GT(len, 0);
  std::vector<char> back(v.size(), 0x7F);
  EXPECT_EQ(qw::HuffmanDecode_8(s.data(), len, back.data(), w, 1, 0, -1), w);
  EXPECT_TRUE(back == v);
}

TEST(HuffmanCoder, DecoderRefusesStreamsItCannotHold) {
  const Bytes good = Encode32({3, 5, 3, 7}, 4, 1);
  std::vector<int> out(4, 0);
  auto decode = [&](Bytes s, int w = 4, int h = 1) {
    return qw::HuffmanDecode_32(s.data(), static_cast<int64_t>(s.size()), out.data(), w, h, 0, -1);
  };
  EXPECT_EQ(decode(good), 4);

  Bytes more = good;  // n beyond the region
  more[0] = 5;
  EXPECT_EQ(decode(more), -1);
  Bytes wideValues = good;  // value width outside 1..4
  wideValues[8] = 5;
  EXPECT_EQ(decode(wideValues), -1);
  Bytes noCounts = good;
  noCounts[9] = 0;
  EXPECT_EQ(decode(noCounts), -1);
  Bytes hugeTable = good;  // m larger than the stream
  hugeTable[7] = 0x40;
  EXPECT_EQ(decode(hugeTable), -1);
  // Values but no table: no tree to walk.
  EXPECT_EQ(decode(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xFF}), -1);
  // A single-entry table reached by a 0 bit has no leaf there.
  EXPECT_EQ(decode(Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 9, 2, 0x01}), -1);
  // The old form trusts the stream and still decodes a good one.
  EXPECT_EQ(qw::HuffmanDecode_32(good.data(), out.data(), 4, 1, 0, -1), 4);
  EXPECT_EQ(out, (std::vector<int>{3, 5, 3, 7}));
}

TEST(HuffmanCoder, DecoderWritesOnlyTheFirstNRegionValues) {
  // A stream of 3 values into a 2 x 3 region: the rest keeps what was there.
  const Bytes s = Encode32({1, 2, 1}, 3, 1);
  std::vector<int> out(6, 50);
  EXPECT_EQ(qw::HuffmanDecode_32(s.data(), static_cast<int64_t>(s.size()), out.data(), 2, 3, 0, -1), 3);
  EXPECT_EQ(out, (std::vector<int>{1, 2, 1, 50, 50, 50}));
}

}  // namespace
