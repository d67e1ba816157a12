// Activation and options of the measurement, decided once per process: each
// case runs in a child process with its own environment.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

qortest::HostResult RunOptions(std::map<std::string, std::string> env, std::vector<std::string> args = {}) {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost("measure_options", args, o);
}

// Plain substring search: "w0=0x10" would also be found in "w0=0x1000001c", so texts such as
// "w0=0x10 " carry a closing blank to pin the whole number.
bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

// One run of the host: all texts in expected must appear in its output and none of those in
// absent.
struct Case {
  const char* name;
  std::map<std::string, std::string> env;
  std::vector<std::string> expected;
  std::vector<std::string> absent;
};

TEST(MeasureActivation, DecisionAndOptionsTable) {
  // Start of the message for an item that is refused; the item follows in quotes, then an equals
  // sign and its value.
  const std::string bad = "<* QORPEVMeasure::InitByDecodeOptions(BadLine) ";
  // The pcs value is in MiB and the threshold in bytes: 100 gives 100 * 1048576 = 104857600, and
  // pcs without a value gives 52428800, which is 50 MiB. In the node filter, naming
  // Boot.GeoFactory shuts out the rest of Boot, Update alone admits its whole domain except the
  // excluded Feat, and a domain that is not named, such as Other, stays enabled.
  const std::vector<Case> cases = {
      {"unset", {}, {"object=0", "history=0"}, {}},
      {"NULL", {{"QORPEVMeasure", "NULL"}}, {"object=0"}, {}},
      // Activation also turns the object-model history on.
      {"NULLX", {{"QORPEVMeasure", "NULLX"}}, {"object=1 active=1", bad + "\"NULLX\"=", "history=1"}, {}},
      {"parallel", {{"QORPEVMeasure", "trace"}, {"QORZULParallelComputing", "1"}}, {"object=0"}, {}},
      {"parallel-2", {{"QORPEVMeasure", "trace"}, {"QORZULParallelComputing", "2"}}, {"w0=0x10 "}, {}},
      {"criteria",
       {{"QORPEVMeasure", "criteria=CPU|MEM,pcs=100,zzz=1,cxx=1,factory,tag=7"}},
       // CPU and MEM, object statistics (MEM), indicators (criteria bits).
       {"w0=0x480000c", "threshold=104857600", "factory=-1", "tag=7", bad + "\"cxx\"=1", "w2=0x208"},
       {"zzz"}},
      {"criteria-no-value", {{"QORPEVMeasure", "criteria"}}, {bad + "\"criteria\"="}, {}},
      {"pcs-default", {{"QORPEVMeasure", "pcs"}}, {"threshold=52428800"}, {}},
      // 5000 MiB, where a 32-bit product would wrap.
      {"pcs-large", {{"QORPEVMeasure", "pcs=5000"}}, {"threshold=5242880000"}, {}},
      {"include",
       {{"QORPEVMeasure", "include=Boot.GeoFactory+Update+Boot.Part,exclude=Update.Feat"}},
       {"include Boot:[GeoFactory][Part]", "include Update:1", "exclude Update:[Feat]", "w2=0x40200"},
       {}},
      {"node filter",
       {{"QORPEVMeasure", "include=Boot.GeoFactory+Update,exclude=Update.Feat"}},
       {"enable Boot.GeoFactory=1 Boot.Part=0 Update.Feat=0 Update.Part=1 Other.X=1"},
       {}},
      {"no node filter", {{"QORPEVMeasure", "trace=0"}}, {"Boot.Part=1 Update.Feat=1"}, {}},
      {"filters", {{"QORPEVMeasure", "name=N,type=T,Option=alpha|beta||"}}, {"extract=T", "option beta"}, {}},
      {"flags", {{"QORPEVMeasure", "cache=0,cachebrep,leaks,History=1,featype"}},
       // cachebrep -> cache -> History -> follow-up; featype -> featatclose.
       {"w1=0x68830000", "leaks=1"}, {}},
      {"depth", {{"QORPEVMeasure", "depth=Name,domitf=Feat+GM,domain=Unknown"}}, {"w0=0x34008", "w1=0x6", "w2=0x2200"}, {}},
      {"case", {{"QORPEVMeasure", "TRACE,Criteria=DISK"}}, {"w0=0x1000001c"}, {}},
      {"excluded-os", {{"QORPEVMeasure", "excludeos=Linux64+Win,trace"}, {"TsdrvOS_Runtime", "Linux64"}},
       {"object=1 active=0"}, {}},
      {"not-excluded-os", {{"QORPEVMeasure", "excludeos=Win,trace"}, {"TsdrvOS_Runtime", "Linux64"}},
       {"object=1 active=1"}, {}},
  };
  for (const Case& c : cases) {
    // Adds the row's name to failure messages, which otherwise would all point to the same loop
    // lines.
    SCOPED_TRACE(c.name);
    auto r = RunOptions(c.env);
    // A failure here leaves the whole test, so the rows after it do not run.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& e : c.expected) EXPECT_TRUE(Has(r.out, e)) << "missing " << e << " in\n" << r.out;
    for (const auto& e : c.absent) EXPECT_FALSE(Has(r.out, e)) << e << " in\n" << r.out;
  }
}

TEST(MeasureActivation, OptionsFromAFile) {
  const std::string dir = qortest::MakeTempDir("measure-file");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // child starts. Only the first line counts as options: pcs=2 becomes 2 * 1048576 = 2097152, and
  // later=1 is not read.
  std::ofstream(dir + "/opts.txt") << "pcs=2,trace\nlater=1\n";
  auto r = RunOptions({{"QORPEVMeasure", "FILE=" + dir + "/opts.txt"}});
  EXPECT_TRUE(Has(r.out, "w0=0x10 ")) << r.out;
  EXPECT_TRUE(Has(r.out, "threshold=2097152")) << r.out;
  EXPECT_FALSE(Has(r.out, "later")) << r.out;
  // A file that cannot be opened leaves the text itself as the options.
  r = RunOptions({{"QORPEVMeasure", "FILE=" + dir + "/missing.txt"}});
  EXPECT_TRUE(Has(r.out, "BadLine) \"FILE\"=")) << r.out;
}

TEST(MeasureActivation, HomeMustExistOrBeMade) {
  const std::string dir = qortest::MakeTempDir("measure-home");
  // Only the last part of the path is missing here, and the option is accepted. With missing
  // parents, as in the next run, it is reported as a bad line and sets no bit.
  auto r = RunOptions({{"QORPEVMeasure", "Home=" + dir + "/made"}});
  EXPECT_TRUE(Has(r.out, "w0=0x41")) << r.out;
  r = RunOptions({{"QORPEVMeasure", "Home=" + dir + "/no/such/dir"}});
  EXPECT_TRUE(Has(r.out, "BadLine) \"Home\"=")) << r.out;
  EXPECT_TRUE(Has(r.out, "w0=0 ")) << r.out;
}

// The harness options file of a runtime-view root.
class HarnessFile : public ::testing::Test {
 protected:
  // Builds a new runtime-view root for each call, writes the line into its options file and starts
  // the host on it. The text is written as given, without a newline, so a caller can test an
  // unterminated line; a QORRuntimeView entry in env is overwritten.
  qortest::HostResult RunWith(const std::string& line, std::map<std::string, std::string> env = {}) {
    const std::string root = qortest::MakeTempDir("measure-rtv");
    const std::string dir = root + "/code/QORPEVMeasure";
    std::string cmd = "mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The name needs exactly 40 underscores between its two dots.
    std::ofstream(dir + "/QORPEVMeasure." + std::string(40, '_') + ".txt") << line;
    env["QORRuntimeView"] = root;
    return RunOptions(env);
  }
};

TEST_F(HarnessFile, LineCutAtItsFirstBlank) {
  auto r = RunWith("pcs, trace\n");
  // The comma before the blank is kept as part of the line; trace lies behind the blank and is
  // lost, so its bit 0x10 is missing from w0.
  EXPECT_TRUE(Has(r.out, "harness=pcs,")) << r.out;
  EXPECT_TRUE(Has(r.out, "w0=0x8008")) << r.out;  // Root depth, indicators; no trace
  EXPECT_TRUE(Has(r.out, "w2=0x208")) << r.out;
}

TEST_F(HarnessFile, ShortNullAndUnterminatedLines) {
  // Three characters without a newline are still a full line and turn the measurement on.
  auto r = RunWith("abc");
  EXPECT_TRUE(Has(r.out, "harness=abc")) << r.out;
  EXPECT_TRUE(Has(r.out, "object=1 active=1")) << r.out;
  // In the file a line that begins with NULL counts as no line at all, unlike the variable, where
  // NULLX still activates.
  r = RunWith("NULLpcs\n");
  EXPECT_TRUE(Has(r.out, "harness=(null)")) << r.out;
  EXPECT_TRUE(Has(r.out, "object=0")) << r.out;
  // The variable at NULL wins over a harness line.
  r = RunWith("pcs\n", {{"QORPEVMeasure", "NULL"}});
  EXPECT_TRUE(Has(r.out, "object=0")) << r.out;
}

TEST(MeasureActivation, InactivateIsForTheRestOfTheProcess) {
  // The variable turns the measurement on at first; the step passed to the host then switches it
  // off, and the report shows no object.
  auto r = RunOptions({{"QORPEVMeasure", "trace"}}, {"inactivate"});
  EXPECT_TRUE(Has(r.out, "object=0")) << r.out;
  // The begin flag alone keeps nothing on.
  r = RunOptions({}, {"begin"});
  EXPECT_TRUE(Has(r.out, "object=0")) << r.out;
}

}  // namespace
