#include "similarity/graph/QORVGraphMapSearch.h"

#include <algorithm>
#include <cstring>

#include "similarity/graph/QORVNodeForms.h"

namespace {

// Whether the node's FindSameValueLink is QORVNode's own, which finds no
// same-valued link towards a node it is not linked to, and asks nothing of
// the link classes to say so. Read from the virtual table: under the
// Itanium C++ ABI a pointer to a virtual member holds 1 + its slot's byte
// offset. Any doubt answers false, and the search then tests every
// candidate as a map would.
bool OwnLinkTest(const QORVNode& node) {
  static const std::ptrdiff_t slot = [] {
    const auto member = &QORVNode::FindSameValueLink;
    struct {
      std::uintptr_t ptr;
      std::ptrdiff_t adj;
    } word;
    static_assert(sizeof word == sizeof member);
    std::memcpy(&word, &member, sizeof word);
    return (word.ptr & 1) != 0 && word.adj == 0 ? static_cast<std::ptrdiff_t>(word.ptr - 1) : -1;
  }();
  const auto entry = [](const QORVNode& n) {
    const char* table;
    std::memcpy(&table, static_cast<const void*>(&n), sizeof table);
    void* function;
    std::memcpy(&function, table + slot, sizeof function);
    return function;
  };
  static const void* own = [&] {
    const QORVNode probe(nullptr);
    return slot < 0 ? nullptr : entry(probe);
  }();
  return own && entry(node) == own;
}

}  // namespace

bool QORVNodePositions::Build(const QORVGraph& graph) {
  std::size_t size = 16;
  int bits = 4;
  while (size < 2 * static_cast<std::size_t>(graph.NodeCount())) size <<= 1, ++bits;
  _Keys.assign(size, nullptr);
  _Positions.assign(size, 0);
  _Mask = size - 1;
  _Shift = 64 - bits;
  for (int i = 1; i <= graph.NodeCount(); ++i) {
    const QORVNode* node = graph.Node(i);
    if (!node) continue;
    std::size_t s = Slot(node);
    while (_Keys[s] && _Keys[s] != node) s = (s + 1) & _Mask;
    if (_Keys[s]) return false;
    _Keys[s] = node;
    _Positions[s] = i;
  }
  return true;
}

// Takes the walk's marks back, however the walk ends: a value test of the
// caller's classes may throw.
class QORVGraphMapSearch::Unwind {
 public:
  explicit Unwind(QORVGraphMapSearch& s) : _S(s) {}
  Unwind(const Unwind&) = delete;
  Unwind& operator=(const Unwind&) = delete;
  ~Unwind() {
    while (_S.Depth() > 0) _S.Pop();
    _S._Levels.clear();
    _S._Candidates.clear();
  }

 private:
  QORVGraphMapSearch& _S;
};

QORVGraphMapSearch* QORVGraphMapSearch::MapsOnly() {
  auto* s = new QORVGraphMapSearch;
  s->_MapsOnly = true;
  return s;
}

bool QORVGraphMapSearch::Ready(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options) {
  if (_Built != 0) return _Built > 0 && _Graphs[0] == &pattern && _Graphs[1] == &target;
  try {
    _Built = Build(pattern, target, options) ? 1 : -1;
  } catch (...) {
    _Built = 0;  // built again by the next walk
    throw;
  }
  return _Built > 0;
}

bool QORVGraphMapSearch::Build(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options) {
  _Graphs[0] = &pattern;
  _Graphs[1] = &target;
  if (!_PatternPos.Build(pattern) || !_TargetPos.Build(target)) return false;
  _PatternCount = pattern.NodeCount();
  _TargetCount = target.NodeCount();
  _PatternNodes.assign(1, nullptr);
  for (int i = 1; i <= _PatternCount; ++i) _PatternNodes.push_back(pattern.Node(i));
  _TargetNodes.assign(1, nullptr);
  for (int i = 1; i <= _TargetCount; ++i) _TargetNodes.push_back(target.Node(i));
  _LinksBegin.assign(1, 0);
  _Links.clear();
  _LinksBegin.push_back(0);
  for (int p = 1; p <= _PatternCount; ++p) {
    if (const QORVNode* node = _PatternNodes[p]) {
      for (int i = 1; i <= node->LinkCount(); ++i) {
        QORVLink* link = node->Link(i);
        if (!link) continue;
        QORVNode* other = link->LinkedNode(node);
        _Links.push_back({link, other, _PatternPos.Find(other)});
      }
    }
    _LinksBegin.push_back(static_cast<int>(_Links.size()));
  }
  _SameValue.assign(_PatternCount + 1, {});
  _SameValueMade.assign(_PatternCount + 1, 0);
  _Box = options.GetLocalSearchBoxForInstance();
  _AllowOverConstrained = options.GetAllowOverConstrainedInstance() != 0;
  _PatternDepth.assign(_PatternCount + 1, 0);
  _TargetDepth.assign(_TargetCount + 1, 0);
  _NearMark.assign(_TargetCount + 1, 0);
  // A walk never pairs a pattern node twice: with room for every one, Push
  // cannot fail half done.
  _PairPattern.reserve(_PatternCount + 1);
  _PairTarget.reserve(_PatternCount + 1);
  _PairTargetPos.reserve(_PatternCount + 1);
  _PairPattern.assign(1, 0);
  _PairTarget.assign(1, nullptr);
  _PairTargetPos.assign(1, 0);
  return true;
}

void QORVGraphMapSearch::Push(int pattern, QORVNode* target, int targetPos) {
  _PairPattern.push_back(pattern);
  _PairTarget.push_back(target);
  _PairTargetPos.push_back(targetPos);
  _PatternDepth[pattern] = Depth();
  if (targetPos) _TargetDepth[targetPos] = Depth();
}

void QORVGraphMapSearch::Pop() {
  _PatternDepth[_PairPattern.back()] = 0;
  if (_PairTargetPos.back()) _TargetDepth[_PairTargetPos.back()] = 0;
  _PairPattern.pop_back();
  _PairTarget.pop_back();
  _PairTargetPos.pop_back();
}

HRESULT QORVGraphMapSearch::Walk(const QORVGraph& pattern, const QORVGraph& target, const QORVGraphOptions& options,
                                 QORListPtrQORVNode& patternNodes, QORListPtrQORVNode& targetNodes) {
  if (_MapsOnly || !Ready(pattern, target, options)) return kRunAsMap;
  Unwind unwind(*this);
  const int seeded = patternNodes.Size();
  for (int k = 1; k <= seeded; ++k) {
    const int p = _PatternPos.Find(patternNodes[k]);
    const int t = _TargetPos.Find(targetNodes[k]);
    if (p == 0 || _PatternDepth[p] != 0 || !targetNodes[k] || (t != 0 && _TargetDepth[t] != 0)) return kRunAsMap;
    Push(p, targetNodes[k], t);
  }
  Step step = Enter();
  while (step == Step::Level) {
    Level& level = _Levels.back();
    if (level.next == level.end) {
      // Every candidate of this level is tried: back to the level below.
      _Candidates.resize(level.begin);
      _Levels.pop_back();
      if (_Levels.empty()) break;
      Pop();
      continue;
    }
    const int t = _Candidates[level.next++];
    Push(level.pattern, _TargetNodes[t], t);
    const Step next = Enter();
    if (next == Step::Found) step = next;
    if (next == Step::Dead) Pop();
  }
  if (step != Step::Found) return S_FALSE;
  try {
    for (int k = seeded + 1; k <= Depth(); ++k) {
      patternNodes.Append(_PatternNodes[_PairPattern[k]]);
      targetNodes.Append(_PairTarget[k]);
    }
  } catch (...) {
    // The candidate keeps its own pairs only, to be walked again.
    patternNodes.Size(seeded);
    targetNodes.Size(seeded);
    throw;
  }
  return S_OK;
}

// A map with the walk's pairs: its last pair is tested, it is complete, or
// it has candidates.
QORVGraphMapSearch::Step QORVGraphMapSearch::Enter() {
  const int depth = Depth();
  if (depth >= 2 && Validate(depth) != S_OK) return Step::Dead;
  if (depth == _PatternCount) return Accept() ? Step::Found : Step::Dead;
  return MakeCandidates(depth) ? Step::Level : Step::Dead;
}

// The last pair against the earlier ones; a failed value comparison is a
// mismatch.
HRESULT QORVGraphMapSearch::Validate(int depth) {
  const int p = _PairPattern[depth];
  QORVNode* pn = _PatternNodes[p];
  QORVNode* t = _PairTarget[depth];
  if (t->IsInactive() || pn->LinkCount() > t->LinkCount()) return S_FALSE;
  for (int i = _LinksBegin[p]; i < _LinksBegin[p + 1]; ++i) {
    const PatternLink& l = _Links[i];
    const int k = l.otherPos ? _PatternDepth[l.otherPos] : 0;
    if (k == 0) continue;
    const HRESULT r = _PairTarget[k]->FindSameValueLink(*l.link, l.other, pn, t);
    if (r < 0) return r;
    if (r == S_FALSE) return S_FALSE;
  }
  return S_OK;
}

bool QORVGraphMapSearch::Accept() {
  if (_AllowOverConstrained || _PatternCount == _TargetCount) return true;
  _Mapped.RemoveAll(QORCollec::KeepAllocation);
  for (int k = 1; k <= Depth(); ++k) _Mapped.Append(_PairTarget[k]);
  return _Graphs[0]->LinkCount() >= _Graphs[1]->SubGraphLinkCount(_Mapped);
}

// The target nodes linked to a mapped one, in target order.
void QORVGraphMapSearch::GatherNear() {
  _Near.clear();
  if (++_NearStamp == 0) {
    std::fill(_NearMark.begin(), _NearMark.end(), 0u);
    _NearStamp = 1;
  }
  for (int k = 1; k <= Depth(); ++k) {
    const QORVNode* mapped = _PairTarget[k];
    for (int i = 1; i <= mapped->LinkCount(); ++i) {
      const QORVLink* link = mapped->Link(i);
      const int pos = link ? _TargetPos.Find(link->LinkedNode(mapped)) : 0;
      if (pos == 0 || _NearMark[pos] == _NearStamp) continue;
      _NearMark[pos] = _NearStamp;
      _Near.push_back(pos);
    }
  }
  std::sort(_Near.begin(), _Near.end());
}

int QORVGraphMapSearch::FirstMappedNeighbour(int pattern) const {
  for (int i = _LinksBegin[pattern]; i < _LinksBegin[pattern + 1]; ++i)
    if (_Links[i].otherPos && _PatternDepth[_Links[i].otherPos]) return _PatternDepth[_Links[i].otherPos];
  return 0;
}

const std::vector<int>& QORVGraphMapSearch::SameValue(int pattern) {
  if (!_SameValueMade[pattern]) {
    const QORVNode& p = *_PatternNodes[pattern];
    _SameValue[pattern].clear();  // what a failed try left
    for (int t = 1; t <= _TargetCount; ++t)
      if (_TargetNodes[t] && p.HasSameValue(*_TargetNodes[t]) == 0) _SameValue[pattern].push_back(t);
    _SameValueMade[pattern] = 1;
  }
  return _SameValue[pattern];
}

// The candidates a map with the walk's pairs would make: the first pattern
// node in node order that has partners, one linked to the mapped part
// preferred, with all its partners in target order. A level is pushed when
// there are any.
bool QORVGraphMapSearch::MakeCandidates(int depth) {
  const std::size_t begin = _Candidates.size();
  const auto level = [&](int p) {
    if (_Candidates.size() == begin) return false;
    _Levels.push_back({p, begin, begin, _Candidates.size()});
    return true;
  };
  const auto free = [&](int t) { return !_TargetNodes[t]->IsInactive() && _TargetDepth[t] == 0; };
  if (depth > 0) {
    // The neighbour queries whose answers are read here from the walk's own
    // marks still take their switches, as a map's candidate step would.
    QORVNodeUsesTable("GetLinkedNodes");
    GatherNear();
    bool asked = false;
    for (int p = 1; p <= _PatternCount; ++p) {
      QORVNode* pn = _PatternNodes[p];
      if (!pn || _PatternDepth[p]) continue;
      if (!asked) {
        QORVNodeUsesTable("IsLinkedTo");
        asked = true;
      }
      if (!FirstMappedNeighbour(p)) continue;
      for (int t : _Near)
        if (free(t) && pn->HasSameValue(*_TargetNodes[t]) == 0 && _TargetNodes[t]->IsInSearchArea(_Box))
          _Candidates.push_back(t);
      if (level(p)) return true;
    }
  }
  for (int p = 1; p <= _PatternCount; ++p) {
    QORVNode* pn = _PatternNodes[p];
    if (!pn || _PatternDepth[p]) continue;
    const int first = depth > 0 ? FirstMappedNeighbour(p) : 0;
    if (first && OwnLinkTest(*_PairTarget[first])) {
      // This node has partners here only among target nodes that no mapped
      // node is linked to (none was found among those that are), and its
      // first mapped neighbour's partner finds no link towards them: each
      // candidate would fail its link test. With one, so does this map.
      for (int t : SameValue(p)) {
        QORVNode* tn = _TargetNodes[t];
        if (!free(t) || !tn->IsInSearchArea(_Box)) continue;
        if (pn->LinkCount() <= tn->LinkCount()) QORVNodeUsesTable("FindSameValueLink");
        return false;
      }
      continue;
    }
    for (int t : SameValue(p))
      if (free(t) && _TargetNodes[t]->IsInSearchArea(_Box)) _Candidates.push_back(t);
    if (level(p)) return true;
  }
  return false;
}
