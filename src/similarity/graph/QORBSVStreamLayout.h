// Size of a slab-graph stream: a reserved byte, the node count as a short,
// then the n(n-1)/2 link codes two to a byte. Kept in 64 bits: the code
// count of a large graph does not fit an int.
#ifndef QOR_similarity_graph_QORBSVStreamLayout_h
#define QOR_similarity_graph_QORBSVStreamLayout_h

#include <cstdint>

namespace qor::similarity {

constexpr int kSlabStreamMaxNodes = 32767;

constexpr int64_t SlabPairCount(int64_t n) { return n > 1 ? n * (n - 1) / 2 : 0; }

// False for a node count the short cannot hold; bytes the stream's size.
constexpr bool SlabStreamBytes(int64_t nodes, int64_t& bytes) {
  if (nodes > kSlabStreamMaxNodes) return false;
  bytes = 3 + (SlabPairCount(nodes) + 1) / 2;
  return true;
}

}  // namespace qor::similarity

#endif
