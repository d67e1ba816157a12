#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

struct Cells {
  std::string a, b, c;
};

qortest::HostResult Trace(std::map<std::string, std::string> extra, const std::string& name) {
  qortest::HostOptions o;
  o.env = {{"QORDevelopmentStage", "1"},
           {"QORRuntimeView", qortest::InternalMarkerRoot()},
           {"QORZULemoryPoolTrace", "1"}};
  for (auto& [k, v] : extra) o.env[k] = v;
  return qortest::RunHost("pool_trace", {name}, o);
}

Cells CellsOf(const std::string& out) {
  const size_t at = out.find("cells ");
  Cells c;
  if (at == std::string::npos) return c;
  std::istringstream in(out.substr(at + 6));
  in >> c.a >> c.b >> c.c;
  return c;
}

std::string Line(const std::string& verb, const std::string& name, const std::string& cell) {
  const int pad = name.size() >= 30 ? 1 : 31 - (int)name.size();
  return verb + " " + name + std::string(pad, ' ') + " @" + cell;
}

// With a filter: the selected class is traced and tracked; a released cell
// leaves a hole the next one fills; the cells never released are listed.
TEST(PoolTrace, FilterTracksAndTheFinalDumpListsTheRemaining) {
  auto r = Trace({{"QORZULemoryPoolTraceFilter", "TraceProbe"}}, "QORTraceProbe");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Cells c = CellsOf(r.out);
  ASSERT_FALSE(c.c.empty()) << r.out;
  EXPECT_NE(r.out.find(Line("qorzulnew", "QORTraceProbe", c.a) + "    1  \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Line("qorzulnew", "QORTraceProbe", c.b) + "    2  \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Line("qorzuldel", "QORTraceProbe", c.a) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Line("qorzulnew", "QORTraceProbe", c.c) + "    3  \n"), std::string::npos) << r.out;
  // Other classes are neither traced nor tracked.
  EXPECT_EQ(r.out.find("QORZULNewMetaBloc"), std::string::npos);
  const std::string dump =
      " -----------------------------\nqorzlunew - final dump JQT end -NbRemaining = 2"
      " (use conditional breakpoint in QORZULNewClassArrayFullTrackerBreakPoint())\n"
      "qorzlunew remaining Num 3 @" + c.c + " Tag #0\n"
      "qorzlunew remaining Num 2 @" + c.b + " Tag #0\n";
  EXPECT_NE(r.out.find(dump), std::string::npos) << r.out;
}

// Without a filter every allocation and release is printed, nothing tracked.
TEST(PoolTrace, NoFilterTracesEverythingAndDumpsNothing) {
  const std::string longName = "QORTraceProbeWithAVeryLongClassName";
  auto r = Trace({}, longName);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Cells c = CellsOf(r.out);
  EXPECT_NE(r.out.find(Line("qorzulnew", longName, c.a)), std::string::npos) << r.out;
  // A name of 30 characters or more is followed by a single space.
  EXPECT_NE(r.out.find("qorzulnew " + longName + "  @" + c.a), std::string::npos);
  EXPECT_NE(r.out.find(Line("qorzuldel", longName, c.a) + "\n"), std::string::npos);
  EXPECT_EQ(r.out.find("final dump"), std::string::npos);
}

// Closed gate: the switch is not read and nothing is traced.
TEST(PoolTrace, OffWithoutTheDeveloperGate) {
  qortest::HostOptions o;
  o.env = {{"QORZULemoryPoolTrace", "1"}, {"QORZULemoryPoolTraceFilter", "TraceProbe"}};
  auto r = qortest::RunHost("pool_trace", {"QORTraceProbe"}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("qorzulnew"), std::string::npos) << r.out;
}

}  // namespace
