// Sub-graph search results held to recorded hashes. A seeded table of random
// valued graphs and patterns is searched in every form the search knows
// (over-constrained instances refused or allowed; instances that use up all
// their nodes, none, the last one, or the ones chosen through faces for
// reuse); each search's result code, its mappings pair by pair in the order
// found and the root's progress steps are hashed. The hashes were recorded
// from an earlier, plainer form of the search: a faster one must find the
// same mappings in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORBSVGraph.h"
#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"
#include "QORMathematics/QORZULProgressBar.h"
#include "ValuedGraphFixture.h"

namespace {

// splitmix64: the same numbers everywhere (the standard distributions are not).
class Random {
 public:
  // The seed alone fixes the whole sequence, so a case can be made again from its number without
  // running the cases before it.
  explicit Random(uint64_t seed) : _State(seed) {}
  uint64_t Next() {
    uint64_t z = (_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero. Each call uses up one
  // number, so adding, dropping or moving a draw changes what the later draws of a case give, and
  // with them its recorded hash.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Below(100) gives 0 to 99, so 0 percent is never true and 100 percent always is; a number is
  // used up either way.
  bool Chance(int percent) { return Below(100) < percent; }
  // A value listed twice is twice as likely: {1, 1, 2, 3} gives 1 half of the time. The list must
  // not be empty.
  template <class T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[Below(static_cast<int>(choices.size()))];
  }

 private:
  // Unsigned, so the sums and products in Next wrap around modulo 2^64 instead of overflowing.
  uint64_t _State;
};

// FNV-1a over 32-bit words.
class Hash {
 public:
  // Takes the bytes by shifting, lowest first, so the hash does not depend on the byte order of
  // the machine.
  void Add(uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      _Value ^= (w >> (8 * i)) & 0xFF;
      _Value *= 0x100000001B3ull;
    }
  }
  // Hashes the exact bits, low word first: a progress step that differs only in its last rounding
  // gives another hash.
  void Add(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Add(static_cast<uint32_t>(bits));
    Add(static_cast<uint32_t>(bits >> 32));
  }
  uint64_t Value() const { return _Value; }

 private:
  uint64_t _Value = 0xCBF29CE484222325ull;
};

// A node whose value and place in the search area are set by hand. The cast in HasSameValue needs
// every node of both graphs to be a PinNode, which Build sees to.
class PinNode : public QORVNode {
 public:
  GRAPHTEST_HEAP_NEW()
  PinNode(int value, bool inArea) : QORVNode(nullptr), value(value), inArea(inArea) {}
  // 0 is the answer for a match and 1 for none, the reverse of a bool.
  HRESULT HasSameValue(const QORVNode& other) const override {
    return static_cast<const PinNode&>(other).value == value ? 0 : 1;
  }
  // The box is not looked at; the flag drawn for the case decides.
  unsigned char IsInSearchArea(const QORMathBox&) override { return inArea ? 1 : 0; }
  int value;
  bool inArea;
};

// Sees a same-valued link towards any node, linked or not: the link test
// relaxed as far as it goes.
class RelaxedNode : public PinNode {
 public:
  using PinNode::PinNode;
  // 0 is the match code here too, given without looking at the link or the nodes.
  HRESULT FindSameValueLink(QORVLink&, QORVNode*, QORVNode*, QORVNode*) override { return 0; }
};

// A directed link matches only a link of its value that runs the same way.
class PinLink : public QORVLink {
 public:
  GRAPHTEST_HEAP_NEW()
  PinLink(QORVNode* a, QORVNode* b, int value, bool directed)
      : QORVLink(nullptr, a, b), value(value), directed(directed) {}
  int value;
  bool directed;

 private:
  // The conditional binds weaker than &&, so 0 needs both an equal value and, for a directed link,
  // orientation 1. Only this link's own flag is read; the two graphs of a search agree because
  // MakeCase gives pattern and target the same one.
  HRESULT HasSameValue(const QORVLink& other, int orientation) const override {
    const auto& o = static_cast<const PinLink&>(other);
    return o.value == value && (!directed || orientation == 1) ? 0 : 1;
  }
};

// Writes the root's progress into a vector that belongs to the graph. The pointer must be set
// before the first SetProgress, which uses it unchecked; CreateGraphMap does so right after
// construction.
class ProgressMap : public QORVGraphMap {
 public:
  using QORVGraphMap::QORVGraphMap;
  std::vector<double>* steps = nullptr;

 protected:
  // Keeps the done value only; the total is left out of the hash.
  void SetProgress(QORZULProgressBar*, double done, double) override { steps->push_back(done); }
};

// Which nodes of an instance later instances may not use.
enum class Reuse { AllUsedUp, NoneUsedUp, LastUsedUp, ByFaces };

// Answers the search's questions about used-up nodes according to the Reuse it was built with, and
// keeps the progress of its searches where HashSearch can read it.
class PinGraph : public QORVGraph {
 public:
  GRAPHTEST_HEAP_NEW()
  PinGraph(QORListPtrQORVNode& nodes, QORListPtrQORVLink& links, const QORVGraphOptions& options, Reuse reuse)
      : QORVGraph(nullptr, options, nodes, links), _Reuse(reuse) {}
  // NoneUsedUp and ByFaces both end with an empty list here; for ByFaces the two position-based
  // methods below give the choice instead.
  QORListPtrQORVNode GetNonReusableNodes(const QORListPtrQORVNode& nodes) const override {
    if (_Reuse == Reuse::AllUsedUp) return nodes;
    QORListPtrQORVNode out;
    // Lists count from 1, so Size() is itself the last position; the check keeps an empty list
    // from being read at 0.
    if (_Reuse == Reuse::LastUsedUp && nodes.Size() > 0) out.Append(nodes[nodes.Size()]);
    return out;
  }
  // The pattern lets every node but its first be reused; the target uses up
  // the nodes at the positions it is given.
  QORListPtrQORVNode GetNonReusableNodesForPattern(const QORListPtrQORVNode& nodes) const override {
    QORListPtrQORVNode out;
    if (nodes.Size() > 0) out.Append(nodes[1]);
    return out;
  }
  QORListPtrQORVNode GetNonReusableNodesFromIndex(const QORListPtrQORVNode& nodes,
                                                  QORRawCollint positions) const override {
    QORListPtrQORVNode out;
    // The positions count from 1, like the lists: {2, 3} gives the second and third node, in the
    // order asked.
    for (int i = 1; i <= positions.Size(); ++i) out.Append(nodes[positions[i]]);
    return out;
  }
  // Filled by the maps of this graph and emptied by HashSearch before each search.
  std::vector<double> progress;

 protected:
  QORVGraphMap* CreateGraphMap(QORVGraph* pattern) override {
    auto* map = new ProgressMap(GetConfig(), GetOptions(), pattern, this);
    // The vector is a member of this graph, so the graph must outlive every map that still reports
    // progress.
    map->steps = &progress;
    return map;
  }

 private:
  Reuse _Reuse;
};

// The ends a and b are positions in Spec::values, counted from 0. Their order matters once the
// graph is directed.
struct Link {
  int a, b, value;
};

// A plain description from which equal graphs can be built again and again. The lists outside and
// relaxed are either empty, meaning no such node, or as long as values.
struct Spec {
  std::vector<int> values;
  std::vector<bool> outside, relaxed;
  std::vector<Link> links;
  bool directed = false;
  int nullAt = -1;  // a null entry is put before this node
};

// Makes fresh nodes and links on every call, so no two graphs share any. The nodes belong to the
// graph afterwards, which deletes them when it goes.
std::unique_ptr<PinGraph> Build(const Spec& s, const QORVGraphOptions& options, Reuse reuse) {
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  // Link ends are looked up here and not in the node list, where a null entry would shift every
  // later position by one.
  std::vector<QORVNode*> made;
  for (size_t i = 0; i < s.values.size(); ++i) {
    const bool inArea = s.outside.empty() || !s.outside[i];
    made.push_back(!s.relaxed.empty() && s.relaxed[i] ? new RelaxedNode(s.values[i], inArea)
                                                        : new PinNode(s.values[i], inArea));
    // At nullAt 2 the list becomes node 0, node 1, null, node 2. The default of -1 equals no
    // position, so no null is put in.
    if (static_cast<int>(i) == s.nullAt) nodes.Append(nullptr);
    nodes.Append(made.back());
  }
  for (const Link& l : s.links) links.Append(new PinLink(made[l.a], made[l.b], l.value, s.directed));
  return std::make_unique<PinGraph>(nodes, links, options, reuse);
}

// A connected piece of k nodes of the graph (a random walk over its links,
// jumping when it is stuck), renumbered in a random order, its links thinned.
Spec PieceOf(Random& rng, const Spec& g, int k) {
  // The graph must have at least k nodes. Otherwise everything is picked before the loop ends, the
  // frontier stays empty and Below(0) divides by zero.
  const int n = static_cast<int>(g.values.size());
  std::vector<int> picked{rng.Below(n)};
  while (static_cast<int>(picked.size()) < k) {
    std::vector<int> frontier;
    for (const Link& l : g.links)
      for (auto [from, to] : {std::pair{l.a, l.b}, std::pair{l.b, l.a}})
        if (std::count(picked.begin(), picked.end(), from) && !std::count(picked.begin(), picked.end(), to) &&
            !std::count(frontier.begin(), frontier.end(), to))
          frontier.push_back(to);
    // No link leads out of the picked nodes, so any node not yet picked may follow; the piece is
    // then not connected.
    if (frontier.empty())
      for (int i = 0; i < n; ++i)
        if (!std::count(picked.begin(), picked.end(), i)) frontier.push_back(i);
    // The frontier was gathered in link order. Sorted, the draw depends only on which nodes are in
    // it.
    std::sort(frontier.begin(), frontier.end());
    picked.push_back(frontier[rng.Below(static_cast<int>(frontier.size()))]);
  }
  // Shuffles from the back, so the pattern's numbering tells nothing of the order of the walk or
  // of the target.
  for (int i = k - 1; i > 0; --i) std::swap(picked[i], picked[rng.Below(i + 1)]);
  // Maps a node's number in the graph to its number in the piece. With picked {4, 0, 2}, node 4
  // becomes 0 and node 0 becomes 1, so a link 0-4 becomes 1-0 and keeps its direction.
  std::map<int, int> index;
  for (int i = 0; i < k; ++i) index[picked[i]] = i;
  Spec p;
  p.directed = g.directed;
  for (int v : picked) p.values.push_back(g.values[v]);
  // A link stays with a chance of 85 percent, and only links with both ends in the piece use up a
  // draw. A dropped link leaves the target with more links than the pattern, which is where
  // allowing over-constrained instances matters.
  for (const Link& l : g.links)
    if (index.count(l.a) && index.count(l.b) && rng.Chance(85)) p.links.push_back({index[l.a], index[l.b], l.value});
  return p;
}

// Tries each pair of nodes once. The percentage is drawn in thousandths: 25 percent means a number
// below 250 out of 1000. The graph is left undirected for the caller to decide.
Spec RandomGraph(Random& rng, int n, int percent, int alphabet, int linkAlphabet) {
  Spec g;
  for (int i = 0; i < n; ++i) g.values.push_back(rng.Below(alphabet));
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (rng.Below(1000) < percent * 10) {
        // Either end may come first; now and then two links join one pair.
        const bool swap = rng.Chance(50);
        // Which end comes first sets the way the link runs once the graph is directed.
        g.links.push_back({swap ? j : i, swap ? i : j, rng.Below(linkAlphabet)});
        if (rng.Chance(4)) g.links.push_back({i, j, rng.Below(linkAlphabet)});
      }
  return g;
}

struct Case {
  Spec target, pattern;
  bool self = false;  // the target is searched in itself
  bool equal = false;  // and compared with a renumbered copy of itself
};

// Builds a case from its index alone. The draws must stay in this order, since each one decides
// what the following ones see.
Case MakeCase(int index) {
  Random rng(0x5EED0000ull + static_cast<uint64_t>(index));
  Case c;
  const int n = rng.Pick({5, 7, 9, 12, 16, 24, 40, 70, 120});
  // Node values from one to many; links with no value to tell them apart or
  // with a few.
  const int alphabet = n <= 24 ? rng.Pick({1, 2, 3, 5, 40}) : rng.Pick({3, 5, 12, 40});
  const int linkAlphabet = rng.Pick({1, 1, 2, 3});
  const int degree = rng.Pick({1, 2, 3, 5});
  // Each node has n - 1 possible partners, so this aims at about degree links per node: n 9 and
  // degree 2 give 200 / 8 = 25 percent. The division rounds down, and the cap matters for small
  // graphs: n 5 and degree 5 would give 125.
  c.target = RandomGraph(rng, n, std::min(100, 100 * degree / (n - 1)), alphabet, linkAlphabet);
  c.target.directed = rng.Chance(30);
  // One to six nodes, at most five for targets above 40, and always fewer than the target has,
  // which PieceOf relies on.
  const int k = std::min(n - 1, 1 + rng.Below(n > 40 ? 5 : 6));
  const int kind = rng.Below(20);
  // Kinds 0 to 11 of 20 cut a piece from the target. Above 24 nodes, kinds 17 to 19 do so as well,
  // so the side-by-side patterns are kept to small targets.
  if (kind < 12 || (kind >= 17 && n > 24)) {
    c.pattern = PieceOf(rng, c.target, k);
  } else if (kind < 15) {
    // Drawn on its own, so nothing ensures that the target holds it. At most three node values are
    // used, all of them within the target's range.
    c.pattern = RandomGraph(rng, k, 60, std::min(alphabet, 3), linkAlphabet);
    // A random graph starts undirected and needs the target's flag; PieceOf copies it by itself.
    c.pattern.directed = c.target.directed;
  } else if (kind < 17) {  // a piece with one value the target does not have
    c.pattern = PieceOf(rng, c.target, k);
    // Target values run from 0 to alphabet - 1, so alphabet is the first number that no target
    // node has.
    c.pattern.values[rng.Below(k)] = alphabet;
  } else {  // two pieces side by side, not linked
    // The two pieces are cut independently and may overlap in the target, so together they need
    // not have an instance. With k 1 both get one node, and the pattern has two.
    const Spec a = PieceOf(rng, c.target, std::max(1, k / 2));
    const Spec b = PieceOf(rng, c.target, std::max(1, k - k / 2));
    c.pattern = a;
    // The second piece's nodes follow the first's: with two nodes in the first, its link 0-1
    // becomes 2-3.
    const int shift = static_cast<int>(a.values.size());
    for (int v : b.values) c.pattern.values.push_back(v);
    for (const Link& l : b.links) c.pattern.links.push_back({l.a + shift, l.b + shift, l.value});
  }
  // The area and relaxed flags are set only now, after the pattern is made, and only on the
  // target.
  const int t = static_cast<int>(c.target.values.size());
  if (rng.Chance(15)) {
    c.target.outside.resize(t);
    for (int i = 0; i < t; ++i) c.target.outside[i] = rng.Chance(15);
  }
  if (rng.Chance(15)) {
    c.target.relaxed.resize(t);
    // Nodes 1, 4, 7 and so on, without a draw.
    for (int i = 0; i < t; ++i) c.target.relaxed[i] = i % 3 == 1;
  }
  if (rng.Chance(12)) c.target.nullAt = rng.Below(t);
  if (rng.Chance(4)) c.pattern.nullAt = rng.Below(static_cast<int>(c.pattern.values.size()));
  c.self = n <= 12 && rng.Chance(10);
  c.equal = n <= 24 && alphabet >= 3 && rng.Chance(25);
  return c;
}

// Gives each node its position in the graph, from 1. The walk goes from the last to the first, so
// a pointer listed twice ends up with its lowest position.
std::unordered_map<const QORVNode*, int> Positions(const QORVGraph& g) {
  std::unordered_map<const QORVNode*, int> at;
  for (int i = g.NodeCount(); i >= 1; --i) at[g.Node(i)] = i;
  return at;
}

// Runs one search and hashes what it gave. Nodes enter the hash as positions, because their
// addresses change from run to run.
void HashSearch(QORVGraph& target, QORVGraph& pattern, std::vector<double>& progress, Hash& h) {
  QORZULProgressBar bar;
  QORListPtrQORVGraphMap maps;
  // A graph searched a second time, as when it is its own pattern, would otherwise carry over the
  // steps of the search before.
  progress.clear();
  const HRESULT r = target.SeekSubGraph(pattern, maps, &bar);
  // The lookups below use at(), so a mapped node that is not in its graph raises an exception
  // instead of being hashed as 0.
  const auto inTarget = Positions(target), inPattern = Positions(pattern);
  h.Add(static_cast<uint32_t>(r));
  h.Add(static_cast<uint32_t>(maps.Size()));
  for (int i = 1; i <= maps.Size(); ++i) {
    // List 0 holds the pattern's nodes and list 1 the target's; equal positions in the two form a
    // pair.
    const QORListPtrQORVNode& p = maps[i]->GetMappedNodes(0);
    const QORListPtrQORVNode& t = maps[i]->GetMappedNodes(1);
    // The number of pairs goes in first, so the pairs of one mapping cannot be taken for those of
    // the next.
    h.Add(static_cast<uint32_t>(p.Size()));
    for (int k = 1; k <= p.Size(); ++k) {
      h.Add(static_cast<uint32_t>(inPattern.at(p[k])));
      h.Add(static_cast<uint32_t>(inTarget.at(t[k])));
    }
    // The caller owns the maps found; the list itself deletes none of them.
    delete maps[i];
  }
  h.Add(static_cast<uint32_t>(progress.size()));
  for (double d : progress) h.Add(d);
}

// Runs the case through both over-constrained settings and all four Reuse forms, eight searches,
// or sixteen when the target is also searched in itself. All go into one hash, so the order of the
// loops is part of the recorded value.
uint64_t ValuedCaseHash(int index, int& searches) {
  const Case c = MakeCase(index);
  Hash h;
  // Only its address is used. It is declared outside the loops so that the pointer stays valid
  // through every search.
  int face = 0;
  for (unsigned char overConstrained : {0, 1}) {
    for (Reuse reuse : {Reuse::AllUsedUp, Reuse::NoneUsedUp, Reuse::LastUsedUp, Reuse::ByFaces}) {
      QORVGraphOptions options(overConstrained, 0, 0, 0, 0);
      if (reuse == Reuse::ByFaces) {
        QORRawCollPV faces;
        faces.Append(&face);
        options.SetFacesForReuse(faces);
      }
      // Both graphs are built anew for each setting, so no search meets node flags left by another
      // setting.
      auto target = Build(c.target, options, reuse);
      auto pattern = Build(c.pattern, options, reuse);
      HashSearch(*target, *pattern, target->progress, h);
      // Counts the calls of SeekSubGraph, which the test compares with the lines printed. The
      // IsEqual calls below are not counted.
      ++searches;
      if (c.self) {
        HashSearch(*target, *target, target->progress, h);
        ++searches;
      }
    }
  }
  if (c.equal) {
    // A copy with its nodes and links in another order, and one with a link
    // value changed.
    Random rng(0xC0FFEEull + static_cast<uint64_t>(index));
    const int n = static_cast<int>(c.target.values.size());
    // order[i] is the new position of node i. With order {2, 0, 1}, the value of node 0 moves to
    // position 2 and a link 0-1 becomes 2-0.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int i = n - 1; i > 0; --i) std::swap(order[i], order[rng.Below(i + 1)]);
    Spec copy = c.target;
    // The copies and the original are all compared without a null entry.
    copy.nullAt = -1;
    for (int i = 0; i < n; ++i) copy.values[order[i]] = c.target.values[i];
    if (!copy.outside.empty())
      for (int i = 0; i < n; ++i) copy.outside[order[i]] = c.target.outside[i];
    // The copies are made of plain nodes only, while the original keeps its relaxed ones.
    copy.relaxed.clear();
    // The braced list is built in full before it is assigned, so both lookups still read the old
    // ends.
    for (Link& l : copy.links) l = {order[l.a], order[l.b], l.value};
    std::reverse(copy.links.begin(), copy.links.end());
    Spec changed = copy;
    // Link values drawn for a case are 0 to 2, so adding 7 gives one that no other link has.
    // Without links this graph is the same as the copy.
    if (!changed.links.empty()) changed.links[rng.Below(static_cast<int>(changed.links.size()))].value += 7;
    Spec original = c.target;
    original.nullAt = -1;
    const auto a = Build(original, QORVGraphOptions(), Reuse::AllUsedUp);
    // The answer is hashed, not checked for being equal. The graph built inside the call lives
    // until the statement ends.
    h.Add(static_cast<uint32_t>(a->IsEqual(*Build(copy, QORVGraphOptions(), Reuse::AllUsedUp))));
    h.Add(static_cast<uint32_t>(a->IsEqual(*Build(changed, QORVGraphOptions(), Reuse::AllUsedUp))));
  }
  return h.Value();
}

// Slab graphs: complete graphs whose links carry one of 14 codes, matched
// with their orientation; read from their stream.
std::unique_ptr<QORBSVGraph> SlabGraph(int n, const std::vector<int>& codes) {
  // A zero byte, the node count with its low byte first, then two codes to a byte with the first
  // in the low half. Three nodes with codes {3, 5, 9} give 0, 3, 0, 0x53, 0x09. Codes must fit in
  // four bits and come in the order of pairs 0-1, 0-2, 1-2.
  std::vector<unsigned char> bytes{0, static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>(n >> 8)};
  for (size_t k = 0; k < codes.size(); ++k) {
    if (k % 2 == 0)
      bytes.push_back(static_cast<unsigned char>(codes[k]));
    else
      bytes.back() = static_cast<unsigned char>(bytes.back() | (codes[k] << 4));
  }
  int position = 0;
  return std::unique_ptr<QORBSVGraph>(
      QORBSVGraph::Create(nullptr, bytes.data(), static_cast<int>(bytes.size()), position));
}

uint64_t SlabCaseHash(int index) {
  Random rng(0x51AB0000ull + static_cast<uint64_t>(index));
  // Five to nine nodes against a pattern of two to four, so the pattern is always the smaller one.
  const int n = 5 + rng.Below(5);
  const int alphabet = rng.Pick({2, 4, 14});
  // Only the half with i below j is filled; the rest stays 0 and must not be read as a code.
  std::vector<std::vector<int>> code(n, std::vector<int>(n, 0));
  std::vector<int> codes;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) codes.push_back(code[i][j] = rng.Below(alphabet));
  // The pattern: the target's nodes at a few rising positions (their links
  // keep their codes), or codes of its own.
  const int k = 2 + rng.Below(3);
  std::vector<int> picked;
  while (static_cast<int>(picked.size()) < k) {
    const int v = rng.Below(n);
    if (!std::count(picked.begin(), picked.end(), v)) picked.push_back(v);
  }
  // Rising order keeps code[picked[i]][picked[j]] in the filled half and keeps each link running
  // the same way as in the target.
  std::sort(picked.begin(), picked.end());
  const bool own = rng.Chance(30);
  std::vector<int> patternCodes;
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j < k; ++j) patternCodes.push_back(own ? rng.Below(alphabet) : code[picked[i]][picked[j]]);
  auto target = SlabGraph(n, codes);
  auto pattern = SlabGraph(k, patternCodes);
  Hash h;
  // Nothing here fills this vector, so a slab hash always ends with a step count of 0.
  std::vector<double> progress;
  HashSearch(*target, *pattern, progress, h);
  return h.Value();
}

// These counts size the table below, valued cases first. Raising one without adding hashes leaves
// zeros at the end of the table, and lowering one leaves too many entries to compile.
constexpr int kValuedCases = 160;
constexpr int kSlabCases = 24;

// clang-format off
constexpr uint64_t kRecorded[kValuedCases + kSlabCases] = {
    0x2cb48bdf35dec645ull, 0x44c4d3aaa1fb069dull, 0xc1902d29155a8ae5ull, 0x6339481c7e1a8da3ull,
    0xb8666a136acdbea5ull, 0xf7bfbd9083b62955ull, 0x85bfb52341d425e5ull, 0x99ab3258fa791ca1ull,
    0x128d1bfd0f241b75ull, 0xc1902d29155a8ae5ull, 0xb99bec95e5b51f4aull, 0x7597bfb03d4eb645ull,
    0x702849a075894d87ull, 0x60a2647134675cf4ull, 0x685db8373309702full, 0x3da464429e0cdcb4ull,
    0xa715058a5ddd87e5ull, 0x4e786ca76840dc0eull, 0x3dc47c8f73dd24feull, 0x07b461c10b96fac8ull,
    0x65bee12794ff6c57ull, 0x3f01ba1e9fd0e365ull, 0x819cf578d5e38bf5ull, 0x10531b290cf51e05ull,
    0xb17bd647e79c9a25ull, 0xf7e9dd144a832129ull, 0x9def223da35e53cdull, 0xdd2906fc9e9621e5ull,
    0xbca826f4ffb8a8fcull, 0x0dc35792482c2db5ull, 0x42f3d43e42c54de5ull, 0xb5c332bfe99e1d15ull,
    0x39755642e540d565ull, 0x1ea33c1845ba48adull, 0xb3b211a00d148765ull, 0x083ce2c1eada2ab5ull,
    0xf85af218b6f7afe5ull, 0x7a18a6127d39a52full, 0x65a81f9ce7684465ull, 0x7597bfb03d4eb645ull,
    0xefc8b408cdade2e4ull, 0x8195a272f6563695ull, 0x9c2fe8c85bd773c5ull, 0x340fdf17fb99a0a5ull,
    0xfdeac5c529eec066ull, 0x5490792e15a63925ull, 0x61b521e1c6e1f745ull, 0xb8666a136acdbea5ull,
    0x0967fc3cc616a355ull, 0x4e80866866bfdec5ull, 0x705a79c99d03a765ull, 0xc5669f43f31331fdull,
    0xf9a14b65bac92ee5ull, 0xa715058a5ddd87e5ull, 0xf4daf7a79926bb25ull, 0x757eceb8da169305ull,
    0xb8666a136acdbea5ull, 0xb71ed0ad5b64a2e5ull, 0xf6cf0358887bd514ull, 0xc1902d29155a8ae5ull,
    0x82690366a0377245ull, 0x5b6c963bdaad64b5ull, 0xb001a802f638fbe5ull, 0x596dc224a44c1db5ull,
    0xe88b5d3f8a51d7e4ull, 0x60a2647134675cf4ull, 0xc1902d29155a8ae5ull, 0x5066fea4e98bfabdull,
    0x6b932924fa21a204ull, 0x759d8b6e79f220bdull, 0xfd33c953718ef324ull, 0xe68f2d11a130e6a5ull,
    0xfd4724890fde2ce5ull, 0xdd1f1d05f30acca5ull, 0xf9da68e685efbec4ull, 0xa8cad84e930e92d7ull,
    0x0784649e0a9012d5ull, 0x44030a8f0a6e35e9ull, 0x411254e692f4eda5ull, 0x1790387d1aee8d25ull,
    0x50d0c6e7e80ccaa5ull, 0x9f25e8da2a62b565ull, 0xca43a1a13c10ca75ull, 0x153a72105889cdc5ull,
    0xb8666a136acdbea5ull, 0xefd6c6e2b73afe65ull, 0x41aaa341755b9dc4ull, 0x51d560f169e95ce5ull,
    0xba1d7edccaeb66e4ull, 0x60a2647134675cf4ull, 0x85bfb52341d425e5ull, 0xdbc6616550e62985ull,
    0x7597bfb03d4eb645ull, 0x48d8e9c8a17e4a0dull, 0xb8666a136acdbea5ull, 0xc1902d29155a8ae5ull,
    0x0403d5167de72815ull, 0xe5d608b3e0493d45ull, 0xfb443d0d2cac2a65ull, 0xb8666a136acdbea5ull,
    0x3b64c03dbeb448e5ull, 0x8586e2a8e2c3114dull, 0xad47ded69cc56475ull, 0x6d730b92be64131cull,
    0x008e096bee1c5e0cull, 0xcbfa0dfb96edee1cull, 0x2555fa4c8a287824ull, 0xc74d383378d044f5ull,
    0x4c14dfe667410b65ull, 0x669e4594a40cf6b4ull, 0x316c0cbd9df4c12dull, 0x764b8290573db99cull,
    0xce436cba970f876cull, 0x4d9ac58bbfd447b7ull, 0xf8b7e23b6a385479ull, 0xfc5b9d8c8a383c75ull,
    0xdc6e5efc0d857975ull, 0x9ee6aa435295a55dull, 0x66612ecf67f317b3ull, 0xc1902d29155a8ae5ull,
    0xa715058a5ddd87e5ull, 0xda9001296c8da6c5ull, 0x7186f53e3968fb74ull, 0xc0f105b465c31191ull,
    0xa78b5d6b92546205ull, 0xcdd805903270ecddull, 0xd14508ec6a341615ull, 0x808b36dfbb694ea5ull,
    0xc1902d29155a8ae5ull, 0x1220f7dd80e6cfc5ull, 0xd646ac2552ce10a9ull, 0xa715058a5ddd87e5ull,
    0xfc63f3612139dc65ull, 0xb8666a136acdbea5ull, 0x3b4b42787f268f64ull, 0xc1902d29155a8ae5ull,
    0xf2fead595545ac33ull, 0xde9bad59acb41685ull, 0x05500b6aba3219c5ull, 0xc1902d29155a8ae5ull,
    0x294d08b290b574ccull, 0x06cf0bcf7375f025ull, 0x355f8f31d39ac4e5ull, 0x0cdfabbe896e1c45ull,
    0x13415e890c61e5b5ull, 0x195c75645e2639e5ull, 0xc8ecbbd24720be65ull, 0x13563001d617c865ull,
    0xf27c059503120dbdull, 0x2bf65a05a92be11dull, 0xc07271cee2bb6b3dull, 0xf21b9d3b127a5765ull,
    0x50d0c6e7e80ccaa5ull, 0x8a3a1c6b3ecabb9dull, 0xd725dbce3ca95f25ull, 0xef7b3fb35f1864fcull,
    0xfd4724890fde2ce5ull, 0x0aad666ce37cc0dbull, 0xe4258731a8374ae1ull, 0xf8ce1e15016075e9ull,
    0x11d9aca9b64cf6e0ull, 0x8dd2d650720626d0ull, 0x1bae10e9e2415244ull, 0xf68ad85a58562912ull,
    0x5f242d39c2422be4ull, 0x9e5851786fe89519ull, 0xea82f3e312198bf6ull, 0x2dd65e5174253a94ull,
    0x0aa3671f9f618e0eull, 0x33488df62613b117ull, 0x286e3a18b6614a50ull, 0xe63c397e2c5b5af5ull,
    0x635f152ad39f3ab3ull, 0x5f242d39c2422be4ull, 0x2037f7ee491dda69ull, 0x2c873d27b74835f6ull,
    0xbc17e33ea2b4439eull, 0x11f4fe74aad40e70ull, 0xd8c12fbddd65617aull, 0xe419cfb8d85175b0ull,
    0x96e212b31c2a1482ull, 0xf575ab6d17cb004cull, 0x77e74baa113aca61ull, 0x06b3306bb1ba8d0full
};
// clang-format on

TEST(SubGraphPins, MappingsKeepTheirRecordedHashes) {
  std::vector<uint64_t> now;
  int searches = 0;
  // Takes in the output of every search at once; no check runs until it is given back.
  testing::internal::CaptureStdout();
  for (int i = 0; i < kValuedCases; ++i) now.push_back(ValuedCaseHash(i, searches));
  for (int i = 0; i < kSlabCases; ++i) now.push_back(SlabCaseHash(i));
  const std::string out = testing::internal::GetCapturedStdout();
  // One elapsed-time line per search, nothing else.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), searches + kSlabCases);
  std::string table;
  // Goes through all hashes even after a mismatch, so one run names every case that changed.
  for (size_t i = 0; i < now.size(); ++i) {
    char word[32];
    // Writes the hashes four to a line in the form of kRecorded, so the printed table can stand in
    // its place.
    std::snprintf(word, sizeof word, "0x%016llxull,%s", static_cast<unsigned long long>(now[i]),
                  i % 4 == 3 ? "\n" : " ");
    table += word;
    EXPECT_EQ(now[i], kRecorded[i]) << (i < kValuedCases ? "valued case " : "slab case ")
                                    << (i < kValuedCases ? i : i - kValuedCases);
  }
  if (HasFailure()) std::printf("hashes now:\n%s\n", table.c_str());
}

// The neighbour queries' list forms (their week-versioning switches off)
// give the same nodes in another order: the search finds the same.
TEST(SubGraphPins, ListFormsOfTheNeighbourQueriesFindTheSame) {
  // Runs the first test again in a process of its own, with the switches set in its environment.
  // The hashes are the same table, so any difference in the mappings or their order fails there.
  qortest::HostOptions o;
  o.env = {{"QORDevelopmentStage", "1"},
           {"QORRuntimeView", qortest::InternalMarkerRoot()},
           {"QORWeekVersioning_Check", "1"}};
  for (const char* name : {"IsLinkedTo", "GetLinkedNodes", "GetCommonLinkedNodes", "FindSameValueLink"})
    o.env[std::string("QORWeekVersioning_GRV_W42_") + name] = "0";
  const std::string self = qortest::BinDir() + "/qor_test_similarity";
  // The filter names the other test only; without it the new process would run this test too and
  // start yet another.
  const qortest::HostResult r =
      qortest::RunProgram(self, {self, "--gtest_filter=SubGraphPins.MappingsKeepTheirRecordedHashes"}, o);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // A filter that matches no test also ends with exit code 0, so the summary line is needed to
  // show that the test did run.
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test."), std::string::npos) << r.out;
}

}  // namespace
