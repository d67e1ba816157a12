// What a search map keeps between its runs, and the walk that runs its
// candidates. A candidate extends its parent's mapping by one pair and runs
// once; the walk extends it pair by pair in place, trying the pairs in the
// order, and with the tests, that child maps of their own would, so that
// the same mappings come out in the same order without a map per step.
// Between runs it keeps what a search does not change: the positions of
// both graphs' nodes, each pattern node's links by position and, per pattern
// node, the target nodes of its value. Node values, link values and the
// search-area test are taken to answer the same whenever they are asked.
#ifndef QOR_similarity_graph_QORVGraphMapSearch_h
#define QOR_similarity_graph_QORVGraphMapSearch_h

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORVGraph.h"

// Node -> its 1-based position in a graph's node list.
class QORVNodePositions {
 public:
  // False when the list holds a node twice.
  bool Build(const QORVGraph& graph);
  // 0 for a node that is not in the list (and for null).
  int Find(const QORVNode* node) const {
    if (!node) return 0;
    for (std::size_t s = Slot(node);; s = (s + 1) & _Mask) {
      if (_Keys[s] == node) return _Positions[s];
      if (!_Keys[s]) return 0;
    }
  }

 private:
  std::size_t Slot(const QORVNode* node) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(node) * 0x9E3779B97F4A7C15ull) >> _Shift);
  }

  std::vector<const QORVNode*> _Keys;
  std::vector<int> _Positions;
  std::size_t _Mask = 0;
  int _Shift = 64;
};

class QORVGraphMapSearch {
 public:
  // Walk's answer when it cannot stand for the candidate's own map: a graph
  // lists a node twice, or the candidate pairs a node its graph does not hold.
  static constexpr HRESULT kRunAsMap = 2;

  // A state that never walks: its map, and the maps below it, run their
  // candidates as maps.
  static QORVGraphMapSearch* MapsOnly();

  // Extends the mapping of the two lists (a candidate of a map searching
  // pattern in target with options): 0 with the first accepted complete
  // mapping's further pairs appended to the lists, 1 when there is none,
  // kRunAsMap. The walk's own marks are undone on every way out, and after a
  // failure the lists hold their own pairs again.
  HRESULT Walk(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options,
               QORListPtrQORVNode& patternNodes, QORListPtrQORVNode& targetNodes);

  // The map made its candidates once: a root that has used them all does
  // not make them again (it would find its instances again).
  bool candidatesMade = false;

 private:
  enum class Step { Dead, Level, Found };
  struct PatternLink {
    QORVLink* link;
    QORVNode* other;
    int otherPos;  // 0 when the other end is not a pattern node
  };
  struct Level {
    int pattern;     // the pattern node that the candidates pair
    std::size_t begin, next, end;  // its candidates in _Candidates
  };
  class Unwind;

  bool Ready(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options);
  bool Build(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options);
  int Depth() const { return static_cast<int>(_PairPattern.size()) - 1; }
  void Push(int pattern, QORVNode* target, int targetPos);
  void Pop();
  Step Enter();
  HRESULT Validate(int depth);
  bool Accept();
  bool MakeCandidates(int depth);
  void GatherNear();
  // The depth of the first mapped node, in the pattern node's link order,
  // that it is linked to; 0 when none.
  int FirstMappedNeighbour(int pattern) const;
  const std::vector<int>& SameValue(int pattern);

  bool _MapsOnly = false;
  int _Built = 0;  // 1 ready, -1 the walk cannot stand for maps
  const QORVGraph* _Graphs[2] = {nullptr, nullptr};
  int _PatternCount = 0, _TargetCount = 0;
  std::vector<QORVNode*> _PatternNodes, _TargetNodes;  // by position; [0] unused
  QORVNodePositions _PatternPos, _TargetPos;
  std::vector<int> _LinksBegin;  // pattern position p: _Links[_LinksBegin[p] .. _LinksBegin[p + 1])
  std::vector<PatternLink> _Links;
  std::vector<std::vector<int>> _SameValue;
  std::vector<unsigned char> _SameValueMade;
  QORMathBox _Box;
  bool _AllowOverConstrained = false;

  // The walk: the pairs by depth (from 1), the depth of each mapped node,
  // the target nodes linked to the mapping, and the candidates of each level.
  std::vector<int> _PairPattern, _PairTargetPos;
  std::vector<QORVNode*> _PairTarget;
  std::vector<int> _PatternDepth, _TargetDepth;
  std::vector<unsigned> _NearMark;
  unsigned _NearStamp = 0;
  std::vector<int> _Near, _Candidates;
  std::vector<Level> _Levels;
  QORListPtrQORVNode _Mapped;
};

#endif
