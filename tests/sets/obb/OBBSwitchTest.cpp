/*
 * Runs host programs in a chosen environment and compares what they print. Gate supplies the two
 * variables that let the other switches take effect; each test adds its own switches on top and
 * runs again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"

namespace {

std::map<std::string, std::string> Gate() {
  return {{"QORDevelopmentStage", "1"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}};
}

TEST(MathOBBSwitches, TraceModesPrintTheConstructionAndTheQueries) {
  auto env = Gate();
  EXPECT_EQ(qortest::RunHost("obb_trace", {}, {env, ""}).out, "");
  env["QOROBBBase_StreamMode"] = "1";
  // Limits 0..2, 0..4 and 0..6 give centre (1, 2, 3) and the same half extents, hence the volume 8
  // * 1 * 2 * 3 = 48.
  EXPECT_EQ(qortest::RunHost("obb_trace", {}, {env, ""}).out,
            "ctor QORMathOBBBase(double [6]) , 0, 2, 0, 4, 0, 6\n"
            " , _Dir , 1, 0, 0\n , , 0, 1, 0\n , , 0, 0, 1\n , _Center , 1, 2, 3\n , _Diag , 1, 2, 3\n"
            "QORMathOBBBase::Volume() , 48\n");
  env["QOROBBBase_StreamMode"] = "2";
  const std::string out = qortest::RunHost("obb_trace", {}, {env, ""}).out;
  EXPECT_NE(out.find(" corner 0 :( x=0, y=0, z=0 )\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" corner 7 :( x=2, y=4, z=6 )\n"), std::string::npos) << out;
  // Closed gate: the switch keeps its default.
  env.erase("QORDevelopmentStage");
  env.erase("QORRuntimeView");
  // The stream mode is still 2 here, so the silence comes from the closed gate alone.
  EXPECT_EQ(qortest::RunHost("obb_trace", {}, {env, ""}).out, "");
}

TEST(MathOBBSwitches, OrderingSwitches) {
  auto env = Gate();
  EXPECT_EQ(qortest::RunHost("obb_fit", {}, {env, ""}).out, "U=(1,0,0)\nV=(0,0,1)\nW=(0,-1,0)\n");
  env["QOROBBBase_OrderEigenValue2OFF"] = "1";
  EXPECT_EQ(qortest::RunHost("obb_fit", {}, {env, ""}).out, "U=(0,1,0)\nV=(0,0,1)\nW=(1,0,0)\n");
  // Set on top of the first switch, this one changes nothing: the same axes are expected.
  env["QOROBBBase_OrderEigenValueOFF"] = "1";
  EXPECT_EQ(qortest::RunHost("obb_fit", {}, {env, ""}).out, "U=(0,1,0)\nV=(0,0,1)\nW=(1,0,0)\n");
}

}  // namespace
