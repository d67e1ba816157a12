// The diagnostic list sections of the main report.
#include <gtest/gtest.h>
#include <dirent.h>

#include <string>

#include "HostRunner.h"

namespace {

// Runs the report_lists host with node, exclusion and factory options, finds its report in the
// fresh home directory by suffix and checks the list sections. The expected strings span several
// lines, so header, row order and empty columns are checked together.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Report(const std::string& dir) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // The suffix has 18 characters; the size test comes first because the subtraction would wrap
      // for shorter names.
      if (n.size() > 18 && n.compare(n.size() - 18, 18, ".QORPEVMeasure.csv") == 0) found = dir + "/" + n;
    }
    closedir(d);
  }
  // A missing report reads as empty text, so the checks on it fail.
  return found.empty() ? "" : qortest::ReadFile(found);
}

TEST(ListSections, NodesFactoriesAndPurgedNames) {
  const std::string home = qortest::MakeTempDir("lists");
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "Home=" + home + ",Nodes,exclude=Open,factory"}, {"QORPEVMeasureGlobalEnable", "1"}};
  auto r = qortest::RunHost("report_lists", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  // Ids 1 to 63 only reach the mask; every creation and deletion counts.
  EXPECT_TRUE(Has(r.out, "live=2 mask=0x40")) << r.out;
  const std::string t = Report(home);
  EXPECT_TRUE(Has(t, "@VariableNodes,NodeName,,,\n,Boot.Part,,,1,\n,Open.GeoFactory,Excluded,,,2,\n")) << t;
  EXPECT_TRUE(Has(t, "@FilteredLeanRoots,ObjectName,\n,Body.1,\n")) << t;
  EXPECT_TRUE(Has(t, "@StackTraces,LineOfStackTraces,\n,\n,Factory#       7->Create(),\n")) << t;
  EXPECT_TRUE(Has(t, ",Factory#       9->Delete(),\n")) << t;
  // The 2 here agrees with live=2 in the host's output.
  EXPECT_TRUE(Has(t, ",NbGeoFactoryLeak,2,#7,\n")) << t;
}

}  // namespace
