/*
 * Checks how the walker builds its list of root directories and how it searches them for files
 * matching a pattern. The roots are the program's own installation followed by the entries of an
 * environment variable. Subdirectories are appended one after another, a pattern is set, and
 * GetNext then yields one path per call until it returns 1. Paths that would lead out of the roots
 * are refused when they are set, before any search.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostRunner.h"
#include "platform/hostsys/QORSysRTVWalker.h"

namespace fs = std::filesystem;

namespace {
// The parent directories come first because an ofstream does not create them and would fail
// silently.
void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}
}  // namespace

TEST(QORSysRTVWalker, OwnInstallationRootComesFirstThenTheVariable) {
  ::setenv("QORRuntimeView", "/tmp/qor-a:relative/ignored::/tmp/qor-b/", 1);
  auto roots = QORSysRTVWalker::Roots();
  ::unsetenv("QORRuntimeView");
  // Of the four entries in the variable, the relative and the empty one are dropped, which leaves
  // two besides the own root. The trailing slash of the last one is removed.
  ASSERT_EQ(roots.size(), 3u);
  // The objects run from <build>/bin: the root is the build directory.
  EXPECT_EQ(fs::canonical(roots[0]), fs::canonical(fs::path(qortest::BinDir()).parent_path()));
  EXPECT_EQ(roots[1], "/tmp/qor-a");
  EXPECT_EQ(roots[2], "/tmp/qor-b");
}

TEST(QORSysRTVWalker, FindsMatchingFilesRootByRootInNameOrder) {
  std::string a = qortest::MakeTempDir("rtv-a"), b = qortest::MakeTempDir("rtv-b");
  // Created in reverse order, so the sorted result cannot come from creation order. GVQTST_0 in
  // the second root has the lowest name but must come last, since sorting happens within each
  // root.
  Touch(a + "/code/QORInternalVQ/GVQTST_2");
  Touch(a + "/code/QORInternalVQ/GVQTST_1");
  Touch(a + "/code/QORInternalVQ/other");
  fs::create_directories(a + "/code/QORInternalVQ/GVQTST_dir");  // not a file
  Touch(b + "/code/QORInternalVQ/GVQTST_0");
  ::setenv("QORRuntimeView", (a + ":" + b).c_str(), 1);

  QORSysRTVWalker w;
  EXPECT_EQ(w.GetNext(), 1);  // no pattern yet
  EXPECT_EQ(w.AppendRTVSubDir("code"), S_OK);
  EXPECT_EQ(w.AppendRTVSubDir("QORInternalVQ"), S_OK);
  EXPECT_EQ(w.SetPattern("GVQTST*"), S_OK);
  QORUnicodeString path;
  std::vector<std::string> found;
  while (w.GetNext(path) == 0) found.push_back(path.ConvertToChar());
  EXPECT_EQ(found, (std::vector<std::string>{a + "/code/QORInternalVQ/GVQTST_1",
                                             a + "/code/QORInternalVQ/GVQTST_2",
                                             b + "/code/QORInternalVQ/GVQTST_0"}));

  QORSysRTVWalker none;
  none.AppendRTVSubDir("code\\QORPEVMeasure");
  none.SetPattern("QORPEVMeasure.____.txt");
  EXPECT_EQ(none.GetNext(path), 1);
  ::unsetenv("QORRuntimeView");
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(QORSysRTVWalker, RefusesPathsThatLeaveTheRoots) {
  QORSysRTVWalker w;
  EXPECT_EQ(w.AppendRTVSubDir("/etc"), E_INVALIDARG);
  EXPECT_EQ(w.AppendRTVSubDir("code/../.."), E_INVALIDARG);
  // A backslash counts as a separator here, so the parent step is caught in this spelling too.
  EXPECT_EQ(w.AppendRTVSubDir("..\\x"), E_INVALIDARG);
  EXPECT_EQ(w.AppendRTVSubDir(""), E_INVALIDARG);
  EXPECT_EQ(w.SetPattern("../*"), E_INVALIDARG);
  EXPECT_EQ(w.SetPattern(nullptr), E_INVALIDARG);
}
