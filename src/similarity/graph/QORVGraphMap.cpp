#include "QORMathematics/QORVGraphMap.h"

#include <iostream>
#include <memory>
#include <new>

#include "QORMathematics/QORZULError.h"
#include "similarity/graph/QORVGraphMapSearch.h"
#include "similarity/search/QORTrdOutOfMemory.h"

namespace {
constexpr HRESULT kInconsistent = static_cast<HRESULT>(0x8000FFFF);
constexpr const char* kSource = "QORVGraphMap";

// Both lists of pairs, or neither: room is made first, keeping what the
// lists hold (a list that grows keeps its entries when it cannot), so that
// the copy itself allocates nothing.
void CopyPairs(const QORListPtrQORVNode (&from)[2], QORListPtrQORVNode (&to)[2]) {
  const int kept[2] = {to[0].Size(), to[1].Size()};
  try {
    for (int s = 0; s < 2; ++s) to[s].Append(from[s]);
  } catch (...) {
    for (int s = 0; s < 2; ++s) to[s].Size(kept[s]);
    throw;
  }
  for (int s = 0; s < 2; ++s) to[s] = from[s];
}

void DumpSide(const QORListPtrQORVNode& nodes) {
  for (int i = 1; i <= nodes.Size(); ++i) {
    const unsigned int tag = nodes[i] ? nodes[i]->GetTag() : 0;
    if (i < nodes.Size())
      std::cout << tag << ".";
    else
      std::cout << "[" << tag << "]";
  }
}
}  // namespace

QORVGraphMap::QORVGraphMap(QORSoftwareConfiguration* config, QORVGraphOptions options, const QORVGraph* pattern,
                           const QORVGraph* target)
    : _Config(config), _Options(options), _Graphs{pattern, target}, _Search(nullptr) {}

QORVGraphMap::QORVGraphMap(const QORVGraphMap& o)
    : _Config(o._Config),
      _Options(o._Options),
      _Graphs{o._Graphs[0], o._Graphs[1]},
      _Mapped{o._Mapped[0], o._Mapped[1]},
      _MappedSet{o._MappedSet[0], o._MappedSet[1]},
      _Search(nullptr) {}

QORVGraphMap& QORVGraphMap::operator=(const QORVGraphMap& o) {
  if (this == &o) return *this;
  DeleteChildren();
  _Config = o._Config;
  _Options = o._Options;
  for (int s = 0; s < 2; ++s) {
    _Graphs[s] = o._Graphs[s];
    _Mapped[s] = o._Mapped[s];
    _MappedSet[s] = o._MappedSet[s];
  }
  delete _Search;
  _Search = nullptr;
  return *this;
}

QORVGraphMap::QORVGraphMap(const QORVGraphMap& from, QORVNode& p, QORVNode& t, unsigned char fresh)
    : _Config(from._Config), _Options(from._Options), _Graphs{from._Graphs[0], from._Graphs[1]}, _Search(nullptr) {
  if (!fresh) {
    for (int s = 0; s < 2; ++s) {
      _Mapped[s] = from._Mapped[s];
      _MappedSet[s].InsertNode(_Mapped[s]);
    }
  }
  AddMappedNodes(p, t);
}

QORVGraphMap::~QORVGraphMap() {
  _Config = nullptr;
  _Graphs[0] = _Graphs[1] = nullptr;
  for (int s = 0; s < 2; ++s) {
    _Mapped[s].RemoveAll();
    _MappedSet[s].RemoveAll();
  }
  DeleteChildren();
  delete _Search;
  _Search = nullptr;
}

void QORVGraphMap::DeleteChildren() {
  for (int i = _Children.Size(); i >= 1; --i) delete _Children[i];
  _Children.RemoveAll();
}

void QORVGraphMap::AddMappedNodes(QORVNode& p, QORVNode& t) {
  _Mapped[0].Append(&p);
  _Mapped[1].Append(&t);
  _MappedSet[0].InsertNode(&p);
  _MappedSet[1].InsertNode(&t);
}

// A run that fails leaves the map as it was between two steps, so that the
// next run goes on with nothing lost.
HRESULT QORVGraphMap::Run(QORZULProgressBar* bar, int* counter) try {
  if (_Mapped[0].Size() != _Mapped[1].Size()) return kInconsistent;
  if (!_Graphs[0] || !_Graphs[1]) return S_FALSE;
  // A failed value comparison ends the branch like a mismatch.
  if (ValidateLastMapItem() != 0) return S_FALSE;
  if (_Mapped[0].Size() == _Graphs[0]->NodeCount() && CheckSubGraph()) return S_OK;
  if (!_Search) _Search = new QORVGraphMapSearch;
  if (_Children.Size() == 0 && !_Search->candidatesMade) CreateCandidates();

  HRESULT r = S_FALSE;
  for (int i = 1; i <= _Children.Size() && r == S_FALSE; ++i) {
    QORVGraphMap* child = _Children[i];
    if (!child) continue;
    if (bar && counter) {
      const double c = *counter, n = _Children.Size();
      SetProgress(bar, 100.0 * (c + i) / (c + n), 100.0);
    }
    // A candidate runs once: the walk extends it in place. Where the walk
    // cannot stand for it, it runs as a map, and so do the maps below it.
    r = _Search->Walk(*_Graphs[0], *_Graphs[1], _Options, child->_Mapped[0], child->_Mapped[1]);
    if (r == QORVGraphMapSearch::kRunAsMap) {
      // Made once: a run that failed below goes on with the child's children.
      if (!child->_Search) child->_Search = QORVGraphMapSearch::MapsOnly();
      r = child->Run(nullptr, nullptr);
    }
    if (r == S_OK) CopyPairs(child->_Mapped, _Mapped);
    _Children[i] = nullptr;
    delete child;
    if (r == S_OK) {
      const int removed = _Children.RemoveNulls();
      if (counter) *counter += removed;
    }
  }
  return r;
} catch (const std::bad_alloc&) {
  qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
}

// All of them or none: after a failure the next run makes them again.
HRESULT QORVGraphMap::CreateCandidates() try {
  _Search->candidatesMade = true;
  const QORVGraph& pattern = *_Graphs[0];
  const QORVGraph& target = *_Graphs[1];
  const QORMathBox box = _Options.GetLocalSearchBoxForInstance();
  const bool started = _Mapped[0].Size() > 0;
  // The target nodes linked to a mapped one, gathered once: links register
  // with both ends, so this is the same test as each node's IsLinkedTo with
  // the mapped list, at one lookup per node.
  QORZULHashTable near;
  if (started) {
    QORListPtrQORVNode neighbours;
    for (int k = 1; k <= _Mapped[1].Size(); ++k)
      if (_Mapped[1][k]) _Mapped[1][k]->GetLinkedNodes(neighbours);
    for (int k = 1; k <= neighbours.Size(); ++k) near.Insert(neighbours[k]);
  }
  for (int pass = started ? 0 : 1; pass < 2; ++pass) {
    const bool linked = pass == 0;
    for (int ip = 1; ip <= pattern.NodeCount(); ++ip) {
      QORVNode* p = pattern.Node(ip);
      if (!p || _MappedSet[0].FindNode(p) == 0) continue;
      if (linked && !p->IsLinkedTo(_Mapped[0])) continue;
      bool made = false;
      for (int it = 1; it <= target.NodeCount(); ++it) {
        QORVNode* t = target.Node(it);
        if (!t || (linked && near.LocateReturnPos(t) < 0)) continue;
        if (t->IsInactive() || _MappedSet[1].FindNode(t) == 0) continue;
        if (p->HasSameValue(*t) != 0 || !t->IsInSearchArea(box)) continue;
        std::unique_ptr<QORVGraphMap> child(new QORVGraphMap(*this, *p, *t, 0));
        _Children.Append(child.get());
        child.release();
        made = true;
      }
      if (made) return S_OK;
    }
  }
  return S_FALSE;
} catch (...) {
  DeleteChildren();
  _Search->candidatesMade = false;
  throw;
}

HRESULT QORVGraphMap::ValidateLastMapItem() {
  const int n = _Mapped[0].Size();
  if (n < 2) return S_OK;
  QORVNode* p = _Mapped[0][n];
  QORVNode* t = _Mapped[1][n];
  if (!p || !t || t->IsInactive()) return S_FALSE;
  if (p->LinkCount() > t->LinkCount()) return S_FALSE;
  for (int i = 1; i <= p->LinkCount(); ++i) {
    QORVLink* l = p->Link(i);
    if (!l) continue;
    QORVNode* q = l->LinkedNode(p);
    const int k = q ? _Mapped[0].Locate(q) : 0;
    if (k == 0) continue;
    QORVNode* tq = _Mapped[1][k];
    if (!tq) continue;
    const HRESULT r = tq->FindSameValueLink(*l, q, p, t);
    if (r < 0) return r;
    if (r == S_FALSE) return S_FALSE;
  }
  return S_OK;
}

unsigned char QORVGraphMap::CheckSubGraph() {
  if (_Options.GetAllowOverConstrainedInstance()) return 1;
  const QORVGraph& target = *_Graphs[1];
  if (_Mapped[1].Size() == target.NodeCount()) return 1;
  return _Graphs[0]->LinkCount() >= target.SubGraphLinkCount(_Mapped[1]) ? 1 : 0;
}

void QORVGraphMap::SetProgress(QORZULProgressBar*, double, double) {}

// What can fail comes before anything changes: after a failure the root
// still holds the mapping, and the call can be made again.
QORVGraphMap* QORVGraphMap::ExtractMapping() try {
  std::unique_ptr<QORVGraphMap> result(new QORVGraphMap(_Config, _Options, _Graphs[0], _Graphs[1]));
  result->_Mapped[0] = _Mapped[0];
  result->_Mapped[1] = _Mapped[1];
  QORListPtrQORVNode chosen;
  QORRawCollPV faces;
  _Options.GetFacesForReuse(faces);
  if (faces.Size() != 0 && _Graphs[0] && _Graphs[1]) {
    const QORListPtrQORVNode kept = _Graphs[0]->GetNonReusableNodesForPattern(_Mapped[0]);
    QORRawCollint positions;
    for (int k = 1; k <= _Mapped[0].Size(); ++k)
      if (kept.Locate(_Mapped[0][k]) == 0) positions.Append(k);
    chosen = _Graphs[1]->GetNonReusableNodesFromIndex(_Mapped[1], positions);
  } else if (_Graphs[1]) {
    chosen = _Graphs[1]->GetNonReusableNodes(_Mapped[1]);
  }
  // The fresh start through the first pair, and its place among the
  // children, are made whether it is kept or not.
  std::unique_ptr<QORVGraphMap> fresh;
  if (_Mapped[0].Size() > 0 && _Mapped[0][1] && _Mapped[1][1])
    fresh.reset(new QORVGraphMap(*this, *_Mapped[0][1], *_Mapped[1][1], 1));
  _Children.Append(nullptr);
  InactivateNodes(chosen);
  // Other instances through the first target node are searched from the
  // fresh start, but only when this instance used up one of its nodes:
  // otherwise the fresh start would find it again, for ever.
  bool usedUp = false;
  for (int k = 1; k <= _Mapped[1].Size() && !usedUp; ++k) usedUp = _Mapped[1][k] && _Mapped[1][k]->IsInactive();
  if (usedUp && fresh && !_Mapped[1][1]->IsInactive())
    _Children[_Children.Size()] = fresh.release();
  else
    _Children.RemovePosition(_Children.Size());
  _Mapped[0].RemoveAll();
  _Mapped[1].RemoveAll();
  return result.release();
} catch (const std::bad_alloc&) {
  qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
}

unsigned char QORVGraphMap::InactivateNodes(const QORListPtrQORVNode& nodes) {
  bool changed = false, hit = false;
  for (int i = 1; i <= nodes.Size(); ++i) {
    QORVNode* n = nodes[i];
    if (!n) continue;
    if (!n->IsInactive()) {
      n->SetInactive(1);
      changed = true;
    }
    if (_MappedSet[1].FindNode(n) == 0) hit = true;
  }
  if (hit) return 1;
  if (!changed) return 0;
  for (int i = 1; i <= _Children.Size(); ++i) {
    QORVGraphMap* child = _Children[i];
    if (child && child->InactivateNodes(nodes)) {
      _Children[i] = nullptr;
      delete child;
    }
  }
  return 0;
}

void QORVGraphMap::Insert(int position, QORVNode* target) {
  QORVNode* p = _Mapped[0][position];  // stops outside 1 .. PairCount()
  _Mapped[0].InsertAt(position + 1, p);
  _Mapped[1].InsertAt(position + 1, target);
}

HRESULT QORVGraphMap::Reorder(const QORRawCollint& order) {
  const int n = _Mapped[1].Size();
  if (order.Size() != n) return E_FAIL;
  QORListPtrQORVNode moved;
  moved.Size(n);
  for (int i = 1; i <= n; ++i) moved[order[i]] = _Mapped[1][i];
  _Mapped[1] = moved;
  return S_OK;
}

void QORVGraphMap::Dump() const {
  DumpSide(_Mapped[0]);
  std::cout << " = ";
  DumpSide(_Mapped[1]);
  std::cout << "\n";
}
