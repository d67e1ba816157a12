// The JSON text and BSON files a caller names: written whole or not at all,
// never through a link, odd files refused at once, memory failures raised.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AddressLimit.h"
#include "HostRunner.h"
#include "JSONValues.h"
#include "QORMathematics/QORMathJSONBson.h"
#include "QORMathematics/QORMathJSONText.h"

namespace {

using qortest::FileNames;
using qortest::WriteFile;

KOBSysJSONValue Small() {
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("a", 1.0));
  return KOBSysJSONValue(o);
}

bool WriteJson(const std::string& path) { return QORMathJSON::writeToFile(Small(), path.c_str()); }
bool WriteBson(const std::string& path) { return QORMathJSON::toBsonFile(Small(), path); }

// Lets one test body run for both formats. The name is more than a label: it is also passed to the
// host program to choose the writer, so it must stay a word that program accepts.
struct Writer {
  const char* name;
  bool (*write)(const std::string&);
};
const Writer kWriters[] = {{"json", WriteJson}, {"bson", WriteBson}};

}  // namespace

TEST(JSONFiles, AFailedWriteLeavesTheOldFileAsItWas) {
  for (const Writer& w : kWriters) {
    const std::string dir = qortest::MakeTempDir("json_full");
    const std::string target = dir + "/doc";
    const std::string old = "the previous document\n";
    WriteFile(target, old);
    // The write runs in a separate host program. Exit code 0 together with written=0 means the
    // writer returned false by itself, as opposed to crashing.
    const auto r = qortest::RunHost("write_over_full_disk", {w.name, target});
    ASSERT_EQ(r.exitCode, 0) << w.name << r.err;
    EXPECT_EQ(r.out, "written=0\n") << w.name;
    EXPECT_TRUE(qortest::ReadFile(target) == old) << w.name << ": the old file is gone";
    // Listing the whole directory also catches a partly written file left behind under another
    // name.
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"doc"}) << w.name << ": the new file is removed";
    std::filesystem::remove_all(dir);
  }
}

TEST(JSONFiles, ALinkAtThePathIsReplacedNeverWrittenThrough) {
  for (const Writer& w : kWriters) {
    const std::string dir = qortest::MakeTempDir("json_link");
    const std::string outside = dir + "/outside", target = dir + "/doc";
    WriteFile(outside, "keep\n");
    ASSERT_EQ(::symlink(outside.c_str(), target.c_str()), 0);
    ASSERT_TRUE(w.write(target)) << w.name;
    struct stat st;
    // lstat examines the path itself. stat would follow a surviving link and report the regular
    // file outside, so the check would pass wrongly.
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << w.name;
    EXPECT_EQ(qortest::ReadFile(outside), "keep\n") << w.name;
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"doc", "outside"})) << w.name;
    std::filesystem::remove_all(dir);
  }
}

TEST(JSONFiles, PermissionsOfANewFileAndOfTheFileReplaced) {
  // The mask can be read only by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process, and a file created between the two calls would get too wide a mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const Writer& w : kWriters) {
    const std::string dir = qortest::MakeTempDir("json_mode");
    const std::string fresh = dir + "/new", kept = dir + "/kept";
    ASSERT_TRUE(w.write(fresh)) << w.name;
    struct stat st;
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // A new file gets the usual creation mode; with a mask of 022, for example, 0666 becomes 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << w.name;
    WriteFile(kept, "private\n");
    // 0600 is narrower than what a common mask gives a new file, so finding it again shows that
    // the mode came from the file replaced.
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    ASSERT_TRUE(w.write(kept)) << w.name;
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << w.name;
    std::filesystem::remove_all(dir);
  }
}

// Run in a child whose alarm ends any call that blocks.
TEST(JSONFiles, OddFilesAreRefusedAtOnce) {
  const std::string dir = qortest::MakeTempDir("json_odd");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir + "/folder";
  std::filesystem::create_directory(folder);
  std::vector<std::string> args;
  std::string expected;
  // Four paths times four operations give sixteen pairs, and the host must print one line with 0
  // for each, in this order. A FIFO with no partner can block on opening, and the two devices
  // never reach an end.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero"), std::string("/dev/urandom")}) {
    for (const char* op : {"json-read", "bson-read", "json-write", "bson-write"}) {
      args.insert(args.end(), {op, path});
      expected += std::string(op) + " 0\n";
    }
  }
  const auto r = qortest::RunHost("odd_files", args);
  EXPECT_EQ(r.signal, 0) << "a reader or writer blocked: " << r.out;
  EXPECT_EQ(r.out, expected);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left in place";
  EXPECT_EQ(FileNames(dir), (std::set<std::string>{"fifo", "folder"}));
  std::filesystem::remove_all(dir);
}

// The text reader takes at most KOBSysJSON::kMaxTextBytes (the boundary
// itself is the reading service's), the BSON reader the first kMaxBsonBytes
// of a file, which hold the whole document.
TEST(JSONFiles, ReadLimits) {
  const std::string dir = qortest::MakeTempDir("json_limits");
  const std::string text = dir + "/long.json", bson = dir + "/long.bson";
  WriteFile(text, "[1]");
  EXPECT_EQ(QORMathJSON::readFromFile(text.c_str()).GetArray().Count(), 1);
  // Growing the file pads it with zero bytes, which puts its size one byte above the limit without
  // writing that much text.
  std::filesystem::resize_file(text, KOBSysJSON::kMaxTextBytes + 1);
  EXPECT_TRUE(QORMathJSON::readFromFile(text.c_str()).IsEmpty()) << "one byte beyond the limit";
  std::string path = bson;
  ASSERT_TRUE(QORMathJSON::toBsonFile(Small(), path));
  // A BSON document starts with its own length, so the zero bytes after it do not belong to it and
  // the value must come back unchanged.
  std::filesystem::resize_file(bson, QORMathJSON::kMaxBsonBytes * 2);
  EXPECT_EQ(QORMathJSON::fromBsonFile(path), Small());
  std::filesystem::remove_all(dir);
}

// Under every address-space limit a read gives the whole document or the
// library's out-of-memory error, never a part of it taken for the whole.
TEST(JSONFiles, MemoryFailuresAreRaisedNeverHandedBackShort) {
#ifdef QOR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  for (const char* reader : {"bson-file", "bson-stream", "json-file"}) {
    const std::string dir = qortest::MakeTempDir("json_oom");
    std::set<std::string> seen;
    // The room is given in KiB, from too little for the document up to plenty.
    for (const char* room : {"256", "1024", "2048", "4096", "6144", "8192", "12288", "16384", "24576", "32768",
                             "65536", "262144"}) {
      // Each attempt gets its own process, so the limit cannot starve the test program.
      const auto r = qortest::RunHost("read_under_memory_limit", {reader, dir, room});
      ASSERT_EQ(r.exitCode, 0) << reader << " " << room << r.err;
      EXPECT_TRUE(r.out == "whole\n" || r.out == "out-of-memory\n") << reader << " with " << room << " KiB: " << r.out;
      seen.insert(r.out);
    }
    // A sweep with one kind of outcome would prove nothing: some steps must fail and some succeed.
    // If a reader comes to need much more or less memory, the list of steps has to be adapted.
    EXPECT_EQ(seen.size(), 2u) << reader << ": the steps should cover both outcomes";
    std::filesystem::remove_all(dir);
  }
}
