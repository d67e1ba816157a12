// Symbol statistics of a coded region and the table entries that the Huffman
// and range coders store at the head of their streams.
#ifndef QOR_wavelet_coders_QORSymbolTable_h
#define QOR_wavelet_coders_QORSymbolTable_h

#include <cstdint>
#include <vector>

#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORCoderStreams.h"

namespace qor::wavelet {

// One distinct value and its count; a and b belong to the coder (code and
// code length for Huffman, cumulative low and high bound for the range coder).
struct SymbolRecord {
  int32_t value;
  uint32_t count;
  uint32_t a;
  uint32_t b;
};

using SymbolTable = std::vector<SymbolRecord>;

// Values spanning at most this many are counted and looked up in plain
// arrays rather than hashed.
constexpr int64_t kDenseSpan = int64_t{1} << 16;

// Word form: the distinct values of the region in ascending order of count.
// Equal counts are ordered by value, so streams repeat from run to run.
SymbolTable GatherSymbols_32(const int* image, const CodedRegion& region);

// Byte form: the 256 byte values (read signed) by ascending count, those of
// count 0 dropped; an empty region keeps all 256.
SymbolTable GatherSymbols_8(const char* image, const CodedRegion& region);

struct EntryWidths {
  unsigned vb;  // value width in bytes, 1..4
  unsigned fb;  // count width in bytes, 1..4
};

EntryWidths ChooseEntryWidths(const SymbolTable& table);

// Entries back to back in table order: the value's low vb bytes, then the
// count's low fb bytes, both little-endian.
void WriteEntries(ByteWriter& out, const SymbolTable& table, EntryWidths widths);

// Reads m entries of the given widths; false when the widths are not 1..4 or
// the entries do not fit in what is left of the stream (checked before
// anything is allocated).
bool ReadEntries(ByteReader& in, uint32_t m, unsigned vb, unsigned fb, SymbolTable& table);

}  // namespace qor::wavelet

#endif
