// Run-length streams byte for byte, every outer level read back, and the
// bounds of the raw form.
#include <gtest/gtest.h>

#include <vector>

#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qw = qor::wavelet;
using Words = std::vector<int>;

namespace {

Words Encode32(const Words& v, int w, int h, int a = 0, int b = -1) {
  Words out(static_cast<size_t>(qw::RunLengthEncodeBound_32(static_cast<int64_t>(v.size()))));
  const int n = qw::RunLengthEncode_32(v.data(), w, h, out.data(), static_cast<int64_t>(out.size()), a, b);
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::vector<unsigned char> Encode8(const std::vector<char>& v) {
  const int w = static_cast<int>(v.size());
  std::vector<unsigned char> out(static_cast<size_t>(qw::RunLengthEncodeBound_8(w)));
  const int n = qw::RunLengthEncode_8(v.data(), w, 1, out.data(), static_cast<int64_t>(out.size()), 0, -1);
  EXPECT_GT(n, 0);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

Words Repeat(int v, int n) { return Words(static_cast<size_t>(n), v); }
Words Cat(std::initializer_list<Words> parts) {
  Words r;
  for (const Words& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST(RunLengthCoder, WorkedStreams) {
  struct {
    Words values, stream;
  } cases[] = {
      {{4, 4, 4, 4, 1, 2, 2, 9}, {-4, 4, 4, 1, 2, 2, 9, 0}},
      {Cat({{1, 2, 3}, Repeat(5, 7), {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
       {3, 1, 2, 3, -7, 5, 10, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}},
      {Repeat(0, 20), {-20, 0, 0}},
      {{3, 1, 4, 1, 5, 9, 2, 6}, {0, 3, 1, 4, 1, 5, 9, 2, 6}},
      {{-8}, {1, -8, 0}},
      {{0, 1, 1, 2, 2, 2, 0}, {3, 0, 1, 1, -3, 2, 1, 0, 0}},
      {{7, 7, 7, 1, 1, 2}, {-3, 7, -2, 1, 1, 2, 0}},  // after a run a pair is a run
      {{1, 1, 2}, {0, 1, 1, 2}},                      // at the head it stays a literal
  };
  for (const auto& c : cases) {
    const int w = static_cast<int>(c.values.size());
    EXPECT_EQ(Encode32(c.values, w, 1), c.stream);
    // The byte form gives the same tokens for these values.
    std::vector<char> bytes(c.values.begin(), c.values.end());
    const auto b = Encode8(bytes);
    ASSERT_EQ(b.size(), c.stream.size()) << "byte form, first value " << c.values[0];
    for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(static_cast<signed char>(b[i]), c.stream[i]);
  }
}

TEST(RunLengthCoder, ByteFormCutsLiteralsAt127AndRunsAt128) {
  const auto runs = Encode8(std::vector<char>(300, 5));
  EXPECT_EQ(runs, (std::vector<unsigned char>{0x80, 5, 0x80, 5, static_cast<unsigned char>(-44), 5, 0}));

  std::vector<char> v;
  for (int i = 1; i <= 200; ++i) v.push_back(static_cast<char>(i));
  v.insert(v.end(), 1000, 0);
  const auto s = Encode8(v);
  size_t at = 0;
  ASSERT_EQ(s[at], 127);
  at += 128;
  ASSERT_EQ(s[at], 73);
  at += 74;
  for (int r = 0; r < 7; ++r, at += 2) ASSERT_EQ(s[at], 0x80) << r;
  EXPECT_EQ(static_cast<signed char>(s[at]), -104);
  EXPECT_EQ(s.size(), at + 3);
  EXPECT_EQ(s.back(), 0);

  std::vector<char> back(v.size(), 1);
  EXPECT_EQ(qw::RunLengthDecode_8(s.data(), static_cast<int64_t>(s.size()), back.data(), static_cast<int>(v.size()),
                                  1, 0, -1, -1),
            static_cast<int>(v.size()));
  EXPECT_TRUE(back == v);
}

TEST(RunLengthCoder, EveryOuterLevelReadsBack) {
  // A transformed-looking 16 x 12 image: runs of zeros among small values.
  Words img(16 * 12);
  for (size_t i = 0; i < img.size(); ++i) img[i] = (i % 7 == 0) ? static_cast<int>(i % 5) - 2 : 0;
  for (int outer = 0; outer <= 3; ++outer) {
    for (int inner : {-1, outer + 1, outer + 2}) {
      const Words s = Encode32(img, 16, 12, outer, inner);
      Words back(img.size(), 99);
      const qw::CodedRegion region(16, 12, outer, inner);
      EXPECT_EQ(qw::RunLengthDecode_32(s.data(), static_cast<int64_t>(s.size()), back.data(), 16, 12, outer, inner, -1),
                static_cast<int>(region.Size()));
      region.ForEach([&](int64_t p) { ASSERT_EQ(back[p], img[p]) << "outer " << outer << " inner " << inner; });
    }
  }
}

TEST(RunLengthCoder, RawFormReadsOnlyWhatItIsGiven) {
  const Words raw = {0, 3, 1, 4, 1, 5, 9, 2, 6};
  // Without a length the raw form fills the whole region.
  Words out(8, -5);
  EXPECT_EQ(qw::RunLengthDecode_32(raw.data(), -1, out.data(), 4, 2, 0, -1), 8);
  EXPECT_EQ(out, (Words{3, 1, 4, 1, 5, 9, 2, 6}));
  // A short raw stream: the leading 0 counts in its length, so four words
  // hold three values and nothing past them is read (exact-size buffer).
  const Words shortRaw(raw.begin(), raw.begin() + 4);
  Words part(8, -5);
  EXPECT_EQ(qw::RunLengthDecode_32(shortRaw.data(), 4, part.data(), 4, 2, 0, -1), 3);
  EXPECT_EQ(part, (Words{3, 1, 4, -5, -5, -5, -5, -5}));
}

TEST(RunLengthCoder, TokensBeyondTheRegionOrInputAreRefused) {
  Words out(4, 0);
  auto decode = [&](const Words& s) {
    return qw::RunLengthDecode_32(s.data(), static_cast<int64_t>(s.size()), out.data(), 2, 2, 0, -1, -1);
  };
  EXPECT_EQ(decode({-4, 1, 0}), 4);
  EXPECT_EQ(decode({-5, 1, 0}), -1);                // run past the region
  EXPECT_EQ(decode({3, 1, 2, 3, 2, 4, 5, 0}), -1);  // literal past the region
  EXPECT_EQ(decode({INT_MIN, 1, 0}), -1);           // the longest run there is
  EXPECT_EQ(decode({3, 1, 2}), -1);                 // literal past the input
  EXPECT_EQ(decode({-2, 1}), -1);                   // no end token
  EXPECT_EQ(decode({-2}), -1);                      // run without its value
  // The old form stops at the region too.
  const Words tooLong = {-9, 7, 0};
  EXPECT_EQ(qw::RunLengthDecode_32(tooLong.data(), 3, out.data(), 2, 2, 0, -1), -1);
  const unsigned char bytes[] = {0x80, 1, 0};
  char b[127];
  EXPECT_EQ(qw::RunLengthDecode_8(bytes, 3, b, 127, 1, 0, -1), -1);
}

TEST(RunLengthCoder, BoundsHoldForAdversarialPatterns) {
  // Literal, run, literal ... with runs of three, the cheapest that follow a
  // literal, and alternating pairs and singles.
  std::vector<Words> patterns;
  Words a, b, c;
  for (int i = 0; i < 600; ++i) {
    a.push_back(i % 4 == 0 ? i : -1);
    b.push_back((i / 2) % 2 == 0 ? i / 2 : 77);
    c.push_back(i % 5 < 3 ? 9 : i);
  }
  patterns = {a, b, c};
  for (const Words& p : patterns) {
    for (int inner : {-1, 1, 2}) {
      const int w = 30, h = 20;
      const qw::CodedRegion region(w, h, 0, inner);
      Words out(static_cast<size_t>(qw::RunLengthEncodeBound_32(region.Size())));
      EXPECT_GT(qw::RunLengthEncode_32(p.data(), w, h, out.data(), static_cast<int64_t>(out.size()), 0, inner), 0);
      std::vector<char> bytes(p.begin(), p.end());
      std::vector<unsigned char> ob(static_cast<size_t>(qw::RunLengthEncodeBound_8(region.Size())));
      EXPECT_GT(qw::RunLengthEncode_8(bytes.data(), w, h, ob.data(), static_cast<int64_t>(ob.size()), 0, inner), 0);
    }
  }
}

}  // namespace
