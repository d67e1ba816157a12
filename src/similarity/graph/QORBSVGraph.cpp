/*
 * Describes how slabs (centre, direction, thickness) lie relative to each other, as a graph with
 * one link for each pair of nodes. EvalLink derives a link from two nodes: the side of each slab
 * on which the other's centre lies, and whether their directions agree. Each valid combination has
 * a 4-bit code, which Stream packs two to a byte and ReadGraph unpacks. Links must follow the pair
 * order (1,2), (1,3), ... (2,3), ..., since the stream stores no node numbers.
 */
#include "QORMathematics/QORBSVGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <numbers>

#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "similarity/graph/QORBSVStreamLayout.h"
#include "similarity/search/QORTrdOutOfMemory.h"

QORZUL_DEFINE_POOLED_NEW_N(QORBSVNode, "TEMP", 3)
QORZUL_DEFINE_POOLED_NEW_N(QORBSVLink, "TEMP", 3)
QORZUL_DEFINE_POOLED_NEW_N(QORBSVGraph, "TEMP", 3)

namespace {

using qor::similarity::SlabPairCount;
using qor::similarity::SlabStreamBytes;

// Negative as an HRESULT, so it can't be confused with the 0 and 1 that HasSameValue returns for
// equal and different.
constexpr HRESULT kInconsistent = static_cast<HRESULT>(0x8000FFFF);

// Side 1, side 2 and orientation of the 14 codes; 14 and 15 are no code.
constexpr short kSide1[16] = {-1, 1, 0, -1, 1, 0, -1, -1, 1, 1, 0, 0, 1, -1, 0, 0};
// The three tables are read at the same index: code 3 means side 1 negative, side 2 positive,
// orientation 1. Entries 14 and 15 are all 0, a combination that none of the 14 codes has. Streams
// depend on this order.
constexpr short kSide2[16] = {-1, 1, 0, 1, -1, 0, -1, 1, -1, 1, 1, -1, 0, 0, 0, 0};
constexpr short kOrientation[16] = {-1, -1, -1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char* SideText(short s) { return s < 0 ? "-" : s > 0 ? "+" : "."; }
const char* OrientationText(short o) { return o < 0 ? "O" : o > 0 ? "S" : "A"; }

}  // namespace

// -------------------------------------------------------------------- node

QORBSVNode::QORBSVNode(QORSoftwareConfiguration* config)
    : QORVNode(config), _Centre(0, 0, 0), _Direction(0, 0, 0), _Thickness(0.0) {}

QORBSVNode::QORBSVNode(QORSoftwareConfiguration* config, const QORMathPoint& centre, const QORMathVector& direction,
                       double thickness)
    : QORVNode(config), _Centre(centre), _Direction(direction), _Thickness(thickness) {
  // ComputeSide and GetGeometry use the direction as a unit vector; otherwise their distances
  // would be scaled by its length.
  _Direction.Normalize();
}

QORBSVNode::QORBSVNode(const QORBSVNode& o)
    : QORVNode(o), _Centre(o._Centre), _Direction(o._Direction), _Thickness(o._Thickness) {}

QORBSVNode& QORBSVNode::operator=(const QORBSVNode& o) {
  QORVNode::operator=(o);
  _Centre = o._Centre;
  _Direction = o._Direction;
  _Thickness = o._Thickness;
  return *this;
}

QORBSVNode::~QORBSVNode() = default;

// Gives 1 or -1 for a point beyond the slab's face along or against the direction, and 0 within
// the slab or its tolerance. With thickness 2, tolerance 0.1 and a distance of 1.05 from the
// centre, the excess of 0.05 is below the margin and the result is 0.
short QORBSVNode::ComputeSide(const QORMathPoint& point, double tolerance) const {
  const double dx = point.GetX() - _Centre.GetX(), dy = point.GetY() - _Centre.GetY(),
               dz = point.GetZ() - _Centre.GetZ();
  const double d = dy * _Direction.GetY() + dx * _Direction.GetX() + dz * _Direction.GetZ();
  const double h = _Thickness * 0.5;
  const double e = std::max(std::fabs(h), std::fabs(d)) * QORGetDefaultTolerance().EpsgForRelativeTest() + tolerance;
  if (std::fabs(d) - h > e) return d > 0 ? 1 : d < 0 ? -1 : 0;
  return 0;
}

// The caller owns the new link, or gets null if a node is missing.
QORBSVLink* QORBSVNode::EvalLink(QORSoftwareConfiguration* config, QORBSVNode* a, QORBSVNode* b, double tolerance,
                                 double angularTolerance) {
  if (!a || !b) return nullptr;
  short sA = a->ComputeSide(b->_Centre, tolerance);
  short sB = b->ComputeSide(a->_Centre, tolerance);
  const double t = std::fabs(a->_Direction.GetAngleTo(b->_Direction));
  short orientation = 0;
  // When neither centre is clearly outside the other slab, only the angle counts: below 90 degrees
  // gives 1, above gives -1, exactly 90 gives 0.
  if (sA == 0 && sB == 0) {
    const double r = std::numbers::pi / 2 - t;
    orientation = r > 0 ? 1 : r < 0 ? -1 : 0;
  } else {
    const QORTolerance& tol = QORGetDefaultTolerance();
    // Rounding allowance for the angle tests: a part relative to the larger of angle and
    // tolerance, plus a fixed part.
    const auto margin = [&](double x) {
      return std::max(std::fabs(angularTolerance), x) * tol.EpsgForRelativeTest() + tol.LargeEpsgForAngleTest();
    };
    const double u = std::fabs(t - std::numbers::pi);
    if (t - angularTolerance <= margin(t)) {
      orientation = 1;
      // Two parallel slabs facing the same way see each other on opposite sides. Equal sides
      // contradict that, so both are dropped to 0.
      if (sA == sB) sA = sB = 0;
    } else if (u - angularTolerance <= margin(u)) {
      orientation = -1;
      // With opposite directions the sides must be equal instead, by the same reasoning.
      if (sA != sB) sA = sB = 0;
    }
  }
  return new QORBSVLink(config, a, b, orientation, sA, sB);
}

// Gives the two points where the slab's axis meets its faces: centre at height 10 and thickness 4
// along that axis give 8 and 12.
void QORBSVNode::GetGeometry(QORMathPoint points[2]) const {
  const double f[2] = {-_Thickness / 2, _Thickness / 2};
  for (int i = 0; i < 2; ++i)
    points[i].SetCoord(f[i] * _Direction.GetX() + _Centre.GetX(), f[i] * _Direction.GetY() + _Centre.GetY(),
                       f[i] * _Direction.GetZ() + _Centre.GetZ());
}

// Flipping a node changes only its own side in each link, not the other end's, so the order of the
// nodes doesn't affect which ones are flipped.
HRESULT QORBSVNode::Orient(QORListPtrQORBSVNode& nodes) {
  for (int i = 1; i <= nodes.Size(); ++i) {
    if (!nodes[i]) continue;
    const HRESULT r = nodes[i]->OrientVsGraph();
    if (r < 0) return r;
  }
  return S_OK;
}

HRESULT QORBSVNode::OrientVsGraph() {
  if (LinkCount() == 0) return 1;
  int sum = 0;
  for (int i = 1; i <= LinkCount(); ++i)
    if (Link(i)) sum += static_cast<const QORBSVLink*>(Link(i))->GetSide(this);
  // Sides -1, -1 and 1 sum to -1, so the node is flipped and the sum becomes 1; a tie stays as it
  // is. The result is 0 for a flip and 1 for no change.
  if (sum >= 0) return 1;
  for (int i = 1; i <= LinkCount(); ++i)
    if (Link(i)) static_cast<QORBSVLink*>(Link(i))->InvertSide(this);
  // The direction must turn together with the links above, or the stored sides would no longer
  // match the geometry.
  _Direction = QORMathVector(-_Direction.GetX(), -_Direction.GetY(), -_Direction.GetZ());
  return 0;
}

// -------------------------------------------------------------------- link

QORBSVLink::QORBSVLink(QORSoftwareConfiguration* config, QORBSVNode* first, QORBSVNode* second, short orientation,
                       short side1, short side2)
    : QORVLink(config, first, second), _Side1(side1), _Side2(side2), _Orientation(orientation) {}

QORBSVLink::QORBSVLink(QORSoftwareConfiguration* config, QORBSVNode* first, QORBSVNode* second, int code)
    : QORVLink(config, first, second), _Side1(0), _Side2(0), _Orientation(0) {
  // A code outside 0 to 15 leaves the link all zero, as codes 14 and 15 do; GetCode then finds no
  // match and Check reports the link.
  if (code >= 0 && code < 16) {
    _Side1 = kSide1[code];
    _Side2 = kSide2[code];
    _Orientation = kOrientation[code];
  }
}

QORBSVLink::QORBSVLink(const QORBSVLink& o)
    : QORVLink(o), _Side1(o._Side1), _Side2(o._Side2), _Orientation(o._Orientation) {}

QORBSVLink& QORBSVLink::operator=(const QORBSVLink& o) {
  QORVLink::operator=(o);
  _Side1 = o._Side1;
  _Side2 = o._Side2;
  _Orientation = o._Orientation;
  return *this;
}

QORBSVLink::~QORBSVLink() = default;

short QORBSVLink::GetSide(const QORBSVNode* node) const {
  if (node && node == Node(0)) return _Side1;
  if (node && node == Node(1)) return _Side2;
  QORZULnull();
}

void QORBSVLink::InvertSide(const QORBSVNode* node) {
  if (node && node == Node(0))
    _Side1 = static_cast<short>(-_Side1);
  else if (node && node == Node(1))
    _Side2 = static_cast<short>(-_Side2);
  else
    QORZULnull();
  // Turning one end round also swaps agreeing and opposed directions. Code 3 (-1, 1, 1) inverted
  // at the first node becomes (1, 1, -1), which is code 1.
  _Orientation = static_cast<short>(-_Orientation);
}

// Searches the tables for the link's three values and returns GetMaxCode() if no code has them.
unsigned char QORBSVLink::GetCode() const {
  for (int c = 0; c < GetMaxCode(); ++c)
    if (kSide1[c] == _Side1 && kSide2[c] == _Side2 && kOrientation[c] == _Orientation)
      return static_cast<unsigned char>(c);
  return static_cast<unsigned char>(GetMaxCode());
}

HRESULT QORBSVLink::Check() const {
  if (GetCode() < GetMaxCode()) return 0;
  std::cout << "QORBSVLink::Check():Invalid Link: ";
  Dump(std::cout);
  return 1;
}

// Returns 0 for equal and 1 for different. Orientation 1 compares the sides directly, any other
// nonzero value crosswise, so (-1, 1) then equals (1, -1). The other link must be a QORBSVLink, as
// the cast is unchecked.
HRESULT QORBSVLink::HasSameValue(const QORVLink& other, int orientation) const {
  if (orientation == 0) return kInconsistent;
  const auto& o = static_cast<const QORBSVLink&>(other);
  if (_Orientation != o._Orientation) return 1;
  if (orientation == 1) return _Side1 == o._Side1 && _Side2 == o._Side2 ? 0 : 1;
  return _Side1 == o._Side2 && _Side2 == o._Side1 ? 0 : 1;
}

void QORBSVLink::DumpValue(std::ostream& os) const {
  os << SideText(_Side1) << OrientationText(_Orientation) << SideText(_Side2);
}

// ------------------------------------------------------------------- graph

QORBSVGraph::QORBSVGraph(QORSoftwareConfiguration* config, QORListPtrQORVNode& nodes, QORListPtrQORVLink& links)
    : QORVGraph(config, QORVGraphOptionsDefault, nodes, links) {}

QORBSVGraph::~QORBSVGraph() = default;

// On success the graph takes over all nodes and links and the lists are left holding nulls. On
// null nothing has moved, and the caller still owns everything.
QORBSVGraph* QORBSVGraph::Create(QORSoftwareConfiguration* config, QORListPtrQORBSVNode& nodes,
                                 QORListPtrQORBSVLink& links) {
  const int n = nodes.Size();
  if (SlabPairCount(n) != links.Size()) return nullptr;
  // Walks the pairs in stream order and counts the links that join exactly the expected nodes in
  // the expected direction; one misplaced link is enough for a refusal.
  int k = 1, matching = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (!nodes[i]) continue;
      const QORBSVLink* l = links[k++];
      if (l && l->Node(0) == nodes[i] && l->Node(1) == nodes[j]) ++matching;
    }
  }
  if (matching != links.Size()) return nullptr;
  QORListPtrQORVNode vnodes;
  QORListPtrQORVLink vlinks;
  for (int i = 1; i <= n; ++i) vnodes.Append(nodes[i]);
  for (int i = 1; i <= links.Size(); ++i) vlinks.Append(links[i]);
  auto* graph = new QORBSVGraph(config, vnodes, vlinks);
  // Cleared only after the graph exists, so that if building it throws, ReadGraph can still
  // release the objects through its lists.
  for (int i = 1; i <= n; ++i) nodes[i] = nullptr;
  for (int i = 1; i <= links.Size(); ++i) links[i] = nullptr;
  return graph;
}

namespace {

// Reads the record; null (nothing left behind) when it is cut or cannot be
// built. A length below 0 trusts the buffer. Running out of memory is no
// fault of the record: it raises the out-of-memory error.
QORBSVGraph* ReadGraph(QORSoftwareConfiguration* config, const unsigned char* buffer, int length, int& position,
                       QORBSVGraph* (*build)(QORSoftwareConfiguration*, QORListPtrQORBSVNode&,
                                             QORListPtrQORBSVLink&)) {
  if (!buffer) return nullptr;
  QORTrdByteReader reader(buffer, position, length);
  reader.ReadUChar();
  // A negative stored count is read as 0 nodes.
  const int n = std::max<int>(0, reader.ReadShort());
  const int64_t codes = SlabPairCount(n);
  // Every two codes take one byte: refuse a count the record cannot hold
  // before anything is made for it.
  if (reader.Failed() || !reader.HasRecords((codes + 1) / 2, 1)) return nullptr;
  QORListPtrQORBSVNode nodes;
  QORListPtrQORBSVLink links;
  const auto release = [&] {
    // Links go before the nodes they refer to.
    for (int i = links.Size(); i >= 1; --i) delete links[i];
    for (int i = nodes.Size(); i >= 1; --i) delete nodes[i];
  };
  try {
    for (int i = 0; i < n; ++i) nodes.Append(new QORBSVNode(config));
    unsigned char byte = 0;
    int64_t k = 0;
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        int code;
        // The low half of a byte holds the first code, the high half the second: 0x53 gives 3,
        // then 5. With 3 nodes there are 3 codes in 2 bytes, and the last high half is not read.
        if (k++ % 2 == 0) {
          byte = reader.ReadUChar();
          code = byte & 0x0F;
        } else {
          code = byte >> 4;
        }
        links.Append(new QORBSVLink(config, nodes[i], nodes[j], code));
      }
    }
    if (reader.Failed()) {
      release();
      return nullptr;
    }
    QORBSVGraph* graph = build(config, nodes, links);
    if (!graph) {
      release();
      return nullptr;
    }
    // Moved on only after success, so a refused record leaves the caller's position where it was.
    position = reader.Position();
    return graph;
  } catch (const std::bad_alloc&) {
    release();
    qor::similarity::RaiseNoMoreMemory("QORBSVGraph", __LINE__);
  } catch (...) {
    release();
    throw;
  }
}

}  // namespace

QORBSVGraph* QORBSVGraph::Create(QORSoftwareConfiguration* config, const unsigned char* buffer, int length,
                                 int& position) {
  // A negative length would switch off the bounds check in ReadGraph, so it is refused here; only
  // the overload without a length asks for that mode.
  if (length < 0) return nullptr;
  return ReadGraph(config, buffer, length, position, &QORBSVGraph::Create);
}

QORBSVGraph* QORBSVGraph::Create(QORSoftwareConfiguration* config, unsigned char* buffer, int& position) {
  return ReadGraph(config, buffer, -1, position, &QORBSVGraph::Create);
}

// Copies by writing and reading back, so only what the stream carries survives: node count and
// link codes. The new nodes have zero centre, direction and thickness.
QORBSVGraph* QORBSVGraph::Create(const QORBSVGraph& source) {
  unsigned char* buffer = nullptr;
  int length = 0;
  const HRESULT r = source.Stream(buffer, length);
  QORBSVGraph* copy = nullptr;
  // A stream that was not completely written is not read back.
  if (r == S_OK) {
    int position = 0;
    copy = Create(source.GetConfig(), buffer, length, position);
  }
  std::free(buffer);
  return copy;
}

// Writes a zero byte, the node count as a short, then the codes. The buffer comes from malloc and
// the caller must free it, even after E_FAIL: an invalid link stops the writing with the buffer
// still allocated and length covering the part written.
HRESULT QORBSVGraph::Stream(unsigned char*& buffer, int& length) const {
  buffer = nullptr;
  length = 0;
  const int n = NodeCount();
  const int64_t pairs = SlabPairCount(n);
  int64_t bytes = 0;
  // More nodes than the short holds would write a wrong count.
  if (!SlabStreamBytes(n, bytes) || pairs != LinkCount()) return E_FAIL;
  buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
  if (!buffer) return E_FAIL;
  int position = 0;
  QORTrd::WriteUChar(buffer, position, 0);
  QORTrd::WriteShort(buffer, position, static_cast<short>(n));
  length = position;
  for (int k = 1; k <= pairs; ++k) {
    const auto* l = static_cast<const QORBSVLink*>(Link(k));
    if (!l || l->Check() != 0) return E_FAIL;
    const unsigned char code = l->GetCode();
    if (k % 2 == 1) {
      QORTrd::WriteUChar(buffer, position, code);
    } else {
      // The second code of a pair goes into the high half of the byte just written: 3 then 5 gives
      // 0x03, then 0x53.
      buffer[position - 1] = static_cast<unsigned char>(buffer[position - 1] | (code << 4));
    }
    length = position;
  }
  return S_OK;
}
