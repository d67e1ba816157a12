/*
 * Owns a graph's nodes and links and searches it for instances of a pattern graph. A search runs
 * one root map repeatedly: each S_OK from Run leaves a complete mapping, which ExtractMapping
 * takes out while marking target nodes inactive, so the next Run continues from there. Those marks
 * live on this graph's nodes, so searches on one graph share them.
 */
#include <ctime>
#include <iostream>
#include <memory>
#include <new>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "similarity/search/QORTrdOutOfMemory.h"

QORZUL_DEFINE_POOLED_NEW_N(QORVGraph, "TEMP", 3)

namespace {
constexpr const char* kSource = "QORVGraph";
}  // namespace

QORVGraph::QORVGraph(QORSoftwareConfiguration* config, const QORVGraphOptions& options, QORListPtrQORVNode& nodes,
                     QORListPtrQORVLink& links)
    : _Config(config), _Options(options), _Nodes(nodes), _Links(links) {
  // The caller's lists are emptied because the destructor deletes these nodes and links.
  nodes.RemoveAll();
  links.RemoveAll();
  // Tag 0 counts as unset: an untagged third node gets tag 3, while a preset tag stays.
  for (int i = 1; i <= _Nodes.Size(); ++i)
    if (_Nodes[i] && _Nodes[i]->GetTag() == 0) _Nodes[i]->SetTag(static_cast<unsigned int>(i));
}

QORVGraph::~QORVGraph() {
  for (int i = _Links.Size(); i >= 1; --i) delete _Links[i];
  _Links.RemoveAll();
  for (int i = _Nodes.Size(); i >= 1; --i) delete _Nodes[i];
  _Nodes.RemoveAll();
  _Config = nullptr;
}

HRESULT QORVGraph::SeekSubGraph(QORVGraph& pattern, QORListPtrQORVGraphMap& results, QORZULProgressBar* bar) {
  results.RemoveAll();
  ResetInactiveNodes();
  const std::clock_t start = std::clock();
  HRESULT r = S_FALSE;
  QORVGraphMap* root = nullptr;
  // A search that fails hands back nothing it found: a shorter list would
  // pass for the whole one.
  const auto fail = [&] {
    delete root;
    ResetInactiveNodes();
    for (int i = 1; i <= results.Size(); ++i) delete results[i];
    results.RemoveAll();
  };
  try {
    // A pattern without nodes would be complete at once, for ever: it has no
    // instance.
    root = pattern.NodeCount() > 0 ? CreateGraphMap(&pattern) : nullptr;
    if (root) {
      int counter = 0;
      while ((r = root->Run(bar, &counter)) == S_OK) {
        // Until Append has succeeded the mapping belongs to found alone, so a throw here frees it
        // once and fail() never sees it.
        std::unique_ptr<QORVGraphMap> found(root->ExtractMapping());
        results.Append(found.get());
        found.release();
      }
    }
  } catch (const std::bad_alloc&) {
    fail();
    qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
  } catch (...) {
    fail();
    throw;
  }
  const std::clock_t stop = std::clock();
  std::cout << "QORVGraph::SeekSubGraph Elapsed time : "
            << static_cast<double>(stop - start) / static_cast<double>(CLOCKS_PER_SEC) << "\n";
  delete root;
  ResetInactiveNodes();
  // Any instance found gives S_OK, even if the last Run ended with a failure code; otherwise that
  // last result is returned.
  return results.Size() != 0 ? S_OK : r;
}

void QORVGraph::DeleteNodes(QORListPtrQORVNode& nodes) {
  for (int n = 1; n <= nodes.Size(); ++n) {
    QORVNode* node = nodes[n];
    if (!node) continue;
    const int pos = _Nodes.Locate(node);
    if (pos == 0) continue;
    for (int i = _Links.Size(); i >= 1; --i) {
      QORVLink* l = _Links[i];
      if (l && (l->Node(0) == node || l->Node(1) == node)) {
        _Links[i] = nullptr;
        delete l;
      }
    }
    // Entries are nulled, not removed, so positions hold during the loops; a node listed twice is
    // no longer located the second time.
    _Nodes[pos] = nullptr;
    delete node;
  }
  _Links.RemoveNulls();
  _Nodes.RemoveNulls();
}

// Returning every node makes ExtractMapping inactivate the whole instance, so later instances
// share no target node with it.
QORListPtrQORVNode QORVGraph::GetNonReusableNodes(const QORListPtrQORVNode& nodes) const { return nodes; }

QORListPtrQORVNode QORVGraph::GetNonReusableNodesFromIndex(const QORListPtrQORVNode& nodes, QORRawCollint) const {
  return nodes;
}

QORListPtrQORVNode QORVGraph::GetNonReusableNodesForPattern(const QORListPtrQORVNode& nodes) const { return nodes; }

void QORVGraph::Dump(std::ostream& os) {
  os << "strict graph {\n";
  for (int i = 1; i <= _Links.Size(); ++i)
    if (_Links[i]) _Links[i]->Dump(os);
  os << "}\n";
}

// A link inside the list is met from both its ends, hence the halving: a triangle counts 6 and
// gives 3. A list as long as the graph is taken to be the whole graph.
int QORVGraph::SubGraphLinkCount(const QORListPtrQORVNode& nodes) const {
  if (nodes.Size() == NodeCount()) return LinkCount();
  // Membership through a set: the lists of an instance can be long.
  QORZULHashTable members;
  for (int i = 1; i <= nodes.Size(); ++i) members.Insert(nodes[i]);
  int count = 0;
  for (int i = 1; i <= nodes.Size(); ++i) {
    const QORVNode* n = nodes[i];
    if (!n) continue;
    for (int k = 1; k <= n->LinkCount(); ++k) {
      const QORVLink* l = n->Link(k);
      QORVNode* other = l ? l->LinkedNode(n) : nullptr;
      if (other && members.LocateReturnPos(other) >= 0) ++count;
    }
  }
  return count / 2;
}

// Equal node and link counts come first, then one run must map every node of this graph onto the
// other.
HRESULT QORVGraph::IsEqual(const QORVGraph& other) const try {
  if (NodeCount() != other.NodeCount() || LinkCount() != other.LinkCount()) return S_FALSE;
  QORVGraphMap map(_Config, _Options, this, &other);
  return map.Run(nullptr, nullptr);
} catch (const std::bad_alloc&) {
  qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
}

// Null would read as a search that found nothing.
QORVGraphMap* QORVGraph::CreateGraphMap(QORVGraph* pattern) try {
  return new QORVGraphMap(_Config, _Options, pattern, this);
} catch (const std::bad_alloc&) {
  qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
}

HRESULT QORVGraph::ReorderNodes(QORListPtrQORVNode& order) {
  QORListPtrQORVNode common;
  QORListPtrQORVNode::Intersection(_Nodes, order, common);
  // The list is replaced whole and the destructor deletes only what it holds, so a node left out
  // would leak.
  if (order.Size() != NodeCount() || common.Size() != NodeCount()) QORZULnull();
  _Nodes = order;
  return S_OK;
}

void QORVGraph::ResetInactiveNodes() {
  for (int i = 1; i <= _Nodes.Size(); ++i)
    if (_Nodes[i]) _Nodes[i]->SetInactive(0);
}
