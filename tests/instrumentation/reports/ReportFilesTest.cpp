// Names and places of the report files, decided once per measured process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "instrumentation/reports/QORPEVReportFiles.h"

namespace {

using Env = std::map<std::string, std::string>;

qortest::HostResult Files(Env env, std::vector<std::string> args) {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost("report_files", args, o);
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }
bool Exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

// The test driver's names: framework FwA, test `test`, output in `out`.
Env Driver(const std::string& root, const std::string& test) {
  const std::string in = root + "/src/FwA/FunctionTests/in", out = root + "/out";
  ::mkdir((root + "/src").c_str(), 0755);
  ::mkdir((root + "/src/FwA").c_str(), 0755);
  ::mkdir((root + "/src/FwA/FunctionTests").c_str(), 0755);
  ::mkdir(in.c_str(), 0755);
  ::mkdir(out.c_str(), 0755);
  return {{"BWZ_JQT_IN", in}, {"BWZ_JQT_OUT", out}, {"JQT_LOG_NAME", test}};
}

TEST(ReportFiles, RunKeyReordersTheUuidWords) {
  const unsigned char uuid[16] = {0x01, 0x02, 0x03, 0x04, 0x10, 0x20, 0x30, 0x40,
                                  0xa0, 0x0b, 0x0c, 0x0d, 0x00, 0x00, 0x00, 0x01};
  char key[72];
  std::memset(key, 'x', sizeof key);
  qor::reports::FormatRunKey(uuid, key);
  // w2 as is, then w3 w1 | w0 | w1 w3 | w2 byte-reversed, no leading zeros.
  EXPECT_STREQ(key, "d0c0ba0_110203040_1020304_102030401_a00b0c0d");
  EXPECT_EQ(key[71], '\0');
}

TEST(ReportFiles, MainReportFromTheIdentityWithoutDriverNames) {
  const std::string home = qortest::MakeTempDir("rep");
  auto r = Files({{"QORPEVMeasure", "Home=" + home}}, {"id", "open", "open"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Computer, program and key, then two dots.
  EXPECT_TRUE(Has(r.out, "computer=[V")) << r.out;
  EXPECT_TRUE(Has(r.out, "_64bits@")) << r.out;
  EXPECT_TRUE(Has(r.out, "program=[qor_host]")) << r.out;
  const auto k = r.out.find("key=[");
  ASSERT_NE(k, std::string::npos);
  const std::string key = r.out.substr(k + 5, r.out.find(']', k) - k - 5);
  EXPECT_EQ(std::count(key.begin(), key.end(), '_'), 4) << key;
  const std::string tail = ".qor_host." + key + "..QORPEVMeasure.csv]";
  EXPECT_TRUE(Has(r.out, "main=1 new=1 file=1 [" + home + "\\")) << r.out;
  EXPECT_TRUE(Has(r.out, tail)) << r.out;
  // The second open of the process appends.
  EXPECT_TRUE(Has(r.out, "main=1 new=0 file=1")) << r.out;
}

TEST(ReportFiles, MainReportNamesFromTheDriver) {
  const std::string root = qortest::MakeTempDir("rep");
  const std::string home = root + "/home";
  struct Case {
    std::string test, options;
    std::vector<std::string> args;
    std::string file;  // expected name in the home directory
  } cases[] = {
      {"TestA", "", {"open"}, "FwA_TestA.QORPEVMeasure.csv"},
      // A JQT_ test name is never part of the name; the data file stands in.
      {"JQT_77", "", {"url:model.dat", "open"}, "FwA_model.dat.QORPEVMeasure.csv"},
      {"JQT_77", "", {"open"}, "FwA_.QORPEVMeasure.csv"},
      // Outside text never moves the file out of the home directory.
      {"../../evil", "", {"open"}, "FwA_.._.._evil.QORPEVMeasure.csv"},
      {"JQT_8", "", {"url:../up/x", "open"}, "FwA_x.QORPEVMeasure.csv"},
  };
  for (const Case& c : cases) {
    Env env = Driver(root, c.test);
    env["QORPEVMeasure"] = "Home=" + home + c.options;
    auto r = Files(env, c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "main=1 new=1 file=1 [" + home + "\\" + c.file + "]")) << c.test << "\n" << r.out;
    EXPECT_TRUE(Exists(home + "/" + c.file)) << c.file;
  }
  EXPECT_FALSE(Exists(root + "/evil.QORPEVMeasure.csv"));
  // With "Id" the program and the run key follow, even with a framework.
  Env env = Driver(root, "TestA");
  env["QORPEVMeasure"] = "Home=" + home + ",Id";
  auto r = Files(env, {"open"});
  EXPECT_TRUE(Has(r.out, "[" + home + "\\FwA_TestA.qor_host.")) << r.out;
  // Without "Home" or "log" the report takes the driver's output prefix.
  env = Driver(root, "TestB");
  env["QORPEVMeasure"] = "trace=0";
  r = Files(env, {"open"});
  EXPECT_TRUE(Has(r.out, "main=1 new=1 file=1 [" + root + "/out/TestB.QORPEVMeasure.csv]")) << r.out;
}

TEST(ReportFiles, PreviousReportIsKeptOnceAndNeverReplaced) {
  const std::string root = qortest::MakeTempDir("rep");
  const std::string home = root + "/home";
  Env env = Driver(root, "TestA");
  env["QORPEVMeasure"] = "Home=" + home;
  for (const char* tag : {"one", "two", "three"}) {
    env["RTAG"] = tag;
    ASSERT_EQ(Files(env, {"open"}).exitCode, 0);
  }
  EXPECT_EQ(qortest::ReadFile(home + "/FwA_TestA.QORPEVMeasure.csv"), "report three\n");
  EXPECT_EQ(qortest::ReadFile(home + "/FwA_TestA.QORPEVMeasure.Previous.csv"), "report one\n");
}

TEST(ReportFiles, UnwritableOrMissingPlacesSkipTheReport) {
  const std::string root = qortest::MakeTempDir("rep");
  const std::string home = root + "/home", outside = root + "/outside.txt";
  ::mkdir(home.c_str(), 0755);
  {
    FILE* f = std::fopen(outside.c_str(), "w");
    std::fputs("keep\n", f);
    std::fclose(f);
  }
  // A link in place of the report is replaced by the report, never written
  // through; one in place of the previous copy is left alone.
  Env env = Driver(root, "TestA");
  const std::string report = home + "/FwA_TestA.QORPEVMeasure.csv";
  ASSERT_EQ(::symlink(outside.c_str(), report.c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (home + "/FwA_TestA.QORPEVMeasure.Previous.csv").c_str()), 0);
  env["QORPEVMeasure"] = "Home=" + home;
  env["RTAG"] = "new";
  auto r = Files(env, {"open"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "main=1")) << r.out;
  struct stat st;
  ASSERT_EQ(::lstat(report.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(qortest::ReadFile(report), "report new\n");
  EXPECT_EQ(qortest::ReadFile(outside), "keep\n");
  // Anything else in the report's place is refused at once.
  ASSERT_EQ(::unlink(report.c_str()), 0);
  ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
  r = Files(env, {"open"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "<** QORPEVMeasure  unable to Open main report :  " + home + "\\FwA_TestA.QORPEVMeasure.csv"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "main=0")) << r.out;
  // A home that cannot be made: no report, no crash.
  r = Files({{"QORPEVMeasure", "Home=" + root + "/no/such/dir"}}, {"home", "open"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "home=0 []")) << r.out;
  EXPECT_TRUE(Has(r.out, "main=0 new=1 file=0")) << r.out;
}

TEST(ReportFiles, HistoryFileWrittenByTheStreamService) {
  const std::string home = qortest::MakeTempDir("rep");
  auto r = Files({{"QORPEVMeasure", "Home=" + home + ",History"}}, {"history", "fill:one", "fill:two"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "history=1 [" + home + "\\QORPEVMeasureHistory.csv]")) << r.out;
  EXPECT_EQ(qortest::ReadFile(home + "/QORPEVMeasureHistory.csv"), "one\ntwo\n");
  // A new process starts the file again.
  Files({{"QORPEVMeasure", "Home=" + home + ",History"}}, {"fill:three"});
  EXPECT_EQ(qortest::ReadFile(home + "/QORPEVMeasureHistory.csv"), "three\n");
  // Without "History" there is no file; with "log" the name carries the run.
  r = Files({{"QORPEVMeasure", "Home=" + home}}, {"history"});
  EXPECT_TRUE(Has(r.out, "history=0 []")) << r.out;
  r = Files({{"QORPEVMeasure", "Home=" + home + ",History,log"}}, {"history"});
  EXPECT_TRUE(Has(r.out, ".qor_host.")) << r.out;
  EXPECT_TRUE(Has(r.out, "..QORPEVMeasureHistory.csv]")) << r.out;
}

TEST(ReportFiles, LineReportOpensOnceWithTheOption) {
  const std::string home = qortest::MakeTempDir("rep");
  auto r = Files({{"QORPEVMeasure", "Home=" + home + ",Option=Line"}}, {"line", "line"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "line first=1 open=1 file=1\nline first=1 open=0 file=0")) << r.out;
  EXPECT_TRUE(Exists(home + "/QORPEVMeasures.csv"));
  r = Files({{"QORPEVMeasure", "Home=" + home + ",Option=Line"}}, {"line"});
  EXPECT_TRUE(Has(r.out, "line first=0 open=1 file=1")) << r.out;
  r = Files({{"QORPEVMeasure", "Home=" + home}}, {"line"});
  EXPECT_TRUE(Has(r.out, "line first=0 open=0 file=0")) << r.out;
}

TEST(ReportFiles, FeatureTypeDirectory) {
  const std::string root = qortest::MakeTempDir("rep");
  Env env = Driver(root, "TestA");
  env["QORPEVMeasure"] = "Home=" + root + "/home";
  auto r = Files(env, {"featype"});
  EXPECT_TRUE(Has(r.out, "featype=1 [" + root + "/home\\FwA_TestA_Featype.QORPEVMeasure]")) << r.out;
  EXPECT_TRUE(Exists(root + "/home/FwA_TestA_Featype.QORPEVMeasure"));
  r = Files(env, {"url:a.model", "featype"});
  EXPECT_TRUE(Has(r.out, "featype=1 [" + root + "/home\\FwA.a.modelFeatype.QORPEVMeasure]")) << r.out;
}

}  // namespace
