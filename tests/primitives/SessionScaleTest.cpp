/*
 * Checks how the session scale is chosen among a caller's value, the environment and a settings
 * file. Most cases launch the host program primitives_session_scale and compare its whole output
 * line: the scale, the state (0 unresolved, 1 caller, 2 environment, 3 setting) and the big-scale
 * flag. Resolve runs the host, With extends a copied environment, and FromSetting writes a
 * settings file before it calls Resolve. The last test calls the library in the test process
 * itself, so it needs a scale that nothing there has resolved before.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORZULSessionScale.h"

namespace {

using Env = std::map<std::string, std::string>;

// A non-zero exit is recorded together with both output streams but does not stop the test, so the
// caller's comparison still runs.
std::string Resolve(const Env& env, const std::vector<std::string>& args = {}) {
  const auto r = qortest::RunHost("primitives_session_scale", args, {env, ""});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  return r.out;
}

const Env kBig = {{"QORDevelopmentStage", "1"}, {"ZULBigScaleON", "1"}};

// Takes the map by value, so the shared kBig stays as it is; a key already present is overwritten.
Env With(Env e, const std::string& k, const std::string& v) {
  e[k] = v;
  return e;
}

TEST(SessionScale, FromEachSource) {
  EXPECT_EQ(Resolve({}), "scale=1 state=0 big=0\n");  // nothing: 1.0, retried later
  // A caller's value of an allowed category.
  EXPECT_EQ(Resolve({}, {"caller", "100.00000000001"}), "scale=100 state=1 big=0\n");
  // 1e-4 belongs to the ExtraSmall category, which needs ActivateExtraSmallScales. A refusal
  // leaves state 0, so the 1.0 shown is a fallback and not a resolved scale.
  EXPECT_EQ(Resolve({}, {"caller", "1e-4"}), "scale=1 state=0 big=0\n");
  EXPECT_EQ(Resolve({{"ActivateExtraSmallScales", "1"}}, {"caller", "1e-4"}), "scale=0.0001 state=1 big=0\n");
  EXPECT_EQ(Resolve({}, {"caller", "1000"}), "scale=1 state=0 big=0\n");  // category 0 refused
  // The environment value, in big-scale mode only.
  EXPECT_EQ(Resolve({{"ZULScaleValue", "ScaleL"}}), "scale=1 state=0 big=0\n");
  EXPECT_EQ(Resolve(With(kBig, "ZULScaleValue", "ScaleL")), "scale=100 state=2 big=1\n");
  EXPECT_EQ(Resolve(With(kBig, "ZULScaleValue", "2.5")), "scale=2.5 state=2 big=1\n");
  // ScaleNotSet supplies no scale, so the caller's 0.01 is taken with state 1; ScaleL in its place
  // would win over the caller with state 2.
  EXPECT_EQ(Resolve(With(kBig, "ZULScaleValue", "ScaleNotSet"), {"caller", "0.01"}), "scale=0.01 state=1 big=1\n");
  EXPECT_EQ(Resolve(kBig, {"caller", "1000"}), "scale=1000 state=1 big=1\n");
  // Small-scale mode: always 1.0 from the environment.
  EXPECT_EQ(Resolve({{"QORDevelopmentStage", "1"}, {"QORZULSmallScale", "1"}, {"ZULScaleValue", "ScaleL"}}),
            "scale=1 state=2 big=0\n");
}

// The "GeometricScale" attribute of the repository "GeometricModeler".
std::string FromSetting(const std::string& text, Env env = {}) {
  const std::string dir = qortest::MakeTempDir("session-scale");
  // Empty text writes no file, which is the missing-repository case. A repository without the
  // attribute needs some text, such as a comment line, and resolves to 1.0 with state 3.
  if (!text.empty()) {
    FILE* f = std::fopen((dir + "/GeometricModeler.settings").c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  env["QORSettingsDirectory"] = dir;
  return Resolve(env);
}

TEST(SessionScale, FromTheSetting) {
  EXPECT_EQ(FromSetting("GeometricScale = 100.00000000001\n"), "scale=100 state=3 big=0\n");
  EXPECT_EQ(FromSetting("# no scale here\n"), "scale=1 state=3 big=0\n");  // absent attribute: 1.0
  EXPECT_EQ(FromSetting(""), "scale=1 state=0 big=0\n");                     // no repository: retried
  EXPECT_EQ(FromSetting("GeometricScale = 1000\n"), "scale=1 state=0 big=0\n");  // category 0 refused
  EXPECT_EQ(FromSetting("GeometricScale = 1000\n", kBig), "scale=1000 state=3 big=1\n");
  // Only the first eight characters are compared, which leaves state and big open. The trailing
  // space keeps scale=10 or scale=1.5 from matching.
  for (const char* bad : {"0", "-100", "1e400"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FromSetting(std::string("GeometricScale = ") + bad + "\n", kBig).substr(0, 8), "scale=1 ");
  }
  // The environment wins over the setting.
  EXPECT_EQ(FromSetting("GeometricScale = 0.01\n", With(kBig, "ZULScaleValue", "ScaleXL")), "scale=10000 state=2 big=1\n");
}

TEST(SessionScale, BadScalesFromOutsideAreRefused) {
  // 1e400 overflows a double and 2.5x has text after a valid number; both must be refused whole,
  // not read as infinity or 2.5.
  for (const char* bad : {"inf", "-inf", "nan", "0", "-3", "1e400", "abc", "2.5x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Resolve(With(kBig, "ZULScaleValue", bad)), "scale=1 state=0 big=1\n");
  }
  for (const char* bad : {"inf", "nan", "0", "-100"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Resolve(kBig, {"caller", bad}), "scale=1 state=0 big=1\n");
  }
}

TEST(SessionScale, RiskyReset) {
  // The second output line shows the reset refused for stale and accepted for current, after which
  // a new resolution takes 0.01 with state 1.
  EXPECT_EQ(Resolve({}, {"caller", "100", "reset"}), "scale=100 state=1 big=0\nstale=0 current=1 again=0.01 state=1\n");
  // A scale from the environment is never forgotten.
  EXPECT_EQ(Resolve(With(kBig, "ZULScaleValue", "ScaleL"), {"caller", "100", "reset"}),
            "scale=100 state=2 big=1\nstale=0 current=0 again=100 state=2\n");
}

TEST(SessionScale, CategoriesAllowedByDefault) {
  EXPECT_EQ(IsQORZULScaleCategoryAllowed(ScaleCategory_Normal), 2);
  EXPECT_EQ(IsQORZULScaleCategoryAllowed(ScaleCategory_Small), 2);
  EXPECT_EQ(IsQORZULScaleCategoryAllowed(ScaleCategory_NotSet), 0);
  EXPECT_EQ(IsQORZULScaleCategoryAllowed(ScaleCategory_Nano), 0);
  EXPECT_EQ(IsZULBigScaleOn_Activated(), 0);
  EXPECT_EQ(QORZULSessionScale::CompareScale(100.0, ScaleCategory_Large), 1);
  EXPECT_EQ(QORZULSessionScale::CompareScale(3.0, ScaleCategory_Large), 0);
  // Unresolved: 1.0 and a standard session, until something resolves it.
  EXPECT_EQ(QORZULSessionScale::GetSessionScale(), 1.0);
  EXPECT_EQ(QORZULSessionScale::IsStandardScaleSession(), 1);
  // The reset returns 0 before SetTryAutoScaleOnFirstData and 1 after it, even with the arbitrary
  // count 12345, so these three calls must keep their order.
  EXPECT_EQ(QORZULSessionScale::RiskyResetSessionScale(QORZULSessionScale::GetCallCount()), 0);
  QORZULSessionScale::SetTryAutoScaleOnFirstData();
  EXPECT_EQ(QORZULSessionScale::RiskyResetSessionScale(12345), 1);  // still unresolved
}

}  // namespace
