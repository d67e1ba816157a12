/*
 * Checks the file services on real files: opening, reading and writing by number, access,
 * directories, copying and path splitting. An open file is known by a positive int, and 0 means no
 * file. Failures come back as negative results. QORFEof reads the opposite way to the C function
 * feof: nonzero means there may be more to read, and it turns 0 only after a read has found
 * nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "HostRunner.h"
#include "platform/hostsys/QORSysFile.h"

namespace fs = std::filesystem;

// Gives each test a temporary directory and removes it with its contents afterwards, even when a
// fatal assertion ends the test early.
class QORSysFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = qortest::MakeTempDir("sysfile"); }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(QORSysFileTest, WriteThenReadLinesWithTheEofContract) {
  std::string path = dir + "\\report.csv";  // callers build paths with '\'
  int f = 0;
  ASSERT_EQ(QORFOpen(path.c_str(), "w+", &f), S_OK);
  EXPECT_GT(f, 0);
  std::size_t written = 0;
  EXPECT_EQ(QORFWrite(f, "first\nsecond", 12, &written), S_OK);
  EXPECT_EQ(written, 12u);
  // Origin 2 is the end of the file, so the position becomes 12: five letters, the line end and
  // six more letters.
  EXPECT_EQ(QORFSeek(f, 0, 2), S_OK);
  int64_t at = -1;
  EXPECT_EQ(QORFTell(f, &at), S_OK);
  EXPECT_EQ(at, 12);
  EXPECT_EQ(QORFClose(f), S_OK);
  EXPECT_TRUE(fs::exists(dir + "/report.csv"));

  ASSERT_EQ(QORFOpen(path.c_str(), "r", &f), S_OK);
  EXPECT_NE(QORFEof(f), 0);  // readable before the first read
  char buf[8];
  EXPECT_EQ(QORFGets(f, buf, sizeof buf), S_OK);
  EXPECT_STREQ(buf, "first\n");
  EXPECT_NE(QORFEof(f), 0);
  // A size of 4 leaves room for three characters and the terminator, so "second" arrives as "sec"
  // and then "ond".
  EXPECT_EQ(QORFGets(f, buf, 4), S_OK);  // a long line comes in pieces
  EXPECT_STREQ(buf, "sec");
  EXPECT_EQ(QORFGets(f, buf, sizeof buf), S_OK);
  EXPECT_STREQ(buf, "ond");
  // The last line has no line end: it was still delivered, and the file
  // still reads as readable until a read finds nothing.
  EXPECT_NE(QORFEof(f), 0);
  // This read finds nothing: it fails, empties the buffer and makes QORFEof answer 0 from now on.
  EXPECT_LT(QORFGets(f, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(QORFEof(f), 0);
  EXPECT_LT(QORFGets(f, buf, 1), 0);  // no room for a character
  EXPECT_EQ(QORFClose(f), S_OK);

  // A closed number finds nothing, even after new files are opened.
  int g = 0;
  ASSERT_EQ(QORFOpen(path.c_str(), "a", &g), S_OK);
  // The new file must not take over the number just closed, or the stale f below would write into
  // it or close it.
  EXPECT_NE(g, f);
  EXPECT_EQ(QORFEof(f), 0);
  EXPECT_LT(QORFWrite(f, "x", 1), 0);
  EXPECT_LT(QORFClose(f), 0);
  EXPECT_EQ(QORFClose(g), S_OK);
}

TEST_F(QORSysFileTest, FailuresAreNegativeWithNoFile) {
  // A nonzero start shows that a failed open sets the number to 0.
  int f = 7;
  EXPECT_LT(QORFOpen((dir + "/missing/x.txt").c_str(), "r", &f), 0);
  EXPECT_EQ(f, 0);
  // These are an empty mode, an unknown first letter, two main letters, and a plus sign or b given
  // twice.
  for (const char* mode : {"", "x", "rw", "r++", "wbb", "q+"})
    EXPECT_EQ(QORFOpen((dir + "/m.txt").c_str(), mode, &f), E_INVALIDARG) << mode;
  EXPECT_EQ(QORFOpen(nullptr, "r", &f), E_INVALIDARG);
  EXPECT_EQ(QORFOpen((dir + "/m.txt").c_str(), "wb", nullptr), E_INVALIDARG);
  EXPECT_LT(QORFGets(12345, nullptr, 10), 0);
  // A reader takes regular files only, and says so at once.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // Opening a fifo without a writer would normally block, and /dev/zero never ends, so the open
  // itself has to refuse them.
  for (const std::string& odd : {dir + "/fifo", dir, std::string("/dev/zero")}) {
    EXPECT_LT(QORFOpen(odd.c_str(), "r", &f), 0) << odd;
    EXPECT_EQ(f, 0);
  }
}

TEST_F(QORSysFileTest, AccessDirectoriesAndCopy) {
  std::string sub = dir + "/LOG";
  // Mode 0 asks only whether the path exists; mode 6 below asks for both reading and writing.
  EXPECT_LT(_QORFileAccess(sub.c_str(), 0, 0), 0);
  EXPECT_EQ(_QORCreateDirectory(sub.c_str()), 0);
  EXPECT_EQ(_QORCreateDirectory((sub + "\\").c_str()), 0);  // already there
  EXPECT_EQ(_QORFileAccess(sub.c_str(), 6, 0), 0);
  EXPECT_LT(_QORCreateDirectory((dir + "/a/b").c_str()), 0);  // parents are not made

  int f = 0;
  ASSERT_EQ(QORFOpen((sub + "/m.csv").c_str(), "w", &f), S_OK);
  QORFWrite(f, "new", 3);
  QORFClose(f);
  EXPECT_LT(_QORCreateDirectory((sub + "/m.csv").c_str()), 0);  // a file, not a directory

  std::string prev = sub + "/m.Previous.csv";
  // The last argument allows overwriting. With 0 an existing target makes the copy fail and keeps
  // its old content, which is why prev still reads "new" after the source has become "newer".
  EXPECT_EQ(QORFCopy((sub + "/m.csv").c_str(), prev.c_str(), 1), S_OK);
  EXPECT_EQ(qortest::ReadFile(prev), "new");
  ASSERT_EQ(QORFOpen((sub + "/m.csv").c_str(), "w", &f), S_OK);
  QORFWrite(f, "newer", 5);
  QORFClose(f);
  EXPECT_LT(QORFCopy((sub + "/m.csv").c_str(), prev.c_str(), 0), 0);  // kept without overwrite
  EXPECT_EQ(qortest::ReadFile(prev), "new");
  EXPECT_LT(QORFCopy((sub + "/none").c_str(), prev.c_str(), 1), 0);
}

// The path is cut at its last separator, either kind. The separator is dropped from the directory
// except for the root, so "/top" gives "/" and "top"; a bare name gives an empty directory.
TEST(QORSplitPath, DirectoryAndFile) {
  struct Case {
    const char* path;
    const char* dir;
    const char* file;
  } cases[] = {{"/usr/lib/libm.so.6", "/usr/lib", "libm.so.6"},
               {"C:\\run\\prog.exe", "C:\\run", "prog.exe"},
               {"/top", "/", "top"},
               {"plain.txt", "", "plain.txt"}};
  for (const Case& c : cases) {
    QORUnicodeString d, f;
    ASSERT_EQ(QORSplitPath(c.path, d, f), S_OK) << c.path;
    EXPECT_EQ(d, QORUnicodeString(c.dir)) << c.path;
    EXPECT_EQ(f, QORUnicodeString(c.file)) << c.path;
  }
  QORUnicodeString d, f;
  // Without a file name after the last separator there is nothing to split off, so the call fails.
  EXPECT_EQ(QORSplitPath("", d, f), E_FAIL);
  EXPECT_EQ(QORSplitPath("/dir/", d, f), E_FAIL);

  // The file buffer just fits "app.exe", seven characters and the terminator. "application.exe"
  // does not fit, and then the directory is emptied too, although it had room.
  char dir[16], file[8];
  EXPECT_EQ(QORSplitPathEx("/opt/qor/app.exe", dir, sizeof dir, file, sizeof file), S_OK);
  EXPECT_STREQ(dir, "/opt/qor");
  EXPECT_STREQ(file, "app.exe");
  EXPECT_EQ(QORSplitPathEx("/opt/qor/application.exe", dir, sizeof dir, file, sizeof file), E_FAIL);
  EXPECT_STREQ(dir, "");  // nothing half-written
  // A null buffer of size 0 means that this part is not wanted.
  EXPECT_EQ(QORSplitPathEx("/opt/x", nullptr, 0, file, sizeof file), S_OK);
  EXPECT_STREQ(file, "x");
}
