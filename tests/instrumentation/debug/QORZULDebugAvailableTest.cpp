#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

std::string GateIn(std::map<std::string, std::string> env) {
  env.emplace("QOR_TEST_SWITCH", "5");
  env.emplace("QOR_TEST_LONG", "99999999999");
  env.emplace("QOR_TEST_REAL", "  2.5x");
  qortest::HostOptions o;
  o.env = std::move(env);
  auto r = qortest::RunHost("gate_report", {}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

}  // namespace

// The development stage opens on a first character of T, t or 1 only; without
// the internal marker the gate stays closed and every switch keeps its
// default, but the light mode may still be set.
TEST(DeveloperGate, DevelopmentStageWithoutTheMarker) {
  struct Case {
    const char* value;
    int stage;
  } cases[] = {{"TRUE", 1}, {"true", 1}, {"1x", 1}, {"yes", 0}, {"0", 0}, {"", 0}};
  for (const Case& c : cases) {
    std::string out = GateIn({{"QORDevelopmentStage", c.value}, {"QORExtrapolationFixed", "0"},
                              {"QORExtrapolationFixedLevel1", "1"}, {"LIGHT_ZUL_MODE", "4"}});
    EXPECT_NE(out.find("stage=" + std::to_string(c.stage) + " gate=0 searched=0 internal=0"), std::string::npos)
        << c.value << ": " << out;
    EXPECT_NE(out.find("int=0 fixed=1 level1=0 light=0\n"), std::string::npos) << c.value << ": " << out;
    EXPECT_NE(out.find(c.stage ? "setlight=3\n" : "setlight=0\n"), std::string::npos) << c.value << ": " << out;
  }
}

TEST(DeveloperGate, TestDriverControl) {
  struct Case {
    const char* log;
    int jqt;
  } cases[] = {{"PerfOnly_Case", 0}, {"PerfOnly", 1}, {"JQT_42", 1}};
  for (const Case& c : cases) {
    std::string out = GateIn({{"JQT_LOG_NAME", c.log}});
    EXPECT_NE(out.find("jqt=" + std::to_string(c.jqt) + "\n"), std::string::npos) << c.log << ": " << out;
    // decided once for the process
    EXPECT_NE(out.find("again fixed=1 jqt=" + std::to_string(c.jqt) + "\n"), std::string::npos) << out;
  }
  EXPECT_NE(GateIn({}).find("jqt=0\n"), std::string::npos);
}

// Both inputs are needed: the marker alone is found by the internal test but
// the gate, outside the development stage, does not even search for it.
TEST(DeveloperGate, OpensOnlyWithStageAndMarker) {
  struct Case {
    bool stage, marker;
    const char* line;
  } cases[] = {
      {false, false, "stage=0 gate=0 searched=0 internal=0"},
      {true, false, "stage=1 gate=0 searched=0 internal=0"},
      {false, true, "stage=0 gate=0 searched=0 internal=1"},
      {true, true, "stage=1 gate=1 searched=1 internal=1"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> env = {{"QORExtrapolationFixedLevel1", "1"}, {"LIGHT_ZUL_MODE", "4"}};
    if (c.stage) env["QORDevelopmentStage"] = "1";
    if (c.marker) env["QORRuntimeView"] = qortest::InternalMarkerRoot();
    std::string out = GateIn(env);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    bool open = c.stage && c.marker;
    EXPECT_NE(out.find(open ? "int=5 fixed=1 level1=1 light=4\n" : "int=0 fixed=1 level1=0 light=0\n"),
              std::string::npos)
        << out;
  }
}

// With the gate open a switch takes its value once, converted like atoi.
TEST(DeveloperGate, OpenGateReadsSwitchesOnce) {
  for (const char* value : {"0", "abc"}) {
    std::string out =
        GateIn({{"QORDevelopmentStage", "t"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}, {"QORExtrapolationFixed", value}});
    EXPECT_NE(out.find("fixed=0 "), std::string::npos) << value << ": " << out;
    EXPECT_NE(out.find("again fixed=0 "), std::string::npos) << value << ": " << out;
  }
}

// The gated getters read nothing with the gate closed; open, they convert as
// the runtime library does (a 32-bit long is clamped).
TEST(DeveloperGate, TypedGetters) {
  EXPECT_NE(GateIn({}).find("long=0 float=0 double=0 string=(null)\n"), std::string::npos);
  std::string out = GateIn({{"QORDevelopmentStage", "1"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}});
  EXPECT_NE(out.find("long=2147483647 float=2.5 double=2.5 string=5\n"), std::string::npos) << out;
}
