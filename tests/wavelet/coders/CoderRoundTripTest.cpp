// Round trips of the Huffman, range and run-length coders over generated
// arrays and region settings, and what their decoders do with truncated and
// damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <type_traits>

#include "CoderTestData.h"
#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qw = qor::wavelet;
using qortest::wavelet::IntCase;
using qortest::wavelet::IntCases;
using qortest::wavelet::LevelCases;
using qortest::wavelet::Levels;
using qortest::wavelet::ToBytes;

namespace {

// One coder seen through bytes, so every coder shares the tests.
struct Coder {
  // Also steers the tests: they look for the prefix "RunLength" and the exact name "RunLength32"
  // to choose unit sizes and expected results, so a rename changes what is checked.
  const char* name;
  // True when image elements are char, false for int. The void pointers below are cast back to
  // that type, so buffers must be built from this flag.
  bool byteImage;
  std::function<int64_t(int64_t n)> bound;  // bytes
  // Returns the stream length in bytes, or a negative value on refusal. The capacity is out.size()
  // and out is not resized, so a test limits the encoder by passing a smaller vector.
  std::function<int(const void* image, int w, int h, std::vector<unsigned char>& out, int a, int b)> encode;
  // len is separate from in.size(), so an oversized buffer can be passed with just its used part
  // declared. flatCap is -1 when the region alone limits the output.
  std::function<int(const std::vector<unsigned char>& in, size_t len, void* image, int w, int h, int a, int b,
                    int64_t flatCap)>
      decode;
};

// The byte-stream coders share one shape: Elem is the image element.
template <class Elem>
using EncodeFn = int (*)(const Elem*, int, int, unsigned char*, int64_t, int, int);
template <class Elem>
using DecodeFn = int (*)(const unsigned char*, int64_t, Elem*, int, int, int, int, int64_t);

// Callers name Elem explicitly. That fixes the pointer types, so a name like HuffmanDecode_32,
// which also has a form without a length, resolves to the overload that takes one.
template <class Elem>
Coder ByteStreamCoder(const char* name, int64_t (*bound)(int64_t), EncodeFn<Elem> enc, DecodeFn<Elem> dec) {
  // The flag comes from Elem itself, so it cannot disagree with the casts in the two lambdas.
  return {name, std::is_same_v<Elem, char>, bound,
          [enc](const void* im, int w, int h, std::vector<unsigned char>& out, int a, int b) {
            return enc(static_cast<const Elem*>(im), w, h, out.data(), static_cast<int64_t>(out.size()), a, b);
          },
          [dec](const std::vector<unsigned char>& in, size_t len, void* im, int w, int h, int a, int b, int64_t cap) {
            return dec(in.data(), static_cast<int64_t>(len), static_cast<Elem*>(im), w, h, a, b, cap);
          }};
}

// A coder added to this list runs through each CoderRoundTrip test. Its name becomes part of a
// test name, so it must be unique and hold only letters, digits and underscores.
std::vector<Coder> Coders() {
  std::vector<Coder> c = {
      ByteStreamCoder<int>("Huffman32", qw::HuffmanEncodeBound_32, qw::HuffmanEncode_32, qw::HuffmanDecode_32),
      ByteStreamCoder<char>("Huffman8", qw::HuffmanEncodeBound_8, qw::HuffmanEncode_8, qw::HuffmanDecode_8),
      ByteStreamCoder<int>("Range32", qw::RangeEncodeBound_32, qw::RangeEncode_32, qw::RangeDecode_32),
      ByteStreamCoder<char>("Range8", qw::RangeEncodeBound_8, qw::RangeEncode_8, qw::RangeDecode_8),
      ByteStreamCoder<char>("RunLength8", qw::RunLengthEncodeBound_8, qw::RunLengthEncode_8, qw::RunLengthDecode_8),
  };
  // The word run-length form codes words, seen here as their bytes.
  c.push_back({"RunLength32", false, [](int64_t n) { return 4 * qw::RunLengthEncodeBound_32(n); },
               [](const void* im, int w, int h, std::vector<unsigned char>& out, int a, int b) {
                 // Rounds the capacity down to whole words: 36 bytes give 9 words, and so would
                 // 39. The separate vector also gives the encoder properly aligned ints.
                 std::vector<int> words(out.size() / 4);
                 const int r = qw::RunLengthEncode_32(static_cast<const int*>(im), w, h, words.data(),
                                                      static_cast<int64_t>(words.size()), a, b);
                 if (r > 0) std::memcpy(out.data(), words.data(), 4 * static_cast<size_t>(r));
                 // A refusal passes through unscaled, so -1 stays -1 instead of turning into -4.
                 return r < 0 ? r : 4 * r;
               },
               [](const std::vector<unsigned char>& in, size_t len, void* im, int w, int h, int a, int b, int64_t cap) {
                 // An exact-size copy, so reading past the words is caught.
                 std::vector<int> words(len / 4);
                 // An empty vector may return a null pointer, which memcpy must not be given even
                 // for zero bytes. A cut at 0 reaches this case.
                 if (!words.empty()) std::memcpy(words.data(), in.data(), 4 * words.size());
                 return qw::RunLengthDecode_32(words.empty() ? nullptr : words.data(),
                                               static_cast<int64_t>(words.size()), static_cast<int*>(im), w, h, a, b,
                                               cap);
               }});
  return c;
}

// Image buffers of either element type, filled with a sentinel so writes
// outside the region show.
struct Image {
  // Selects the vector in use; the other one stays empty.
  bool bytes;
  std::vector<int> i32;
  std::vector<char> i8;
  // Parentheses matter here: braces would build a list of two elements instead of n copies of the
  // sentinel.
  Image(bool b, size_t n) : bytes(b), i32(b ? 0 : n, 0x5A5A5A5A), i8(b ? n : 0, 0x5A) {}
  void* Data() { return bytes ? static_cast<void*>(i8.data()) : static_cast<void*>(i32.data()); }
  // Widens bytes to int, so both element types compare and print as numbers. The sign of plain
  // char does not matter, as both sides of a comparison widen alike.
  int At(size_t p) const { return bytes ? i8[p] : i32[p]; }
  size_t Size() const { return bytes ? i8.size() : i32.size(); }
};

// For byte coders the values are narrowed first and the narrowed image is the reference, so 1000
// becomes the byte 0xE8 and that byte is what must come back.
Image Source(const Coder& c, const IntCase& ic) {
  Image im(c.byteImage, ic.values.size());
  if (c.byteImage)
    im.i8 = ToBytes(ic.values);
  else
    im.i32 = ic.values;
  return im;
}

// Positions the region covers, in walk order.
std::vector<int64_t> RegionPositions(int w, int h, int a, int b) {
  std::vector<int64_t> p;
  // The expected region comes from CodedRegion itself, so the tests take its walk as given and
  // check the coders against it.
  qw::CodedRegion(w, h, a, b).ForEach([&](int64_t pos) { p.push_back(pos); });
  return p;
}

// Checks the region came back and nothing else was touched.
void ExpectRegionRestored(const Image& src, const Image& got, const std::vector<int64_t>& region) {
  std::vector<bool> inRegion(src.Size(), false);
  for (int64_t p : region) inRegion[p] = true;
  for (size_t p = 0; p < src.Size(); ++p) {
    if (inRegion[p]) {
      // A failed ASSERT leaves only this helper, so the calling test goes on with its next array
      // or level setting.
      ASSERT_EQ(got.At(p), src.At(p)) << "region position " << p;
    } else {
      // A fresh one-element Image supplies the sentinel in the right element type.
      ASSERT_EQ(got.At(p), Image(src.bytes, 1).At(0)) << "outside position " << p;
    }
  }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Coder.
// Failures then show the name instead of a byte dump.
void PrintTo(const Coder& c, std::ostream* os) { *os << c.name; }

class CoderRoundTrip : public ::testing::TestWithParam<Coder> {};

// Runs 8 arrays with 5 level settings, 40 round trips for each coder.
TEST_P(CoderRoundTrip, RestoresEveryRegionOfEveryArray) {
  const Coder& c = GetParam();
  for (const IntCase& ic : IntCases()) {
    for (const Levels& lv : LevelCases()) {
      SCOPED_TRACE(std::string(ic.name) + " outer " + std::to_string(lv.outer) + " inner " +
                   std::to_string(lv.inner));
      const Image src = Source(c, ic);
      const auto region = RegionPositions(ic.w, ic.h, lv.outer, lv.inner);
      // Sized from the region's count, not the image's, so the bound is also tested for partial
      // regions.
      std::vector<unsigned char> stream(static_cast<size_t>(c.bound(static_cast<int64_t>(region.size()))));
      // Data() is non-const because decoders write through it; the encoder takes the pointer as
      // const void, so the source is not modified through it.
      const int len = c.encode(const_cast<Image&>(src).Data(), ic.w, ic.h, stream, lv.outer, lv.inner);
      // Holds for the 0 x 0 array too: an empty region still produces at least one byte.
      ASSERT_GT(len, 0);
      ASSERT_LE(len, static_cast<int64_t>(stream.size()));
      Image got(c.byteImage, src.Size());
      const int n = c.decode(stream, static_cast<size_t>(len), got.Data(), ic.w, ic.h, lv.outer, lv.inner, -1);
      EXPECT_EQ(n, static_cast<int>(region.size()));
      ExpectRegionRestored(src, got, region);
    }
  }
}

TEST_P(CoderRoundTrip, FlatFormFillsConsecutivePositionsUpToCapacity) {
  const Coder& c = GetParam();
  for (const IntCase& ic : IntCases()) {
    SCOPED_TRACE(ic.name);
    const int count = ic.w * ic.h;
    // With count 0, the count - 1 below would convert to an enormous vector size.
    if (count == 0) continue;
    const Image src = Source(c, ic);
    std::vector<unsigned char> stream(static_cast<size_t>(c.bound(count)));
    // The image is passed as one row, 17 x 9 becoming 153 x 1, so that stream order equals index
    // order and flat output can be compared position by position.
    const int len = c.encode(const_cast<Image&>(src).Data(), count, 1, stream, 0, -1);
    ASSERT_GT(len, 0);
    // The run-length decoders walk a real region; the others take width 0.
    const bool rle = std::string(c.name).rfind("RunLength", 0) == 0;
    const int w = rle ? count : 0, h = rle ? 1 : 0;
    Image got(c.byteImage, static_cast<size_t>(count));
    EXPECT_EQ(c.decode(stream, static_cast<size_t>(len), got.Data(), w, h, 0, -1, count), count);
    for (int p = 0; p < count; ++p) ASSERT_EQ(got.At(p), src.At(p)) << p;
    if (!rle) {
      // Width 0 ignores the levels.
      Image again(c.byteImage, static_cast<size_t>(count));
      // The levels differ from the 0 and -1 used for encoding, yet the same values must come back.
      EXPECT_EQ(c.decode(stream, static_cast<size_t>(len), again.Data(), 0, 0, 2, 4, count), count);
      for (int p = 0; p < count; ++p) ASSERT_EQ(again.At(p), src.At(p)) << p;
    }
    if (!rle) {
      // One value short of room: refused before anything is written.
      Image small(c.byteImage, static_cast<size_t>(count - 1));
      // For the 1 x 1 array the capacity is 0 and the buffer is empty, which must be refused as
      // well.
      EXPECT_EQ(c.decode(stream, static_cast<size_t>(len), small.Data(), 0, 0, 0, -1, count - 1), -1);
    }
  }
}

TEST_P(CoderRoundTrip, EncoderRefusesAnOutputOneByteShort) {
  const Coder& c = GetParam();
  // Picked by index, so a case inserted ahead of it in IntCases changes the data used here.
  const IntCase ic = IntCases()[2];  // noise
  const Image src = Source(c, ic);
  std::vector<unsigned char> stream(static_cast<size_t>(c.bound(static_cast<int64_t>(ic.values.size()))));
  // The first run, with ample room, finds the exact length; the second gets one unit less.
  const int len = c.encode(const_cast<Image&>(src).Data(), ic.w, ic.h, stream, 0, -1);
  ASSERT_GT(len, 0);
  // RunLength32 measures capacity in words, so its smallest shortfall is 4 bytes.
  const size_t unit = std::string(c.name) == "RunLength32" ? 4 : 1;
  std::vector<unsigned char> tight(static_cast<size_t>(len) - unit);
  EXPECT_EQ(c.encode(const_cast<Image&>(src).Data(), ic.w, ic.h, tight, 0, -1), -1);
}

TEST_P(CoderRoundTrip, TruncatedStreamsFail) {
  const Coder& c = GetParam();
  for (const IntCase& ic : IntCases()) {
    if (ic.values.empty()) continue;
    SCOPED_TRACE(ic.name);
    const Image src = Source(c, ic);
    const int64_t n = static_cast<int64_t>(ic.values.size());
    std::vector<unsigned char> stream(static_cast<size_t>(c.bound(n)));
    const int len = c.encode(const_cast<Image&>(src).Data(), ic.w, ic.h, stream, 0, -1);
    ASSERT_GT(len, 0);
    const size_t unit = std::string(c.name) == "RunLength32" ? 4 : 1;
    const bool rle = std::string(c.name).rfind("RunLength", 0) == 0;
    // A run-length stream whose first token is 0 is in raw form. OR-ing the four bytes tests a
    // whole word for zero whatever the byte order. This reads the full stream because a part cut
    // at 0 has no first token.
    const bool raw = rle && (unit == 4 ? (stream[0] | stream[1] | stream[2] | stream[3]) == 0 : stream[0] == 0);
    for (size_t cut = 0; cut < static_cast<size_t>(len); cut += unit) {
      // An exact-size copy: the decoder must not look past it.
      std::vector<unsigned char> part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
      Image got(c.byteImage, src.Size());
      // Raw values carry no end token, so a cut just yields fewer: 16 bytes of words are 4 words,
      // the leading 0 and 3 values, giving 16 / 4 - 1 = 3. A cut at 0 loses the leading 0 too and
      // must fail.
      const int r = c.decode(part, cut, got.Data(), ic.w, ic.h, 0, -1, -1);
      if (raw && cut >= unit)
        EXPECT_EQ(r, static_cast<int>(cut / unit) - 1) << "raw form cut at " << cut;  // as many values as it holds
      else
        EXPECT_EQ(r, -1) << "cut at " << cut;
    }
  }
}

TEST_P(CoderRoundTrip, DamagedStreamsStayInsideTheirBuffers) {
  const Coder& c = GetParam();
  // The fixed seed makes failures repeatable, but one generator serves the whole test, so changing
  // the arrays or the trial count alters the later damage.
  std::mt19937 rng(99);
  for (const IntCase& ic : IntCases()) {
    if (ic.values.empty()) continue;
    SCOPED_TRACE(ic.name);
    const Image src = Source(c, ic);
    const auto region = RegionPositions(ic.w, ic.h, 1, 3);
    std::vector<unsigned char> stream(static_cast<size_t>(c.bound(static_cast<int64_t>(region.size()))));
    const int len = c.encode(const_cast<Image&>(src).Data(), ic.w, ic.h, stream, 1, 3);
    ASSERT_GT(len, 0);
    std::vector<bool> inRegion(src.Size(), false);
    for (int64_t p : region) inRegion[p] = true;
    for (int trial = 0; trial < 200; ++trial) {
      // Copies only the len bytes in use, so flips cannot land in the unused tail of the buffer.
      std::vector<unsigned char> bad(stream.begin(), stream.begin() + len);
      const int flips = 1 + static_cast<int>(rng() % 3);
      // Flips one to three bits. Two flips may hit the same bit and cancel, leaving the stream
      // intact.
      for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
      Image got(c.byteImage, src.Size());
      const int r = c.decode(bad, bad.size(), got.Data(), ic.w, ic.h, 1, 3, -1);
      // Damage need not be detected: a changed stream may still decode, so any count from -1 to
      // the region size passes and decoded values are not compared.
      ASSERT_GE(r, -1);
      ASSERT_LE(r, static_cast<int>(region.size()));
      for (size_t p = 0; p < src.Size(); ++p) {
        if (!inRegion[p]) {
          ASSERT_EQ(got.At(p), Image(c.byteImage, 1).At(0)) << "wrote outside the region at " << p;
        }
      }
    }
  }
}

// The generator names each instance after its coder, as in
// Coders/CoderRoundTrip.TruncatedStreamsFail/Huffman32, instead of by index.
INSTANTIATE_TEST_SUITE_P(Coders, CoderRoundTrip, ::testing::ValuesIn(Coders()),
                         [](const ::testing::TestParamInfo<Coder>& i) { return std::string(i.param.name); });

}  // namespace
