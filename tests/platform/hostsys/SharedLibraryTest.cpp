#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HostRunner.h"

// The objects linked into the test programs sit in the program itself; an
// outside caller loads the shared library, where the own directory comes
// from the library's link map and most functions are hidden.
TEST(SharedLibrary, LateBindingAndFrameNamesFromAnOutsideProgram) {
  auto r = qortest::RunProgram(qortest::BinDir() + "/qor_shared_platform", {"qor_shared_platform"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0], "companion 42");
  auto has = [&](const std::string& begin, const std::string& inside) {
    for (const std::string& l : lines)
      if (l.rfind("frame " + begin, 0) == 0 && l.find(inside) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("QORStackTrace::GetTrace(", "[libQORMathematics.so")) << r.out;
  EXPECT_TRUE(has("QORRawCollBase<int>::QuickSort(", "[libQORMathematics.so")) << r.out;
  EXPECT_TRUE(has("void std::", "[libQORMathematics.so")) << r.out;  // hidden: from .symtab
  EXPECT_TRUE(has("main()", "[qor_shared_platform]")) << r.out;
}
