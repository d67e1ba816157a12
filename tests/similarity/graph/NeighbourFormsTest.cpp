// The neighbour queries give the same answers from the neighbour table (the
// default) and from the link list (week-versioning switches off).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

std::string Queries(const std::map<std::string, std::string>& env) {
  qortest::HostOptions o;
  o.env = env;
  const qortest::HostResult r = qortest::RunHost("graph_neighbours", {}, o);
  // A failed run is recorded with its error text, but the output is still returned and compared.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

TEST(ValuedGraphNeighbourForms, TableAndListFormsAgree) {
  const std::string table = Queries({});
  EXPECT_NE(table.find("node 1 linked 2 3\n"), std::string::npos) << table;
  EXPECT_NE(table.find("node 1 with 2 common 3\n"), std::string::npos);
  // -2147418113 is 0x8000FFFF (E_UNEXPECTED) printed as a signed number.
  EXPECT_NE(table.find("node 1 same value as 1-2 towards 2: 0, wrong ends: -2147418113\n"), std::string::npos);
  EXPECT_NE(table.find("node 1 same value as 1-2 towards 4: 1, wrong ends: 1\n"), std::string::npos);
  std::map<std::string, std::string> env = {{"QORDevelopmentStage", "1"},
                                            {"QORRuntimeView", qortest::InternalMarkerRoot()},
                                            {"QORWeekVersioning_Check", "1"}};
  // Each query has its own switch, and "0" selects the link list for it.
  for (const char* name : {"IsLinkedTo", "GetLinkedNodes", "GetCommonLinkedNodes", "FindSameValueLink"})
    env[std::string("QORWeekVersioning_GRV_W42_") + name] = "0";
  // The whole text must match, so the order in which neighbours are listed counts too.
  EXPECT_EQ(Queries(env), table);
}

}  // namespace
