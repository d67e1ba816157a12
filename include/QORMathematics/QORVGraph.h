// Valued graphs: nodes and links whose values derived classes define, the
// graph that owns them, and the two node tables behind membership and
// neighbour queries. A link registers with both of its ends while it lives,
// so every node knows its links and, per neighbour, the links that join
// them. Graphs are searched for instances of a pattern graph (SeekSubGraph,
// see QORVGraphMap.h); derived classes steer the search through the value
// comparisons, the search-area test and the choice of reusable nodes.
//
// Nodes, links, graphs and the tables come from their own cell classes of
// the pool "TEMP": a derived class that adds fields declares its own
// operator new and delete. Graphs that share no node may be built and
// searched from different threads at once; one graph, with its nodes and
// links, is used by one thread at a time and takes part in one search at a
// time (a search marks its target's nodes).
#ifndef QORMathematics_QORVGraph_h
#define QORMathematics_QORVGraph_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORVGraphOptions.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULHashTableWithAssoc.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QORSoftwareConfiguration;
class QORZULProgressBar;
class QORVGraph;
class QORVGraphMap;
class QORVLink;
class QORVNode;

// A set of nodes, by address. Misuse (a null node, a node inserted twice)
// raises the null-pointer error.
class QOR_API QORHTableVNode : public QORZULHashTable {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORHTableVNode() = default;
  QORHTableVNode(const QORHTableVNode& o) = default;
  QORHTableVNode& operator=(const QORHTableVNode& o) = default;
  ~QORHTableVNode() override;

  // 0 when the node is in the table, 1 when not.
  HRESULT FindNode(QORVNode* node) const;
  // 0.
  HRESULT InsertNode(QORVNode* node);
  // Every entry, in list order; 0.
  HRESULT InsertNode(const QORListPtrQORVNode& nodes);
  void RemoveAll() { QORZULHashTable::RemoveAll(); }
  int Size() const { return QORZULHashTable::Size(); }
};

// A node's neighbours, each with the list of the links that join the node to
// it. The table owns those lists; a copy holds lists of its own.
class QOR_API QORHTableVNodeAssocVLinks : public QORZULHashTableWithAssoc {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORHTableVNodeAssocVLinks() = default;
  QORHTableVNodeAssocVLinks(const QORHTableVNodeAssocVLinks& o);
  QORHTableVNodeAssocVLinks& operator=(const QORHTableVNodeAssocVLinks& o);
  ~QORHTableVNodeAssocVLinks() override;

  // 0 when the node is a neighbour, 1 when not; null raises the null error.
  HRESULT FindNode(QORVNode* node) const;
  // The same; on 0 the links to that neighbour are appended to out.
  HRESULT FindNode(QORVNode* node, QORListPtrQORVLink& out) const;
  // Appends every neighbour, in entry order.
  void GetNodes(QORListPtrQORVNode& out) const;
  // Adds the link under the neighbour (no duplicate test); 0.
  HRESULT InsertLink(QORVNode* node, QORVLink* link);
  // Removes the link from the neighbour's list, and the neighbour with its
  // last link; 0. A link that is not there raises the null error.
  HRESULT RemoveLink(QORVNode* node, QORVLink* link);
  int Size() const { return QORZULHashTableWithAssoc::Size(); }

 private:
  QORListPtrQORVLink* ListOf(QORVNode* node) const;
  void FreeLists();
  void CopyLists();
};

class QOR_API QORVNode : public QORZULVirtual {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  // Tag 0, no links, active.
  explicit QORVNode(QORSoftwareConfiguration* config);
  // The configuration and the tag; the copy has no links and is active.
  QORVNode(const QORVNode& o);
  // The configuration and the tag; links and the flag stay this node's.
  QORVNode& operator=(const QORVNode& o);
  // Links still registered here (a graph deletes them first) are detached
  // from both of their ends.
  ~QORVNode() override;

  // A new node with the same configuration and tag, no links.
  virtual QORVNode* Clone() const;
  // The base writes " ".
  virtual void DumpValue(std::ostream& os) const;
  virtual unsigned int GetTag() const { return _Tag; }
  // 0 when the two nodes may be mapped onto each other; the base: 0.
  virtual HRESULT HasSameValue(const QORVNode& other) const;
  // Whether one of the links between this node and neighbour has the value
  // of link, which joins a and b: 0 found, 1 none, negative an error of the
  // comparison.
  virtual HRESULT FindSameValueLink(QORVLink& link, QORVNode* a, QORVNode* b, QORVNode* neighbour);
  // The base: true.
  virtual unsigned char IsInSearchArea(const QORMathBox& box);

  void SetTag(unsigned int tag) { _Tag = tag; }
  QORSoftwareConfiguration* GetConfig() const { return _Config; }
  unsigned char IsInactive() const { return _Inactive; }
  void SetInactive(unsigned char inactive) { _Inactive = inactive; }
  int LinkCount() const { return _Links.Size(); }
  // 1 .. LinkCount(), else the process stops.
  QORVLink* Link(int pos) const { return _Links[pos]; }
  QORVLink*& Link(int pos) { return _Links[pos]; }

  // Registration, done by the links themselves. Misuse (null, twice, not an
  // end, not registered) raises the null error before anything changes.
  void AddLink(QORVLink* link);
  void RemoveLink(QORVLink* link);

  unsigned char IsLinkedTo(QORVNode& node) const;
  // True when some node of the list is a neighbour.
  unsigned char IsLinkedTo(QORListPtrQORVNode& nodes) const;
  // Appends the neighbours (out is not emptied).
  void GetLinkedNodes(QORListPtrQORVNode& out) const;
  // out emptied (storage kept), then the neighbours of both nodes.
  void GetCommonLinkedNodes(QORVNode& other, QORListPtrQORVNode& out) const;

  // "N<tag> ".
  void Dump(std::ostream& os) const;

 private:
  QORSoftwareConfiguration* _Config;
  uint32_t _Tag;
  QORListPtrQORVLink _Links;
  QORHTableVNodeAssocVLinks _Neighbours;
  unsigned char _Inactive;
};

class QOR_API QORVLink : public QORZULVirtual {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORVLink(QORSoftwareConfiguration* config);
  // Registers with first, then second (null ends skipped). A link from a
  // node to itself raises the null error and registers nowhere.
  QORVLink(QORSoftwareConfiguration* config, QORVNode* first, QORVNode* second);
  // The same configuration and ends, registered with them.
  QORVLink(const QORVLink& o);
  // The configuration, and Set with the other link's ends.
  QORVLink& operator=(const QORVLink& o);
  // Unregisters from both ends.
  ~QORVLink() override;

  // A new link with the same configuration and ends, registered: the two
  // nodes are joined by one more link.
  virtual QORVLink* Clone() const;

  // Unregisters, then registers with the new ends (first, then second). A
  // link from a node to itself raises the null error and changes nothing.
  void Set(QORVNode* first, QORVNode* second);
  // 0 the first end, 1 the second; null for any other value.
  QORVNode* Node(int i) const { return i == 0 ? _First : i == 1 ? _Second : nullptr; }
  // The other end of n, null when n is not an end.
  QORVNode* LinkedNode(const QORVNode* n) const;
  QORSoftwareConfiguration* GetConfig() const { return _Config; }

  // Graphviz: "<tag1>(<value1>) -- <tag2>(<value2>) [label=\"<value>\"];\n",
  // or " Invalid QORVLink\n" without both ends.
  void Dump(std::ostream& os) const;

 private:
  friend class QORVNode;
  // The base writes " ".
  virtual void DumpValue(std::ostream& os) const;
  // 0 when the values agree for the relative orientation (+1 same
  // direction, -1 reversed); the base: 0.
  virtual HRESULT HasSameValue(const QORVLink& other, int orientation) const;
  // l1 joining a1 and b1 against l2 joining a2 and b2: HasSameValue with
  // their relative orientation; 0x8000FFFF when a link does not join its
  // nodes.
  static HRESULT AreEqual(const QORVLink& l1, const QORVNode* a1, const QORVNode* b1, const QORVLink& l2,
                       const QORVNode* a2, const QORVNode* b2);
  void Register(QORVNode* first, QORVNode* second);
  void Unregister();

  QORSoftwareConfiguration* _Config;
  QORVNode* _First;
  QORVNode* _Second;
};

class QOR_API QORVGraph {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORVGraph(const QORVGraph&) = delete;
  QORVGraph& operator=(const QORVGraph&) = delete;
  // Deletes the links, then the nodes, each from the last.
  virtual ~QORVGraph();

  // This graph is the target: results receives one new map per instance
  // (the caller owns them); 0 when there is one, else 1 or the error of the
  // search. A pattern without nodes has no instance. Writes the elapsed time
  // line on standard output.
  virtual HRESULT SeekSubGraph(QORVGraph& pattern, QORListPtrQORVGraphMap& results, QORZULProgressBar* bar);
  // Deletes the listed nodes of this graph with their links (other nodes
  // are ignored); the caller's list is left as it was.
  virtual void DeleteNodes(QORListPtrQORVNode& nodes);
  // The nodes of an instance that no later instance may use; the base: all.
  virtual QORListPtrQORVNode GetNonReusableNodes(const QORListPtrQORVNode& nodes) const;
  // The same, given the positions of the candidates for reuse; the base
  // ignores them.
  virtual QORListPtrQORVNode GetNonReusableNodesFromIndex(const QORListPtrQORVNode& nodes,
                                                          QORRawCollint positions) const;
  // The pattern's side of the choice above; the base: all.
  virtual QORListPtrQORVNode GetNonReusableNodesForPattern(const QORListPtrQORVNode& nodes) const;
  // Graphviz: "strict graph {\n", every link, "}\n".
  virtual void Dump(std::ostream& os);

  int NodeCount() const { return _Nodes.Size(); }
  int LinkCount() const { return _Links.Size(); }
  // 1-based, else the process stops.
  QORVNode* Node(int pos) const { return _Nodes[pos]; }
  QORVLink* Link(int pos) const { return _Links[pos]; }
  QORSoftwareConfiguration* GetConfig() const { return _Config; }

  // Links of the graph with both ends in the list.
  int SubGraphLinkCount(const QORListPtrQORVNode& nodes) const;
  // 0 when every node and link of this graph maps onto other, 1 when not
  // (or when the counts differ).
  HRESULT IsEqual(const QORVGraph& other) const;

 protected:
  // Takes every pointer of both lists (the caller's lists are emptied);
  // untagged nodes get their position as tag.
  QORVGraph(QORSoftwareConfiguration* config, const QORVGraphOptions& options, QORListPtrQORVNode& nodes,
            QORListPtrQORVLink& links);

  // A new search map, this graph the target; null when it cannot be made.
  virtual QORVGraphMap* CreateGraphMap(QORVGraph* pattern);

  const QORListPtrQORVNode& Nodes() const { return _Nodes; }
  const QORVGraphOptions& GetOptions() const { return _Options; }
  // 0 after the node list takes the order given; a list that is not a
  // permutation of the nodes raises the null error.
  HRESULT ReorderNodes(QORListPtrQORVNode& order);
  void ResetInactiveNodes();

 private:
  QORSoftwareConfiguration* _Config;
  QORVGraphOptions _Options;
  QORListPtrQORVNode _Nodes;
  QORListPtrQORVLink _Links;
};

#endif
