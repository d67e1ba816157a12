// Static range coder of a coded region: 32-bit low and range, cumulative
// frequencies in units of 1/32768, carries pushed back into the bytes already
// written, and the scaled counts stored at the head of the stream.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "wavelet/coders/QORCoderCommon.h"
#include "wavelet/coders/QORCoderStreams.h"
#include "wavelet/coders/QORRangeScaling.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qor::wavelet {
namespace {

constexpr size_t kHeaderSize = 14;
constexpr uint64_t kUnits = 32768;
constexpr uint32_t kTop = 1u << 24;
// Past this many distinct values not every entry can own one unit.
constexpr size_t kMaxEntries = 32768;

// low_i is the previous high bound; high_i = trunc(32768 * sum of c/T).
void ComputeBounds(const SymbolTable& t, uint32_t total, std::vector<uint32_t>& low, std::vector<uint32_t>& high) {
  const size_t m = t.size();
  low.resize(m);
  high.resize(m);
  double sum = 0.0;
  uint32_t prev = 0;
  for (size_t i = 0; i < m; ++i) {
    low[i] = prev;
    sum += static_cast<double>(t[i].count) / static_cast<double>(total);
    high[i] = static_cast<uint32_t>(sum * 32768.0);
    prev = high[i];
  }
}

class CarryWriter {
 public:
  explicit CarryWriter(ByteWriter& out) : out_(out), start_(out.Size()) {}
  void Put(uint8_t b) { out_.PutByte(b); }
  // low wrapped: the carry runs back through the bytes already written.
  void Carry() {
    unsigned char* d = out_.Data();
    for (size_t i = out_.Size(); i-- > start_;) {
      if (d[i] != 0xFF) {
        ++d[i];
        return;
      }
      d[i] = 0;
    }
  }

 private:
  ByteWriter& out_;
  size_t start_;
};

template <class Elem>
int Encode(const Elem* image, const CodedRegion& region, SymbolTable table, bool byteForm, unsigned char* out,
           int64_t outCapacity) {
  const int64_t n = region.Size();
  if (!EncodableSize(n)) return -1;
  const size_t m = table.size();
  if (m > kMaxEntries) return -1;

  std::vector<uint64_t> counts(m);
  for (size_t i = 0; i < m; ++i) counts[i] = table[i].count;
  uint64_t total = static_cast<uint64_t>(n);
  if (!ScaleRangeCounts(counts, total) || total > UINT32_MAX) return -1;
  for (size_t i = 0; i < m; ++i) table[i].count = static_cast<uint32_t>(counts[i]);

  std::vector<uint32_t> low, high;
  if (n > 0) {
    ComputeBounds(table, static_cast<uint32_t>(total), low, high);
    // An entry without an interval could never be decoded.
    for (size_t i = 0; i + 1 < m; ++i)
      if (high[i] <= low[i]) return -1;
  }

  ByteWriter w(out, LimitFromLength(outCapacity));
  WriteStreamHead(w, static_cast<uint32_t>(n), {static_cast<uint32_t>(total)}, table);
  if (!w.Ok()) return -1;

  CarryWriter bytes(w);
  uint32_t lo = 0, range = 0xFFFFFFFFu;
  auto add = [&](uint32_t d) {
    const uint32_t next = lo + d;
    if (next < lo) bytes.Carry();
    lo = next;
  };
  if (n > 0) {
    const uint32_t last = static_cast<uint32_t>(m - 1);
    ForEachEntry(image, region, table, byteForm, [&](uint32_t i) {
      const uint32_t r = range >> 15;
      const uint32_t d = r * low[i];
      range = (i == last) ? range - d : r * high[i] - d;
      add(d);
      while (range < kTop) {
        bytes.Put(static_cast<uint8_t>(lo >> 24));
        lo <<= 8;
        range <<= 8;
      }
    });
  }
  if (range > 0x2000000u) {
    add(0x1000000u);
    bytes.Put(static_cast<uint8_t>(lo >> 24));
  } else {
    add(0x800000u);
    bytes.Put(static_cast<uint8_t>(lo >> 24));
    bytes.Put(static_cast<uint8_t>(lo >> 16));
  }
  if (!w.Ok() || w.Size() > static_cast<size_t>(INT32_MAX)) return -1;
  return static_cast<int>(w.Size());
}

// The decoder reads a byte only when a decision needs it. Bytes past the
// encoder's flush never decide anything (every continuation lies inside the
// final interval), so the form without a length reads only the stream, and
// the length form refuses a stream whose length misses a byte it needs or any
// byte the encoder wrote.
template <class Elem>
int Decode(const unsigned char* in, int64_t inLength, Elem* image, const DecodeTarget& target) {
  ByteReader r(in, LimitFromLength(inLength));
  uint32_t n = 0, total = 0;
  SymbolTable table;
  if (!ReadStreamHead(r, target, kMaxEntries, n, &total, 1, table)) return -1;
  const uint32_t m = static_cast<uint32_t>(table.size());

  std::vector<uint32_t> low, high;
  if (n > 0) {
    if (m == 0 || total == 0) return -1;
    // The bounds stay within 32768 only when the counts add up to T.
    uint64_t sum = 0;
    for (const SymbolRecord& e : table) sum += e.count;
    if (sum != total) return -1;
    ComputeBounds(table, total, low, high);
  }

  // The window is code plus the `unknown` lowest bytes not read yet (added as
  // they are read: the subtractions have left code's low bytes non-zero).
  // `next` indexes the first of them in the coded bytes.
  const unsigned char* bytes = r.Cursor();
  const size_t avail = r.Remaining();
  const bool eager = inLength >= 0;
  size_t next = 0;
  unsigned unknown = 4;
  uint64_t emitted = 0;  // bytes the encoder wrote before its flush
  uint32_t code = 0;
  auto readOne = [&]() -> bool {
    if (next >= avail) return false;
    code += static_cast<uint32_t>(bytes[next++]) << (8 * (unknown - 1));
    --unknown;
    return true;
  };
  auto fill = [&]() {
    if (eager)
      while (unknown > 0 && readOne()) {
      }
  };
  fill();
  uint32_t range = 0xFFFFFFFFu;

  CodedRegion::Cursor out(target.region);
  const uint32_t last = m - 1;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t rr = range >> 15;
    uint32_t i;
    for (;;) {
      const uint32_t t = code / rr;
      i = static_cast<uint32_t>(std::upper_bound(low.begin(), low.end(), t) - low.begin()) - 1;
      if (unknown == 0 || i == last) break;
      // Decided when the largest window the unread bytes allow, kept below
      // the range, still falls in entry i.
      uint64_t hi = uint64_t{code} + ((uint64_t{1} << (8 * unknown)) - 1);
      hi = std::max<uint64_t>(code, std::min<uint64_t>(hi, range - 1));
      if (hi < uint64_t{rr} * high[i]) break;
      if (!readOne()) return -1;  // a byte the decision needs is missing
    }
    const uint32_t d = rr * low[i];
    code -= d;
    range = (i == last) ? range - d : rr * high[i] - d;
    if (range == 0) return -1;  // only a damaged stream empties the range
    while (range < kTop) {
      // An unread top byte leaves the window unread: in a valid stream it
      // can only be zero, as the window stays below the range.
      if (unknown == 4) ++next;
      else ++unknown;
      code <<= 8;
      range <<= 8;
      ++emitted;
    }
    fill();
    StoreValue(image, out.Position(), table[i].value);
    out.Next();
  }
  const uint64_t flushBytes = range > 0x2000000u ? 1 : 2;
  if (eager && emitted + flushBytes > avail) return -1;  // cut short
  return static_cast<int>(n);
}

}  // namespace

// Rounds that keep the same j are taken together: the counts come out as
// the one-round rule gives them, without one pass over the table per round.
bool ScaleRangeCounts(std::vector<uint64_t>& c, uint64_t& total) {
  const size_t m = c.size();
  if (m == 0) return true;
  for (;;) {
    if (c[0] * kUnits >= total) return true;
    size_t j = 1;
    while (j < m && c[j] * kUnits < total + j) ++j;
    // From j = 32768 on, T grows at least as fast as c_0 * 32768: no end.
    if (j == m || j >= kUnits) return false;
    // Round t' (from 0) keeps j while c_0 still fails, every c_i (0 < i < j)
    // still fails, and c_j still passes.
    const uint64_t step = kUnits - j;
    uint64_t rounds = (total - c[0] * kUnits - 1) / step;
    for (size_t i = 1; i < j; ++i) rounds = std::min(rounds, (total + i - c[i] * kUnits - 1) / step);
    rounds = std::min(rounds, (c[j] * kUnits - total - j) / j);
    ++rounds;
    for (size_t i = 0; i < j; ++i) c[i] += rounds;
    total += rounds * j;
  }
}

int RangeEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner) {
  const CodedRegion region(w, h, outer, inner);
  if (!EncodableSize(region.Size())) return -1;
  return Encode(image, region, GatherSymbols_32(image, region), false, out, outCapacity);
}

int RangeEncode_32(const int* image, int w, int h, unsigned char* out, int outer, int inner) {
  return RangeEncode_32(image, w, h, out, -1, outer, inner);
}

int RangeEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner) {
  const CodedRegion region(w, h, outer, inner);
  if (!EncodableSize(region.Size())) return -1;
  return Encode(image, region, GatherSymbols_8(image, region), true, out, outCapacity);
}

int RangeEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner) {
  return RangeEncode_8(image, w, h, out, -1, outer, inner);
}

int RangeDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h, int outer, int inner,
                   int64_t flatCapacity) {
  return Decode(in, inLength, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int RangeDecode_32(const unsigned char* in, int* image, int w, int h, int outer, int inner) {
  return RangeDecode_32(in, -1, image, w, h, outer, inner, -1);
}

int RangeDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                  int64_t flatCapacity) {
  return Decode(in, inLength, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int RangeDecode_8(const unsigned char* in, char* image, int w, int h, int outer, int inner) {
  return RangeDecode_8(in, -1, image, w, h, outer, inner, -1);
}

// Every value costs at most two bytes: an entry's interval is at least one
// unit, so the range never falls below 2^9 before it is renormalised.
int64_t RangeEncodeBound_32(int64_t n) {
  n = std::max<int64_t>(n, 0);
  return static_cast<int64_t>(kHeaderSize) + 8 * std::min<int64_t>(n, kMaxEntries) + 2 * n + 2;
}

int64_t RangeEncodeBound_8(int64_t n) {
  n = std::max<int64_t>(n, 0);
  return static_cast<int64_t>(kHeaderSize) + 256 * 2 + 2 * n + 2;
}

}  // namespace qor::wavelet
