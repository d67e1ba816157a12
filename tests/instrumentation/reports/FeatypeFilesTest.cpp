// The feature-type files: one per type, appended run after run.
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"

namespace {

// Runs the report_featype host twice on one home directory and checks that the second process adds
// its row to the first one's file without repeating the header.
TEST(FeatypeFiles, HeaderOnceAndOneRowPerRun) {
  const std::string home = qortest::MakeTempDir("featype");
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "Home=" + home + ",featypedirectory"}, {"QORPEVMeasureGlobalEnable", "1"}};
  ASSERT_EQ(qortest::RunHost("report_featype", {}, o).exitCode, 0);
  ASSERT_EQ(qortest::RunHost("report_featype", {"dim"}, o).exitCode, 0);
  const std::string dir = home + "/Featype.QORPEVMeasure/";
  // The whole file is compared, so a second header or a lost row fails. The run without arguments
  // gives =-4/4, the one with dim =6/4.
  EXPECT_EQ(qortest::ReadFile(dir + "Pad.csv"),
            "FeatureType,Framework,TestCases,IsSingleDataURL,#WorkingResult,MeanGeometricalDimension,#NbUpdated,"
            "#NewGMObjects,#NbGMDeleted,\n"
            "Pad,,,,4,=-4/4,2,5,1,\n"
            "Pad,,,,4,=6/4,2,5,1,\n");
  // A type name never leaves the directory.
  EXPECT_NE(qortest::ReadFile(dir + ".._Hole.csv").find("../Hole,,,,4,"), std::string::npos);
}

}  // namespace
