// The slab graph: a valued graph whose nodes are slabs (a centre, a unit
// normal and a thickness) with one link per pair of slabs, each link telling
// in one of 14 codes on which side of each slab the other lies and how the
// two normals turn. Slab nodes all compare equal, so two slab graphs match
// when their link codes do. The graph streams to a compact record of 4-bit
// codes (the node count and the codes, not the geometry).
#ifndef QORMathematics_QORBSVGraph_h
#define QORMathematics_QORBSVGraph_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORSoftwareConfiguration;
class QORBSVLink;

class QOR_API QORBSVNode : public QORVNode {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  // Zero centre, direction and thickness.
  explicit QORBSVNode(QORSoftwareConfiguration* config);
  // The direction is normalised (a null one stays null).
  QORBSVNode(QORSoftwareConfiguration* config, const QORMathPoint& centre, const QORMathVector& direction,
             double thickness);
  // The geometry, and the node copy of QORVNode (no links).
  QORBSVNode(const QORBSVNode& o);
  QORBSVNode& operator=(const QORBSVNode& o);
  ~QORBSVNode() override;

  // A new link joining first and second (registered with both) that
  // classifies them; null when either is null.
  static QORBSVLink* EvalLink(QORSoftwareConfiguration* config, QORBSVNode* first, QORBSVNode* second,
                              double tolerance, double angularTolerance);
  // The centres of the two faces: the negative one, then the positive one.
  void GetGeometry(QORMathPoint points[2]) const;
  // Turns every node of the list whose neighbours lie mostly on its negative
  // side (the sum of its sides is negative): its direction, its sides and
  // its links' orientations are reversed. 0.
  static HRESULT Orient(QORListPtrQORBSVNode& nodes);

  const QORMathPoint& GetCentre() const { return _Centre; }
  const QORMathVector& GetDirection() const { return _Direction; }
  double GetThickness() const { return _Thickness; }

 private:
  // +1 beyond the positive face, -1 beyond the negative one, 0 within the
  // thickness (tolerance added to a relative margin).
  short ComputeSide(const QORMathPoint& point, double tolerance) const;
  // 1 when nothing changed, 0 when the node was turned.
  HRESULT OrientVsGraph();

  QORMathPoint _Centre;
  QORMathVector _Direction;
  double _Thickness;
};

class QOR_API QORBSVLink : public QORVLink {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  // Sides and orientation each in {-1, 0, +1}.
  QORBSVLink(QORSoftwareConfiguration* config, QORBSVNode* first, QORBSVNode* second, short orientation,
             short side1, short side2);
  // The values of a code; 14, 15 and codes outside 0..15 give the invalid
  // (0, 0, 0).
  QORBSVLink(QORSoftwareConfiguration* config, QORBSVNode* first, QORBSVNode* second, int code);
  // The values, and the link copy of QORVLink (registered with the ends).
  QORBSVLink(const QORBSVLink& o);
  QORBSVLink& operator=(const QORBSVLink& o);
  ~QORBSVLink() override;

  // side1 for the first end, side2 for the second; any other node raises the
  // null-pointer error.
  short GetSide(const QORBSVNode* node) const;
  // Negates the node's side and the orientation; any other node raises the
  // null-pointer error.
  void InvertSide(const QORBSVNode* node);
  short GetOrientation() const { return _Orientation; }
  // The code 0..13 of the values, 14 when they are no valid code.
  unsigned char GetCode() const;
  static int GetMaxCode() { return 14; }
  // 0 for a valid code; otherwise "QORBSVLink::Check():Invalid Link: " and
  // the link's dump on standard output, and 1.
  HRESULT Check() const;

  // other is a slab link. 0 when the orientations agree and the sides agree
  // (swapped unless orientation is 1); 1 when not; 0x8000FFFF for
  // orientation 0.
  HRESULT HasSameValue(const QORVLink& other, int orientation) const override;
  // Side1, orientation, side2: "-", "." or "+" for a side, "O", "A" or "S"
  // for anti-parallel, neither, parallel.
  void DumpValue(std::ostream& os) const override;

 private:
  short _Side1;
  short _Side2;
  short _Orientation;
};

class QOR_API QORBSVGraph : public QORVGraph {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  ~QORBSVGraph() override;

  // The graph of n nodes and their n(n-1)/2 links in row order ((1,2),
  // (1,3), ..., (n-1,n), each link's first end the lower node). On success
  // every node and link is taken (the caller's entries become null); null,
  // and nothing taken, when the lists do not form such a graph.
  static QORBSVGraph* Create(QORSoftwareConfiguration* config, QORListPtrQORBSVNode& nodes,
                             QORListPtrQORBSVLink& links);
  // Reads a slab-graph record at position, never past length, and advances
  // position past it; null (position unchanged) for a null buffer or a cut
  // or damaged record. The nodes are default slabs tagged 1..n.
  static QORBSVGraph* Create(QORSoftwareConfiguration* config, const unsigned char* buffer, int length,
                             int& position);
  // The same for a buffer trusted to hold the whole record.
  static QORBSVGraph* Create(QORSoftwareConfiguration* config, unsigned char* buffer, int& position);
  // A copy through the stream: the same node count and codes, default slabs;
  // null when source cannot be streamed.
  static QORBSVGraph* Create(const QORBSVGraph& source);

  // A new buffer from malloc (the caller frees it with free(), also after a
  // failure) holding a reserved 0 byte, the node count as a short and the
  // codes two to a byte, low nibble first; length is the number of bytes
  // written. E_FAIL at the first null or invalid link (Check reports it),
  // for more than 32767 nodes (buffer null), or when the links are not the
  // n(n-1)/2 of the nodes.
  HRESULT Stream(unsigned char*& buffer, int& length) const;

 private:
  QORBSVGraph(QORSoftwareConfiguration* config, QORListPtrQORVNode& nodes, QORListPtrQORVLink& links);
};

#endif
