// Sub-graph search on valued graphs of 10^2 to 3*10^4 nodes beside Boost's
// vf2_subgraph_iso (the induced form, like the library's search) on the same
// graphs. The target is a random bipartite graph with node values 0..7 and
// link values 0..1, so it holds no triangle; the pattern is a valued
// triangle with one pendant node. First: one copy of the pattern is planted
// on the last four nodes and both searches stop at the first instance.
// None: no copy, both searches go through every candidate.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/vf2_sub_graph_iso.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"

namespace {

struct Edge {
  int a, b, value;
};

// Neutral description from which MakeQOR and MakeBoost build their graphs, so both libraries
// search the same data. An edge names its ends by their index in values.
struct Spec {
  std::vector<int> values;
  std::vector<Edge> edges;
};

// Nodes 0, 1 and 2 form the triangle with link values 0, 1 and 0; node 3 hangs on node 0 by a link
// of value 1.
Spec Pattern() { return {{1, 2, 3, 4}, {{0, 1, 0}, {1, 2, 1}, {2, 0, 0}, {0, 3, 1}}}; }

// n must be even: the parity step below relies on an even background count, and a planted copy
// needs n of at least 6. With n = 100 the copy takes nodes 96 to 99.
Spec Target(int n, bool planted) {
  std::mt19937 rng(static_cast<unsigned>(n));
  const int background = planted ? n - 4 : n;
  Spec s;
  for (int i = 0; i < background; ++i) s.values.push_back(static_cast<int>(rng() % 8));
  std::set<std::pair<int, int>> seen;
  const auto link = [&](int a, int b, int value) {
    // Drops self-links and repeats. The key is ordered, so 5-2 and 2-5 count as one link, and the
    // first value given stays.
    if (a != b && seen.insert({std::min(a, b), std::max(a, b)}).second) s.edges.push_back({a, b, value});
  };
  // Average degree 4, links only between even and odd nodes.
  for (int k = 0; k < 2 * background; ++k) {
    const int a = static_cast<int>(rng() % background);
    int b = static_cast<int>(rng() % background);
    // Equal parity moves b to the next node, which has the other parity. With 96 background nodes,
    // a = 3 and b = 95 give b = 0; the wrap from odd to even works only because the count is even.
    // Links between the two parities alone can't close a triangle.
    if ((a + b) % 2 == 0) b = (b + 1) % background;
    link(a, b, static_cast<int>(rng() % 2));
  }
  if (planted) {
    // The links added after the copy lead only to background nodes. None joins two planted nodes,
    // so the copy stays an induced match.
    const Spec p = Pattern();
    for (int v : p.values) s.values.push_back(v);
    for (const Edge& e : p.edges) link(background + e.a, background + e.b, e.value);
    // Each planted node hangs on one even background node.
    for (int k = 0; k < 4; ++k) link(2 * static_cast<int>(rng() % (background / 2)), background + k, 0);
  }
  return s;
}

// ---------------------------------------------------------------- library

class IntNode : public QORVNode {
 public:
  // Hides any operator new inherited from QORVNode, so new IntNode takes its memory from the
  // global heap.
  static void* operator new(std::size_t n) { return ::operator new(n); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  explicit IntNode(int v) : QORVNode(nullptr), value(v) {}
  // 0 (S_OK) means equal, 1 (S_FALSE) different. The cast is unchecked and relies on MakeQOR
  // putting only IntNode objects into both graphs.
  HRESULT HasSameValue(const QORVNode& o) const override {
    return static_cast<const IntNode&>(o).value == value ? 0 : 1;
  }
  int value;
};

class IntLink : public QORVLink {
 public:
  static void* operator new(std::size_t n) { return ::operator new(n); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  IntLink(QORVNode* a, QORVNode* b, int v) : QORVLink(nullptr, a, b), value(v) {}
  int value;

 private:
  // Compares the link values alone; the int argument is ignored.
  HRESULT HasSameValue(const QORVLink& o, int) const override {
    return static_cast<const IntLink&>(o).value == value ? 0 : 1;
  }
};

class IntGraph : public QORVGraph {
 public:
  IntGraph(QORListPtrQORVNode& nodes, QORListPtrQORVLink& links)
      : QORVGraph(nullptr, QORVGraphOptions(), nodes, links) {}
};

std::unique_ptr<IntGraph> MakeQOR(const Spec& s) {
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  std::vector<QORVNode*> made;
  // made keeps the nodes in Spec order, so that the links below can find their ends by index; all
  // nodes must exist before the first link.
  for (int v : s.values) nodes.Append(made.emplace_back(new IntNode(v)));
  for (const Edge& e : s.edges) links.Append(new IntLink(made[e.a], made[e.b], e.value));
  return std::make_unique<IntGraph>(nodes, links);
}

void QOR(benchmark::State& state, bool planted) {
  const int n = static_cast<int>(state.range(0));
  const auto target = MakeQOR(Target(n, planted));
  const auto pattern = MakeQOR(Pattern());
  for (auto _ : state) {
    // One step of the search from a fresh root: the first instance.
    QORVGraphMap root(nullptr, QORVGraphOptions(), pattern.get(), target.get());
    const HRESULT r = root.Run(nullptr, nullptr);
    // A planted run must end with S_OK and a run without a copy with any other result; a mismatch
    // marks the run as an error.
    if ((r == S_OK) != planted) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(r);
  }
}

// ------------------------------------------------------------------ Boost

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                         boost::property<boost::vertex_name_t, int>,
                                         boost::property<boost::edge_name_t, int>>;

BoostGraph MakeBoost(const Spec& s) {
  // With vecS storage the vertices are the indices 0 to size - 1, so Spec indices serve directly
  // as vertices.
  BoostGraph g(s.values.size());
  for (size_t i = 0; i < s.values.size(); ++i) boost::put(boost::vertex_name, g, i, s.values[i]);
  // This edge storage accepts parallel edges, so it is the check in Target that keeps the graph
  // simple.
  for (const Edge& e : s.edges) boost::add_edge(e.a, e.b, e.value, g);
  return g;
}

// Boost takes the callback by value, so the result goes out through a pointer to the caller's
// flag. Returning false ends the search.
struct StopAtFirst {
  bool* found;
  template <class M1, class M2>
  bool operator()(const M1&, const M2&) const {
    *found = true;
    return false;
  }
};

void Boost(benchmark::State& state, bool planted) {
  const int n = static_cast<int>(state.range(0));
  const BoostGraph target = MakeBoost(Target(n, planted));
  const BoostGraph pattern = MakeBoost(Pattern());
  // The pattern's map comes first, in the same order as the graphs in the vf2_subgraph_iso call,
  // as the predicate gets a pattern vertex and then a target vertex.
  const auto vs = boost::make_property_map_equivalent(boost::get(boost::vertex_name, pattern),
                                                      boost::get(boost::vertex_name, target));
  const auto es = boost::make_property_map_equivalent(boost::get(boost::edge_name, pattern),
                                                      boost::get(boost::edge_name, target));
  for (auto _ : state) {
    bool found = false;
    // The vertex order is computed in each iteration and so counts towards the search time.
    boost::vf2_subgraph_iso(pattern, target, StopAtFirst{&found}, boost::vertex_order_by_mult(pattern),
                            boost::edges_equivalent(es).vertices_equivalent(vs));
    if (found != planted) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(found);
  }
}

// These wrappers fix the planted flag and give each case its own name in the results.
void QORFirst(benchmark::State& s) { QOR(s, true); }
void BoostFirst(benchmark::State& s) { Boost(s, true); }
void QORNone(benchmark::State& s) { QOR(s, false); }
void BoostNone(benchmark::State& s) { Boost(s, false); }

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Every size is even and well above 6, as Target needs. The min is taken over the five
// repetitions.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", MinOf);
}

}  // namespace

BENCHMARK(QORFirst)->Apply(Sizes);
BENCHMARK(BoostFirst)->Apply(Sizes);
BENCHMARK(QORNone)->Apply(Sizes);
BENCHMARK(BoostNone)->Apply(Sizes);
