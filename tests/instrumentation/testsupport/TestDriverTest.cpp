// The test driver's environment is read once per process: every case runs in
// a child process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

using Env = std::map<std::string, std::string>;

// The two directories a driver needs, made anew for each object. They must outlive nothing but the
// test, as the children receive only their paths.
struct DriverDirs {
  std::string out, in;
  DriverDirs() : out(qortest::MakeTempDir("jqtout")), in(qortest::MakeTempDir("jqtin")) {}
  // Leaves JQT_LOG_NAME out on purpose of the cases that run without a name; the others pass it in
  // extra, whose entries replace those set here.
  Env Env_(Env extra = {}) const {
    Env e{{"BWZ_JQT_OUT", out}, {"BWZ_JQT_IN", in}};
    for (auto& [k, v] : extra) e[k] = v;
    return e;
  }
};

qortest::HostResult Host(const std::string& scenario, Env env, std::vector<std::string> args = {}) {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost(scenario, args, o);
}

// Searches anywhere in the text, so several expectations end in a blank: "activate=100 " must not
// be met by a longer number.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TestDriver, RecognisedOnlyWithBothDirectories) {
  DriverDirs d;
  auto full = Host("jqt_report", d.Env_({{"JQT_LOG_NAME", "TestA"}}));
  EXPECT_TRUE(Has(full.out, "control=1 under=1 len=5 buf=[TestA] nul=1")) << full.out;
  // The output prefix already ends with the log name and a dot, so the computed file name is that
  // prefix followed by "trace.csv".
  EXPECT_TRUE(Has(full.out, "output=" + d.out + "/TestA. input=" + d.in + " name=TestA perf=0")) << full.out;
  EXPECT_TRUE(Has(full.out, "computed=1:" + d.out + "/TestA.trace.csv")) << full.out;

  // The input directory is once set but empty and once not set at all. Both must count as missing:
  // the log name still gives control=1, but the process is not under the driver and gets no paths.
  for (const char* in : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    Env e{{"JQT_LOG_NAME", "TestA"}, {"BWZ_JQT_OUT", d.out}};
    if (in) e["BWZ_JQT_IN"] = in;
    auto r = Host("jqt_report", e);
    EXPECT_TRUE(Has(r.out, "control=1 under=0")) << r.out;
    EXPECT_TRUE(Has(r.out, "output=(null) input=(null)")) << r.out;
    EXPECT_TRUE(Has(r.out, "computed=0:")) << r.out;
  }
  // An output directory that cannot be written is no driver either.
  auto ro = Host("jqt_report", {{"JQT_LOG_NAME", "TestA"}, {"BWZ_JQT_OUT", d.out + "/missing"}, {"BWZ_JQT_IN", d.in}});
  EXPECT_TRUE(Has(ro.out, "under=0")) << ro.out;
}

TEST(TestDriver, LogNameFromTheProcessIdentifierWhenUnset) {
  DriverDirs d;
  auto r = Host("jqt_report", d.Env_());
  EXPECT_TRUE(Has(r.out, "control=0 under=1")) << r.out;
  // Only the prefix is checked, because the process identifier differs from run to run.
  EXPECT_TRUE(Has(r.out, "name=JQT_")) << r.out;
}

TEST(TestDriver, PerformanceOnlyRunsBehaveAsIfThereWereNoDriver) {
  DriverDirs d;
  // Performance-only is recognised from the log name's prefix or from the word in QORCX_MEMORY.
  // The two differ in control: the prefix takes it away, while the word leaves it at 1.
  struct Case {
    Env env;
    const char* expect;
  } cases[] = {
      {{{"JQT_LOG_NAME", "PerfOnly_T1"}, {"ZULXScaleChecks", "2"}}, "control=0 under=0"},
      {{{"JQT_LOG_NAME", "T1"}, {"QORCX_MEMORY", "mode=1,PerfOnly"}}, "control=1 under=0"},
      // Exactly "PerfOnly_" is not longer than the prefix: a normal run, but no driver control.
      {{{"JQT_LOG_NAME", "PerfOnly_"}}, "control=0 under=1"},
      {{{"JQT_LOG_NAME", "PerfOnly"}}, "control=1 under=1"},
  };
  for (const Case& c : cases) {
    auto r = Host("jqt_report", d.Env_(c.env));
    EXPECT_TRUE(Has(r.out, c.expect)) << r.out;
    // Picks the performance-only rows by their own expectation. The first of them sets
    // ZULXScaleChecks to 2, which gives xscale=5 in a normal run and must give 0 here.
    if (Has(c.expect, "under=0")) {
      EXPECT_TRUE(Has(r.out, "output=(null)")) << r.out;
      EXPECT_TRUE(Has(r.out, "perf=1")) << r.out;
      EXPECT_TRUE(Has(r.out, "activate=0 olk=0 xscale=0")) << r.out;
    }
  }
}

TEST(TestDriver, NameBufferIsCutAndAlwaysTerminated) {
  DriverDirs d;
  // The buffer length includes the terminator. A length of 5 leaves room for "Seve", and 1 for
  // nothing but the terminator. With a scenario the full text is "SevenAB/Sc1", 7 + 1 + 3 = 11
  // characters: a length of 10 keeps nine of them, and 8 cuts just before the slash.
  struct Case {
    const char* bufLen;
    const char* scenario;
    const char* expect;
  } cases[] = {
      {"5", nullptr, "len=4 buf=[Seve] nul=1"},
      {"1", nullptr, "len=0 buf=[] nul=1"},
      {"64", "Sc1", "len=11 buf=[SevenAB/Sc1] nul=1"},
      {"10", "Sc1", "len=9 buf=[SevenAB/S] nul=1"},
      {"8", "Sc1", "len=7 buf=[SevenAB] nul=1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{c.bufLen};
    // Without a scenario the argument is left out altogether, not passed as an empty one.
    if (c.scenario) args.push_back(c.scenario);
    auto r = Host("jqt_report", d.Env_({{"JQT_LOG_NAME", "SevenAB"}}), args);
    EXPECT_TRUE(Has(r.out, c.expect)) << c.bufLen << ": " << r.out;
  }
}

TEST(TestDriver, FrameworkNameFromTheFirstVariableThatHoldsOne) {
  // The name is the directory just before FunctionTests, with either kind of slash. BWZ_JQT_REF is
  // preferred, and SUBJQT_PROGNAME is used only when the first yields no name, as with
  // "xFunctionTests". A one-letter directory is not accepted, but two letters are.
  struct Case {
    Env env;
    const char* expect;
  } cases[] = {
      {{{"BWZ_JQT_REF", "x\\MyFw\\FunctionTests\\In"}}, "fw=MyFw "},
      {{{"BWZ_JQT_REF", "/a/Other/FunctionTests/x"}, {"SUBJQT_PROGNAME", "y/MyFw/FunctionTests"}}, "fw=Other "},
      {{{"BWZ_JQT_REF", "xFunctionTests"}, {"SUBJQT_PROGNAME", "p/Prog/FunctionTests"}}, "fw=Prog "},
      {{{"BWZ_JQT_REF", "ab/FunctionTests"}}, "fw=ab "},
      {{{"BWZ_JQT_REF", "a/FunctionTests"}}, "fw=(null) "},
      {{}, "fw=(null) "},
  };
  for (const Case& c : cases) {
    // The environment is passed without the driver's directories or a log name, so the framework
    // name must be found outside the driver too.
    auto r = Host("jqt_report", c.env);
    EXPECT_TRUE(Has(r.out, c.expect)) << r.out;
  }
}

TEST(TestDriver, XScaleAndActivateModes) {
  DriverDirs d;
  // The first rows set the mode by variable, the later ones through the test support, where
  // QORTEST_AUTH holds the answer and its level. For the activate mode a level of 1.25 becomes
  // 125, but 0.5 gives 0 and -2 gives 100. Naming both activate frameworks gives 200, not the 100
  // of NoDefects alone.
  struct Case {
    Env env;
    const char* expect;
  } cases[] = {
      {{{"ZULXScaleChecks", "2"}}, "xscale=5"},
      {{{"ZULXScaleChecks", "1"}}, "xscale=3"},
      {{{"ZULQORToleranceErrorThrow", ""}}, "xscale=2"},
      {{{"ZULQORToleranceErrorDetect", ""}}, "xscale=1"},
      {{{"ZULActivateChecks", "2"}}, "activate=100 "},
      {{{"ZULActivateChecks", "1"}}, "activate=0 "},
      // The OLK mode needs a test program's main function.
      {{{"ZULOlkChecks", "2"}}, "olk=0 "},
      // From the test support's answers.
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:-2"}}, "xscale=5"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:-1"}}, "xscale=4"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:-100"}}, "xscale=0"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:-300"}}, "xscale=4"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:3"}}, "xscale=0"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_Defects"}, {"QORTEST_AUTH", "2:-216"}}, "xscale=4"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULXScaleChecks_NoDefects"}}, "xscale=5"},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_NoDefects"}}, "activate=100 "},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_Defects"}, {"QORTEST_AUTH", "2:0.5"}}, "activate=0 "},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_Defects"}, {"QORTEST_AUTH", "2:1.25"}}, "activate=125 "},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_Defects"}, {"QORTEST_AUTH", "2:-2"}}, "activate=100 "},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_Defects"}, {"QORTEST_AUTH", "1:0"}}, "activate=500 "},
      {{{"QORTEST_FRAMEWORKS", "EB_ZULActivateChecks_Defects,EB_ZULActivateChecks_NoDefects"}}, "activate=200 "},
  };
  for (const Case& c : cases) {
    Env e = d.Env_(c.env);
    // Set after the row's own variables, so each row runs under the driver with the same name.
    e["JQT_LOG_NAME"] = "T";
    auto r = Host("jqt_report", e);
    EXPECT_TRUE(Has(r.out, c.expect)) << c.expect << ": " << r.out;
  }
}

TEST(TestDriver, WorkspaceLogDirectoriesUnderTheFrameworkRoot) {
  // Directories are made from the top down because mkdir does not create parents. LOGSave is made
  // here but LOG is not, so that the child has to create it.
  std::string root = qortest::MakeTempDir("ws");
  ::mkdir((root + "/MyFw").c_str(), 0755);
  ::mkdir((root + "/MyFw/FunctionTests").c_str(), 0755);
  ::mkdir((root + "/MyFw/FunctionTests/Out").c_str(), 0755);
  ::mkdir((root + "/LOGSave").c_str(), 0755);
  // The output path is root/MyFw/FunctionTests/Out. Cutting it before the framework name MyFw
  // leaves root, under which both log directories are expected.
  Env e{{"JQT_LOG_NAME", "T"},
        {"BWZ_JQT_OUT", root + "/MyFw/FunctionTests/Out"},
        {"BWZ_JQT_IN", root},
        {"BWZ_JQT_REF", root + "/MyFw/FunctionTests/Ref"},
        {"OutilsCXR", "1"}};
  auto r = Host("jqt_report", e);
  // The root is the output prefix up to the framework name.
  EXPECT_TRUE(Has(r.out, "workspace=" + root + "/LOG/ save=" + root + "/LOGSave/")) << r.out;
  // Only the result of stat matters: 0 proves that the child created LOG.
  struct stat st{};
  EXPECT_EQ(::stat((root + "/LOG").c_str(), &st), 0) << r.out;
  // LOG exists by now, so a null workspace can come only from the removed variable.
  e.erase("OutilsCXR");
  auto off = Host("jqt_report", e);
  EXPECT_TRUE(Has(off.out, "workspace=(null)")) << off.out;
}

// Harness exits need a test program's main, the internal environment and the
// driver's control.
TEST(HarnessExit, EndsTheProcessOnlyUnderItsConditions) {
  DriverDirs d;
  const std::string marker = qortest::InternalMarkerRoot();
  // Meets every condition. The cases below copy it and take away or add one thing at a time, so
  // each exit code of 0 has a single cause.
  Env all = d.Env_({{"JQT_LOG_NAME", "T"}, {"QORRuntimeView", marker}});
  // The first argument is the exit code and the second makes the child act as a test program's
  // main. Without "main" the same code must not end the process.
  auto r = Host("jqt_exit", all, {"5", "main"});
  EXPECT_EQ(r.exitCode, 5) << r.out;
  EXPECT_TRUE(Has(r.out, "<** QORZULExitForJQT ( 5 )\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "<** put a breakpoint under Debugger in global function \"qorzulthrow\"\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "<* QORMathJQTZUL::_ExitForJQT 5\n")) << r.out;

  EXPECT_EQ(Host("jqt_exit", all, {"0", "main"}).exitCode, 0);
  EXPECT_EQ(Host("jqt_exit", all, {"5"}).exitCode, 0);  // outside main
  Env noMarker = all;
  noMarker.erase("QORRuntimeView");
  EXPECT_EQ(Host("jqt_exit", noMarker, {"5", "main"}).exitCode, 0);
  Env noDriver = all;
  noDriver.erase("JQT_LOG_NAME");
  EXPECT_EQ(Host("jqt_exit", noDriver, {"5", "main"}).exitCode, 0);
  Env off = all;
  // All conditions hold here, but this setting switches the exits off.
  off["QORCX_MEMORY"] = "noexits";
  EXPECT_EQ(Host("jqt_exit", off, {"5", "main"}).exitCode, 0);
  // Memory-session mode 3 stands for the driver's control.
  Env mode3 = noDriver;
  // Built on the environment without a log name, so only the mode can supply the control. The
  // notice is printed, yet the process goes on to end with 0.
  mode3["QORCX_MEMORY"] = "mode=3";
  auto m = Host("jqt_exit", mode3, {"5", "main"});
  EXPECT_EQ(m.exitCode, 0);
  EXPECT_TRUE(Has(m.out, "<** QORZULExitForJQT ( 5 )")) << m.out;  // announced, not under the driver
}

TEST(HarnessExit, FinalExitPrintsBothNoticesForCode66) {
  DriverDirs d;
  Env all = d.Env_({{"JQT_LOG_NAME", "T"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}});
  auto r = Host("jqt_final_exit", all, {"66"});
  EXPECT_EQ(r.exitCode, 66) << r.out;
  EXPECT_TRUE(Has(r.out, "<* QORMathJQTZUL::_FinalExit 66\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "(specific exit restricted to Windows OS due to unstable exit) 66\n")) << r.out;
  // Same environment with another code: the exit still happens, but the second notice belongs to
  // 66 alone.
  auto plain = Host("jqt_final_exit", all, {"12"});
  EXPECT_EQ(plain.exitCode, 12);
  EXPECT_FALSE(Has(plain.out, "specific exit")) << plain.out;
  // A code the exit status cannot hold must not read as success.
  EXPECT_EQ(Host("jqt_final_exit", all, {"256"}).exitCode, 255);
}

TEST(StreamPosition, ReadOnceAtLoadWithoutTheGate) {
  // Neither the development stage nor the marker is set, so the variable must work by itself.
  auto r = Host("stream_position", {{"QORMathStream", "95"}});
  EXPECT_TRUE(Has(r.out, "position=95\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "QORMathStream on position 95 with qormathstream breakpoint")) << r.out;
  // With the variable unset the position is -1 and no breakpoint notice is printed.
  auto unset = Host("stream_position", {});
  EXPECT_TRUE(Has(unset.out, "position=-1\n")) << unset.out;
  EXPECT_FALSE(Has(unset.out, "breakpoint")) << unset.out;
}

}  // namespace
