#include <gtest/gtest.h>

#include "HostRunner.h"

// The child-process host is what every once-per-process test stands on:
// its exit code and its environment must be exactly what the test set.
TEST(HostRunner, PassesExitCodeAndOnlyTheGivenEnvironment) {
  auto r = qortest::RunHost("exit_with", {"42"});
  EXPECT_EQ(r.exitCode, 42);
  EXPECT_EQ(r.signal, 0);

  qortest::HostOptions o;
  o.env["QOR_HOST_PROBE"] = "x";
  r = qortest::RunProgram("/usr/bin/env", {"env"}, o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("QOR_HOST_PROBE=x"), std::string::npos);
  EXPECT_EQ(r.out.find("HOME="), std::string::npos);
}

TEST(HostRunner, UnknownScenarioIsReported) {
  auto r = qortest::RunHost("no_such_scenario");
  EXPECT_EQ(r.exitCode, 125);
  EXPECT_NE(r.err.find("unknown scenario"), std::string::npos);
}
