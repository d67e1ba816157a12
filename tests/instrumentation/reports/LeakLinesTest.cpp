// The leak watchdog's lines in the main report: they follow the report
// written by the end of process, in its "@GMLeaks" section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

// Runs the watchdog_leaks host with the test driver's variables set, then reads the main report
// back from the output directory and checks that the leak section comes after the main one. A
// second run with equal arguments must leave that section out.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LeakLines, LostClassesFollowTheMainReport) {
  const std::string root = qortest::MakeTempDir("leaks");
  const std::string in = root + "/FwA/FunctionTests/in", out = root + "/out";
  // Parents come before children, because mkdir creates one level per call.
  for (const std::string& d : {root + "/FwA", root + "/FwA/FunctionTests", in, out}) ::mkdir(d.c_str(), 0755);
  qortest::HostOptions o;
  o.env = {{"JQT_LOG_NAME", "TestA"},
           {"BWZ_JQT_OUT", out},
           {"BWZ_JQT_IN", in},
           {"QORRuntimeView", qortest::InternalMarkerRoot()},
           {"ASAN_OPTIONS", "detect_leaks=0"},
           {"QORPEVMeasure", "trace=0"},
           {"QORPEVMeasureGlobalEnable", "1"}};
  // Arguments 5 and 2 give 3 lost objects, in the output and in the LOST row.
  auto r = qortest::RunHost("watchdog_leaks", {"5", "2"}, o);
  EXPECT_TRUE(Has(r.out, " ***PEV-OBJECT-LEAKS QORTestLeaky nb=3")) << r.out;
  const std::string report = qortest::ReadFile(out + "/TestA.QORPEVMeasure.csv");
  // A missing leak section gives npos, the largest size_t, which would pass the order check; hence
  // the two asserts before it.
  const size_t main = report.find("@ElucidationTags,\n"), leaks = report.find("@GMLeaks,ErrorName,#,Scenario,Message,\n");
  ASSERT_NE(main, std::string::npos) << report;
  ASSERT_NE(leaks, std::string::npos) << report;
  EXPECT_LT(main, leaks);
  EXPECT_TRUE(Has(report.substr(leaks), "\n,# LOST,QORTestLeaky,3,@GMLeaks,\n")) << report;
  // Without leaks there is no section.
  r = qortest::RunHost("watchdog_leaks", {"5", "5"}, o);
  // Same environment, same path: the section written by the first run must be gone.
  EXPECT_FALSE(Has(qortest::ReadFile(out + "/TestA.QORPEVMeasure.csv"), "@GMLeaks")) << r.out;
}

}  // namespace
