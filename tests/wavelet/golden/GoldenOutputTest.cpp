// The coders' streams and the transforms' values pinned bit for bit: each
// case hashes what the code gives on reproducible inputs, and the hashes were
// taken from the code before its fast paths were written. A faster road that
// changes one bit of one stream or coefficient fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wavelet/coders/QORWaveletCoders.h"
#include "wavelet/transform/QORWaveletTransform.h"

namespace qw = qor::wavelet;

namespace {

// Passing the previous result as h chains several buffers into one hash, so their order matters.
// Zero bytes return h unchanged, which is how the callers below get their starting value.
uint64_t Fnv(const void* data, size_t bytes, uint64_t h = 14695981039346656037ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// splitmix64: the same numbers on every library, unlike the standard
// distributions.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    // The state advances by an odd constant with unsigned wraparound, so it runs through all 2^64
    // values before repeating. The lines below only mix a copy of it.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Value shapes: wavelet-like (mostly zero, short tails), many distinct
// values, a few values with equal counts, and wide words.
std::vector<int> Values(int kind, size_t n, uint64_t seed) {
  Rng r{seed};
  std::vector<int> v(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t x = r.Next();
    switch (kind) {
      case 0: {
        // Setting bit 40 keeps the argument non-zero, for which the builtin is undefined, and caps
        // the magnitude at 40. An x ending in binary 1000 gives 3.
        const int mag = static_cast<int>(__builtin_ctzll(x | (1ull << 40)));  // geometric
        // The top four bits are below 9 in 9 of 16 cases. Half of the rest have magnitude 0, so
        // about 25 in 32 values are zero.
        v[i] = (x >> 60) < 9 ? 0 : (x & (1ull << 50) ? mag : -mag);
        break;
      }
      case 1: v[i] = static_cast<int>(x % 20001) - 10000; break;
      // This kind ignores the random numbers and cycles through -9, -6 up to 9. The counts differ
      // by at most one, so a coder that orders symbols by count meets ties.
      case 2: v[i] = static_cast<int>(i % 7) * 3 - 9; break;
      default: v[i] = static_cast<int>(static_cast<uint32_t>(x >> 7)); break;
    }
  }
  return v;
}

struct Region {
  int w, h, outer, inner;
};
// The hashes are chained over this table, so adding, changing or reordering an entry changes every
// pinned stream hash.
const Region kRegions[] = {{64, 48, 0, -1}, {37, 23, 0, -1}, {64, 64, 1, 3}, {33, 17, 2, 1}, {1, 1, 0, -1},
                           {300, 200, 0, 2}};

template <class Elem>
using Encoder = int (*)(const Elem*, int, int, unsigned char*, int64_t, int, int);

template <class Elem>
uint64_t StreamHash(Encoder<Elem> encode, int64_t (*bound)(int64_t), bool words) {
  uint64_t h = Fnv("", 0);
  // Bytes skip the last kind, the wide words, which would be cut to their low byte anyway.
  for (int kind = 0; kind < (words ? 4 : 3); ++kind)
    for (const Region& g : kRegions) {
      const size_t n = static_cast<size_t>(g.w) * g.h;
      // The seed depends on kind and width but not on height, so 64x48 and 64x64 start with the
      // same numbers. Changing the formula invalidates the pinned hashes.
      const std::vector<int> v = Values(kind, n, 1000 + kind * 31 + g.w);
      // For char the values are narrowed: 10000 is 0x2710 and becomes 16.
      std::vector<Elem> in(v.begin(), v.end());
      std::vector<unsigned char> out(static_cast<size_t>(bound(static_cast<int64_t>(n))));
      // The capacity is exactly the coder's own bound, so a bound that became too small would show
      // up as a different result.
      const int len = encode(in.data(), g.w, g.h, out.data(), static_cast<int64_t>(out.size()), g.outer, g.inner);
      // The length goes in first, so a refusal is pinned as well, and bytes cannot move from one
      // stream to the next unnoticed.
      h = Fnv(&len, sizeof len, h);
      if (len > 0) h = Fnv(out.data(), static_cast<size_t>(len), h);
    }
  return h;
}

TEST(GoldenStreams, CodersRepeatTheirStreams) {
  struct Case {
    const char* name;
    uint64_t got, want;
  } cases[] = {
      {"Huffman32", StreamHash<int>(qw::HuffmanEncode_32, qw::HuffmanEncodeBound_32, true), 0x2a5899c0da7c0bc2ull},
      {"Range32", StreamHash<int>(qw::RangeEncode_32, qw::RangeEncodeBound_32, true), 0x3b6211c471ac645dull},
      {"Huffman8", StreamHash<char>(qw::HuffmanEncode_8, qw::HuffmanEncodeBound_8, false), 0x55165e97b56753caull},
      {"Range8", StreamHash<char>(qw::RangeEncode_8, qw::RangeEncodeBound_8, false), 0xeeef0f05c109dcc5ull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name << " 0x" << std::hex << c.got << "ull";
}

// Sizes on both of today's roads: square powers of two (aligned and not),
// other squares, oblong and thin images.
struct Shape {
  int w, h;
  bool shifted;
};
const Shape kShapes[] = {{64, 64, false}, {64, 64, true},  {37, 23, false}, {48, 64, false}, {33, 33, true},
                         {128, 40, false}, {1, 17, false}, {17, 1, false}, {2, 2, false},   {6, 10, true},
                         {256, 256, false}, {100, 75, false}};

template <class T>
uint64_t TransformHash(int type, int from, int to) {
  uint64_t h = Fnv("", 0);
  for (const Shape& s : kShapes) {
    const size_t n = static_cast<size_t>(s.w) * s.h;
    // aligned_alloc wants a size that is a multiple of the alignment. For 17 ints, 21 * 4 = 84
    // bytes round up to 96. The four spare elements leave room for the shift below.
    std::unique_ptr<T, decltype(&std::free)> mem(static_cast<T*>(std::aligned_alloc(16, ((n + 4) * sizeof(T) + 15) / 16 * 16)),
                                                 &std::free);
    // One 4-byte element past a 16-byte boundary is misaligned for 16-byte vector loads. The
    // unique_ptr keeps the original address, which free needs.
    T* image = mem.get() + (s.shifted ? 1 : 0);
    const std::vector<int> v = Values(1, n, 77 + s.w * 3 + s.h);
    // Dividing by 7 gives floats with full mantissas, so a change in the order of rounding can
    // reach the hash. Ints stay as they are.
    for (size_t i = 0; i < n; ++i) image[i] = static_cast<T>(v[i]) / (std::is_same_v<T, float> ? T(7) : T(1));
    bool ok;
    if constexpr (std::is_same_v<T, float>)
      ok = qw::TransformFloat(image, s.w, s.h, type, from, to, false);
    else
      ok = qw::TransformInt(image, s.w, s.h, type, from, to, false);
    h = Fnv(&ok, 1, h);
    h = Fnv(image, n * sizeof(T), h);
    // The inverse runs on the forward result in the same buffer. Its values are only hashed, not
    // compared with the input, so this pins repeatability and not exact restoration.
    if constexpr (std::is_same_v<T, float>)
      qw::TransformFloat(image, s.w, s.h, type, from, to, true);
    else
      qw::TransformInt(image, s.w, s.h, type, from, to, true);
    h = Fnv(image, n * sizeof(T), h);
  }
  return h;
}

TEST(GoldenTransforms, ForwardAndInverseRepeatTheirValues) {
  struct Case {
    std::string name;
    uint64_t got, want;
  };
  std::vector<Case> cases;
  // Rows are transform types; the first column covers levels 0 to -1, the second levels 1 to 3.
  const uint64_t floatWant[7][2] = {
      {0xb6f15fbd8bdc6bc2ull, 0xce47f8bc81315877ull},
      {0x42d3386b51a77ea9ull, 0xb8dfd31e2e8ac3a9ull},
      {0x9aaff59fef4552b7ull, 0xa71547076d850605ull},
      {0xd57a9821dd710d43ull, 0xe1720f57908921afull},
      {0x8e585702cf9ac5a1ull, 0xa3e4fbd3e41aa0ceull},
      {0xaf8c6a773adb00edull, 0xd49aaf224b7f6ef2ull},
      {0xb4e2d2f7e2bbf8a5ull, 0xff69668846c9801eull}};
  for (int type = 0; type <= 6; ++type) {
    cases.push_back({"float type " + std::to_string(type), TransformHash<float>(type, 0, -1), floatWant[type][0]});
    cases.push_back({"float type " + std::to_string(type) + " levels 1-3", TransformHash<float>(type, 1, 3),
                     floatWant[type][1]});
  }
  const uint64_t intWant[2][2] = {
      {0xd20eea3512b32c5aull, 0x4c23ffb780e68648ull},
      {0x2555047b6ad7df3full, 0x4ba74ca932c05d82ull}};
  for (int k = 0; k < 2; ++k) {
    // The integer cases cover types 2 and 4 only, so k maps to a type here and stays the row of
    // intWant.
    const int type = k ? 4 : 2;
    cases.push_back({"int type " + std::to_string(type), TransformHash<int32_t>(type, 0, -1), intWant[k][0]});
    cases.push_back({"int type " + std::to_string(type) + " levels 1-3", TransformHash<int32_t>(type, 1, 3),
                     intWant[k][1]});
  }
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name << " 0x" << std::hex << c.got << "ull";
}

}  // namespace
