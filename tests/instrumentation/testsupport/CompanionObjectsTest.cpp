// The test-support and debug-services objects, with and without their
// companion libraries, in child processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORUnicodeString.h"

namespace {

using Env = std::map<std::string, std::string>;

// An empty program runs the scenario through RunHost. Otherwise the argument vector is built by
// hand: the program's path as argv[0], the scenario next, then args, so a copied host gets its
// scenario as the first argument.
qortest::HostResult Host(const std::string& scenario, Env env, std::vector<std::string> args = {},
                         const std::string& program = "") {
  qortest::HostOptions o;
  o.env = std::move(env);
  if (program.empty()) return qortest::RunHost(scenario, args, o);
  std::vector<std::string> argv{program, scenario};
  argv.insert(argv.end(), args.begin(), args.end());
  return qortest::RunProgram(program, argv, o);
}

// A plain substring test: the part may stand anywhere in the text, so expectations that depend on
// neighbouring lines or on the end of a number carry the newline themselves.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of the host in a directory without the companions.
std::string LonelyHost() {
  // The static local makes the copy once per test process, and later callers share its path. A
  // failed copy is reported by EXPECT_EQ in the test that asked first, and the path is returned
  // all the same.
  static const std::string path = [] {
    std::string dir = qortest::MakeTempDir("lonely");
    std::string to = dir + "/qor_host";
    std::string cmd = "cp '" + qortest::BinDir() + "/qor_host' '" + to + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return to;
  }();
  return path;
}

TEST(TestSupportObject, LoadedUnderTheDriverOrInTheDevelopmentStage) {
  const std::string out = qortest::MakeTempDir("tsout"), in = qortest::MakeTempDir("tsin");
  // These values come back through the companion: the 12 in QORTEST_HARD must reappear as limit=12
  // with hard=0, and the listed framework as fw=1.
  Env driver{{"JQT_LOG_NAME", "T"}, {"BWZ_JQT_OUT", out}, {"BWZ_JQT_IN", in}, {"QORTEST_HARD", "QORCX_MEMORY.txt=12"},
             {"QORTEST_FRAMEWORKS", "Mine"}};
  auto r = Host("testsupport_report", driver);
  EXPECT_TRUE(Has(r.out, "already=0\navailable=1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "hard=0 limit=12 fw=1 version=7 dump=[dump 3] log=companion.log")) << r.out;

  // No driver variables here: the development stage alone must be enough.
  auto dev = Host("testsupport_report", {{"QORDevelopmentStage", "TRUE"}});
  EXPECT_TRUE(Has(dev.out, "available=1")) << dev.out;

  // Outside both the companion is never looked up.
  auto none = Host("testsupport_report", {{"QORTEST_HARD", "QORCX_MEMORY.txt=12"}});
  EXPECT_TRUE(Has(none.out, "already=0\navailable=0\n")) << none.out;
  // QORTEST_HARD is still set, yet the limit is 2147483647 (0x7fffffff) and not 12, which shows
  // that the answer did not come from the companion.
  EXPECT_TRUE(Has(none.out, "hard=1 limit=2147483647 fw=0 version=0 dump=[] log=(null)")) << none.out;

  // Performance-only under the driver: only in the development stage.
  Env perf = driver;
  // Only the log name changes. The driver's directories stay in the copied environment, so the
  // PerfOnly_ prefix alone accounts for available=0, and the one variable added below accounts for
  // the return to 1.
  perf["JQT_LOG_NAME"] = "PerfOnly_T";
  EXPECT_TRUE(Has(Host("testsupport_report", perf).out, "available=0"));
  perf["QORDevelopmentStage"] = "1";
  EXPECT_TRUE(Has(Host("testsupport_report", perf).out, "available=1"));
}

TEST(TestSupportObject, MissingLibraryGivesTheDefaults) {
  // The same development-stage setting gives available=1 when the host runs from its usual
  // directory, so only the missing libraries can explain the difference. Exit code 0 shows that
  // their absence does not end the process.
  auto r = Host("testsupport_report", {{"QORDevelopmentStage", "TRUE"}}, {}, LonelyHost());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "available=0")) << r.out;
  EXPECT_TRUE(Has(r.out, "hard=1 limit=2147483647")) << r.out;
}

TEST(TestSupportObject, MultiRunHandsItsArgumentsToTheObject) {
  auto on = Host("testsupport_report", {{"QORDevelopmentStage", "TRUE"}, {"qorzulmultirun", "1"}});
  EXPECT_TRUE(Has(on.out, "Pop_qorzulmultirun Run1 4")) << on.out;
  // The control run drops only qorzulmultirun, so the line expected above must come from that
  // variable.
  auto off = Host("testsupport_report", {{"QORDevelopmentStage", "TRUE"}});
  EXPECT_FALSE(Has(off.out, "Pop_qorzulmultirun")) << off.out;
}

TEST(TestSupportObject, ForwardersWithoutAnObject) {
  // This test program never installs one.
  size_t limit = 3;
  EXPECT_EQ(QORMathJQT::HardTreatment("x", 1, &limit, 0, 0), 1);
  EXPECT_EQ(limit, 0x7fffffffu);
  double level = 0.0;
  EXPECT_EQ(QORMathJQT::JQTIsAuthorized("x", level, 0, 1), 0);
  EXPECT_EQ(QORZULIsAuthorized::FrameworkWithHardTreatment("x", nullptr, 0), 0);
  std::ostringstream s;
  // Compares addresses: the forwarder must hand back the very stream it was given, so that calls
  // can be chained.
  EXPECT_EQ(&QORMathJQT::DumpMemory(s, 0), &s);
  EXPECT_EQ(QORMathJQT::MayBeHelpFull(), nullptr);
  EXPECT_EQ(QORMathJQT::IsJournalingActivated(1), 0);
  EXPECT_EQ(QORMathJQT::Get_ZULVersionString(1), nullptr);
}

TEST(Scenario, ValidityNumberAndCut) {
  // The number belongs to the whole process and other tests may have moved it, so the checks below
  // use only differences from this starting value.
  const int n = QORMathJQT::GetCurrentScenarioNumber();
  EXPECT_EQ(QORMathJQT::SetScenario(QORUnicodeString("First")), 1);
  size_t len = 0;
  EXPECT_STREQ(QORMathJQT::GetCurrentScenario(&len), "First");
  EXPECT_EQ(len, 5u);
  // An empty name is refused with 0 and also drops the current one: the name becomes null and the
  // length 0. The number stays at n + 1, counted for "First" alone.
  EXPECT_EQ(QORMathJQT::SetScenario(QORUnicodeString("")), 0);
  EXPECT_EQ(QORMathJQT::GetCurrentScenario(&len), nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(QORMathJQT::GetCurrentScenarioNumber(), n + 1);
  // Filled beforehand so that the length check shows GetScenario emptying the string when there is
  // no scenario, instead of leaving the old text in it.
  QORUnicodeString out("stale");
  EXPECT_EQ(QORMathJQT::GetScenario(out), 0);
  EXPECT_EQ(out.GetLengthInByte(), 0);

  // 300 characters are cut to 255, and the cut name still counts as a scenario, which takes the
  // number from n + 1 to n + 2.
  const std::string longName(300, 'a');
  QORMathJQT::SetCurrentScenario(longName.c_str());
  const char* got = QORMathJQT::GetCurrentScenario(&len);
  EXPECT_EQ(len, 255u);
  EXPECT_EQ(std::string(got), std::string(255, 'a'));
  EXPECT_EQ(QORMathJQT::GetCurrentScenarioNumber(), n + 2);
  // Null clears the scenario, which also keeps the long name from staying behind for later tests
  // in this process.
  QORMathJQT::SetCurrentScenario(nullptr);
  EXPECT_EQ(QORMathJQT::GetValidScenarioName(), nullptr);
}

// Base environment that opens the debug services. The extra entries are assigned last, so they
// replace a base value of the same name.
Env DebugEnv(Env extra = {}) {
  Env e{{"QORDevelopmentStage", "TRUE"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  for (auto& [k, v] : extra) e[k] = v;
  return e;
}

TEST(DebugServicesObject, LoadedInTheInternalEnvironmentUnlessRefused) {
  EXPECT_TRUE(Has(Host("debug_report", DebugEnv({{"QORTEST_CHANGE_EXIT", "9"}})).out, "debug=1 change=9 number=3"));
  // The refusal compares the whole value: "NO1" still loads the object, and only the exact "NO"
  // below leaves it out. With no QORTEST_CHANGE_EXIT the reported change stays at 5 either way.
  EXPECT_TRUE(Has(Host("debug_report", DebugEnv({{"QORMathDebug", "NO1"}})).out, "debug=1 change=5"));
  EXPECT_TRUE(Has(Host("debug_report", DebugEnv({{"QORMathDebug", "NO"}})).out, "debug=0 change=5 number=0"));
  // Outside the development stage only with the unofficial variable; never without the marker.
  EXPECT_TRUE(Has(Host("debug_report", {{"QORRuntimeView", qortest::InternalMarkerRoot()}}).out, "debug=0"));
  EXPECT_TRUE(Has(Host("debug_report", {{"QORRuntimeView", qortest::InternalMarkerRoot()},
                                        {"QORUnofficialAndNonOptimized", ""}}).out,
                  "debug=1"));
  EXPECT_TRUE(Has(Host("debug_report", {{"QORDevelopmentStage", "TRUE"}}).out, "debug=0"));
  // The environment is complete here; only the companions are missing from the host's directory.
  EXPECT_TRUE(Has(Host("debug_report", DebugEnv(), {}, LonelyHost()).out, "debug=0"));
}

TEST(DebugServicesObject, FloatingPointControlBehindTheGate) {
  // Both settings reach the mask, and the value stays inside it: 0x10300 & 0x30300 is 0x10300.
  auto open = Host("debug_report", DebugEnv({{"QORZULFPControl", "Precision= 53;Rounding=Chop"}}));
  EXPECT_TRUE(Has(open.out, "fpmask=0x30300 fpvalue=0x10300 public=0x30300")) << open.out;
  // The same setting without the development stage and the marker must leave the mask, the value
  // and the public result at zero.
  auto closed = Host("debug_report", {{"QORZULFPControl", "Precision= 53;Rounding=Chop"}});
  EXPECT_TRUE(Has(closed.out, "fpmask=0 fpvalue=0 public=0")) << closed.out;
}

TEST(DebugServicesObject, CreationRecordsOfTheFollowedAddress) {
  // Any non-zero followed address turns the records on.
  auto r = Host("debug_records", DebugEnv({{"QORCX_NEW_DELETE", "0x1"}}), {"c1", "c2", "d1", "d1", "c3", "c3", "dump"});
  EXPECT_TRUE(Has(r.out, "c1=1\nc2=2\nd1=1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "is deleted twice.\nd1=0\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "c3=1\n")) << r.out;  // the first empty position
  EXPECT_TRUE(Has(r.out, "is allocated again but previous object was not correctly destructed.\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "c3 raised\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "2 objects were allocated without being correctly deleted:")) << r.out;
  EXPECT_TRUE(Has(r.out, "dump=2\n")) << r.out;
  // Without the variable nothing is recorded.
  auto off = Host("debug_records", DebugEnv(), {"c1", "c1"});
  EXPECT_TRUE(Has(off.out, "c1=0\nc1=0\n")) << off.out;
}

}  // namespace
