#include "wavelet/coders/QORSymbolTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "wavelet/coders/QORValueMap.h"

namespace qor::wavelet {
namespace {

// The stored order of equal counts is free; ordering them by value keeps it
// the same on every C runtime.
void SortByCount(SymbolTable::iterator first, SymbolTable::iterator last) {
  std::sort(first, last, [](const SymbolRecord& x, const SymbolRecord& y) {
    return x.count != y.count ? x.count < y.count : x.value < y.value;
  });
}

// Equal counts by value, as a 64-bit key: count high, value (its sign bit
// flipped, so the unsigned order is the signed one) low.
uint64_t OrderKey(const SymbolRecord& r) {
  return (uint64_t{r.count} << 32) | (static_cast<uint32_t>(r.value) ^ 0x80000000u);
}

// The order of SortByCount in linear time: least significant 16-bit digit
// first, a pass skipped when every key has the same digit.
void RadixByCount(SymbolTable& table) {
  const size_t m = table.size();
  std::vector<uint64_t> keys(m), spare(m);
  std::vector<SymbolRecord> moved(m);
  for (size_t i = 0; i < m; ++i) keys[i] = OrderKey(table[i]);
  std::vector<uint32_t> count(65536);
  for (unsigned shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0u);
    for (uint64_t k : keys) ++count[(k >> shift) & 0xFFFF];
    if (count[(keys[0] >> shift) & 0xFFFF] == m) continue;
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (size_t i = 0; i < m; ++i) {
      const uint32_t at = count[(keys[i] >> shift) & 0xFFFF]++;
      spare[at] = keys[i];
      moved[at] = table[i];
    }
    keys.swap(spare);
    table.swap(moved);
  }
}

}  // namespace

// Counted in one walk: straight into an array when the values span at most
// kDenseSpan (quantised bands do), else through a hash map where runs of one
// value (the zeros of a band) skip the lookup.
SymbolTable GatherSymbols_32(const int* image, const CodedRegion& region) {
  SymbolTable table;
  if (region.Size() == 0) return table;
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  region.ForEach([&](int64_t p) {
    lo = std::min(lo, image[p]);
    hi = std::max(hi, image[p]);
  });
  if (int64_t{hi} - lo < kDenseSpan) {
    std::vector<uint32_t> counts(static_cast<size_t>(int64_t{hi} - lo + 1));
    uint32_t* at = counts.data() - static_cast<int64_t>(lo);
    region.ForEach([&](int64_t p) { ++at[image[p]]; });
    for (size_t i = 0; i < counts.size(); ++i)
      if (counts[i]) table.push_back({static_cast<int32_t>(lo + static_cast<int64_t>(i)), counts[i], 0, 0});
  } else {
    ValueMap counts;
    int32_t last = 0;
    uint32_t* lastCount = nullptr;
    region.ForEach([&](int64_t p) {
      const int32_t v = image[p];
      if (lastCount && v == last) {
        ++*lastCount;
        return;
      }
      lastCount = &counts.Slot(v);
      ++*lastCount;
      last = v;
    });
    table.reserve(counts.Size());
    counts.ForEach([&](int32_t v, uint32_t c) { table.push_back({v, c, 0, 0}); });
  }
  // Short tables sort faster by comparison; both give the one order.
  if (table.size() <= 1024)
    SortByCount(table.begin(), table.end());
  else
    RadixByCount(table);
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
