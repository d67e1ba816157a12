#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

qortest::HostResult Scale(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
  qortest::HostOptions o;
  o.env = std::move(env);
  auto r = qortest::RunHost("debug_scale", args, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r;
}

const std::map<std::string, std::string> kScale100 = {
    {"QORDevelopmentStage", "1"}, {"ZULBigScaleON", "1"}, {"ZULScaleValue", "100"}};

const std::string kMessage = std::string(59, '*') + "\n* QORMathDebugScaleError(): Scale needed and not received *\n" +
                             std::string(59, '*') + "\n";

}  // namespace

TEST(DebugScale, FallbackWithoutPost) {
  EXPECT_EQ(Scale({"read", "read"}).out, "scale=1\nscale=1\n");
  // a non-unit environment scale and no post: reported once per thread
  EXPECT_EQ(Scale({"read", "read"}, kScale100).out, kMessage + "scale=1\nscale=1\n");
}

TEST(DebugScale, PostedScales) {
  EXPECT_EQ(Scale({"post:0xA:10", "read", "unstack:0xA", "read"}).out, "scale=10\nscale=1\n");
  // each post keeps its own value: the outer operator reads its own again
  EXPECT_EQ(Scale({"post:0xA:10", "post:0xB:20", "read", "unstack:0xB", "read", "unstack:0xA", "read"}).out,
            "scale=20\nscale=10\nscale=1\n");
  // unstacking the outer operator removes the inner one's post too
  EXPECT_EQ(Scale({"post:0xA:10", "post:0xB:20", "unstack:0xA", "read", "unstack:0xC", "read"}).out,
            "scale=1\nscale=1\n");
  // a post answers, so nothing is reported even with a non-unit environment scale
  EXPECT_EQ(Scale({"post:0xA:3", "read"}, kScale100).out, "scale=3\n");
}

// A thread that ends with its post still in the mailbox leaves a value that
// stays readable (asan checks that nothing freed is read).
TEST(DebugScale, PostOutlivesItsThread) {
  EXPECT_EQ(Scale({"orphan:7", "read", "unstack:0x99", "read"}).out, "scale=7\nscale=1\n");
}

// Under the driver's scale-check mode "ZULDebugScale" makes the environment
// scale the debug scale; the missing post is still reported once.
TEST(DebugScale, ScaleCheckMode) {
  auto env = kScale100;
  env["BWZ_JQT_OUT"] = qortest::MakeTempDir("scaleout");
  env["BWZ_JQT_IN"] = qortest::MakeTempDir("scalein");
  env["JQT_LOG_NAME"] = "ScaleTest";
  env["ZULXScaleChecks"] = "1";
  auto plain = Scale({"read", "read"}, env);
  EXPECT_EQ(plain.out.find(kMessage), 0u) << plain.out;
  EXPECT_NE(plain.out.find("scale=1\nscale=1\n"), std::string::npos) << plain.out;
  env["ZULDebugScale"] = "";
  auto debug = Scale({"read", "read", "post:0xA:4", "read"}, env);
  EXPECT_EQ(debug.out.find(kMessage), 0u) << debug.out;
  EXPECT_NE(debug.out.find("scale=100\nscale=100\nscale=4\n"), std::string::npos) << debug.out;
  EXPECT_EQ(debug.out.find(kMessage, 1), std::string::npos) << debug.out;
}
