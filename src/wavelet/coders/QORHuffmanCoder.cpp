// Static Huffman coder of a coded region. The tree is rebuilt in the decoder
// from the stored table order, so that order is all the two sides share.
#include <cstdint>
#include <vector>

#include "wavelet/coders/QORCoderCommon.h"
#include "wavelet/coders/QORCoderStreams.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qor::wavelet {
namespace {

constexpr size_t kHeaderSize = 10;

struct Node {
  int32_t left;
  int32_t right;
  uint64_t weight;  // 64 bits: stored counts may sum past 2^32
};

// Leaves 0..m-1 in table order, then the internal nodes in the order they
// were made; the root is the last node. Ties between the next internal node
// and the next leaf go to the leaf.
std::vector<Node> BuildTree(const SymbolTable& table) {
  const int32_t m = static_cast<int32_t>(table.size());
  std::vector<Node> nodes;
  nodes.reserve(m > 0 ? 2 * static_cast<size_t>(m) : 0);
  for (int32_t i = 0; i < m; ++i) nodes.push_back({-1, -1, table[i].count});
  int32_t nextLeaf = 0, nextInternal = m;
  auto take = [&]() -> int32_t {
    const bool internalLeft = nextInternal < static_cast<int32_t>(nodes.size());
    const bool leafLeft = nextLeaf < m;
    if (!internalLeft) return leafLeft ? nextLeaf++ : -1;
    if (!leafLeft) return nextInternal++;
    if (nodes[nextInternal].weight < nodes[nextLeaf].weight) return nextInternal++;
    return nextLeaf++;
  };
  for (;;) {
    const int32_t first = take();
    if (first < 0) break;
    const int32_t second = take();
    if (second < 0) break;
    nodes.push_back({first, second, nodes[first].weight + nodes[second].weight});
  }
  return nodes;
}

struct Code {
  uint64_t reversed;  // path bits, first step in bit 0, as the stream takes them
  uint32_t length;
};

// Codes held in 64 bits: a path deeper than 31 steps still codes right.
// False only for a path deeper than 64, which no table of fewer than 2^32
// values can produce.
bool AssignCodes(const std::vector<Node>& nodes, size_t m, std::vector<Code>& codes) {
  codes.assign(m, {0, 0});
  if (m == 1) {
    codes[0] = {1, 1};
    return true;
  }
  std::vector<Code> all(nodes.size(), {0, 0});
  // A parent is made after its children, so walking back from the root sees
  // every parent first.
  for (size_t i = nodes.size(); i-- > m;) {
    const Code c = all[i];
    if (c.length >= 64) return false;
    all[nodes[i].left] = {c.reversed, c.length + 1};
    all[nodes[i].right] = {c.reversed | (uint64_t{1} << c.length), c.length + 1};
  }
  for (size_t i = 0; i < m; ++i) codes[i] = all[i];
  return true;
}

class BitWriter {
 public:
  explicit BitWriter(ByteWriter& out) : out_(out) {}
  void Put(uint64_t bits, uint32_t count) {
    while (count > 0) {
      const uint32_t take = count > 32 ? 32 : count;
      acc_ |= (bits & ((uint64_t{1} << take) - 1)) << used_;
      used_ += take;
      bits >>= take;
      count -= take;
      while (used_ >= 8) {
        out_.PutByte(static_cast<uint8_t>(acc_));
        acc_ >>= 8;
        used_ -= 8;
      }
    }
  }
  // The byte holding the next free bit counts even when it is empty.
  void Finish() { out_.PutByte(static_cast<uint8_t>(acc_)); }

 private:
  ByteWriter& out_;
  uint64_t acc_ = 0;
  uint32_t used_ = 0;
};

// Leaves whose codes have at most kBits bits, indexed by the next kBits
// bits of the stream; longer codes and paths to no leaf are left at length 0.
class PrefixTable {
 public:
  static constexpr unsigned kBits = 10;
  struct Entry {
    int32_t leaf;
    uint32_t length;
  };

  PrefixTable(const std::vector<Node>& nodes, int32_t root, int32_t leaves) : entries_(size_t{1} << kBits, {-1, 0}) {
    struct Step {
      int32_t node;
      uint32_t path, depth;
    };
    std::vector<Step> todo = {{root, 0, 0}};
    while (!todo.empty()) {
      const Step s = todo.back();
      todo.pop_back();
      if (s.node < leaves) {
        if (s.depth == 0) continue;  // a lone leaf is never the root here
        for (uint32_t high = 0; high < (1u << (kBits - s.depth)); ++high)
          entries_[s.path | (high << s.depth)] = {s.node, s.depth};
        continue;
      }
      if (s.depth == kBits) continue;
      if (nodes[s.node].left >= 0) todo.push_back({nodes[s.node].left, s.path, s.depth + 1});
      if (nodes[s.node].right >= 0) todo.push_back({nodes[s.node].right, s.path | (1u << s.depth), s.depth + 1});
    }
  }

  Entry Look(uint64_t bits) const { return entries_[bits & ((uint64_t{1} << kBits) - 1)]; }

 private:
  std::vector<Entry> entries_;
};

template <class Elem>
int Encode(const Elem* image, const CodedRegion& region, const SymbolTable& table, bool byteForm,
           unsigned char* out, int64_t outCapacity) {
  const int64_t n = region.Size();
  if (!EncodableSize(n)) return -1;
  std::vector<Code> codes;
  if (!AssignCodes(BuildTree(table), table.size(), codes)) return -1;

  ByteWriter w(out, LimitFromLength(outCapacity));
  WriteStreamHead(w, static_cast<uint32_t>(n), {}, table);
  if (!w.Ok()) return -1;

  BitWriter bits(w);
  ForEachEntry(image, region, table, byteForm, [&](uint32_t i) { bits.Put(codes[i].reversed, codes[i].length); });
  bits.Finish();
  if (!w.Ok() || w.Size() > static_cast<size_t>(INT32_MAX)) return -1;
  return static_cast<int>(w.Size());
}

template <class Elem>
int Decode(const unsigned char* in, int64_t inLength, Elem* image, const DecodeTarget& target) {
  ByteReader r(in, LimitFromLength(inLength));
  uint32_t n = 0;
  SymbolTable table;
  if (!ReadStreamHead(r, target, UINT32_MAX, n, nullptr, 0, table)) return -1;
  const uint32_t m = static_cast<uint32_t>(table.size());
  if (n > 0 && m == 0) return -1;  // no tree to walk

  std::vector<Node> nodes = BuildTree(table);
  int32_t root = static_cast<int32_t>(nodes.size()) - 1;
  if (m == 1) {  // the only leaf hangs on the right of the root
    nodes.push_back({-1, 0, 0});
    root = static_cast<int32_t>(nodes.size()) - 1;
  }

  const bool bounded = inLength >= 0;
  const size_t bitBytes = r.Remaining();
  const PrefixTable prefix(nodes, root, static_cast<int32_t>(m));

  // Bits wait in acc, first bit in bit 0. With a length given the reader may
  // run ahead of the codes; without one it reads no byte before it is needed.
  uint64_t acc = 0, bitsUsed = 0;
  unsigned have = 0;
  auto refill = [&]() {
    uint8_t b = 0;
    while (have <= 56 && r.ReadByte(b)) {
      acc |= static_cast<uint64_t>(b) << have;
      have += 8;
    }
  };
  auto nextBit = [&](unsigned& bit) {
    if (have == 0) {
      uint8_t b = 0;
      if (!r.ReadByte(b)) return false;  // bits ran out
      acc = b;
      have = 8;
    }
    bit = static_cast<unsigned>(acc & 1);
    acc >>= 1;
    --have;
    ++bitsUsed;
    return true;
  };

  CodedRegion::Cursor out(target.region);
  for (uint32_t stored = 0; stored < n; ++stored) {
    int32_t leaf = -1;
    if (bounded) {
      refill();
      if (have >= PrefixTable::kBits) {
        const PrefixTable::Entry e = prefix.Look(acc);
        if (e.length) {
          leaf = e.leaf;
          acc >>= e.length;
          have -= e.length;
          bitsUsed += e.length;
        }
      }
    }
    // Long codes, the last few bits, and streams without a length: one step
    // of the tree per bit.
    for (int32_t node = root; leaf < 0;) {
      unsigned bit = 0;
      if (!nextBit(bit)) return -1;
      node = bit ? nodes[node].right : nodes[node].left;
      if (node < 0) return -1;  // a path the table cannot give
      if (node < static_cast<int32_t>(m)) leaf = node;
    }
    StoreValue(image, out.Position(), table[leaf].value);
    out.Next();
  }
  // The encoder always closes with the byte that holds the next free bit.
  if (bounded && bitBytes < bitsUsed / 8 + 1) return -1;
  return static_cast<int>(n);
}

}  // namespace

int HuffmanEncode_32(const int* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner) {
  const CodedRegion region(w, h, outer, inner);
  if (!EncodableSize(region.Size())) return -1;
  return Encode(image, region, GatherSymbols_32(image, region), false, out, outCapacity);
}

int HuffmanEncode_32(const int* image, int w, int h, unsigned char* out, int outer, int inner) {
  return HuffmanEncode_32(image, w, h, out, -1, outer, inner);
}

int HuffmanEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer, int inner) {
  const CodedRegion region(w, h, outer, inner);
  if (!EncodableSize(region.Size())) return -1;
  return Encode(image, region, GatherSymbols_8(image, region), true, out, outCapacity);
}

int HuffmanEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner) {
  return HuffmanEncode_8(image, w, h, out, -1, outer, inner);
}

int HuffmanDecode_32(const unsigned char* in, int64_t inLength, int* image, int w, int h, int outer, int inner,
                     int64_t flatCapacity) {
  return Decode(in, inLength, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int HuffmanDecode_32(const unsigned char* in, int* image, int w, int h, int outer, int inner) {
  return HuffmanDecode_32(in, -1, image, w, h, outer, inner, -1);
}

int HuffmanDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                    int64_t flatCapacity) {
  return Decode(in, inLength, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int HuffmanDecode_8(const unsigned char* in, char* image, int w, int h, int outer, int inner) {
  return HuffmanDecode_8(in, -1, image, w, h, outer, inner, -1);
}

int64_t HuffmanEncodeBound_32(int64_t n) {
  // A Huffman code is never longer in total than a fixed-length code of
  // ceil(log2 m) bits, and m <= n.
  if (n <= 0) return static_cast<int64_t>(kHeaderSize) + 1;
  int64_t bitsPerValue = 1;
  while ((int64_t{1} << bitsPerValue) < n) ++bitsPerValue;
  return static_cast<int64_t>(kHeaderSize) + 8 * n + (n * bitsPerValue) / 8 + 1;
}

int64_t HuffmanEncodeBound_8(int64_t n) {
  return static_cast<int64_t>(kHeaderSize) + 256 * 2 + (n > 0 ? n : 0) + 1;
}

}  // namespace qor::wavelet
