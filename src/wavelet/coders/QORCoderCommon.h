// Pieces the Huffman and range coders share: where a decoder may write, and
// how a value finds its table entry during encoding.
#ifndef QOR_wavelet_coders_QORCoderCommon_h
#define QOR_wavelet_coders_QORCoderCommon_h

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORSymbolTable.h"

namespace qor::wavelet {

// The region a decoder fills: the image region when a width is given,
// otherwise consecutive positions. `capacity` is how many values the output
// can take (negative: not given, the caller vouches for it).
struct DecodeTarget {
  CodedRegion region;
  int64_t capacity;
};

inline DecodeTarget MakeDecodeTarget(int w, int h, int outer, int inner, int64_t flatCapacity) {
  if (w > 0) {
    CodedRegion r(w, h, outer, inner);
    return {r, r.Size()};
  }
  return {CodedRegion::Flat(flatCapacity < 0 ? INT64_MAX : flatCapacity), flatCapacity};
}

// A decoder may store n values only when the output holds them all.
inline bool FitsTarget(const DecodeTarget& t, uint64_t n) {
  return t.capacity < 0 || n <= static_cast<uint64_t>(t.capacity);
}

// Stored values: the byte form keeps the value's low byte.
inline void StoreValue(int* image, int64_t p, int32_t v) { image[p] = v; }
inline void StoreValue(char* image, int64_t p, int32_t v) { image[p] = static_cast<char>(v); }

// Encoders code at most what the stream's 32-bit count and the int result
// can say.
inline bool EncodableSize(int64_t n) { return n >= 0 && n <= INT32_MAX; }

// Finds the table index of a value: a 256-entry lookup for bytes, a search
// over the values in ascending order for words.
class ValueIndex {
 public:
  ValueIndex(const SymbolTable& table, bool byteForm) : byteForm_(byteForm) {
    if (byteForm_) {
      byteIndex_.assign(256, 0);
      for (uint32_t i = 0; i < table.size(); ++i) byteIndex_[static_cast<unsigned char>(table[i].value)] = i;
    } else {
      sorted_.reserve(table.size());
      for (uint32_t i = 0; i < table.size(); ++i) sorted_.push_back({table[i].value, i});
      std::sort(sorted_.begin(), sorted_.end(), [](const Entry& x, const Entry& y) { return x.value < y.value; });
    }
  }

  uint32_t operator()(int32_t v) const {
    if (byteForm_) return byteIndex_[static_cast<unsigned char>(v)];
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), v,
                               [](const Entry& e, int32_t x) { return e.value < x; });
    return it->index;  // every region value is in the table
  }

 private:
  struct Entry {
    int32_t value;
    uint32_t index;
  };
  bool byteForm_;
  std::vector<uint32_t> byteIndex_;
  std::vector<Entry> sorted_;
};

inline int32_t ReadValue(const int* image, int64_t p) { return image[p]; }
inline int32_t ReadValue(const char* image, int64_t p) { return static_cast<signed char>(image[p]); }

}  // namespace qor::wavelet

#endif
