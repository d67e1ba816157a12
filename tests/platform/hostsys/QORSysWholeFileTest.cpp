// Whole-file reading and replacement, the service under every reader and
// writer of a file a caller names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "HostRunner.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"
#include "platform/hostsys/QORSysWholeFile.h"

using qor::hostsys::FileRead;

namespace {

using qortest::FileNames;
using qortest::WriteFile;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = qortest::MakeTempDir("wholefile");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

}  // namespace

TEST_F(WholeFile, ReadsRegularFilesUpToTheLimit) {
  std::string text = "x";
  EXPECT_EQ(qor::hostsys::ReadRegularFile(dir + "/missing", 10, text), FileRead::Missing);
  EXPECT_TRUE(text.empty());
  for (const std::string& odd : {dir + "/fifo", dir + "/folder", std::string("/dev/zero"), std::string("/dev/null")})
    EXPECT_EQ(qor::hostsys::ReadRegularFile(odd, 10, text), FileRead::NotRegular) << odd;
  WriteFile(dir + "/ten", "0123456789");
  EXPECT_EQ(qor::hostsys::ReadRegularFile(dir + "/ten", 10, text), FileRead::Read);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(qor::hostsys::ReadRegularFile(dir + "/ten", 9, text), FileRead::TooLarge);
  EXPECT_EQ(text, "012345678");
  // Through a link, which a reader may follow.
  ASSERT_EQ(::symlink((dir + "/ten").c_str(), (dir + "/link").c_str()), 0);
  EXPECT_EQ(qor::hostsys::ReadRegularFile(dir + "/link", 10, text), FileRead::Read);
}

TEST_F(WholeFile, ReplacesOnlyWhatIsCommitted) {
  const std::string target = dir + "/doc";
  WriteFile(target, "old");
  {
    qor::hostsys::FileReplacement r;
    ASSERT_TRUE(r.Begin(target, 0644));
    ASSERT_TRUE(r.WriteAll("new, not committed", 18));
  }
  EXPECT_EQ(qortest::ReadFile(target), "old");
  EXPECT_TRUE(qor::hostsys::ReplaceFile(target, "new", 3));
  EXPECT_EQ(qortest::ReadFile(target), "new");
  // Without `replace` an existing file keeps its place.
  qor::hostsys::FileReplacement r;
  ASSERT_TRUE(r.Begin(target, 0644));
  ASSERT_TRUE(r.WriteAll("other", 5));
  EXPECT_FALSE(r.Commit(false));
  EXPECT_EQ(qortest::ReadFile(target), "new");
  // Odd things in the target's place are refused before anything is made.
  for (const std::string& odd : {dir + "/fifo", dir + "/folder", dir + "/", std::string("/dev/null")})
    EXPECT_FALSE(qor::hostsys::ReplaceFile(odd, "x", 1)) << odd;
  // The longest name a directory holds still gets a new file beside it.
  const std::string longest = dir + "/" + std::string(255, 'n');
  EXPECT_TRUE(qor::hostsys::ReplaceFile(longest, "long", 4));
  EXPECT_EQ(qortest::ReadFile(longest), "long");
  EXPECT_EQ(FileNames(dir), (std::set<std::string>{"doc", "fifo", "folder", std::string(255, 'n')}));
}

// Report files opened "w+" and copies with overwrite go through the same
// replacement: a write that fails on a full disk keeps the old file.
TEST(WholeFileReliability, FullDiskKeepsTheOldReportAndCopy) {
  for (const char* writer : {"report", "copy"}) {
    const std::string dir = qortest::MakeTempDir("wholefile_full");
    const std::string target = dir + "/report.csv", source = dir + "/source.csv";
    WriteFile(target, "the previous report\n");
    WriteFile(source, std::string(64 * 1024, 's'));
    const auto r = qortest::RunHost("write_over_full_disk", {writer, target, source});
    ASSERT_EQ(r.exitCode, 0) << writer << r.err;
    EXPECT_EQ(r.out, "written=0\n") << writer;
    EXPECT_TRUE(qortest::ReadFile(target) == "the previous report\n") << writer << ": the old file is gone";
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"report.csv", "source.csv"})) << writer;
    std::filesystem::remove_all(dir);
  }
}
