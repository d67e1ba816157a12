// Valued graph bookkeeping: link registration and its misuse, the neighbour
// queries, tags, dumps, node deletion, sub-graph link counts and equality.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "QORMathematics/QORMathIntError.h"
#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"
#include "ValuedGraphFixture.h"

namespace {

using graphtest::Edge;
using graphtest::IntGraph;
using graphtest::IntLink;
using graphtest::IntNode;
using graphtest::MakeGraph;
using NullError = QORMathIntError::ThrowSmartPtr;

// Link direction plays no part: l1 runs from a to b and l2 from b to a, yet both count at each
// end, and the neighbour list names b once.
TEST(ValuedGraphLinks, ParallelLinksShareOneNeighbourKey) {
  QORVNode a(nullptr), b(nullptr);
  auto* l1 = new QORVLink(nullptr, &a, &b);
  auto* l2 = new QORVLink(nullptr, &b, &a);
  EXPECT_EQ(a.LinkCount(), 2);
  EXPECT_TRUE(a.IsLinkedTo(b));
  QORListPtrQORVNode neighbours;
  a.GetLinkedNodes(neighbours);
  ASSERT_EQ(neighbours.Size(), 1);
  EXPECT_EQ(neighbours[1], &b);

  delete l1;  // the key stays with the other link
  EXPECT_TRUE(a.IsLinkedTo(b));
  EXPECT_EQ(b.LinkCount(), 1);
  delete l2;  // the last link takes the key
  EXPECT_FALSE(a.IsLinkedTo(b));
  EXPECT_EQ(a.LinkCount(), 0);
  EXPECT_EQ(b.LinkCount(), 0);
}

TEST(ValuedGraphLinks, SelfLinkIsRefusedAndLeavesNothingRegistered) {
  auto* a = new QORVNode(nullptr);
  // A constructor that throws does not get its own destructor run, so a registration made before
  // the throw would leave a holding a pointer to freed storage; the count of 0 rules that out.
  EXPECT_THROW(new QORVLink(nullptr, a, a), NullError);
  EXPECT_EQ(a->LinkCount(), 0);
  EXPECT_FALSE(a->IsLinkedTo(*a));

  // Set onto a self-link keeps the link as it was.
  QORVNode b(nullptr);
  QORVLink l(nullptr, a, &b);
  EXPECT_THROW(l.Set(&b, &b), NullError);
  EXPECT_EQ(l.Node(0), a);
  EXPECT_EQ(l.Node(1), &b);
  EXPECT_EQ(b.LinkCount(), 1);
  l.Set(nullptr, nullptr);
  EXPECT_EQ(a->LinkCount(), 0);
  delete a;  // no link points at it any more
}

TEST(ValuedGraphLinks, MisuseRaisesBeforeAnythingChanges) {
  QORVNode a(nullptr), b(nullptr), c(nullptr);
  QORVLink l(nullptr, &a, &b);
  EXPECT_THROW(a.AddLink(&l), NullError);     // registered twice
  EXPECT_THROW(c.AddLink(&l), NullError);     // not one of its ends
  EXPECT_THROW(c.RemoveLink(&l), NullError);  // not registered
  EXPECT_THROW(a.AddLink(nullptr), NullError);
  EXPECT_EQ(a.LinkCount(), 1);
  EXPECT_EQ(c.LinkCount(), 0);

  // Lookups and inserts answer 0 for found or done and 1 for absent, so a 0 from FindNode means
  // the node is there; a duplicate or null raises instead.
  QORHTableVNode set;
  EXPECT_EQ(set.FindNode(&a), 1);
  EXPECT_EQ(set.InsertNode(&a), 0);
  EXPECT_EQ(set.FindNode(&a), 0);
  EXPECT_THROW(set.InsertNode(&a), NullError);
  EXPECT_THROW(set.FindNode(nullptr), NullError);

  QORHTableVNodeAssocVLinks table;
  EXPECT_THROW(table.RemoveLink(&a, &l), NullError);
  EXPECT_EQ(table.InsertLink(&a, &l), 0);
  // A copy owns lists of its own: both can be destroyed.
  QORHTableVNodeAssocVLinks copy(table);
  QORListPtrQORVLink links;
  EXPECT_EQ(copy.FindNode(&a, links), 0);
  EXPECT_EQ(links.Size(), 1);
  // Taking out the last link filed under a node drops the node's key as well, so FindNode goes to
  // 1 here while the copy still answers 0.
  EXPECT_EQ(table.RemoveLink(&a, &l), 0);
  EXPECT_EQ(table.FindNode(&a), 1);
  EXPECT_EQ(copy.FindNode(&a), 0);
}

TEST(ValuedGraphLinks, NodeDestroyedWithLinksDetachesThem) {
  auto* a = new QORVNode(nullptr);
  QORVNode b(nullptr);
  QORVLink l(nullptr, a, &b);
  // Both ends of l become null, not only the one that was a, which is why b loses the link too.
  delete a;
  EXPECT_EQ(l.Node(0), nullptr);
  EXPECT_EQ(l.Node(1), nullptr);
  EXPECT_EQ(b.LinkCount(), 0);
}

TEST(ValuedGraphLinks, CloneAddsOneMoreLink) {
  QORVNode a(nullptr), b(nullptr);
  QORVLink l(nullptr, &a, &b);
  std::unique_ptr<QORVLink> c(l.Clone());
  EXPECT_EQ(a.LinkCount(), 2);
  EXPECT_EQ(c->LinkedNode(&a), &b);
  EXPECT_EQ(c->LinkedNode(&b), &a);
  EXPECT_EQ(c->LinkedNode(nullptr), nullptr);
}

TEST(ValuedGraph, NeighbourQueries) {
  // 0 - 1 - 2, 0 - 3, 1 - 3
  std::unique_ptr<IntGraph> g(MakeGraph({0, 0, 0, 0, 0}, {{0, 1, 0}, {1, 2, 0}, {0, 3, 0}, {1, 3, 0}}));
  // Edges use 0-based indexes but Node() counts from 1: Node(1) is vertex 0 with neighbours 1 and
  // 3, Node(2) is vertex 1 with neighbours 0, 2 and 3, and the shared one is vertex 3, Node(4).
  QORListPtrQORVNode common;
  g->Node(1)->GetCommonLinkedNodes(*g->Node(2), common);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(common[1], g->Node(4));
  // Emptied even when nothing is shared.
  g->Node(3)->GetCommonLinkedNodes(*g->Node(5), common);
  EXPECT_EQ(common.Size(), 0);

  // One linked node in the list is enough for true; null entries and nodes without a link are
  // passed over.
  QORListPtrQORVNode probe;
  probe.Append(nullptr);
  probe.Append(g->Node(5));
  EXPECT_FALSE(g->Node(1)->IsLinkedTo(probe));
  probe.Append(g->Node(4));
  EXPECT_TRUE(g->Node(1)->IsLinkedTo(probe));
}

TEST(ValuedGraph, TagsDumpAndSubGraphLinkCount) {
  auto* tagged = new IntNode(7);
  tagged->SetTag(42);
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  auto* n1 = new IntNode(5);
  auto* n3 = new IntNode(6);
  nodes.Append(n1);
  nodes.Append(tagged);
  nodes.Append(n3);
  links.Append(new IntLink(n1, tagged, 3));
  links.Append(new IntLink(tagged, n3, 4));
  IntGraph g(nodes, links, QORVGraphOptions(), false);
  EXPECT_EQ(nodes.Size(), 0);  // taken over
  // Position tags go only to nodes without a tag: the 42 set before construction survives, giving
  // 1, 42, 3 and not 1, 2, 3.
  EXPECT_EQ(g.Node(1)->GetTag(), 1u);
  EXPECT_EQ(g.Node(2)->GetTag(), 42u);
  EXPECT_EQ(g.Node(3)->GetTag(), 3u);

  std::ostringstream os;
  g.Dump(os);
  EXPECT_EQ(os.str(), "strict graph {\n1(5) -- 42(7) [label=\"v3\"];\n42(7) -- 3(6) [label=\"v4\"];\n}\n");
  std::ostringstream node;
  g.Node(2)->Dump(node);
  EXPECT_EQ(node.str(), "N42 ");

  // A link counts only when both its ends are in the list: n1 and n3 are each linked to tagged
  // alone, so together they give 0, and adding tagged brings in both links.
  QORListPtrQORVNode part;
  EXPECT_EQ(g.SubGraphLinkCount(part), 0);
  part.Append(n1);
  part.Append(n3);
  EXPECT_EQ(g.SubGraphLinkCount(part), 0);
  part.Append(tagged);
  EXPECT_EQ(g.SubGraphLinkCount(part), 2);

  std::ostringstream invalid;
  QORVLink(nullptr).Dump(invalid);
  EXPECT_EQ(invalid.str(), " Invalid QORVLink\n");
  std::unique_ptr<IntGraph> empty(MakeGraph({1, 2}, {}));
  std::ostringstream none;
  empty->Dump(none);
  EXPECT_EQ(none.str(), "strict graph {\n}\n");
}

TEST(ValuedGraph, DeleteNodesTakesTheirLinks) {
  std::unique_ptr<IntGraph> g(MakeGraph({0, 0, 0, 0}, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {1, 3, 0}}));
  std::unique_ptr<IntGraph> other(MakeGraph({0}, {}));
  QORListPtrQORVNode doomed;
  // A node of another graph and a null are skipped, so the first call leaves 4 nodes and 4 links.
  doomed.Append(other->Node(1));
  doomed.Append(nullptr);
  g->DeleteNodes(doomed);
  EXPECT_EQ(g->NodeCount(), 4);
  EXPECT_EQ(g->LinkCount(), 4);

  // Pointers are taken first because positions close up after a deletion: the fourth node becomes
  // Node(3). Vertex 1 carries links 0-1, 1-2 and 1-3, so only 2-3 is left.
  QORVNode* second = g->Node(2);
  QORVNode* fourth = g->Node(4);
  doomed.Append(second);
  g->DeleteNodes(doomed);
  EXPECT_EQ(doomed.Size(), 3);  // the caller's list is left as it was
  EXPECT_EQ(g->NodeCount(), 3);
  EXPECT_EQ(g->LinkCount(), 1);
  EXPECT_EQ(g->Node(3), fourth);
  EXPECT_EQ(fourth->LinkCount(), 1);
}

TEST(ValuedGraph, ReorderNodesWantsAPermutation) {
  std::unique_ptr<IntGraph> g(MakeGraph({0, 0, 0}, {}));
  QORListPtrQORVNode order;
  order.Append(g->Node(3));
  order.Append(g->Node(1));
  // The list has the right length but names node 1 twice and node 2 never, so a length check alone
  // would accept it.
  order.Append(g->Node(1));
  EXPECT_THROW(g->ReorderNodes(order), NullError);
  order[3] = g->Node(2);
  QORVNode* third = g->Node(3);
  EXPECT_EQ(g->ReorderNodes(order), S_OK);
  EXPECT_EQ(g->Node(1), third);
}

TEST(ValuedGraph, IsEqualComparesCountsThenMaps) {
  // Node values are distinct, so only one node mapping is possible. By value, the edges of turned
  // read 1-2:5, 3-2:6 and 3-1:7, the same as triangle; relabelled swaps the 6 and the 7, and path
  // has 2 links against 3.
  std::unique_ptr<IntGraph> triangle(MakeGraph({1, 2, 3}, {{0, 1, 5}, {1, 2, 6}, {2, 0, 7}}));
  std::unique_ptr<IntGraph> turned(MakeGraph({3, 1, 2}, {{1, 2, 5}, {0, 2, 6}, {0, 1, 7}}));
  std::unique_ptr<IntGraph> relabelled(MakeGraph({3, 1, 2}, {{1, 2, 5}, {0, 2, 7}, {0, 1, 6}}));
  std::unique_ptr<IntGraph> path(MakeGraph({1, 2, 3}, {{0, 1, 5}, {1, 2, 6}}));
  EXPECT_EQ(triangle->IsEqual(*turned), S_OK);
  EXPECT_EQ(triangle->IsEqual(*relabelled), S_FALSE);  // a link value differs
  EXPECT_EQ(triangle->IsEqual(*path), S_FALSE);
  std::unique_ptr<IntGraph> e1(MakeGraph({}, {})), e2(MakeGraph({}, {}));
  EXPECT_EQ(e1->IsEqual(*e2), S_OK);
}

}  // namespace
