/*
 * Keeps each node's links in two forms: a plain list in the order they were added, and a table
 * from neighbour to the links shared with it. AddLink and RemoveLink, called by the links
 * themselves, change both together, and the neighbour queries may read either one depending on a
 * switch. The table owns its link lists but not the nodes or links in them. Lists count from 1,
 * table entries from 0.
 */
#include <iostream>
#include <new>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORWeekVersioning.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "similarity/graph/QORVNodeForms.h"

QORZUL_DEFINE_POOLED_NEW_N(QORVNode, "TEMP", 3)
QORZUL_DEFINE_POOLED_NEW_N(QORHTableVNode, "TEMP", 3)
QORZUL_DEFINE_POOLED_NEW_N(QORHTableVNodeAssocVLinks, "TEMP", 3)

namespace {
// Code-evolution tag of the neighbour queries.
constexpr const char* kEvolutionTag = "GRV";
constexpr int kEvolutionWeek = 42;
}  // namespace

// Asked at each call and by query name, so one query may read the table while another walks the
// list. Both forms must therefore be kept up whatever the switches say.
bool QORVNodeUsesTable(const char* query) { return GetWeekVersioning(kEvolutionTag, kEvolutionWeek, query, 1) != 0; }

// ---------------------------------------------------------------- node set

QORHTableVNode::~QORHTableVNode() = default;

HRESULT QORHTableVNode::FindNode(QORVNode* node) const {
  if (!node) QORZULnull();
  return LocateReturnPos(node) >= 0 ? 0 : 1;
}

// A null node or one already in the set raises; it is not skipped.
HRESULT QORHTableVNode::InsertNode(QORVNode* node) {
  if (!node || LocateReturnPos(node) >= 0) QORZULnull();
  Insert(node);
  return 0;
}

HRESULT QORHTableVNode::InsertNode(const QORListPtrQORVNode& nodes) {
  // Not all or nothing: when one node is refused, those before it stay in the set.
  for (int i = 1; i <= nodes.Size(); ++i) InsertNode(nodes[i]);
  return 0;
}

// ---------------------------------------------------------- neighbour table

QORHTableVNodeAssocVLinks::QORHTableVNodeAssocVLinks(const QORHTableVNodeAssocVLinks& o)
    : QORZULHashTableWithAssoc(o) {
  CopyLists();
}

QORHTableVNodeAssocVLinks& QORHTableVNodeAssocVLinks::operator=(const QORHTableVNodeAssocVLinks& o) {
  // Without this test a self-assignment would free the very lists it is about to copy.
  if (this == &o) return *this;
  // The own lists go before the base assignment overwrites their pointers; afterwards the entries
  // are the other table's and must not be deleted.
  FreeLists();
  QORZULHashTableWithAssoc::operator=(o);
  CopyLists();
  return *this;
}

QORHTableVNodeAssocVLinks::~QORHTableVNodeAssocVLinks() { FreeLists(); }

void QORHTableVNodeAssocVLinks::FreeLists() {
  for (int i = 0; i < Size(); ++i) {
    delete static_cast<QORListPtrQORVLink*>(GetAssoc(i));
    // Cleared so that a later FreeLists, as in the destructor, cannot delete the same list twice.
    SetAssoc(i, nullptr);
  }
}

// After a member-wise copy the lists are the other table's: this table takes
// copies of its own.
void QORHTableVNodeAssocVLinks::CopyLists() {
  for (int i = 0; i < Size(); ++i) {
    auto* theirs = static_cast<QORListPtrQORVLink*>(GetAssoc(i));
    SetAssoc(i, theirs ? new QORListPtrQORVLink(*theirs) : nullptr);
  }
}

// Null means the node is not a neighbour. The list returned still belongs to the table.
QORListPtrQORVLink* QORHTableVNodeAssocVLinks::ListOf(QORVNode* node) const {
  void* assoc = nullptr;
  if (LocateItem(node, &assoc) < 0) return nullptr;
  if (!assoc) QORZULnull();  // a key always has its list
  return static_cast<QORListPtrQORVLink*>(assoc);
}

HRESULT QORHTableVNodeAssocVLinks::FindNode(QORVNode* node) const {
  if (!node) QORZULnull();
  return ListOf(node) ? 0 : 1;
}

HRESULT QORHTableVNodeAssocVLinks::FindNode(QORVNode* node, QORListPtrQORVLink& out) const {
  if (!node) QORZULnull();
  QORListPtrQORVLink* links = ListOf(node);
  if (!links) return 1;
  // Adds to whatever the caller's list already holds.
  out.Append(*links);
  return 0;
}

void QORHTableVNodeAssocVLinks::GetNodes(QORListPtrQORVNode& out) const {
  for (int i = 0; i < Size(); ++i) out.Append(static_cast<QORVNode*>(GetItem(i)));
}

HRESULT QORHTableVNodeAssocVLinks::InsertLink(QORVNode* node, QORVLink* link) {
  if (!node || !link) QORZULnull();
  // Parallel links to one neighbour share a list, so the neighbour remains a single key.
  if (QORListPtrQORVLink* links = ListOf(node)) {
    links->Append(link);
    return 0;
  }
  auto* links = new QORListPtrQORVLink();
  links->Append(link);
  // The table has not taken the new list over in this case, so it is freed here before raising.
  if (Insert(node, links) != 1) {
    delete links;
    QORZULnull();
  }
  return 0;
}

HRESULT QORHTableVNodeAssocVLinks::RemoveLink(QORVNode* node, QORVLink* link) {
  if (!node || !link) QORZULnull();
  QORListPtrQORVLink* links = ListOf(node);
  if (!links) QORZULnull();
  const int pos = links->Locate(link);
  if (pos == 0) QORZULnull();
  if (links->Size() > 1) {
    links->RemovePosition(pos);
    return 0;
  }
  // The last link takes its key along, since queries treat the mere presence of a key as being
  // linked. The entry goes before the list is deleted, so the table never points at freed storage.
  QORZULHashTableWithAssoc::Remove(node);
  delete links;
  return 0;
}

// -------------------------------------------------------------------- node

QORVNode::QORVNode(QORSoftwareConfiguration* config) : _Config(config), _Tag(0), _Inactive(0) {}

// Links are not copied, because each one names exactly two ends and the copy is neither. The copy
// also starts active, whatever the source is.
QORVNode::QORVNode(const QORVNode& o) : QORZULVirtual(o), _Config(o._Config), _Tag(o._Tag), _Inactive(0) {}

QORVNode& QORVNode::operator=(const QORVNode& o) {
  _Config = o._Config;
  _Tag = o._Tag;
  return *this;
}

QORVNode::~QORVNode() {
  // A graph deletes its links first. A destructor cannot raise, so a link
  // still here is detached from both of its ends rather than left pointing
  // at freed storage.
  while (_Links.Size() != 0) {
    QORVLink* l = _Links[_Links.Size()];
    // Taken off by hand rather than through this node's RemoveLink, which can raise.
    _Links.RemovePosition(_Links.Size());
    if (!l) continue;
    QORVNode* other = l->LinkedNode(this);
    // The link's ends must still be set here, as the other node finds its table key through them.
    if (other && other != this && other->_Links.Locate(l) != 0) other->RemoveLink(l);
    // With no ends left, the link's own destructor will not call back into this node.
    l->_First = l->_Second = nullptr;
  }
}

QORVNode* QORVNode::Clone() const {
  auto* n = new QORVNode(_Config);
  n->_Tag = _Tag;
  return n;
}

void QORVNode::DumpValue(std::ostream& os) const { os << " "; }

HRESULT QORVNode::HasSameValue(const QORVNode&) const { return 0; }

// A plain node has no position, so it counts as inside every search box.
unsigned char QORVNode::IsInSearchArea(const QORMathBox&) { return 1; }

void QORVNode::AddLink(QORVLink* link) {
  if (!link || _Links.Locate(link) != 0) QORZULnull();
  // Null when the link does not name this node or lacks its other end; InsertLink then raises
  // before the list is touched.
  QORVNode* key = link->_First == this ? link->_Second : link->_Second == this ? link->_First : nullptr;
  // Table first: if it refuses the link, the list has not changed and the two still agree.
  if (_Neighbours.InsertLink(key, link) != 0) QORZULnull();
  _Links.Append(link);
}

void QORVNode::RemoveLink(QORVLink* link) {
  if (!link) QORZULnull();
  const int pos = _Links.Locate(link);
  if (pos == 0) QORZULnull();
  QORVNode* key = link->_First == this ? link->_Second : link->_Second == this ? link->_First : nullptr;
  if (_Neighbours.RemoveLink(key, link) != 0) QORZULnull();
  _Links.RemovePosition(pos);
}

unsigned char QORVNode::IsLinkedTo(QORVNode& node) const { return _Neighbours.LocateItem(&node) >= 0 ? 1 : 0; }

unsigned char QORVNode::IsLinkedTo(QORListPtrQORVNode& nodes) const {
  if (QORVNodeUsesTable("IsLinkedTo")) {
    // Looks up each given node among the neighbours; the other form looks up each neighbour among
    // the given nodes. The answer is the same.
    for (int i = 1; i <= nodes.Size(); ++i)
      if (nodes[i] && _Neighbours.LocateItem(nodes[i]) >= 0) return 1;
    return 0;
  }
  for (int i = 1; i <= _Links.Size(); ++i) {
    const QORVLink* l = _Links[i];
    QORVNode* other = l ? l->LinkedNode(this) : nullptr;
    if (other && nodes.Locate(other) != 0) return 1;
  }
  return 0;
}

void QORVNode::GetLinkedNodes(QORListPtrQORVNode& out) const {
  if (QORVNodeUsesTable("GetLinkedNodes")) {
    // Neighbours come in table order here and in link order below, so callers that depend on the
    // order are affected by the switch.
    _Neighbours.GetNodes(out);
    return;
  }
  for (int i = 1; i <= _Links.Size(); ++i) {
    const QORVLink* l = _Links[i];
    QORVNode* other = l ? l->LinkedNode(this) : nullptr;
    // Parallel links lead to the same neighbour, which is added once.
    if (other && out.Locate(other) == 0) out.Append(other);
  }
}

void QORVNode::GetCommonLinkedNodes(QORVNode& other, QORListPtrQORVNode& out) const {
  out.RemoveAll(QORCollec::KeepAllocation);
  if (QORVNodeUsesTable("GetCommonLinkedNodes")) {
    QORListPtrQORVNode theirs;
    other.GetLinkedNodes(theirs);
    // The result follows the other node's order: with neighbours 1, 2, 3 here and 3, 4, 1 there,
    // out becomes 3, 1.
    for (int i = 1; i <= theirs.Size(); ++i)
      if (_Neighbours.LocateItem(theirs[i]) >= 0) out.Append(theirs[i]);
    return;
  }
  QORListPtrQORVNode mine, theirs;
  GetLinkedNodes(mine);
  other.GetLinkedNodes(theirs);
  QORListPtrQORVNode::Intersection(mine, theirs, out);
}

// Looks for a link from this node to neighbour that matches the given link followed from a to b: 0
// when there is one, 1 when there is none, negative on failure. Here a corresponds to this node
// and b to neighbour.
HRESULT QORVNode::FindSameValueLink(QORVLink& link, QORVNode* a, QORVNode* b, QORVNode* neighbour) {
  if (QORVNodeUsesTable("FindSameValueLink")) {
    void* assoc = nullptr;
    if (!neighbour || _Neighbours.LocateItem(neighbour, &assoc) < 0 || !assoc) return 1;
    const auto& links = *static_cast<QORListPtrQORVLink*>(assoc);
    for (int i = 1; i <= links.Size(); ++i) {
      if (!links[i]) continue;
      const HRESULT r = QORVLink::AreEqual(link, a, b, *links[i], this, neighbour);
      if (r < 0) return r;
      // Stops at the first match, whereas the list form compares every link to the neighbour. If
      // the comparisons give 0 and then a failure, this form answers 0 and the other returns the
      // failure.
      if (r == 0) return 0;
    }
    return 1;
  }
  bool found = false;
  for (int i = 1; i <= _Links.Size(); ++i) {
    QORVLink* l = _Links[i];
    if (!l || !neighbour || l->LinkedNode(this) != neighbour) continue;
    const HRESULT r = QORVLink::AreEqual(link, a, b, *l, this, neighbour);
    if (r < 0) return r;
    if (r == 0) found = true;
  }
  return found ? 0 : 1;
}

void QORVNode::Dump(std::ostream& os) const { os << "N" << GetTag() << " "; }
