// Slab graph: the 14 link codes, the classification of slab pairs, the
// turning of nodes, building from lists, the stream and its damaged forms,
// and the search between slab graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "QORMathematics/QORBSVGraph.h"
#include "QORMathematics/QORMathIntError.h"
#include "QORMathematics/QORVGraphMap.h"
#include "similarity/graph/QORBSVStreamLayout.h"

namespace {

using Bytes = std::vector<unsigned char>;
using NullError = QORMathIntError::ThrowSmartPtr;

// The text reads side of the first end, orientation letter, side of the second end; a dot stands
// for side 0. S goes with orientation 1 and O with -1.
std::string Value(const QORBSVLink& l) {
  std::ostringstream os;
  l.DumpValue(os);
  return os.str();
}

TEST(SlabLink, EachCodeKeepsItsValuesAndDump) {
  // Indexed by link code.
  const char* dumps[14] = {"-O-", "+O+", ".O.", "-S+", "+S-", ".S.", "-A-",
                           "-A+", "+A-", "+A+", ".A+", ".A-", "+A.", "-A."};
  QORBSVNode a(nullptr), b(nullptr);
  // Goes on to 15, the largest value of four bits, to cover the two values above the last code.
  for (int code = 0; code < 16; ++code) {
    QORBSVLink l(nullptr, &a, &b, code);
    // Check prints a message about an invalid link, so its output is captured and must be empty
    // for the valid codes.
    testing::internal::CaptureStdout();
    const HRESULT check = l.Check();
    const std::string said = testing::internal::GetCapturedStdout();
    if (code < QORBSVLink::GetMaxCode()) {
      EXPECT_EQ(l.GetCode(), code);
      EXPECT_EQ(Value(l), dumps[code]);
      EXPECT_EQ(check, 0);
      EXPECT_EQ(said, "");
    } else {
      // Both 14 and 15 are stored as 14, which stands for no code.
      EXPECT_EQ(l.GetCode(), 14) << code;
      EXPECT_EQ(check, 1);
      EXPECT_EQ(said, "QORBSVLink::Check():Invalid Link: 0( ) -- 0( ) [label=\".A.\"];\n");
    }
  }
  // Parallel slabs with exactly one side 0 are no code.
  EXPECT_EQ(QORBSVLink(nullptr, &a, &b, 1, 0, 1).GetCode(), 14);
}

TEST(SlabLink, SidesBelongToTheirEnds) {
  QORBSVNode a(nullptr), b(nullptr), c(nullptr);
  QORBSVLink l(nullptr, &a, &b, 1, 1, -1);  // +S-
  // Ends are told apart by node address; a node that is neither end throws.
  EXPECT_EQ(l.GetSide(&a), 1);
  EXPECT_EQ(l.GetSide(&b), -1);
  EXPECT_THROW(l.GetSide(&c), NullError);
  EXPECT_THROW(l.InvertSide(&c), NullError);
  // Turning one end flips that side and the orientation together: +S- becomes +O+. The side at the
  // other end stays.
  l.InvertSide(&b);
  EXPECT_EQ(Value(l), "+O+");

  // Values compare as seen from each end: reversed links swap the sides.
  QORBSVLink same(nullptr, &a, &c, 1, 1, -1), swapped(nullptr, &b, &c, 1, -1, 1);
  const QORVLink& base = same;
  EXPECT_EQ(l.HasSameValue(base, 1), 1);  // orientations differ
  // 0 means equal and 1 different. With direction 1 the ends are compared in order, and (1, -1)
  // differs from (-1, 1). With -1 the second link is read from its other end, which gives (1, -1)
  // and a match. Direction 0 is an error.
  EXPECT_EQ(same.HasSameValue(same, 1), 0);
  EXPECT_EQ(same.HasSameValue(swapped, 1), 1);
  EXPECT_EQ(same.HasSameValue(swapped, -1), 0);
  EXPECT_EQ(same.HasSameValue(swapped, 0), static_cast<HRESULT>(0x8000FFFF));
}

struct Slab {
  QORMathPoint centre;
  QORMathVector direction;
  double thickness;
};

std::string Classify(const Slab& s1, const Slab& s2, int* code = nullptr) {
  QORBSVNode a(nullptr, s1.centre, s1.direction, s1.thickness);
  QORBSVNode b(nullptr, s2.centre, s2.direction, s2.thickness);
  // EvalLink returns a new link that the caller owns. The link refers to both nodes, so it is
  // declared after them and destroyed first.
  std::unique_ptr<QORBSVLink> l(QORBSVNode::EvalLink(nullptr, &a, &b, 1e-6, 1e-6));
  if (code) *code = l->GetCode();
  return Value(*l);
}

TEST(SlabLink, EvalLinkClassifiesPairs) {
  const double c60 = std::cos(std::numbers::pi / 3), s60 = std::sin(std::numbers::pi / 3);
  struct Case {
    Slab a, b;
    int code;
  };
  // Each slab is centre, direction, thickness. In the first row the second slab lies at z = 5,
  // ahead of the first, and sees the first behind itself: +S-, code 4. Turning the second slab
  // changes its side and the orientation: +O+, code 1. In the first right-angle row the second
  // slab's X direction has no offset to the first, so its side is 0: +A., code 12.
  const Case cases[] = {
      // Parallel, one beyond the other.
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{0, 0, 5}, {0, 0, 1}, 2}, 4},
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{0, 0, 5}, {0, 0, -1}, 2}, 1},
      {{{0, 0, 5}, {0, 0, 1}, 2}, {{0, 0, 0}, {0, 0, -1}, 2}, 0},
      {{{0, 0, 5}, {0, 0, 1}, 2}, {{0, 0, 0}, {0, 0, 1}, 2}, 3},
      // Parallel side by side in one layer.
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{9, 0, 0}, {0, 0, 2}, 2}, 5},
      // Centres within each other's thickness at 60 and 120 degrees.
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{0.5, 0, 0.2}, {s60, 0, c60}, 2}, 5},
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{0.5, 0, 0.2}, {s60, 0, -c60}, 2}, 2},
      // At a right angle.
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{0, 0, 5}, {1, 0, 0}, 1}, 12},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{3, 0, 5}, {1, 0, 0}, 1}, 8},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{-3, 0, -5}, {1, 0, 0}, 1}, 7},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{3, 0, 0}, {1, 0, 0}, 1}, 11},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{-3, 0, -5}, {-1, 0, 0}, 1}, 6},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{3, 0, 5}, {-1, 0, 0}, 1}, 9},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{3, 0, 0}, {-1, 0, 0}, 1}, 10},
      {{{0, 0, 0}, {0, 0, 1}, 1}, {{0, 0, -5}, {1, 0, 0}, 1}, 13},
      // Exactly perpendicular with the centres inside: no code.
      {{{0, 0, 0}, {0, 0, 1}, 2}, {{0.5, 0, 0}, {1, 0, 0}, 2}, 14},
  };
  // One slot for each of the 14 codes and one for no code. The count below fails if a row is
  // removed and its code is no longer covered.
  std::vector<bool> seen(15, false);
  for (const Case& c : cases) {
    int code = -1;
    const std::string v = Classify(c.a, c.b, &code);
    EXPECT_EQ(code, c.code) << v;
    seen[c.code] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 15);  // every code, and no code
  QORBSVNode a(nullptr);
  EXPECT_EQ(QORBSVNode::EvalLink(nullptr, &a, nullptr, 0, 0), nullptr);
}

TEST(SlabNode, GeometryAndOrient) {
  QORBSVNode n(nullptr, QORMathPoint(1, 2, 3), QORMathVector(0, 0, 4), 2);
  // The direction is stored as a unit vector: length 4 becomes 1.
  EXPECT_DOUBLE_EQ(n.GetDirection().GetZ(), 1.0);
  QORMathPoint faces[2];
  n.GetGeometry(faces);
  // The faces lie half a thickness from the centre, the one against the direction first: 3 - 1 = 2
  // and 3 + 1 = 4.
  EXPECT_DOUBLE_EQ(faces[0].GetZ(), 2.0);
  EXPECT_DOUBLE_EQ(faces[1].GetZ(), 4.0);

  // The middle slab has both neighbours on its negative side; the first is
  // anti-parallel to it.
  auto* low = new QORBSVNode(nullptr, QORMathPoint(0, 0, 5), QORMathVector(0, 0, 1), 1);
  auto* mid = new QORBSVNode(nullptr, QORMathPoint(0, 0, 0), QORMathVector(0, 0, -1), 1);
  auto* far = new QORBSVNode(nullptr, QORMathPoint(0, 0, 7), QORMathVector(0, 1, 0), 1);
  QORListPtrQORBSVNode nodes;
  nodes.Append(low);
  nodes.Append(mid);
  nodes.Append(far);
  QORListPtrQORBSVLink links;
  links.Append(QORBSVNode::EvalLink(nullptr, low, mid, 1e-6, 1e-6));
  links.Append(QORBSVNode::EvalLink(nullptr, low, far, 1e-6, 1e-6));
  links.Append(QORBSVNode::EvalLink(nullptr, mid, far, 1e-6, 1e-6));
  // Lists count from 1, so these are the first and third links appended.
  QORBSVLink* lowMid = links[1];
  QORBSVLink* midFar = links[3];
  ASSERT_EQ(lowMid->GetSide(mid), -1);
  ASSERT_EQ(midFar->GetSide(mid), -1);
  // Kept from before the turn, to show that the far ends of both links stay as they were.
  const short lowSide = lowMid->GetSide(low), farSide = midFar->GetSide(far);
  const short o1 = lowMid->GetOrientation(), o3 = midFar->GetOrientation();
  QORListPtrQORBSVNode only;
  only.Append(mid);
  // The sides of mid add up to -1 - 1 = -2, and a negative sum makes Orient turn the slab. Both
  // links must follow: the side at mid and the orientation change sign.
  EXPECT_EQ(QORBSVNode::Orient(only), S_OK);
  EXPECT_DOUBLE_EQ(mid->GetDirection().GetZ(), 1.0);
  EXPECT_EQ(lowMid->GetSide(mid), 1);
  EXPECT_EQ(midFar->GetSide(mid), 1);
  EXPECT_EQ(lowMid->GetSide(low), lowSide);
  EXPECT_EQ(midFar->GetSide(far), farSide);
  EXPECT_EQ(lowMid->GetOrientation(), -o1);
  EXPECT_EQ(midFar->GetOrientation(), -o3);
  EXPECT_EQ(o1, -1);
  EXPECT_EQ(Value(*lowMid), "-S+");
  // Turned once: the sum is no longer negative.
  EXPECT_EQ(QORBSVNode::Orient(nodes), S_OK);
  // mid now sums to 2 and stays. low has mid behind it and far ahead, which sums to 0, so it is
  // not turned either.
  EXPECT_DOUBLE_EQ(mid->GetDirection().GetZ(), 1.0);

  // The graph takes over the nodes and links allocated above, so the test does not delete them.
  std::unique_ptr<QORBSVGraph> g(QORBSVGraph::Create(nullptr, nodes, links));
  ASSERT_TRUE(g);
}

// n default slabs joined in row order with the given codes.
QORBSVGraph* FromCodes(const std::vector<int>& codes, int n) {
  QORListPtrQORBSVNode nodes;
  QORListPtrQORBSVLink links;
  for (int i = 0; i < n; ++i) nodes.Append(new QORBSVNode(nullptr));
  // Walks the pairs (1,2), (1,3), ..., (2,3), ..., so codes needs n * (n - 1) / 2 entries: 6 for
  // four slabs, none for n = 0 or 1.
  size_t k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) links.Append(new QORBSVLink(nullptr, nodes[i], nodes[j], codes[k++]));
  return QORBSVGraph::Create(nullptr, nodes, links);
}

Bytes Streamed(const QORBSVGraph& g, HRESULT expect = S_OK) {
  unsigned char* buffer = nullptr;
  int length = -1;
  EXPECT_EQ(g.Stream(buffer, length), expect);
  // The bytes are taken even after a failure, so that a test can see how far writing got. A null
  // buffer gives an empty result.
  Bytes b(buffer, buffer + (buffer ? length : 0));
  std::free(buffer);
  return b;
}

TEST(SlabGraph, CreateWantsEveryPairInRowOrder) {
  QORListPtrQORBSVNode nodes;
  QORListPtrQORBSVLink links;
  for (int i = 0; i < 3; ++i) nodes.Append(new QORBSVNode(nullptr));
  links.Append(new QORBSVLink(nullptr, nodes[1], nodes[2], 0));
  links.Append(new QORBSVLink(nullptr, nodes[2], nodes[3], 0));  // out of order
  EXPECT_EQ(QORBSVGraph::Create(nullptr, nodes, links), nullptr);
  links.Append(new QORBSVLink(nullptr, nodes[1], nodes[3], 0));
  // All three pairs are present now, but (2,3) still stands before (1,3). The refusals leave both
  // lists intact, so the same lists can be used again after the swap.
  EXPECT_EQ(QORBSVGraph::Create(nullptr, nodes, links), nullptr);
  ASSERT_EQ(links.Size(), 3);
  EXPECT_NE(links[1], nullptr);  // nothing taken
  links.Swap(2, 3);
  std::unique_ptr<QORBSVGraph> g(QORBSVGraph::Create(nullptr, nodes, links));
  ASSERT_TRUE(g);
  EXPECT_EQ(nodes.Size(), 3);
  // On success the graph owns the objects: the list keeps its size, but its entries are null.
  EXPECT_EQ(nodes[1], nullptr);
  EXPECT_EQ(links[3], nullptr);
  EXPECT_EQ(g->NodeCount(), 3);
  EXPECT_EQ(g->Node(3)->GetTag(), 3u);
}

TEST(SlabGraph, StreamLayout) {
  struct Case {
    std::vector<int> codes;
    int n;
    Bytes bytes;
  };
  // A 0 byte, the node count in two bytes with the low one first, then two codes per byte with the
  // earlier one in the low half. Codes 3, 12, 9 give 3 + 16 * 12 = 195 and then 9 alone.
  const Case cases[] = {
      {{}, 0, {0, 0, 0}},
      {{}, 1, {0, 1, 0}},
      {{7}, 2, {0, 2, 0, 7}},
      {{3, 12, 9}, 3, {0, 3, 0, 3 + 16 * 12, 9}},
      {{0, 1, 2, 11, 12, 13}, 4, {0, 4, 0, 1 * 16 + 0, 11 * 16 + 2, 13 * 16 + 12}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QORBSVGraph> g(FromCodes(c.codes, c.n));
    ASSERT_TRUE(g);
    const Bytes b = Streamed(*g);
    EXPECT_EQ(b, c.bytes) << c.n;
    // Both readers give the same graph back.
    int pos = 0;
    std::unique_ptr<QORBSVGraph> back(QORBSVGraph::Create(nullptr, b.data(), static_cast<int>(b.size()), pos));
    ASSERT_TRUE(back);
    EXPECT_EQ(pos, static_cast<int>(b.size()));
    EXPECT_EQ(back->NodeCount(), c.n);
    EXPECT_EQ(Streamed(*back), b);
    Bytes copy = b;
    pos = 0;
    // This overload gets no length, so the buffer must hold a whole record.
    std::unique_ptr<QORBSVGraph> trusted(QORBSVGraph::Create(nullptr, copy.data(), pos));
    ASSERT_TRUE(trusted);
    EXPECT_EQ(pos, static_cast<int>(b.size()));
    std::unique_ptr<QORBSVGraph> clone(QORBSVGraph::Create(*g));
    ASSERT_TRUE(clone);
    EXPECT_EQ(Streamed(*clone), b);
  }
}

TEST(SlabGraph, InvalidLinkFailsTheStreamAndTheCopy) {
  std::unique_ptr<QORBSVGraph> g(FromCodes({4, 14, 2}, 3));
  ASSERT_TRUE(g);
  testing::internal::CaptureStdout();
  const Bytes b = Streamed(*g, E_FAIL);
  // The second link has no code, so writing stops there and code 4 stays alone in its byte. The
  // copy fails on the same link and returns null.
  EXPECT_EQ(b, (Bytes{0, 3, 0, 4}));  // what was written before the bad link
  QORBSVGraph* copy = QORBSVGraph::Create(*g);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(copy, nullptr);
  EXPECT_NE(said.find("QORBSVLink::Check():Invalid Link: 1( ) -- 3( ) [label=\".A.\"];\n"), std::string::npos);
}

TEST(SlabGraph, DamagedStreamsReadNothing) {
  // A refused stream must leave pos unmoved. The last case announces 0x7FFF = 32767 slabs with
  // only two bytes of codes behind the count.
  const Bytes cases[] = {
      {},               // nothing
      {0, 3},           // cut count
      {0, 3, 0, 0x21},  // 3 codes need 2 bytes
      {0, 0xFF, 0x7F, 1, 2},
  };
  for (const Bytes& b : cases) {
    int pos = 0;
    EXPECT_EQ(QORBSVGraph::Create(nullptr, b.data(), static_cast<int>(b.size()), pos), nullptr) << b.size();
    EXPECT_EQ(pos, 0);
  }
  int pos = 0;
  EXPECT_EQ(QORBSVGraph::Create(nullptr, nullptr, 4, pos), nullptr);
  EXPECT_EQ(QORBSVGraph::Create(nullptr, nullptr, pos), nullptr);
  // Codes 14 and 15 read as links of no code; a negative count as no node.
  const Bytes odd{0, 2, 0, 0xEF};
  std::unique_ptr<QORBSVGraph> g(QORBSVGraph::Create(nullptr, odd.data(), 4, pos));
  ASSERT_TRUE(g);
  // Two slabs have one pair, whose code is the low half of 0xEF: 15, kept as 14.
  EXPECT_EQ(static_cast<QORBSVLink*>(g->Link(1))->GetCode(), 14);
  // The count is a signed 16-bit number: 0xFFFE is -2.
  const Bytes negative{0, 0xFE, 0xFF};
  pos = 0;
  std::unique_ptr<QORBSVGraph> none(QORBSVGraph::Create(nullptr, negative.data(), 3, pos));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->NodeCount(), 0);
}

TEST(SlabGraph, StreamRefusesMoreNodesThanItsCountHolds) {
  int64_t bytes = 0;
  ASSERT_TRUE(qor::similarity::SlabStreamBytes(32767, bytes));
  // Three leading bytes plus half a byte per pair, rounded up: 536821761 pairs need 268410881
  // bytes, 268410884 in all.
  EXPECT_EQ(bytes, 3 + (int64_t{32767} * 32766 / 2 + 1) / 2);
  EXPECT_FALSE(qor::similarity::SlabStreamBytes(32768, bytes));
  // 70000 would shrink to 4464 in 16 bits and pass for a valid count, so the check must come
  // before any narrowing.
  EXPECT_FALSE(qor::similarity::SlabStreamBytes(70000, bytes));
}

TEST(SlabGraph, SearchMatchesLinkCodesBothWays) {
  // Four slabs; the pattern is the first three, numbered backwards.
  std::unique_ptr<QORBSVGraph> target(FromCodes({4, 1, 7, 9, 12, 5}, 4));
  // Pairs (1,2)=4 (+S-), (1,3)=1 (+O+), (2,3)=9 (+A+); reversed order of the
  // nodes turns (a,b)=+S- into (b,a)=-S+ (code 3).
  std::unique_ptr<QORBSVGraph> pattern(FromCodes({9, 1, 3}, 3));
  QORListPtrQORVGraphMap maps;
  testing::internal::CaptureStdout();
  EXPECT_EQ(target->SeekSubGraph(*pattern, maps, nullptr), S_OK);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(maps.Size(), 1);
  const QORListPtrQORVNode& t = maps[1]->GetMappedNodes(1);
  const QORListPtrQORVNode& p = maps[1]->GetMappedNodes(0);
  // The tags of each mapped pair add up to 4: 1 goes with 3, 2 with 2 and 3 with 1.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(t[k]->GetTag(), 4 - p[k]->GetTag());
  delete maps[1];

  // The last code is 4 instead of 3, so that link is not reversed along with the node order, and
  // the search reports S_FALSE for no match.
  std::unique_ptr<QORBSVGraph> other(FromCodes({9, 1, 4}, 3));
  testing::internal::CaptureStdout();
  EXPECT_EQ(target->SeekSubGraph(*other, maps, nullptr), S_FALSE);
  testing::internal::GetCapturedStdout();
}

}  // namespace
