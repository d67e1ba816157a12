// Pieces the Huffman and range coders share: the head of their streams, where
// a decoder may write, and how a value finds its table entry during encoding.
#ifndef QOR_wavelet_coders_QORCoderCommon_h
#define QOR_wavelet_coders_QORCoderCommon_h

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORCoderStreams.h"
#include "wavelet/coders/QORSymbolTable.h"
#include "wavelet/coders/QORValueMap.h"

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

// Finds the table index of a value: a 256-entry lookup for bytes, an array
// over the values' span or a hash map for words (the last value found is
// kept, as wavelet bands hold long runs of one value).
class ValueIndex {
 public:
  ValueIndex(const SymbolTable& table, bool byteForm) : byteForm_(byteForm), words_(1) {
    if (byteForm_) {
      dense_.assign(256, 0);
      for (uint32_t i = 0; i < table.size(); ++i) dense_[static_cast<unsigned char>(table[i].value)] = i;
      return;
    }
    if (table.empty()) return;
    int32_t hi = INT32_MIN;
    lo_ = INT32_MAX;
    for (const SymbolRecord& r : table) lo_ = std::min(lo_, r.value), hi = std::max(hi, r.value);
    if (int64_t{hi} - lo_ < kDenseSpan) {
      dense_.assign(static_cast<size_t>(int64_t{hi} - lo_ + 1), 0);
      for (uint32_t i = 0; i < table.size(); ++i) dense_[static_cast<size_t>(int64_t{table[i].value} - lo_)] = i;
      return;
    }
    hashed_ = true;
    words_ = ValueMap(table.size());
    for (uint32_t i = 0; i < table.size(); ++i) words_.Slot(table[i].value) = i + 1;
  }

  // v must be a value of the table (every region value is).
  uint32_t operator()(int32_t v) const {
    if (byteForm_) return dense_[static_cast<unsigned char>(v)];
    if (!hashed_) return dense_[static_cast<size_t>(int64_t{v} - lo_)];
    if (v != last_ || lastIndex_ == 0) {
      last_ = v;
      lastIndex_ = words_.Find(v);
    }
    return lastIndex_ - 1;
  }

 private:
  bool byteForm_;
  bool hashed_ = false;
  int32_t lo_ = 0;
  std::vector<uint32_t> dense_;
  ValueMap words_;
  mutable int32_t last_ = 0;
  mutable uint32_t lastIndex_ = 0;
};

inline int32_t ReadValue(const int* image, int64_t p) { return image[p]; }
inline int32_t ReadValue(const char* image, int64_t p) { return static_cast<signed char>(image[p]); }

// Calls fn(i) for every position of the region in coding order, i the table
// index of the value there.
template <class Elem, class Fn>
void ForEachEntry(const Elem* image, const CodedRegion& region, const SymbolTable& table, bool byteForm, Fn fn) {
  const ValueIndex index(table, byteForm);
  region.ForEach([&](int64_t p) { fn(index(ReadValue(image, p))); });
}

// The head of a stream: the value count n and the entry count as 32-bit
// words, the coder's own 32-bit words, the entry widths, then the entries.
inline void WriteStreamHead(ByteWriter& w, uint32_t n, std::initializer_list<uint32_t> words,
                            const SymbolTable& table) {
  const EntryWidths widths = ChooseEntryWidths(table);
  w.PutLE(4, n);
  w.PutLE(4, static_cast<uint32_t>(table.size()));
  for (uint32_t word : words) w.PutLE(4, word);
  w.PutByte(static_cast<uint8_t>(widths.vb));
  w.PutByte(static_cast<uint8_t>(widths.fb));
  WriteEntries(w, table, widths);
}

// Reads a head with `wordCount` words of the coder. False when it is cut
// short or damaged, or declares more values than the target holds or more
// entries than values (the byte form always has 256) or than maxEntries:
// those are checked before the table is read, so a damaged count cannot
// size a huge one.
inline bool ReadStreamHead(ByteReader& r, const DecodeTarget& target, uint32_t maxEntries, uint32_t& n,
                           uint32_t* words, size_t wordCount, SymbolTable& table) {
  uint32_t m = 0, vb = 0, fb = 0;
  if (!r.ReadLE(4, n) || !r.ReadLE(4, m)) return false;
  for (size_t i = 0; i < wordCount; ++i)
    if (!r.ReadLE(4, words[i])) return false;
  if (!r.ReadLE(1, vb) || !r.ReadLE(1, fb)) return false;
  if (n > INT32_MAX || !FitsTarget(target, n) || m > std::max<uint32_t>(n, 256) || m > maxEntries) return false;
  return ReadEntries(r, m, vb, fb, table);
}

}  // namespace qor::wavelet

#endif
