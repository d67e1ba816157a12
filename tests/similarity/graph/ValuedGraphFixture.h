// Small valued graphs for the graph tests: nodes and links that carry an
// int, compared for equality, built from an edge list.
#ifndef QOR_tests_similarity_graph_ValuedGraphFixture_h
#define QOR_tests_similarity_graph_ValuedGraphFixture_h

#include <cstddef>
#include <new>
#include <ostream>
#include <utility>
#include <vector>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"

namespace graphtest {

// Derived classes with fields of their own take their storage from the heap.
#define GRAPHTEST_HEAP_NEW()                                                     \
  static void* operator new(std::size_t n) { return ::operator new(n); }         \
  static void operator delete(void* p) noexcept { ::operator delete(p); }

class IntNode : public QORVNode {
 public:
  GRAPHTEST_HEAP_NEW()
  explicit IntNode(int value) : QORVNode(nullptr), value(value) {}
  HRESULT HasSameValue(const QORVNode& other) const override {
    return static_cast<const IntNode&>(other).value == value ? 0 : 1;
  }
  void DumpValue(std::ostream& os) const override { os << value; }
  int value;
};

class IntLink : public QORVLink {
 public:
  GRAPHTEST_HEAP_NEW()
  IntLink(QORVNode* a, QORVNode* b, int value) : QORVLink(nullptr, a, b), value(value) {}
  int value;

 private:
  HRESULT HasSameValue(const QORVLink& other, int) const override {
    return static_cast<const IntLink&>(other).value == value ? 0 : 1;
  }
  void DumpValue(std::ostream& os) const override { os << "v" << value; }
};

struct Edge {
  int a, b;    // 0-based node indexes
  int value;
};

// reuse: the nodes of an instance stay usable by the next ones.
class IntGraph : public QORVGraph {
 public:
  GRAPHTEST_HEAP_NEW()
  IntGraph(QORListPtrQORVNode& nodes, QORListPtrQORVLink& links, const QORVGraphOptions& options, bool reuse)
      : QORVGraph(nullptr, options, nodes, links), _Reuse(reuse) {}
  QORListPtrQORVNode GetNonReusableNodes(const QORListPtrQORVNode& nodes) const override {
    return _Reuse ? QORListPtrQORVNode() : QORVGraph::GetNonReusableNodes(nodes);
  }
  using QORVGraph::ReorderNodes;

 private:
  bool _Reuse;
};

inline IntGraph* MakeGraph(const std::vector<int>& values, const std::vector<Edge>& edges,
                           const QORVGraphOptions& options = QORVGraphOptions(), bool reuse = false) {
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  std::vector<QORVNode*> made;
  for (int v : values) {
    made.push_back(new IntNode(v));
    nodes.Append(made.back());
  }
  for (const Edge& e : edges) links.Append(new IntLink(made[e.a], made[e.b], e.value));
  return new IntGraph(nodes, links, options, reuse);
}

// Target node index (0-based) of each pattern node, in pattern node order.
inline std::vector<int> MappingOf(const QORVGraphMap& map, const QORVGraph& pattern, const QORVGraph& target) {
  std::vector<int> image(pattern.NodeCount(), -1);
  const QORListPtrQORVNode& p = map.GetMappedNodes(0);
  const QORListPtrQORVNode& t = map.GetMappedNodes(1);
  for (int k = 1; k <= p.Size(); ++k) {
    int ip = 0, it = 0;
    for (int i = 1; i <= pattern.NodeCount(); ++i)
      if (pattern.Node(i) == p[k]) ip = i;
    for (int i = 1; i <= target.NodeCount(); ++i)
      if (target.Node(i) == t[k]) it = i;
    if (ip) image[ip - 1] = it - 1;
  }
  return image;
}

// Runs the search and returns the mappings found (the maps are deleted).
inline std::vector<std::vector<int>> Seek(QORVGraph& target, QORVGraph& pattern, HRESULT* result = nullptr) {
  QORListPtrQORVGraphMap maps;
  const HRESULT r = target.SeekSubGraph(pattern, maps, nullptr);
  if (result) *result = r;
  std::vector<std::vector<int>> out;
  for (int i = 1; i <= maps.Size(); ++i) {
    out.push_back(MappingOf(*maps[i], pattern, target));
    delete maps[i];
  }
  return out;
}

}  // namespace graphtest

#endif
