#include "wavelet/coders/QORSymbolTable.h"

#include <algorithm>
#include <array>

namespace qor::wavelet {
namespace {

// The stored order of equal counts is free; ordering them by value keeps it
// the same on every C runtime.
void SortByCount(SymbolTable::iterator first, SymbolTable::iterator last) {
  std::sort(first, last, [](const SymbolRecord& x, const SymbolRecord& y) {
    return x.count != y.count ? x.count < y.count : x.value < y.value;
  });
}

}  // namespace

SymbolTable GatherSymbols_32(const int* image, const CodedRegion& region) {
  std::vector<int32_t> values;
  values.reserve(static_cast<size_t>(region.Size()));
  region.ForEach([&](int64_t p) { values.push_back(image[p]); });
  std::sort(values.begin(), values.end());

  SymbolTable table;
  for (size_t i = 0; i < values.size();) {
    size_t j = i + 1;
    while (j < values.size() && values[j] == values[i]) ++j;
    table.push_back({values[i], static_cast<uint32_t>(j - i), 0, 0});
    i = j;
  }
  SortByCount(table.begin(), table.end());
  return table;
}

SymbolTable GatherSymbols_8(const char* image, const CodedRegion& region) {
  std::array<uint32_t, 256> counts{};
  region.ForEach([&](int64_t p) { ++counts[static_cast<unsigned char>(image[p])]; });
  SymbolTable table(256);
  for (unsigned i = 0; i < 256; ++i)
    table[i] = {static_cast<int32_t>(static_cast<signed char>(i)), counts[i], 0, 0};
  SortByCount(table.begin(), table.end());
  const auto firstUsed = std::find_if(table.begin(), table.end(), [](const SymbolRecord& r) { return r.count != 0; });
  if (firstUsed != table.end()) table.erase(table.begin(), firstUsed);
  return table;
}

EntryWidths ChooseEntryWidths(const SymbolTable& table) {
  int32_t lo = 0, hi = 0;
  uint32_t maxCount = 0;
  for (const SymbolRecord& r : table) {
    lo = std::min(lo, r.value);
    hi = std::max(hi, r.value);
    maxCount = std::max(maxCount, r.count);
  }
  EntryWidths w{4, 4};
  for (unsigned k = 1; k <= 3; ++k) {
    const int64_t half = int64_t{1} << (8 * k - 1);
    if (lo >= -half && hi < half) {
      w.vb = k;
      break;
    }
  }
  for (unsigned k = 1; k <= 3; ++k) {
    if (maxCount < (uint64_t{1} << (8 * k))) {
      w.fb = k;
      break;
    }
  }
  return w;
}

void WriteEntries(ByteWriter& out, const SymbolTable& table, EntryWidths widths) {
  for (const SymbolRecord& r : table) {
    out.PutLE(widths.vb, static_cast<uint32_t>(r.value));
    out.PutLE(widths.fb, r.count);
  }
}

bool ReadEntries(ByteReader& in, uint32_t m, unsigned vb, unsigned fb, SymbolTable& table) {
  if (vb < 1 || vb > 4 || fb < 1 || fb > 4) return false;
  if (in.Remaining() / (vb + fb) < m) return false;
  table.resize(m);
  for (uint32_t i = 0; i < m; ++i) {
    uint32_t v = 0, c = 0;
    if (!in.ReadLE(vb, v) || !in.ReadLE(fb, c)) return false;
    // Sign-extend from bit 8*vb - 1.
    const unsigned shift = 32 - 8 * vb;
    const int32_t value = static_cast<int32_t>(v << shift) >> shift;
    table[i] = {value, c, 0, 0};
  }
  return true;
}

}  // namespace qor::wavelet
