/*
 * Checks the thresholds a tolerance derives from its scale, the shared default and per-category
 * instances, and the guards around them. The first tests use local QORTolerance objects and the
 * shared instances of the test process. The later ones launch host programs, because a failed
 * check ends the process and the check level depends on environment variables given at launch.
 * There the printed text is evidence as much as the exit code or signal, since it shows how far
 * the host came.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORZULSessionScale.h"

namespace {

// Runs six categories through the thresholds. Lengths grow with the scale s, and the square and
// root variants are computed from the scaled length: for Large, s = 100 gives a resolution of 0.1,
// a squared one of 0.01 and a large one of 10.
TEST(Tolerance, ThresholdsPerCategory) {
  const struct {
    QORZULScaleCategory c;
    double s;
  } cases[] = {
      {ScaleCategory_ExtraSmall, 0.0001}, {ScaleCategory_Small, 0.01},       {ScaleCategory_Normal, 1.0},
      {ScaleCategory_Large, 100.0},       {ScaleCategory_ExtraLarge, 10000.0}, {ScaleCategory_Nano, 1e-6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.c);
    QORTolerance t;
    t.SetScaleCategory(k.c);
    const double s = k.s;
    // EXPECT_EQ compares doubles exactly, so the expected side must keep its grouping of products:
    // (s * 0.001) * 100 and s * 0.1 may differ in the last bit.
    EXPECT_EQ(t.GetScale(), s);
    EXPECT_EQ(t.GetScaleCategory(), k.c);
    EXPECT_EQ(t.GetSquareScale(), s * s);
    EXPECT_EQ(t.GetSqrtScale(), std::sqrt(s));
    EXPECT_EQ(t.EpsgForLengthTest(), 1e-12 * s);
    EXPECT_EQ(t.EpsilonForLengthTest(), 1e-15 * s);
    EXPECT_EQ(t.EpsgForSquareLengthTest(), (1e-12 * s) * (1e-12 * s));
    EXPECT_EQ(t.EpsilonForSqrtLengthTest(), std::sqrt(1e-15 * s));
    EXPECT_EQ(t.LargeEpsgForLengthTest(), s * 1e-6);
    EXPECT_EQ(t.ModelSize(), s * 1e6);
    EXPECT_EQ(t.ModelInfinite(), (s * 1e6) * 10);
    EXPECT_EQ(t.ResolutionForLengthTest(), s * 0.001);
    // This resolution runs against the scale: 1e-6 at scale 100, but 0.01 at scale 0.01.
    EXPECT_EQ(t.GetResolution(QORTolerance::InverseScaledResolution), 0.0001 / s);
    EXPECT_EQ(t.ResolutionForSquareLengthTest(), (s * 0.001) * (s * 0.001));
    EXPECT_EQ(t.LargeResolutionForLengthTest(), (s * 0.001) * 100);
    EXPECT_EQ(t.LargeResolutionForSqrtLengthTest(), std::sqrt((s * 0.001) * 100));
    EXPECT_EQ(t.GetRange(), ScaleRange_ModelSize1e6);
    // Scale-free values do not move with the scale.
    EXPECT_EQ(t.EpsgForRelativeTest(), 1e-12);
    EXPECT_EQ(t.SquareEpsilonForRelativeTest(), 1e-15 * 1e-15);
    EXPECT_EQ(t.SqrtEpsgForRelativeTest(), std::sqrt(1e-12));
    EXPECT_EQ(t.EpsgForSquareAngleTest(), 1e-24);
    EXPECT_EQ(t.LargeEpsgForAngleTest(), 1e-6);
    EXPECT_EQ(t.ResolutionForAngleTest(), 0.0087266463);
    EXPECT_EQ(t.GetResolution(QORTolerance::ResolutionForAngle), 0.0087266463);
    EXPECT_EQ(t.LargeResolutionForAngleTest(), 0.04);
    EXPECT_EQ(t.Infinite(), 1e38);
    // The value carries float rounding; compared with the double 1e-14 it would fail, because the
    // two types round that number differently.
    EXPECT_EQ(t.EpsilonfForRelativeTest(), 1e-14f);
  }
}

TEST(Tolerance, DefaultTolerance) {
  const QORTolerance& d = QORGetDefaultTolerance();
  EXPECT_EQ(d.GetScale(), 1.0);
  EXPECT_EQ(d.GetScaleCategory(), ScaleCategory_Normal);
  EXPECT_EQ(d.ResolutionForLengthTest(), 0.001);
  EXPECT_EQ(d.ModelSize(), 1e6);
  EXPECT_EQ(d.ModelInfinite(), 1e7);
  EXPECT_EQ(d.GetCheckLevel(), -1);  // no checks in this process, no owner
  // Null counts as needing a scale and the default at scale 1 does not; the scale-100 instance in
  // the next test does.
  EXPECT_EQ(QORTolerance_IsScaleNeeded(nullptr), 1);
  EXPECT_EQ(QORTolerance_IsScaleNeeded(&d), 0);
}

TEST(Tolerance, MadeOnceAcrossThreads) {
  std::vector<const void*> seen(16), category(16);
  std::vector<std::thread> threads;
  // Sixteen threads ask for the default tolerance and, by the parity of i, for category 3 or 4.
  // Each thread writes its own vector elements, so no lock is needed, and the joins come before
  // the reads.
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      seen[i] = &QORGetDefaultTolerance();
      category[i] = GetIsolatedScaledQORTolerance(i % 2 ? 3 : 4);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
  // Asked again after the threads have ended, the function must return the addresses they stored.
  const QORTolerance* c3 = GetIsolatedScaledQORTolerance(3);
  const QORTolerance* c4 = GetIsolatedScaledQORTolerance(4);
  for (const void* p : category) EXPECT_TRUE(p == c3 || p == c4);
  EXPECT_EQ(c4->GetScale(), 100.0);
  EXPECT_EQ(c3->GetCheckLevel(), 0);  // owned: never reports
  EXPECT_NE(c3->GetOwner(), nullptr);
  EXPECT_EQ(QORTolerance_IsScaleNeeded(c4), 1);
}

TEST(Tolerance, ScaleSnappingAndModelSize) {
  QORTolerance t;
  // 1000 is kept as a scale but matches no category, hence NotSet, while 100.0000000001 is near
  // enough to a predefined scale to become exactly 100.
  t.SetScale(1000.0);
  EXPECT_EQ(t.GetScale(), 1000.0);
  EXPECT_EQ(t.GetScaleCategory(), ScaleCategory_NotSet);
  t.SetScale(10000.0);
  EXPECT_EQ(t.GetScaleCategory(), ScaleCategory_ExtraLarge);
  t.SetScale(100.0000000001);
  EXPECT_EQ(t.GetScale(), 100.0);
  EXPECT_EQ(t.GetScaleCategory(), ScaleCategory_Large);

  QORTolerance m;
  m.SetModelSize(1e5);
  EXPECT_EQ(m.GetRange(), ScaleRange_ModelSize1e5);
  m.SetModelSize(1e6);
  EXPECT_EQ(m.GetRange(), ScaleRange_ModelSize1e6);
  // 5e5 lies between the two named sizes, so the range turns to Other while the size itself is
  // kept unrounded.
  m.SetModelSize(5e5);
  EXPECT_EQ(m.GetRange(), ScaleRange_Other);
  EXPECT_EQ(m.ModelSize(), 5e5);

  QORTolerance copy;
  copy = t;
  EXPECT_EQ(copy.GetScale(), 100.0);
  EXPECT_EQ(copy.GetScaleCategory(), ScaleCategory_Large);
  EXPECT_EQ(copy.GetOwner(), nullptr);

  // The argument is read and written: the call puts the snapped value back, so it must be a
  // variable, and s is exactly 0.01 afterwards.
  double s = 0.0100000000001;
  EXPECT_EQ(QORTolerance::ConvertScaleToScaleCategory(s), ScaleCategory_Small);
  EXPECT_EQ(s, 0.01);
  EXPECT_EQ(QORTolerance::ConvertScaleCategoryToScale(ScaleCategory_MaxNumber), -1.0);
  // 1e-9 is the length resolution of Nano, 1e-6 * 0.001, so this lookup inverts the rule checked
  // in the first test.
  EXPECT_EQ(QORTolerance::GetScaleCategoryFromResolution(1e-9), ScaleCategory_Nano);
}

TEST(Tolerance, GuardsStopTheProcess) {
  // Two texts and a signal are required: setting the same scale passes, while the other change
  // fails a check and ends the host.
  auto r = qortest::RunHost("primitives_modify_default");
  EXPECT_NE(r.out.find("same scale ok"), std::string::npos);
  EXPECT_NE(r.out.find("TRUE==checks"), std::string::npos) << r.out;
  EXPECT_NE(r.signal, 0);
  // Category 1 is not allowed without "ActivateExtraSmallScales".
  r = qortest::RunHost("primitives_category_tolerance", {"1"});
  EXPECT_NE(r.out.find("IsQORZULScaleCategoryAllowed(iScaleCategory)"), std::string::npos) << r.out;
  // 7 fails the upper bound of the enumeration, a different check from the permission that stops
  // category 1.
  r = qortest::RunHost("primitives_category_tolerance", {"7"});
  EXPECT_NE(r.out.find("iScaleCategory < ScaleCategory_MaxNumber"), std::string::npos);
  r = qortest::RunHost("primitives_category_tolerance", {"1"}, {{{"ActivateExtraSmallScales", "1"}}, ""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("scale=0.0001"), std::string::npos);
}

TEST(Tolerance, SessionCheckLevels) {
  // Report text for reading a tolerance without an owner. With the printed level and the exit code
  // it separates three outcomes: no report, a report after which the host goes on, and a report
  // followed by exit code 3.
  const std::string line = " *** (XScaleCertification) access to QORTolerance object not linked to a GeoFactory ***";
  // Outside the internal environment the switches are ignored.
  auto r = qortest::RunHost("primitives_checked_read", {}, {{{"ZULQORToleranceErrorThrow", ""}}, ""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("level=0"), std::string::npos);
  EXPECT_EQ(r.out.find(line), std::string::npos);

  r = qortest::RunHost("primitives_checked_read", {},
                       {{{"QORDevelopmentStage", "1"}, {"ZULQORToleranceErrorDetect", ""}}, ""});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("level=1"), std::string::npos);
  // The scale must follow the report at once, which shows that at level 1 the read still delivers
  // its value.
  EXPECT_NE(r.out.find(line + "\nscale=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("owned=1 needed=2"), std::string::npos) << r.out;  // the owned one never reports

  r = qortest::RunHost("primitives_checked_read", {},
                       {{{"QORDevelopmentStage", "1"}, {"ZULQORToleranceErrorThrow", ""}}, ""});
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_NE(r.out.find(line), std::string::npos);

  // ZULXScaleChecks=2 alone gives level 5, as the next run shows; the QORCX_MEMORY value brings it
  // down to 0.
  r = qortest::RunHost("primitives_checked_read", {},
                       {{{"QORDevelopmentStage", "1"}, {"ZULXScaleChecks", "2"}, {"QORCX_MEMORY", "xPerfOnlyx"}}, ""});
  EXPECT_NE(r.out.find("level=0"), std::string::npos);
  r = qortest::RunHost("primitives_checked_read", {}, {{{"QORDevelopmentStage", "1"}, {"ZULXScaleChecks", "2"}}, ""});
  EXPECT_NE(r.out.find("level=5"), std::string::npos);
  EXPECT_EQ(r.exitCode, 3);
  // A value that is not a number still turns the checks on, at level 3.
  r = qortest::RunHost("primitives_checked_read", {}, {{{"QORDevelopmentStage", "1"}, {"ZULXScaleChecks", "x"}}, ""});
  EXPECT_NE(r.out.find("level=3"), std::string::npos);
}

TEST(Tolerance, HarnessSynchronisation) {
  // Not under the test harness, the harness level is 0: checks asked by the
  // environment are dropped at the first garbage pass.
  auto r = qortest::RunHost("primitives_tolerance_debug", {},
                            {{{"QORDevelopmentStage", "1"}, {"ZULQORToleranceErrorDetect", ""}}, ""});
  EXPECT_EQ(r.out, "before level=1\nafter level=-1 owned=1\n");
  // Without the variables the level is -1 from the start, so the pass changes nothing and both
  // runs end alike.
  r = qortest::RunHost("primitives_tolerance_debug");
  EXPECT_EQ(r.out, "before level=-1\nafter level=-1 owned=1\n");
}

}  // namespace
