/*
 * Checks how a week flag is resolved from its default and from environment variables. The naming
 * test calls the library directly; the others pass an environment map and a list of requests to
 * the week_versioning host through Ask, then read the flag= lines and warnings from its captured
 * output. A separate run per case matters because an answer, once given, is kept for the rest of
 * that run.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "instrumentation/trace/QORTraceText.h"

namespace {

// emplace does not overwrite, so a test that sets one of these two variables itself keeps its own
// value.
std::map<std::string, std::string> Internal(std::map<std::string, std::string> env) {
  env.emplace("QORDevelopmentStage", "1");
  env.emplace("QORRuntimeView", qortest::InternalMarkerRoot());
  return env;
}

qortest::HostResult Ask(const std::map<std::string, std::string>& env, const std::vector<std::string>& args) {
  qortest::HostOptions o;
  o.env = env;
  auto r = qortest::RunHost("week_versioning", args, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r;
}

// The search resumes one character after the start of each match, so overlapping matches count
// too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(WeekVersioning, VariableNames) {
  using qor::trace::WeekVariableName;
  // The week is padded to two digits, a null last argument adds no suffix, and blank, colon and
  // dash each become an underscore.
  EXPECT_EQ(WeekVariableName("T", 5, nullptr), "QORWeekVersioning_T_W05");
  EXPECT_EQ(WeekVariableName("T", 12, nullptr), "QORWeekVersioning_T_W12");
  EXPECT_EQ(WeekVariableName("T", 5, "a b:c-d"), "QORWeekVersioning_T_W05_a_b_c_d");
  EXPECT_EQ(WeekVariableName("XYZ", 48, "n"), "QORWeekVersioning_XYZ_W48_n");
  // Caller text of any length stays inside the 256-byte name.
  std::string longTag(1000, 'x');
  std::string n = WeekVariableName(longTag.c_str(), 30, longTag.c_str());
  // 255 characters plus the closing zero fill the 256 bytes. The checks cover the length and the
  // start, not which part is cut.
  EXPECT_EQ(n.size(), 255u);
  EXPECT_EQ(n.rfind("QORWeekVersioning_xxx", 0), 0u);
}

// Outside the internal environment (or with the check switch off) every flag
// is its default, whatever the variables say, and nothing is printed.
TEST(WeekVersioning, DefaultsOutsideTheInternalEnvironment) {
  std::map<std::string, std::string> vars = {{"QORWeekVersioning_Check", "1"}, {"QORWeekVersioning_T_W05", "1"}};
  std::map<std::string, std::string> noCheck = Internal({{"QORWeekVersioning_T_W05", "1"}});
  std::map<std::string, std::string> checkZero = Internal({{"QORWeekVersioning_Check", "0"}, {"QORWeekVersioning_T_W05", "1"}});
  for (const auto& env : {vars, noCheck, checkZero}) {
    // A request takes four arguments: tag, week, suffix ("-" for none) and default. Asking with
    // default 0 and then 1 shows that the answer follows the default.
    auto r = Ask(env, {"T", "5", "-", "0", "T", "5", "-", "1"});
    // The comparison is exact, so a stray warning would fail it as well.
    EXPECT_EQ(r.out, "flag=0\nflag=1\n");
  }
}

TEST(WeekVersioning, VariableForcesTheFlag) {
  // The rows fit two separate rules: the flag is 1 for the value 1, while the warning appears for
  // a non-zero value. So "2" gives flag 0 with a warning, and "abc" gives 0 without one. A default
  // of 1 on an unset variable warns too.
  struct Case {
    const char* value;  // null: unset
    const char* dflt;
    int flag;
    bool warning;
  } cases[] = {
      {"1", "0", 1, true},   {"2", "0", 0, true},   {"abc", "0", 0, false}, {"0", "1", 0, false},
      {nullptr, "1", 1, true}, {nullptr, "0", 0, false}, {" 1", "0", 1, true}, {"99999999999", "0", 0, true},
  };
  for (const Case& c : cases) {
    auto env = Internal({{"QORWeekVersioning_Check", "1"}});
    if (c.value) env["QORWeekVersioning_T_W05_a_b_c_d"] = c.value;
    auto r = Ask(env, {"T", "5", "a b:c-d", c.dflt, "T", "5", "a b:c-d", c.dflt});
    std::string f = "flag=" + std::to_string(c.flag) + "\n";
    EXPECT_EQ(Count(r.out, f), 2u) << (c.value ? c.value : "(unset)") << ": " << r.out;
    // the warning once per variable, always with "=1"
    EXPECT_EQ(Count(r.out, "\n  WARNING  - QORWeekVersioning_T_W05_a_b_c_d=1\n"), c.warning ? 1u : 0u)
        << (c.value ? c.value : "(unset)") << ": " << r.out;
  }
}

TEST(WeekVersioning, FirstAnswerIsKept) {
  auto env = Internal({{"QORWeekVersioning_Check", "1"}, {"QORWeekVersioning_G_W20", "1"}});
  // W20 is answered 1, then set to 0, and still answers 1. W21 is set before its first request, so
  // it reads the new value: three times flag=1 in all.
  auto r = Ask(env, {"G", "20", "-", "0", "set:QORWeekVersioning_G_W20=0", "set:QORWeekVersioning_G_W21=1", "G", "20",
                     "-", "0", "G", "21", "-", "0"});
  EXPECT_EQ(Count(r.out, "flag=1\n"), 3u) << r.out;
}

// The week switch is reduced to 0 or 1; a request of that week is false.
TEST(WeekVersioning, WeekSwitch) {
  // The switch value 7 counts as 1, so the week 1 request is false although both its variable and
  // its default say 1. Week 0 still follows its variable.
  auto env = Internal({{"QORWeekVersioning_Check", "1"}, {"QORWeekVersioning_Week", "7"},
                       {"QORWeekVersioning_T_W01", "1"}, {"QORWeekVersioning_T_W00", "1"}});
  auto r = Ask(env, {"T", "1", "-", "1", "T", "0", "-", "0"});
  EXPECT_EQ(r.out.substr(0, 7), "flag=0\n") << r.out;
  EXPECT_NE(r.out.find("flag=1\n"), std::string::npos) << r.out;
}
