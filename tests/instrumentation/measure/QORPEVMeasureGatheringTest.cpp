// The level stack, the gathering and the indicator step, in child processes
// whose options turn the measurement on.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

qortest::HostResult Levels(const std::string& options, std::vector<std::string> steps) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", options}};
  return qortest::RunHost("measure_levels", steps, o);
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

TEST(MeasureGathering, PairsAndDepths) {
  struct Case {
    const char* options;
    std::vector<std::string> steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"trace", {"S", "S", "E", "E"}, {"depth=0 events=4 count0=1", " -> QORPEVMeasure::TraceStackLevel(  Depth=2 Op=1 #"}},
      {"trace", {"D"}, {"depth=0 events=1 count0=1"}},
      {"trace", {"pop-empty"}, {"null error", "depth=0"}},
      // An end with a node of its own: the pairing holds, its level 0 resyncs.
      {"trace", {"S", "S", "X"}, {"<** QORPEVMeasure::Gathering( RATTRAP STACK LEVEL : 1-> 0", "depth=0"}},
      {"trace=0", {"deep"}, {"<** QORPEVMeasure::Gathering( INVALID STACK LEVEL : 512", "depth=512"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + std::string(" ") + c.steps[0]);
    auto r = Levels(c.options, c.steps);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& e : c.expected) EXPECT_TRUE(Has(r.out, e)) << "missing " << e << " in\n" << r.out.substr(0, 4000);
  }
}

TEST(MeasureGathering, TypeFilterPlaysBackTheMatchingLevel) {
  auto r = Levels("type=T", {"S", "N", "E", "M", "E"});
  EXPECT_TRUE(Has(r.out, "working B")) << r.out;
  const auto start = r.out.find("extracting 1"), end = r.out.find("extracting -1");
  ASSERT_NE(start, std::string::npos) << r.out;
  ASSERT_NE(end, std::string::npos) << r.out;
  EXPECT_LT(start, end);
  // The level of type U at the same index plays nothing back.
  EXPECT_EQ(r.out.find("extracting", end + 1), std::string::npos) << r.out;
}

TEST(MeasureGathering, NoGatheringSwitch) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "trace"}, {"QORPEVMeasure_NoGathering", "0"}};
  auto r = qortest::RunHost("measure_levels", {"S", "D"}, o);
  EXPECT_TRUE(Has(r.out, "depth=0 events=0")) << r.out;
  EXPECT_FALSE(Has(r.out, "TraceStackLevel")) << r.out;
}

TEST(MeasureGathering, IndicatorSelection) {
  // The outermost level stays open so that its records are still pending.
  auto r = Levels("depth=Type,domain=Feat", {"S", "F", "E", "S", "E"});
  EXPECT_TRUE(Has(r.out, "pending=1")) << r.out;
  EXPECT_TRUE(Has(r.out, "record Feat/B depth=1")) << r.out;
  // Outermost only for Feat: the nested Feat level is not measured.
  r = Levels("depth=Type,domitf=Feat", {"F", "F", "E"});
  EXPECT_TRUE(Has(r.out, "pending=0")) << r.out;
  r = Levels("depth=Type,domain=Feat", {"F", "F", "E"});
  EXPECT_TRUE(Has(r.out, "pending=1")) << r.out;
  // Root: only the outermost level and commands.
  r = Levels("depth=Root", {"S", "K", "E", "S", "E"});
  EXPECT_TRUE(Has(r.out, "pending=1")) << r.out;
  EXPECT_TRUE(Has(r.out, "record B/B")) << r.out;
  // Without a depth item nothing is measured.
  r = Levels("trace=0", {"S", "F", "E"});
  EXPECT_TRUE(Has(r.out, "pending=0")) << r.out;
  // The end of the outermost level folds the pending records.
  r = Levels("depth=Type", {"S", "S", "E", "E"});
  EXPECT_TRUE(Has(r.out, "pending=0")) << r.out;
}

struct Record {
  std::string name;
  double incl = 0, excl = 0;
};

std::vector<Record> Records(const std::string& out) {
  std::vector<Record> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("record ", 0) != 0) continue;
    Record r;
    r.name = line.substr(7, line.find(' ', 7) - 7);
    std::sscanf(line.c_str() + line.find("incl="), "incl=%lf excl=%lf", &r.incl, &r.excl);
    v.push_back(r);
  }
  return v;
}

TEST(MeasureGathering, ExclusiveTimeLeavesOutMeasuredChildren) {
  auto r = Levels("depth=Type", {"S", "S", "S", "E", "S", "E", "E", "S"});
  const auto recs = Records(r.out);
  ASSERT_EQ(recs.size(), 3u) << r.out;
  const Record& parent = recs[2];
  EXPECT_EQ(parent.name, "Other/B");
  const double rest = parent.incl - recs[0].incl - recs[1].incl;
  EXPECT_NEAR(parent.excl, rest > 0 ? rest : 0.0, 1e-12) << r.out;
}

TEST(MeasureGathering, ErrorsAndObjectsCountAtTheirLevel) {
  // The same error logged twice counts once at the level.
  auto r = Levels("depth=Type,gmerrors", {"S", "K", "err", "E"});
  EXPECT_TRUE(Has(r.out, "record B/B depth=1 errors=1")) << r.out;
  EXPECT_TRUE(Has(r.out, "line ,,GetMsgCatalog,NulDeterminant,QORMathInputError,1,")) << r.out;
  EXPECT_TRUE(Has(r.out, ",@QORZULErrors,")) << r.out;
  r = Levels("criteria=MEM", {"obj"});
  EXPECT_TRUE(Has(r.out, "created=1 outside=1")) << r.out;
  r = Levels("depth=Type,criteria=MEM", {"S", "S", "obj", "E"});
  EXPECT_TRUE(Has(r.out, "created=1 outside=0")) << r.out;
  EXPECT_TRUE(Has(r.out, "record Other/B depth=1 errors=0 created=1")) << r.out;
}

}  // namespace
