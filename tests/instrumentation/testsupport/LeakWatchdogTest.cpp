// The leak watchdog runs at unload: each case is a child process that keeps
// cells of a class of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "instrumentation/testsupport/QORAllowanceFile.h"

namespace {

using Env = std::map<std::string, std::string>;
using qor::testsupport::FindAllowance;

int32_t Allowance(const std::string& text, const char* test) {
  int32_t allowed = -7;
  return FindAllowance(text.data(), text.size(), test, allowed) ? allowed : -7;
}

TEST(AllowanceFile, FirstPairOfTheSameNameIgnoringCase) {
  struct Case {
    const char* text;
    const char* test;
    int32_t allowed;  // -7: no match
  } cases[] = {
      {"testa 3\nTESTA 5\n", "TestA", 3},
      {"testa 3\nTESTA 5\n", "TestAB", -7},
      {"other 1\r\ntesta\t-2\r\n", "TestA", -2},
      {"a 1 b x testa 4", "TestA", -7},           // a bad count stops the reading
      {"a 1 testa 99999999999", "TestA", -7},     // out of the 32-bit range
      {"a 1 testa 2147483647", "TestA", 2147483647},
      {"testa", "TestA", -7},
      {"testa 4x", "TestA", -7},
      {"", "TestA", -7},
  };
  for (const Case& c : cases) EXPECT_EQ(Allowance(c.text, c.test), c.allowed) << c.text << " / " << c.test;
  const std::string longName = std::string(256, 'n') + " 1 testa 2";
  EXPECT_EQ(Allowance(longName, "TestA"), -7);
  EXPECT_EQ(Allowance(std::string(255, 'n') + " 1 testa 2", "TestA"), 2);
}

struct Driver {
  std::string out = qortest::MakeTempDir("wdout"), in = qortest::MakeTempDir("wdin");
  // These processes keep cells on purpose: a sanitizer build must not fail them for it.
  Env env{{"JQT_LOG_NAME", "TestA"}, {"BWZ_JQT_OUT", out}, {"BWZ_JQT_IN", in},
          {"QORRuntimeView", qortest::InternalMarkerRoot()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  void Allow(const std::string& text) const { std::ofstream(in + "/autorised.QORCX_MEMORY") << text; }
  qortest::HostResult Run(std::vector<std::string> args, Env extra = {}) const {
    qortest::HostOptions o;
    o.env = env;
    for (auto& [k, v] : extra) o.env[k] = v;
    return qortest::RunHost("watchdog_leaks", args, o);
  }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LeakWatchdog, MoreLostObjectsThanAllowedFailWith77) {
  Driver d;
  d.Allow("testa 4\nTESTA 9\n");
  auto balanced = d.Run({"10", "10"});
  EXPECT_EQ(balanced.exitCode, 0) << balanced.out;
  EXPECT_FALSE(Has(balanced.out, "PEV-OBJECT-LEAKS")) << balanced.out;

  auto equal = d.Run({"4"});
  EXPECT_EQ(equal.exitCode, 0) << equal.out;
  EXPECT_TRUE(Has(equal.out, " ***PEV-OBJECT-LEAKS QORTestLeaky nb=4\n")) << equal.out;

  auto more = d.Run({"6", "1"});
  EXPECT_EQ(more.exitCode, 77) << more.out;
  EXPECT_TRUE(Has(more.out, "nb=5\n")) << more.out;
  EXPECT_TRUE(Has(more.out, "AUTORISES=4")) << more.out;
  EXPECT_TRUE(Has(more.out, std::string(95, '*'))) << more.out;
}

TEST(LeakWatchdog, NoAllowanceNeverFails) {
  Driver d;
  auto r = d.Run({"30"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "*** PEV-LEAKED : 30 objects of 1 Class")) << r.out;
  // The reading's own variable, behind the developer gate, allows none.
  auto zero = d.Run({"1"}, {{"QORDevelopmentStage", "1"}, {"Code77Reactivation", ""}});
  EXPECT_EQ(zero.exitCode, 77) << zero.out;
}

TEST(LeakWatchdog, AllowanceFromTheTestSupport) {
  Driver d;
  d.Allow("testa 100\n");
  auto r = d.Run({"5"}, {{"QORTEST_FRAMEWORKS", "QORCX_MEMORY"}, {"QORTEST_HARD", "QORCX_MEMORY.txt=2"}});
  EXPECT_EQ(r.exitCode, 77) << r.out;
  EXPECT_TRUE(Has(r.out, "AUTORISES=2")) << r.out;
}

TEST(LeakWatchdog, ListsLostCellsOfABlockPool) {
  Driver d;
  d.Allow("testa 100\n");
  auto r = d.Run({"20"}, {{"QORCX_MEMORY", "strategy=13"}});
  ASSERT_TRUE(Has(r.out, "strategy=13")) << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
  size_t listed = 0;
  for (size_t at = r.out.find(" QORTestLeaky lost    Tag="); at != std::string::npos;
       at = r.out.find(" QORTestLeaky lost    Tag=", at + 1))
    ++listed;
  EXPECT_EQ(listed, 17u) << r.out;
  EXPECT_TRUE(Has(r.out, " QORTestLeaky .....\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Tag=1019 & 0x")) << r.out;
  // A cell given back is no longer listed.
  auto some = d.Run({"3", "1"}, {{"QORCX_MEMORY", "strategy=13"}});
  EXPECT_FALSE(Has(some.out, "Tag=1000 ")) << some.out;
  EXPECT_TRUE(Has(some.out, "Tag=1002 ")) << some.out;
}

TEST(LeakWatchdog, OutsideTheDriverNothingRuns) {
  Driver d;
  d.Allow("testa 0\n");
  Env e = d.env;
  qortest::HostOptions o;
  e.erase("QORRuntimeView");
  o.env = e;
  auto r = qortest::RunHost("watchdog_leaks", {"5"}, o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(Has(r.out, "PEV")) << r.out;
}

}  // namespace
