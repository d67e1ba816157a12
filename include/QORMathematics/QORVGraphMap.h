// A mapping of pattern nodes onto target nodes, and the node of the
// backtracking tree that the sub-graph search walks: each child extends its
// parent by one pair. The maps handed to the caller by
// QORVGraph::SeekSubGraph hold their pairs only. Maps come from the general
// heap.
#ifndef QORMathematics_QORVGraphMap_h
#define QORMathematics_QORVGraphMap_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphOptions.h"
#include "QORMathematics/QORZULPointerPList.h"

class QORSoftwareConfiguration;
class QORZULProgressBar;
class QORVGraphMapSearch;

class QOR_API QORVGraphMap {
 public:
  // An empty mapping of pattern into target.
  QORVGraphMap(QORSoftwareConfiguration* config, QORVGraphOptions options, const QORVGraph* pattern,
               const QORVGraph* target);
  // The pairs, configuration, options and graphs; a copy has no candidates.
  QORVGraphMap(const QORVGraphMap& o);
  QORVGraphMap& operator=(const QORVGraphMap& o);
  // Deletes the candidates.
  virtual ~QORVGraphMap();

  // One step of the search: 0 when this map or a descendant reached an
  // accepted complete mapping (now held here), 1 when this branch holds no
  // more instance, 0x8000FFFF when the two sides differ in length.
  HRESULT Run(QORZULProgressBar* bar, int* counter);
  // After Run gave 0 on the root: the mapping in a new map, the nodes that
  // may not be reused marked inactive, this map ready for the next instance.
  QORVGraphMap* ExtractMapping();

  // 0 the pattern nodes, 1 their target partners, pair by pair.
  const QORListPtrQORVNode& GetMappedNodes(int side) const { return _Mapped[side ? 1 : 0]; }
  int PairCount() const { return _Mapped[0].Size(); }
  // Pairs the pattern node at position (1 .. PairCount(), else the process
  // stops) with target too, inserted right after it.
  void Insert(int position, QORVNode* target);
  // The target node at position i moves to order[i]; positions no entry
  // names are left null. E_FAIL (nothing changed) when order does not have
  // one entry per pair; an entry outside the pairs stops the process.
  HRESULT Reorder(const QORRawCollint& order);
  // "1.2.[3] = 7.5.[9]\n" on standard output: the tags of both sides.
  void Dump() const;

  QORSoftwareConfiguration* GetConfig() const { return _Config; }

 protected:
  const QORVGraphOptions& GetOptions() const { return _Options; }
  // The root's progress; the base does nothing.
  virtual void SetProgress(QORZULProgressBar* bar, double done, double total);
  // Acceptance of a complete mapping: over-constrained instances allowed,
  // every target node mapped, or no more target links among the mapped
  // nodes than the pattern has.
  virtual unsigned char CheckSubGraph();

 private:
  // A child of from extended by (p, t), or holding (p, t) only when fresh.
  QORVGraphMap(const QORVGraphMap& from, QORVNode& p, QORVNode& t, unsigned char fresh);
  void AddMappedNodes(QORVNode& p, QORVNode& t);
  HRESULT CreateCandidates();
  HRESULT ValidateLastMapItem();
  unsigned char InactivateNodes(const QORListPtrQORVNode& nodes);
  void DeleteChildren();

  QORSoftwareConfiguration* _Config;
  QORVGraphOptions _Options;
  const QORVGraph* _Graphs[2];
  QORListPtrQORVNode _Mapped[2];
  QORHTableVNode _MappedSet[2];
  QORListPtrQORVGraphMap _Children;
  // Kept between runs, made by the first: whether the candidates were made
  // and the walk that runs them. It takes the word that held that mark, so
  // the map keeps its size and its members their places.
  QORVGraphMapSearch* _Search;
};

#endif
