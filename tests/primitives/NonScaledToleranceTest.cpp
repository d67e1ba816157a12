/*
 * Checks the tolerance functions that count their own uses, and the environment variables that
 * turn a use into an error. Counting is tested inside this process; the switches are tested by
 * running a separate host program for each setting, so every run starts with its own environment
 * and count.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORNonScaledTolerance.h"

namespace {

TEST(NonScaledTolerance, CountsEveryUse) {
  // The count runs for the whole process, so the test compares with a starting value. The eight
  // calls that follow add 8, and reading the total adds nothing.
  const int before = QORTrackNSTOLSummary(0);
  EXPECT_EQ(QORFunctionEpsg(), 1e-12);
  EXPECT_EQ(QORFunctionEpsilon(), 1e-15);
  EXPECT_EQ(QORFunctionSqrtEpsg(), 1e-6);
  EXPECT_EQ(QORFunctionSqrtEpsilon(), 3.162277660168379e-08);
  EXPECT_EQ(QORFunctionSquareEpsg(), 1e-24);
  EXPECT_EQ(QORFunctionSquareEpsilon(), 1e-30);
  EXPECT_EQ(QORHardTol(0.25), 0.25);
  QORFunctionNSTOL(3.0);
  EXPECT_EQ(QORTrackNSTOLSummary(0), before + 8);
  testing::internal::CaptureStdout();
  QORTrackNSTOLSummary(1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Total use for HardTol         :"), std::string::npos);
  EXPECT_NE(out.find(" Total use for all             :" + std::to_string(before + 8) + "\n"), std::string::npos);
}

TEST(NonScaledTolerance, CertificationSwitches) {
  const std::string line =
      " *** (XScaleCertification) QORFunctionNSTOL(1e-12) Throw for invalid access to tolerance, not XScale compliant ***\n";
  for (const char* off : {"0", "FALSE"}) {
    auto r = qortest::RunHost("primitives_nstol", {"epsg"}, {{{"ZULNSTOLErrorThrow", off}}, ""});
    EXPECT_EQ(r.exitCode, 0) << off;
  }
  // A variable that is set but empty counts as on; of the values tried, only 0 and FALSE switch
  // the error off.
  for (const char* on : {"1", "", "yes"}) {
    auto r = qortest::RunHost("primitives_nstol", {"epsg"}, {{{"ZULNSTOLErrorThrow", on}}, ""});
    EXPECT_EQ(r.exitCode, 3) << on;
    EXPECT_EQ(r.out, line + "raised total=1\n");
  }
  // HardTol is not stopped by the general switch alone: it is counted and returns its value. The
  // run after it needs both variables to raise the error.
  auto r = qortest::RunHost("primitives_nstol", {"hardtol"}, {{{"ZULNSTOLErrorThrow", "1"}}, ""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "value=0.001 total=1\n");
  r = qortest::RunHost("primitives_nstol", {"hardtol"},
                       {{{"ZULNSTOLErrorThrow", "1"}, {"ZULNSTOLHardTolErrorThrow", "1"}}, ""});
  EXPECT_EQ(r.exitCode, 3);
}

}  // namespace
