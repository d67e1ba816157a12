// Scenario of the valued graphs' neighbour queries, whose table or list form
// is chosen by week-versioning switches read once per process.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORVGraph.h"

namespace {

// A null entry counts as tag 0. Sorting makes the output independent of the order in which a query
// fills the list, so different forms of the query can be compared as text.
void PrintTags(const char* what, const QORListPtrQORVNode& nodes) {
  std::vector<unsigned int> tags;
  for (int i = 1; i <= nodes.Size(); ++i) tags.push_back(nodes[i] ? nodes[i]->GetTag() : 0);
  std::sort(tags.begin(), tags.end());
  std::printf("%s", what);
  for (unsigned int t : tags) std::printf(" %u", t);
  std::printf("\n");
}

}  // namespace

// Nodes 1..4; links 1-2 twice, 1-3, 2-3, 3-4: every query, tags sorted.
QOR_HOST_SCENARIO(graph_neighbours) {
  QORVNode n1(nullptr), n2(nullptr), n3(nullptr), n4(nullptr);
  QORVNode* all[4] = {&n1, &n2, &n3, &n4};
  for (unsigned int i = 0; i < 4; ++i) all[i]->SetTag(i + 1);
  // Link b repeats a with its ends swapped, so a query that listed a neighbour once per link would
  // show tag 2 twice for node 1.
  QORVLink a(nullptr, &n1, &n2), b(nullptr, &n2, &n1), c(nullptr, &n1, &n3), d(nullptr, &n2, &n3),
      e(nullptr, &n3, &n4);
  for (QORVNode* n : all) {
    QORListPtrQORVNode out;
    n->GetLinkedNodes(out);
    std::printf("node %u ", n->GetTag());
    PrintTags("linked", out);
    for (QORVNode* m : all) {
      // The list still holds the previous result when it is passed, so the printed tags also show
      // how the query treats earlier contents. The inner loop includes m equal to n.
      n->GetCommonLinkedNodes(*m, out);
      std::printf("node %u with %u ", n->GetTag(), m->GetTag());
      PrintTags("common", out);
      QORListPtrQORVNode probe;
      // The null comes first, so the query meets it before the real node.
      probe.Append(nullptr);
      probe.Append(m);
      std::printf("node %u linked to list of %u: %d\n", n->GetTag(), m->GetTag(), n->IsLinkedTo(probe));
      std::printf("node %u same value as 1-2 towards %u: %d, wrong ends: %d\n", n->GetTag(), m->GetTag(),
                  n->FindSameValueLink(a, &n1, &n2, m), n->FindSameValueLink(a, &n3, &n4, m));
    }
  }
  return 0;
}
