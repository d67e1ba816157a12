// Sub-graph search: the worked examples, the endings that
// need care (empty pattern, reusable nodes), the result maps' own
// operations, and a table of random valued graphs checked against
// networkx's GraphMatcher (networkx_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"
#include "QORMathematics/QORZULProgressBar.h"
#include "ValuedGraphFixture.h"

namespace {

using graphtest::Edge;
using graphtest::IntGraph;
using graphtest::MakeGraph;
using graphtest::Seek;
using Mapping = std::vector<int>;

const std::vector<Edge> kTriangle{{0, 1, 0}, {1, 2, 0}, {2, 0, 0}};

TEST(SubGraphSearch, PatternEqualToTargetHasOneInstanceAndOneTimeLine) {
  std::unique_ptr<IntGraph> target(MakeGraph({0, 0, 0}, kTriangle));
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0, 0}, kTriangle));
  testing::internal::CaptureStdout();
  HRESULT r = -1;
  const auto found = Seek(*target, *pattern, &r);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, S_OK);
  EXPECT_EQ(found, (std::vector<Mapping>{{0, 1, 2}}));
  EXPECT_EQ(out.rfind("QORVGraph::SeekSubGraph Elapsed time : ", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  // The flags are cleared after the search.
  for (int i = 1; i <= target->NodeCount(); ++i) EXPECT_FALSE(target->Node(i)->IsInactive());
}

TEST(SubGraphSearch, TwoDisjointCopiesGiveTwoInstancesInNodeOrder) {
  std::unique_ptr<IntGraph> target(
      MakeGraph({0, 0, 0, 0, 0, 0}, {{3, 4, 0}, {4, 5, 0}, {5, 3, 0}, {0, 1, 0}, {1, 2, 0}, {2, 0, 0}}));
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0, 0}, kTriangle));
  const auto found = Seek(*target, *pattern);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0][0], 0);
  EXPECT_EQ(std::set<int>(found[0].begin(), found[0].end()), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(std::set<int>(found[1].begin(), found[1].end()), (std::set<int>{3, 4, 5}));
}

TEST(SubGraphSearch, ExtraTargetLinksRefuseAnInstanceUnlessAllowed) {
  const std::vector<Edge> path{{0, 1, 0}, {1, 2, 0}};
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0, 0}, path));
  struct Case {
    int targetNodes;
    unsigned char allowOverConstrained;
    bool found;
  };
  const Case cases[] = {{4, 0, false}, {4, 1, true}, {3, 0, true}, {3, 1, true}};
  for (const Case& c : cases) {
    std::unique_ptr<IntGraph> target(
        MakeGraph(std::vector<int>(c.targetNodes, 0), kTriangle, QORVGraphOptions(c.allowOverConstrained, 0, 0, 0, 0)));
    HRESULT r = -1;
    const auto found = Seek(*target, *pattern, &r);
    EXPECT_EQ(!found.empty(), c.found) << c.targetNodes << " nodes, option " << int(c.allowOverConstrained);
    EXPECT_EQ(r, c.found ? S_OK : S_FALSE);
  }
}

TEST(SubGraphSearch, UnmatchedFirstPatternNodeEndsWithoutInstance) {
  std::unique_ptr<IntGraph> target(MakeGraph({1, 1, 1}, kTriangle));
  std::unique_ptr<IntGraph> pattern(MakeGraph({2, 1, 1}, kTriangle));
  HRESULT r = -1;
  EXPECT_TRUE(Seek(*target, *pattern, &r).empty());
  EXPECT_EQ(r, S_FALSE);
}

TEST(SubGraphSearch, EmptyPatternHasNoInstanceAndEnds) {
  std::unique_ptr<IntGraph> target(MakeGraph({0, 0, 0}, kTriangle));
  std::unique_ptr<IntGraph> pattern(MakeGraph({}, {}));
  QORListPtrQORVGraphMap maps;
  maps.Append(nullptr);  // emptied, not deleted
  EXPECT_EQ(target->SeekSubGraph(*pattern, maps, nullptr), S_FALSE);
  EXPECT_EQ(maps.Size(), 0);
}

// A search that raises, here from the target's choice of used-up nodes at
// its second instance, hands back none of the instances it found.
class FailingGraph : public IntGraph {
 public:
  using IntGraph::IntGraph;
  QORListPtrQORVNode GetNonReusableNodes(const QORListPtrQORVNode& nodes) const override {
    if (++calls == 2) throw std::runtime_error("second instance");
    return nodes;
  }
  mutable int calls = 0;
};

TEST(SubGraphSearch, SearchThatRaisesHandsBackNoInstance) {
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  std::vector<QORVNode*> made;
  for (int i = 0; i < 6; ++i) made.push_back(new graphtest::IntNode(0)), nodes.Append(made.back());
  for (const Edge& e : std::vector<Edge>{{0, 1, 0}, {1, 2, 0}, {2, 0, 0}, {3, 4, 0}, {4, 5, 0}, {5, 3, 0}})
    links.Append(new graphtest::IntLink(made[e.a], made[e.b], 0));
  FailingGraph target(nodes, links, QORVGraphOptions(), false);
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0, 0}, kTriangle));
  QORListPtrQORVGraphMap maps;
  EXPECT_THROW(target.SeekSubGraph(*pattern, maps, nullptr), std::runtime_error);
  EXPECT_EQ(target.calls, 2);
  EXPECT_EQ(maps.Size(), 0);
  for (QORVNode* n : made) EXPECT_FALSE(n->IsInactive());
}

// Graphs that keep every node of an instance usable, or that name a node
// outside the instance: the search still ends and never repeats a mapping.
class ChoosyGraph : public IntGraph {
 public:
  using IntGraph::IntGraph;
  QORListPtrQORVNode GetNonReusableNodes(const QORListPtrQORVNode&) const override {
    QORListPtrQORVNode out;
    if (foreign) out.Append(foreign);
    return out;
  }
  QORVNode* foreign = nullptr;
};

TEST(SubGraphSearch, ReusableNodesNeverRepeatAMapping) {
  for (bool withForeign : {false, true}) {
    QORListPtrQORVNode nodes;
    QORListPtrQORVLink links;
    std::vector<QORVNode*> made;
    for (int i = 0; i < 5; ++i) nodes.Append(new graphtest::IntNode(0)), made.push_back(nodes[i + 1]);
    // Triangle 0-1-2 and a node 3 linked to 0; node 4 is alone.
    for (const Edge& e : std::vector<Edge>{{0, 1, 0}, {1, 2, 0}, {2, 0, 0}, {0, 3, 0}})
      links.Append(new graphtest::IntLink(made[e.a], made[e.b], 0));
    ChoosyGraph target(nodes, links, QORVGraphOptions(), false);
    if (withForeign) target.foreign = made[4];
    std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0}, {{0, 1, 0}}));
    const auto found = Seek(target, *pattern);
    const std::set<Mapping> distinct(found.begin(), found.end());
    EXPECT_EQ(distinct.size(), found.size());
    // One instance per image of the first pattern node.
    EXPECT_EQ(found.size(), 4u) << withForeign;
  }
}

// A target that lists one node twice is searched as it always was: the node
// is a candidate at both of its places, and a mapping never pairs it twice.
// (The graph mends its list before it goes, or it would delete the node twice.)
TEST(SubGraphSearch, NodeListedTwiceIsACandidateAtBothPlaces) {
  auto* a = new graphtest::IntNode(0);
  auto* b = new graphtest::IntNode(0);
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  nodes.Append(a);
  nodes.Append(a);
  nodes.Append(b);
  IntGraph target(nodes, links, QORVGraphOptions(), true);
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0}, {}));
  QORListPtrQORVGraphMap maps;
  testing::internal::CaptureStdout();
  EXPECT_EQ(target.SeekSubGraph(*pattern, maps, nullptr), S_OK);
  testing::internal::GetCapturedStdout();
  std::vector<std::vector<QORVNode*>> found;
  for (int i = 1; i <= maps.Size(); ++i) {
    found.push_back({maps[i]->GetMappedNodes(1)[1], maps[i]->GetMappedNodes(1)[2]});
    delete maps[i];
  }
  EXPECT_EQ(found, (std::vector<std::vector<QORVNode*>>{{a, b}, {a, b}, {b, a}}));
  QORListPtrQORVNode mended;
  mended.Append(a);
  mended.Append(new graphtest::IntNode(0));
  mended.Append(b);
  EXPECT_EQ(target.ReorderNodes(mended), S_OK);
}

TEST(SubGraphSearch, ResultMapsInsertReorderAndDump) {
  std::unique_ptr<IntGraph> target(MakeGraph({0, 0, 0}, kTriangle));
  std::unique_ptr<IntGraph> pattern(MakeGraph({0, 0, 0}, kTriangle));
  QORListPtrQORVGraphMap maps;
  ASSERT_EQ(target->SeekSubGraph(*pattern, maps, nullptr), S_OK);
  std::unique_ptr<QORVGraphMap> map(maps[1]);
  ASSERT_EQ(map->PairCount(), 3);
  testing::internal::CaptureStdout();
  map->Dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.2.[3] = 1.2.[3]\n");

  QORRawCollint order;
  order.Append(2);
  EXPECT_EQ(map->Reorder(order), E_FAIL);
  order.Append(3);
  order.Append(1);
  EXPECT_EQ(map->Reorder(order), S_OK);
  EXPECT_EQ(map->GetMappedNodes(1)[1], target->Node(3));
  EXPECT_EQ(map->GetMappedNodes(1)[2], target->Node(1));

  map->Insert(1, target->Node(2));
  ASSERT_EQ(map->PairCount(), 4);
  EXPECT_EQ(map->GetMappedNodes(0)[2], map->GetMappedNodes(0)[1]);
  EXPECT_EQ(map->GetMappedNodes(1)[2], target->Node(2));

  // Positions outside the lists stop the process, naming the list template.
  EXPECT_DEATH(map->Insert(5, target->Node(1)), "iPos > 0 && iPos <= _Size");
  order.Append(9);
  EXPECT_DEATH(map->Reorder(order), "iPos > 0 && iPos <= _Size");
  EXPECT_DEATH(target->Node(4), "iPos > 0 && iPos <= _Size.*QORZULPointerPList");
}

// A node placed on the x axis that is in the area when the box holds it, and
// a graph whose root map records its progress.
class PlacedNode : public graphtest::IntNode {
 public:
  GRAPHTEST_HEAP_NEW()
  explicit PlacedNode(double x) : IntNode(0), x(x) {}
  unsigned char IsInSearchArea(const QORMathBox& box) override { return box.IsContaining(QORMathPoint(x, 0, 0), 0); }
  double x;
};

class ProgressMap : public QORVGraphMap {
 public:
  using QORVGraphMap::QORVGraphMap;
  std::vector<double>* steps = nullptr;

 protected:
  void SetProgress(QORZULProgressBar*, double done, double total) override {
    EXPECT_EQ(total, 100.0);
    steps->push_back(done);
  }
};

class ProgressGraph : public QORVGraph {
 public:
  GRAPHTEST_HEAP_NEW()
  ProgressGraph(QORListPtrQORVNode& nodes, QORListPtrQORVLink& links, const QORVGraphOptions& o)
      : QORVGraph(nullptr, o, nodes, links) {}
  std::vector<double> steps;

 protected:
  QORVGraphMap* CreateGraphMap(QORVGraph* pattern) override {
    auto* m = new ProgressMap(GetConfig(), GetOptions(), pattern, this);
    m->steps = &steps;
    return m;
  }
};

TEST(SubGraphSearch, SearchBoxAndProgressReachDerivedClasses) {
  QORListPtrQORVNode nodes;
  QORListPtrQORVLink links;
  for (double x : {0.5, 5.0, 1.05, -0.05}) nodes.Append(new PlacedNode(x));
  QORVGraphOptions options;
  options.SetLocalSearchBoxForInstance(QORMathBox(0, 1, 0, 1, 0, 1));  // grown to -0.1 .. 1.1
  ProgressGraph target(nodes, links, options);
  std::unique_ptr<IntGraph> pattern(MakeGraph({0}, {}));
  QORZULProgressBar bar;
  QORListPtrQORVGraphMap maps;
  testing::internal::CaptureStdout();
  EXPECT_EQ(target.SeekSubGraph(*pattern, maps, &bar), S_OK);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(maps.Size(), 3);  // the node at 5 is outside
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NE(maps[i]->GetMappedNodes(1)[1], target.Node(2));
    delete maps[i];
  }
  // One step per candidate of the root, over all it made.
  ASSERT_EQ(target.steps.size(), 3u);
  EXPECT_DOUBLE_EQ(target.steps[0], 100.0 / 3);
  EXPECT_DOUBLE_EQ(target.steps[1], 200.0 / 3);
  EXPECT_DOUBLE_EQ(target.steps[2], 100.0);
}

// With faces for reuse the target is asked by the positions of the pairs
// whose pattern node the pattern lets be reused.
class FaceGraph : public IntGraph {
 public:
  using IntGraph::IntGraph;
  QORListPtrQORVNode GetNonReusableNodesFromIndex(const QORListPtrQORVNode& nodes,
                                                  QORRawCollint positions) const override {
    for (int i = 1; i <= positions.Size(); ++i) asked.push_back(positions[i]);
    return nodes;
  }
  QORListPtrQORVNode GetNonReusableNodesForPattern(const QORListPtrQORVNode& nodes) const override {
    QORListPtrQORVNode first;
    first.Append(nodes[1]);
    return first;
  }
  mutable std::vector<int> asked;
};

TEST(SubGraphSearch, FacesForReuseAskByPosition) {
  int face = 0;
  QORRawCollPV faces;
  faces.Append(&face);
  QORVGraphOptions options;
  options.SetFacesForReuse(faces);
  const auto build = [&options](int n) {
    QORListPtrQORVNode nodes;
    QORListPtrQORVLink links;
    std::vector<QORVNode*> made;
    for (int i = 0; i < n; ++i) nodes.Append(made.emplace_back(new graphtest::IntNode(0)));
    for (const Edge& e : kTriangle) links.Append(new graphtest::IntLink(made[e.a], made[e.b], 0));
    return std::make_unique<FaceGraph>(nodes, links, options, false);
  };
  auto target = build(3);
  auto pattern = build(3);
  EXPECT_EQ(Seek(*target, *pattern).size(), 1u);
  EXPECT_EQ(target->asked, (std::vector<int>{2, 3}));
}

// ---------------------------------------------------------------- networkx

struct Reference {
  std::vector<int> targetValues, patternValues;
  std::vector<Edge> targetLinks, patternLinks;
  std::vector<Mapping> induced, mono;
};

std::vector<Edge> ReadLinks(std::istringstream& in) {
  int m = 0;
  in >> m;
  std::vector<Edge> links(m);
  for (Edge& e : links) in >> e.a >> e.b >> e.value;
  return links;
}

std::vector<Reference> LoadReference() {
  const std::string command = "python3 " QOR_SOURCE_DIR "/tests/similarity/graph/networkx_reference.py";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  if (pclose(pipe) != 0) return {};
  std::vector<Reference> cases;
  std::istringstream lines(text);
  std::string line;
  std::vector<Mapping>* form = nullptr;
  int pending = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    if (pending > 0) {
      Mapping m(cases.back().patternValues.size());
      for (int& t : m) in >> t;
      form->push_back(m);
      --pending;
      continue;
    }
    std::string word;
    in >> word;
    if (word == "case") {
      cases.emplace_back();
    } else if (word == "target" || word == "pattern") {
      int n = 0;
      in >> n;
      auto& values = word == "target" ? cases.back().targetValues : cases.back().patternValues;
      values.resize(n);
      for (int& v : values) in >> v;
    } else if (word == "target_links") {
      cases.back().targetLinks = ReadLinks(in);
    } else if (word == "pattern_links") {
      cases.back().patternLinks = ReadLinks(in);
    } else if (word == "induced" || word == "mono") {
      form = word == "induced" ? &cases.back().induced : &cases.back().mono;
      in >> pending;
    }
  }
  return cases;
}

bool Disjoint(const Mapping& a, const Mapping& b) {
  for (int x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) return false;
  return true;
}

TEST(SubGraphSearchReference, AgreesWithGraphMatcher) {
  const std::vector<Reference> cases = LoadReference();
  ASSERT_EQ(cases.size(), 60u) << "networkx_reference.py did not run (python3-networkx missing?)";
  int instances = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    const Reference& ref = cases[c];
    // Without the option the search is the induced form (the pattern is
    // always smaller than the target); with it, the monomorphism form.
    for (unsigned char overConstrained : {0, 1}) {
      const std::vector<Mapping>& all = overConstrained ? ref.mono : ref.induced;
      const std::set<Mapping> valid(all.begin(), all.end());
      const QORVGraphOptions options(overConstrained, 0, 0, 0, 0);
      SCOPED_TRACE("case " + std::to_string(c) + (overConstrained ? " mono" : " induced"));
      std::unique_ptr<IntGraph> pattern(MakeGraph(ref.patternValues, ref.patternLinks));

      // Nodes used up by each instance: instances are valid, disjoint, and
      // no valid mapping is left among the unused nodes.
      std::unique_ptr<IntGraph> target(MakeGraph(ref.targetValues, ref.targetLinks, options, false));
      const auto found = Seek(*target, *pattern);
      std::set<int> used;
      for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_TRUE(valid.count(found[i])) << "invalid mapping";
        for (size_t j = 0; j < i; ++j) EXPECT_TRUE(Disjoint(found[i], found[j]));
        used.insert(found[i].begin(), found[i].end());
      }
      for (const Mapping& m : all)
        EXPECT_FALSE(Disjoint(m, Mapping(used.begin(), used.end()))) << "an instance was missed";
      EXPECT_EQ(found.empty(), all.empty());
      instances += static_cast<int>(found.size());

      // Nodes kept usable: one instance per image of the first pattern node
      // that has a partner of its value, each valid and none twice.
      std::unique_ptr<IntGraph> reusable(MakeGraph(ref.targetValues, ref.targetLinks, options, true));
      const auto again = Seek(*reusable, *pattern);
      int first = -1;
      for (size_t p = 0; p < ref.patternValues.size() && first < 0; ++p)
        if (std::count(ref.targetValues.begin(), ref.targetValues.end(), ref.patternValues[p])) first = int(p);
      std::set<int> images;
      for (const Mapping& m : all) images.insert(m[first < 0 ? 0 : first]);
      EXPECT_EQ(again.size(), images.size());
      EXPECT_EQ(std::set<Mapping>(again.begin(), again.end()).size(), again.size());
      for (const Mapping& m : again) EXPECT_TRUE(valid.count(m)) << "invalid mapping";
    }
  }
  EXPECT_GT(instances, 60);  // the table exercises the search
}

}  // namespace
