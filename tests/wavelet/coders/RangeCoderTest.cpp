// Range streams byte for byte, count scaling, tables the coder cannot
// represent, and what the decoder refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "wavelet/coders/QORRangeScaling.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qw = qor::wavelet;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes Encode32(const std::vector<int>& v) {
  const int w = static_cast<int>(v.size());
  Bytes out(static_cast<size_t>(qw::RangeEncodeBound_32(w)));
  const int n = qw::RangeEncode_32(v.data(), w, 1, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(RangeCoder, WorkedStreams) {
  struct {
    std::vector<int> values;
    Bytes stream;
  } cases[] = {
      {{3, 5, 3, 7}, {4, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 1, 5, 1, 7, 1, 3, 2, 0x94}},
      {{0, 0, 0, 0, 0, 1, 1, 1, -2},
       {9, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 1, 1, 0xFE, 1, 1, 3, 0, 5, 0xF4, 0xA0}},
      {{100, 100, 100, 100, 100, 100, 100, -100}, {8, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 1, 1, 0x9C, 1, 0x64, 7, 0x9C}},
      // The carry runs back through a 0xFF byte, which becomes 0x00.
      {{2, 2, 1, 1, 2, 3, 2, 1, 3, 3, 3, 1, 2, 1},
       {14, 0, 0, 0, 3, 0, 0, 0, 14, 0, 0, 0, 1, 1, 3, 4, 1, 5, 2, 5, 0xEF, 0x00, 0x0F}},
  };
  for (const auto& c : cases) {
    const Bytes s = Encode32(c.values);
    EXPECT_EQ(s, c.stream);
    std::vector<int> back(c.values.size(), 0);
    const int w = static_cast<int>(c.values.size());
    EXPECT_EQ(qw::RangeDecode_32(s.data(), static_cast<int64_t>(s.size()), back.data(), w, 1, 0, -1), w);
    EXPECT_EQ(back, c.values);
  }
}

TEST(RangeCoder, SmallCountsAreRaisedToOneUnitOfTheTotal) {
  // Counts 1 and 65535: twice raised, to 3 and 65535 with T = 65538.
  std::vector<int> v(65536, 0);
  v[100] = 1;
  const Bytes s = Encode32(v);
  EXPECT_EQ(U32(s, 8), 65538u);
  EXPECT_EQ(s[13], 2);  // count width
  EXPECT_EQ((Bytes{s.begin() + 14, s.begin() + 20}), (Bytes{1, 3, 0, 0, 0xFF, 0xFF}));

  // Counts 1, 1, 100000 become 4, 4, 100000 with T = 100008.
  std::vector<int> w(100002, 7);
  w[5] = 8;
  w[9] = 9;
  const Bytes t = Encode32(w);
  EXPECT_EQ(U32(t, 8), 100008u);
  EXPECT_EQ((Bytes{t.begin() + 14, t.begin() + 26}), (Bytes{8, 4, 0, 0, 9, 4, 0, 0, 7, 0xA0, 0x86, 0x01}));

  // A table already worth one unit each is stored unchanged, T = n.
  const Bytes u = Encode32({1, 2, 2, 3, 3, 3});
  EXPECT_EQ(U32(u, 8), 6u);

  for (const auto* vals : {&v, &w}) {
    const Bytes& st = vals == &v ? s : t;
    std::vector<int> back(vals->size(), -1);
    const int n = static_cast<int>(vals->size());
    EXPECT_EQ(qw::RangeDecode_32(st.data(), static_cast<int64_t>(st.size()), back.data(), n, 1, 0, -1), n);
    EXPECT_EQ(back, *vals);
  }
}

TEST(RangeCoder, RefusesTablesItCannotCode) {
  // 32769 distinct values cannot each own one of 32768 units.
  std::vector<int> v(32769);
  for (int i = 0; i < 32769; ++i) v[i] = i * 3 - 40000;
  Bytes out(static_cast<size_t>(qw::RangeEncodeBound_32(32769)));
  EXPECT_EQ(qw::RangeEncode_32(v.data(), 32769, 1, out.data(), static_cast<int64_t>(out.size()), 0, -1), -1);
  // 32768 distinct values still code and decode.
  v.pop_back();
  const int n = qw::RangeEncode_32(v.data(), 32768, 1, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  ASSERT_GT(n, 0);
  std::vector<int> back(v.size());
  EXPECT_EQ(qw::RangeDecode_32(out.data(), n, back.data(), 32768, 1, 0, -1), 32768);
  EXPECT_EQ(back, v);
}

TEST(RangeCoder, ManyDistinctValuesAmongManyRepeatsScaleQuickly) {
  // 32000 singletons beside one value repeated a million times: scaling
  // takes thousands of rounds, which are taken together.
  std::vector<int> v(1000000 + 32000, 5);
  for (int i = 0; i < 32000; ++i) v[static_cast<size_t>(i) * 31] = 1000 + i;
  const int w = static_cast<int>(v.size());
  Bytes out(static_cast<size_t>(qw::RangeEncodeBound_32(w)));
  const int n = qw::RangeEncode_32(v.data(), w, 1, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  ASSERT_GT(n, 0);
  std::vector<int> back(v.size());
  EXPECT_EQ(qw::RangeDecode_32(out.data(), n, back.data(), w, 1, 0, -1), w);
  EXPECT_EQ(back, v);
}

TEST(RangeCoder, DecoderRefusesInconsistentHeaders) {
  const Bytes good = Encode32({3, 5, 3, 7});
  std::vector<int> out(4, 0);
  auto decode = [&](const Bytes& s) {
    return qw::RangeDecode_32(s.data(), static_cast<int64_t>(s.size()), out.data(), 4, 1, 0, -1);
  };
  ASSERT_EQ(decode(good), 4);
  Bytes zeroTotal = good;  // T = 0 would divide by zero
  zeroTotal[8] = 0;
  EXPECT_EQ(decode(zeroTotal), -1);
  Bytes smallTotal = good;  // counts adding up past T push bounds past 32768
  smallTotal[8] = 3;
  EXPECT_EQ(decode(smallTotal), -1);
  Bytes noTable = {4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 1, 0x94};
  EXPECT_EQ(decode(noTable), -1);
  Bytes tooMany = good;
  tooMany[0] = 9;
  EXPECT_EQ(decode(tooMany), -1);
  // The old form trusts its buffer, which must be readable three bytes on.
  Bytes padded = good;
  padded.resize(good.size() + 3, 0);
  EXPECT_EQ(qw::RangeDecode_32(padded.data(), out.data(), 4, 1, 0, -1), 4);
  EXPECT_EQ(out, (std::vector<int>{3, 5, 3, 7}));
}

TEST(RangeCoder, ByteFormOfAnEmptyRegion) {
  const char image[1] = {0};
  Bytes out(static_cast<size_t>(qw::RangeEncodeBound_8(0)));
  const int n = qw::RangeEncode_8(image, 0, 0, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  // 256 entries of count 0, T = 0, and the one-byte flush.
  ASSERT_EQ(n, 14 + 512 + 1);
  EXPECT_EQ(U32(out, 4), 256u);
  EXPECT_EQ(U32(out, 8), 0u);
  char back[1] = {9};
  EXPECT_EQ(qw::RangeDecode_8(out.data(), n, back, 0, 0, 0, -1, 0), 0);
  EXPECT_EQ(back[0], 9);
}

}  // namespace

namespace {

// The scaling rule one round at a time, as the stored streams define it.
bool ScaleOneRoundAtATime(std::vector<uint64_t>& c, uint64_t& total) {
  for (;;) {
    if (c[0] * 32768 >= total) return true;
    size_t j = 1;
    while (j < c.size() && c[j] * 32768 < total + j) ++j;
    if (j == c.size()) return false;
    for (size_t i = 0; i < j; ++i) ++c[i];
    total += j;
  }
}

TEST(RangeCoder, ScalingInBulkMatchesTheRoundByRoundRule) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    const size_t m = 1 + rng() % (trial < 150 ? 40 : 3000);
    std::vector<uint64_t> c(m);
    for (auto& x : c) x = 1 + (rng() % 4 == 0 ? rng() % 200000 : rng() % 6);
    std::sort(c.begin(), c.end());
    uint64_t total = 0;
    for (auto x : c) total += x;
    std::vector<uint64_t> bulk = c, slow = c;
    uint64_t tb = total, ts = total;
    ASSERT_EQ(qw::ScaleRangeCounts(bulk, tb), ScaleOneRoundAtATime(slow, ts)) << trial;
    ASSERT_EQ(tb, ts) << trial;
    ASSERT_EQ(bulk, slow) << trial;
  }
}

}  // namespace
