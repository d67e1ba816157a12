/*
 * Codes and decodes an image with a single routine, Run, instantiated for both directions, so that
 * both sides walk the same lists in the same order and need no positions in the stream. Encoding
 * finds the top plane, tabulates the descendants of the tree roots, writes the header and then
 * runs the passes. Decoding zeroes the image, reads the top plane and rebuilds the values in
 * place. The writer remembers an overflow and reports it at the end, while a reader that runs dry
 * stops the passes at once. Changing the order of lists or bits in Run changes the stream format.
 */
#include "wavelet/coders/QORBitPlaneCoder.h"

#include <smmintrin.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/os/QOROsProcessorFeatures.h"

namespace qor::wavelet {

namespace {

inline uint32_t Magnitude(int32_t v) {
  // Negating in unsigned arithmetic avoids the signed overflow of the most negative int, which
  // becomes 0x80000000.
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

uint32_t MaxMagnitudeScalar(const int* v, int64_t n) {
  uint32_t m = 0;
  for (int64_t i = 0; i < n; ++i) m = std::max(m, Magnitude(v[i]));
  return m;
}

// The absolute value of the most negative int stays 0x80000000, which the
// unsigned maximum ranks highest: the same result as the scalar loop.
__attribute__((target("sse4.1"))) uint32_t MaxMagnitudeSse41(const int* v, int64_t n) {
  __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
  int64_t i = 0;
  // Eight values per turn in two independent maxima, with no alignment required of v. For n = 19
  // the loop covers 16 values and the scalar call takes the last 3.
  for (; i + 8 <= n; i += 8) {
    a = _mm_max_epu32(a, _mm_abs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i))));
    b = _mm_max_epu32(b, _mm_abs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 4))));
  }
  a = _mm_max_epu32(a, b);
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
  uint32_t m = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  return std::max(m, MaxMagnitudeScalar(v + i, n - i));
}

uint32_t MaxMagnitude(const int* v, int64_t n) {
  // Bit 19 of ecx in CPUID leaf 1 announces SSE4.1. The SSE function may run only behind this
  // test, which is evaluated once.
  static const bool sse41 = (qor::os::ProcessorFeaturesTable().leaf1.ecx & (1u << 19)) != 0;
  return (n >= 8 && sse41) ? MaxMagnitudeSse41(v, n) : MaxMagnitudeScalar(v, n);
}

// Appends bits at position bit_. Once ok_ turns false it stays false, later bits are dropped and
// Finish returns -1, so callers need not check each Put.
class BitWriter {
 public:
  BitWriter(unsigned char* out, size_t capacity) : out_(out), cap_(capacity) {}
  void Header(uint32_t plane) {
    // Must come before the first Put: it overwrites byte 0 and leaves its upper three bits clear
    // for the stream.
    if (!Room(0)) return;
    out_[0] = static_cast<unsigned char>(plane & 31);
    bit_ = 5;
  }
  void Put(bool b) {
    const size_t byte = bit_ >> 3;
    // A byte is cleared when its first bit arrives, so the output buffer may hold old data.
    if ((bit_ & 7) == 0) {
      if (!Room(byte)) return;
      out_[byte] = 0;
    }
    if (!ok_) return;
    if (b) out_[byte] |= static_cast<unsigned char>(1u << (bit_ & 7));
    ++bit_;
  }
  // The byte of the next free bit counts, even when nothing went into it.
  int64_t Finish() {
    // With 13 bits the length is 2. With 16 bits byte 2 is opened and the length is 3, so the
    // capacity must cover that extra byte too.
    const size_t byte = bit_ >> 3;
    if ((bit_ & 7) == 0 && Room(byte)) out_[byte] = 0;
    return ok_ ? static_cast<int64_t>(byte + 1) : -1;
  }

 private:
  bool Room(size_t byte) {
    if (byte >= cap_) ok_ = false;
    return ok_;
  }
  unsigned char* out_;
  size_t cap_;
  size_t bit_ = 0;
  bool ok_ = true;
};

class BitReader {
 public:
  BitReader(const unsigned char* in, size_t length) : in_(in), len_(length) {}
  bool Header(uint32_t& plane) {
    if (len_ == 0) return false;
    plane = in_[0] & 31;
    bit_ = 5;
    return true;
  }
  bool Get(bool& b) {
    const size_t byte = bit_ >> 3;
    // At the end nothing advances, so further calls keep failing.
    if (byte >= len_) return false;
    b = (in_[byte] >> (bit_ & 7)) & 1;
    ++bit_;
    return true;
  }

 private:
  const unsigned char* in_;
  size_t len_;
  size_t bit_ = 0;
};

// The trees of a w x h image, shared by encoder and decoder.
struct Trees {
  int32_t w, h;
  bool HasGrandDescendants(int32_t p) const {
    const int32_t r = p / w, c = p % w;
    // The first grandchild sits at (4r, 4c); if it is outside the image, so are the others.
    return int64_t{4} * c < w && int64_t{4} * r < h;
  }
  // Existing children of p in child order; returns their count.
  int Children(int32_t p, int32_t (&q)[4]) const {
    // In an 8 x 8 image p = 9 is (1,1) and has the children 18, 19, 26 and 27. Position 0 would be
    // its own child, so it must never be used as a tree root.
    const int64_t r = p / w, c = p % w;
    int k = 0;
    for (int64_t dr = 0; dr < 2; ++dr)
      for (int64_t dc = 0; dc < 2; ++dc) {
        const int64_t rr = 2 * r + dr, cc = 2 * c + dc;
        if (rr < h && cc < w) q[k++] = static_cast<int32_t>(rr * w + cc);
      }
    return k;
  }
};

// OR of the magnitudes of every descendant of p.
uint32_t BuildDescendants(const Trees& t, const int* image, std::vector<uint32_t>& table, int32_t p) {
  int32_t q[4];
  const int k = t.Children(p, q);
  uint32_t acc = 0;
  // OR serves as well as a maximum because the thresholds are powers of two and only the highest
  // set bit matters: 5 | 2 = 7 reaches 4 but not 8, just as 5 does.
  for (int i = 0; i < k; ++i) acc |= Magnitude(image[q[i]]);
  if (t.HasGrandDescendants(p))
    for (int i = 0; i < k; ++i) acc |= BuildDescendants(t, image, table, q[i]);
  table[p] = acc;
  return acc;
}

bool ValidSize(int w, int h) {
  // Two rows and columns keep the four starting positions distinct, and the product limit lets
  // positions and their negatives fit in int32_t.
  return w >= 2 && h >= 2 && int64_t{w} * h <= INT32_MAX;
}

// The passes of one coder, written once for the encoder (Coding = true: the
// bits come from the image) and the decoder (the bits come from the stream
// and build the image).
template <bool Coding, class Bits>
bool Run(const Trees& t, int* image, const std::vector<uint32_t>& table, uint32_t top, Bits& bits) {
  const int32_t w = t.w;
  // lip holds insignificant pixels, lsp significant ones. In lis a positive e stands for all
  // descendants of e, and -e for those below its children; this works because 0 is never entered.
  std::vector<int32_t> lip = {0, 1, w, w + 1}, lis = {1, w, w + 1}, lsp;
  const int64_t n = int64_t{t.w} * t.h;
  lsp.reserve(static_cast<size_t>(std::min<int64_t>(n, 1 << 16)));
  // Encoder: write the bit; decoder: read it. False only at the stream's end.
  auto bit = [&bits](bool& b) {
    if constexpr (Coding) {
      bits.Put(b);
      return true;
    } else {
      return bits.Get(b);
    }
  };
  // Significance of a pixel (and its sign when significant).
  auto pixel = [&](int32_t p, uint32_t T, bool& significant) {
    if constexpr (Coding) significant = Magnitude(image[p]) >= T;
    if (!bit(significant)) return false;
    if (!significant) return true;
    bool positive = Coding ? image[p] >= 0 : false;
    if (!bit(positive)) return false;
    if constexpr (!Coding) image[p] = positive ? static_cast<int32_t>(T) : -static_cast<int32_t>(T);
    lsp.push_back(p);
    return true;
  };
  // The counter is signed so that the loop can end after plane 0.
  for (int64_t plane = top; plane >= 0; --plane) {
    const uint32_t T = uint32_t{1} << plane;
    // Pixels that become significant in this plane already carry its bit, so only those found in
    // earlier planes are refined below.
    const size_t refine = lsp.size();
    size_t kept = 0;
    for (size_t i = 0; i < lip.size(); ++i) {
      bool s = false;
      if (!pixel(lip[i], T, s)) return false;
      // Compacts in place; kept never passes i, so no unread entry is overwritten.
      if (!s) lip[kept++] = lip[i];
    }
    lip.resize(kept);
    kept = 0;
    // The size is read again on each turn because sets appended below must be tested in this same
    // plane. The entry is copied first, as push_back may move the storage.
    for (size_t i = 0; i < lis.size(); ++i) {
      const int32_t e = lis[i];
      int32_t q[4];
      bool hit = false;
      if (e > 0) {
        if constexpr (Coding) hit = table[e] >= T;
        if (!bit(hit)) return false;
        if (!hit) {
          lis[kept++] = e;
          continue;
        }
        const int k = t.Children(e, q);
        for (int j = 0; j < k; ++j) {
          bool s = false;
          if (!pixel(q[j], T, s)) return false;
          // The pass over lip is over for this plane, so this pixel is next tested at the
          // following one.
          if (!s) lip.push_back(q[j]);
        }
        if (t.HasGrandDescendants(e)) lis.push_back(-e);
      } else {
        const int k = t.Children(-e, q);
        // The descendants of the children are exactly the set that -e stands for.
        if constexpr (Coding)
          for (int j = 0; j < k; ++j) hit = hit || table[q[j]] >= T;
        if (!bit(hit)) return false;
        if (!hit) {
          lis[kept++] = e;
          continue;
        }
        for (int j = 0; j < k; ++j) lis.push_back(q[j]);
      }
    }
    lis.resize(kept);
    for (size_t i = 0; i < refine; ++i) {
      const int32_t p = lsp[i];
      bool b = Coding ? (Magnitude(image[p]) & T) != 0 : false;
      if (!bit(b)) return false;
      // Adds the bit away from zero; the sign is known since the pixel is already nonzero. A value
      // of 13 grows from 8 to 12, stays there at plane 1 and ends at 13.
      if constexpr (!Coding)
        if (b) image[p] += image[p] >= 0 ? static_cast<int32_t>(T) : -static_cast<int32_t>(T);
    }
  }
  return true;
}

}  // namespace

int BitPlaneTopPlane(const int* image, int64_t count) {
  const uint32_t m = MaxMagnitude(image, count);
  if (m == 0x80000000u) return -1;
  // For m = 13 there are 28 leading zeros, which gives plane 3.
  return m == 0 ? 0 : 31 - std::countl_zero(m);
}

int64_t BitPlaneEncodeBound_32(int w, int h, int topPlane) {
  if (w < 0 || h < 0) return 0;
  const int64_t n = int64_t{w} * h;
  // Per plane: one test or refinement bit per position, one bit per set
  // (a position has at most one descendant and one grand-descendant set);
  // one sign per position overall; the 5 header bits.
  const int64_t sets = int64_t{(w + 1) / 2} * ((h + 1) / 2) + int64_t{(w + 3) / 4} * ((h + 3) / 4) + 6;
  const int64_t bits = 5 + int64_t{std::clamp(topPlane, 0, 30) + 1} * (n + sets) + n;
  // bits / 8 + 1 is what Finish returns for that many bits, and one byte is spare. A 2 x 2 image
  // with top plane 0 gives 21 bits, hence 4 bytes.
  return bits / 8 + 2;
}

int BitPlaneEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity) {
  if (!image || !out || !ValidSize(w, h)) return -1;
  const int64_t n = int64_t{w} * h;
  const int top = BitPlaneTopPlane(image, n);
  if (top < 0) return -1;
  const Trees t{w, h};
  std::vector<uint32_t> table(static_cast<size_t>(n), 0);
  // Position 0 has no tree of its own; these three roots reach the rest of the image.
  for (int32_t root : {1, w, w + 1}) BuildDescendants(t, image, table, root);
  BitWriter bits(out, outCapacity < 0 ? SIZE_MAX : static_cast<size_t>(outCapacity));
  bits.Header(static_cast<uint32_t>(top));
  // The cast is sound because the encoding form only reads the image. The result is ignored since
  // writing never stops the passes; an overflow shows up in Finish.
  Run<true>(t, const_cast<int*>(image), table, static_cast<uint32_t>(top), bits);
  const int64_t length = bits.Finish();
  return length > INT32_MAX ? -1 : static_cast<int>(length);
}

int BitPlaneEncode_32(const int* image, int w, int h, unsigned char* out, int, int) {
  return BitPlaneEncode_32(image, w, h, out, -1);
}

int BitPlaneDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h) {
  if (!in || !image || !ValidSize(w, h)) return -1;
  const int64_t n = int64_t{w} * h;
  // Values that never become significant are not written by the passes, so they rely on this fill.
  // A stream that ends early leaves the values partly built.
  std::fill(image, image + n, 0);
  BitReader bits(in, inLength < 0 ? SIZE_MAX : static_cast<size_t>(inLength));
  uint32_t top = 0;
  if (!bits.Header(top)) return -1;
  if (top == 31) return static_cast<int>(n);  // nothing further is coded
  // The decoder takes its set tests from the stream and never reads the table.
  const std::vector<uint32_t> none;
  if (!Run<false>(Trees{w, h}, image, none, top, bits)) return -1;
  return static_cast<int>(n);
}

// Passes a negative length, so reading is not bounded and the stream must be complete.
int BitPlaneDecode_32(const unsigned char* in, int* image, int w, int h, int, int) {
  return BitPlaneDecode_32(in, -1, image, w, h);
}

}  // namespace qor::wavelet
