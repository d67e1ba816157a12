// The leak watchdog runs at unload: each case is a child process that keeps
// cells of a class of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "instrumentation/testsupport/QORAllowanceFile.h"

namespace {

using Env = std::map<std::string, std::string>;
using qor::testsupport::FindAllowance;

// Gives the allowance found for the test, or -7 when there is none, whatever FindAllowance may
// have left in the variable. A table row must therefore not use -7 as a real allowance.
int32_t Allowance(const std::string& text, const char* test) {
  int32_t allowed = -7;
  return FindAllowance(text.data(), text.size(), test, allowed) ? allowed : -7;
}

// The text is read as pairs of name and count, separated by blanks, tabs or line ends of either
// kind. Names must match over their whole length, so "testa" does not serve TestAB, and a count
// must be a complete number, so "4x" is refused.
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
  // A name of 256 characters stops the reading before the pair for testa is reached. With 255
  // characters the reading goes on and finds 2.
  const std::string longName = std::string(256, 'n') + " 1 testa 2";
  EXPECT_EQ(Allowance(longName, "TestA"), -7);
  EXPECT_EQ(Allowance(std::string(255, 'n') + " 1 testa 2", "TestA"), 2);
}

// The initializer of env reads out and in, so both must stay declared before it. JQT_LOG_NAME is
// the name under which the allowance file is searched.
struct Driver {
  std::string out = qortest::MakeTempDir("wdout"), in = qortest::MakeTempDir("wdin");
  // These processes keep cells on purpose: a sanitizer build must not fail them for it.
  Env env{{"JQT_LOG_NAME", "TestA"}, {"BWZ_JQT_OUT", out}, {"BWZ_JQT_IN", in},
          {"QORRuntimeView", qortest::InternalMarkerRoot()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  // The temporary stream is closed at the end of the statement, so the file is complete before a
  // child starts. A second call replaces the earlier text.
  void Allow(const std::string& text) const { std::ofstream(in + "/autorised.QORCX_MEMORY") << text; }
  // The first argument is the number of cells made, the second the number given back. Extra
  // variables go into a copy of env and do not carry over to the next run.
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
  // The second pair would allow 9. The run that loses 5 must still fail, which proves that the
  // first pair, 4, is the one in force.
  d.Allow("testa 4\nTESTA 9\n");
  auto balanced = d.Run({"10", "10"});
  EXPECT_EQ(balanced.exitCode, 0) << balanced.out;
  EXPECT_FALSE(Has(balanced.out, "PEV-OBJECT-LEAKS")) << balanced.out;

  // Four lost against four allowed: the limit itself still passes, though the leak is printed.
  auto equal = d.Run({"4"});
  EXPECT_EQ(equal.exitCode, 0) << equal.out;
  EXPECT_TRUE(Has(equal.out, " ***PEV-OBJECT-LEAKS QORTestLeaky nb=4\n")) << equal.out;

  // 6 made and 1 given back leaves 5, one above the allowance.
  auto more = d.Run({"6", "1"});
  EXPECT_EQ(more.exitCode, 77) << more.out;
  EXPECT_TRUE(Has(more.out, "nb=5\n")) << more.out;
  EXPECT_TRUE(Has(more.out, "AUTORISES=4")) << more.out;
  EXPECT_TRUE(Has(more.out, std::string(95, '*'))) << more.out;
}

TEST(LeakWatchdog, NoAllowanceNeverFails) {
  Driver d;
  // No allowance file is written, so even 30 lost objects are only reported.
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
  // The file would allow 100, so a failure with 5 lost is possible only if the count of 2 from the
  // test support takes precedence.
  auto r = d.Run({"5"}, {{"QORTEST_FRAMEWORKS", "QORCX_MEMORY"}, {"QORTEST_HARD", "QORCX_MEMORY.txt=2"}});
  EXPECT_EQ(r.exitCode, 77) << r.out;
  EXPECT_TRUE(Has(r.out, "AUTORISES=2")) << r.out;
}

TEST(LeakWatchdog, ListsLostCellsOfABlockPool) {
  Driver d;
  d.Allow("testa 100\n");
  auto r = d.Run({"20"}, {{"QORCX_MEMORY", "strategy=13"}});
  // Stops the test if the strategy was not taken up, since the listing checked below depends on
  // it.
  ASSERT_TRUE(Has(r.out, "strategy=13")) << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Counts the listed cells by searching on from one character past the previous hit. Of the 20
  // lost cells 17 are listed, and a line of dots stands for the rest.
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

// Empty lines are kept, which the check of the blank line after the advice relies on. A final
// newline adds no extra line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every text the watchdog prints for a failed run, as the harness reads it:
// the help frame of each code, the totals, the advice and the reason line.
TEST(LeakWatchdog, TextsOfEveryFailureCode) {
  struct Case {
    // Cells made, cells given back and, in the last three cases, the failure code the child is to
    // end with. Each case loses five objects. An allowance of 100 keeps the leak from causing the
    // failure in those three, while 4 makes it the cause in the first.
    std::vector<std::string> args;
    const char* allowance;
    int code;
    const char* firstLine;  // the frame's first inner line
    size_t lines;           // frame lines included
    std::vector<std::pair<size_t, size_t>> widths;  // (line, width) of the lines not 95 wide
    const char* reason;
  } cases[] = {
      {{"6", "1"}, "testa 4\n", 77,
       "* The leak watchdog found more lost objects than this test is allowed (memory regression).    *", 27, {},
       "<** RC=77 (memory leak regression found by the PEV watchdog)"},
      {{"5", "0", "84"}, "testa 100\n", 84,
       "* Test scenario failed with 84 as returned Value, (Lacking a QORGeoFactory Close).            *", 22,
       {{20, 93}}, "<** RC=84 Remaining Opened QORGeoFactory (lacking LifeCycleObject->remove() ?)"},
      {{"5", "0", "85"}, "testa 100\n", 85,
       "* Test scenario failed with 85 as returned Value.(Lacking at least One QORGeoFactory Release).*", 11, {},
       "<** RC=85 Remaining alived QORGeoFactory (Too many AddRef for Release ?)"},
      {{"5", "0", "86"}, "testa 100\n", 86,
       "* Test scenario failed with 86 as returned Value.(Lacking at least QORZULJournalList deletion).*", 12,
       {{1, 96}}, "<** RC=86 Remaining Opened QORZULJournalList (delete QORZULJournalList ?)"},
  };
  // Lines are compared whole, so the row of 94 stars that closes the advice for code 77 is not
  // taken for a frame.
  const std::string frame(95, '*');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Driver d;
    d.Allow(c.allowance);
    const auto r = d.Run(c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.out;
    const std::vector<std::string> out = Lines(r.out);

    auto at = std::find(out.begin(), out.end(), frame);
    // Must hold before at + 1 is used below, which would otherwise step past the end of the lines.
    ASSERT_NE(at, out.end()) << r.out;
    const auto end = std::find(at + 1, out.end(), frame);
    ASSERT_NE(end, out.end()) << r.out;
    // Both frame lines are included, so index 0 is the opening frame and the indices in widths
    // count from there.
    const std::vector<std::string> help(at, end + 1);
    EXPECT_EQ(help.size(), c.lines) << r.out;
    ASSERT_GE(help.size(), 3u);
    EXPECT_EQ(help[1], c.firstLine);
    for (size_t i = 1; i + 1 < help.size(); ++i) {
      size_t width = 95;
      for (auto [line, w] : c.widths)
        if (line == i) width = w;
      EXPECT_EQ(help[i].size(), width) << i << ": " << help[i];
      EXPECT_TRUE(help[i].front() == '*' && help[i].back() == '*') << i << ": " << help[i];
    }

    // The count is fixed at 5 because each case loses exactly that many (6 - 1 or 5 - 0). Sizes
    // and the process totals vary, so any digits will do there.
    const std::regex leaked(R"(\*\*\* PEV-LEAKED : 5 objects of 1 Class leave \d+ Mb \d+ Kb \d+ bytes)");
    const std::regex memsta(R"(\.\.\. PEV-MEMSTA : \d+ Class used, \d+ objects born, \d+ KBytes cumulated)");
    auto totals = std::find_if(out.begin(), out.end(), [&](const std::string& l) { return std::regex_match(l, leaked); });
    ASSERT_NE(totals, out.end()) << r.out;
    // Guarantees that totals[1] to totals[5] exist.
    ASSERT_GE(out.end() - totals, 6);
    EXPECT_TRUE(std::regex_match(totals[1], memsta)) << totals[1];
    EXPECT_EQ(totals[2], "*** For debugging purpose, before JQT replay, you may define the following environnement");
    EXPECT_EQ(totals[3], "    set QORDevelopmentStage=TRUE");
    EXPECT_EQ(totals[4], "    set QORCX_MEMORY=follow");
    EXPECT_EQ(totals[5], "");
    EXPECT_NE(std::find(out.begin(), out.end(), c.reason), out.end()) << r.out;
    if (c.code == 77) {
      auto line = std::find(out.begin(), out.end(), "*** PEV watchdog: memory regression, 5 objects lost  AUTORISES=4");
      // Also covers a line that was not found: the distance from the end is then 0, less than 4.
      ASSERT_GE(out.end() - line, 4) << r.out;
      EXPECT_EQ(line[1], "*  current usage of PEV Objects accessible in file : ");
      EXPECT_EQ(line[2], "*    " + d.out + "/TestA.QORCX_MEMORY");
      EXPECT_EQ(line[3], std::string(94, '*'));
    }
  }
}

TEST(LeakWatchdog, OutsideTheDriverNothingRuns) {
  Driver d;
  // With an allowance of 0, five lost objects would give 77 if the watchdog ran, so exit code 0
  // means something here.
  d.Allow("testa 0\n");
  Env e = d.env;
  qortest::HostOptions o;
  // Driver::Run can add or replace variables but not remove one, so this case edits a copy and
  // calls RunHost directly.
  e.erase("QORRuntimeView");
  o.env = e;
  auto r = qortest::RunHost("watchdog_leaks", {"5"}, o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(Has(r.out, "PEV")) << r.out;
}

}  // namespace
