/*
 * Runs the obb2d_fit host three times against whole output lines: with the development stage set,
 * the switch changes the first axis from (1,0) to (0,1) and the half lengths from (2,1) to (1,2).
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

TEST(MathOBB2DSwitch, OlderChoiceOfTheFirstAxis) {
  std::map<std::string, std::string> env = {{"QORDevelopmentStage", "1"},
                                            {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  const std::string larger = "rc=0 U=(1,0) V=(0,-1) D=(2,1)\n";
  EXPECT_EQ(qortest::RunHost("obb2d_fit", {}, {env, ""}).out, larger);
  env["ZUL_OBB2D_StabilizedDirection_OFF"] = "1";
  EXPECT_EQ(qortest::RunHost("obb2d_fit", {}, {env, ""}).out, "rc=0 U=(0,1) V=(1,0) D=(1,2)\n");
  // Closed gate: the switch is not read.
  env.erase("QORDevelopmentStage");
  EXPECT_EQ(qortest::RunHost("obb2d_fit", {}, {env, ""}).out, larger);
}

}  // namespace
