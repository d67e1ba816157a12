// The main report, the line report and the module list of a measured
// program linked against the shared library, written when it unloads.
#include <gtest/gtest.h>
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "HostRunner.h"

namespace {

// Runs the measured program as a separate process and reads its reports after it has exited.
// Measured builds the environment and the arguments, Find locates a report by its suffix, and Has
// and Count examine the text. The tests cover the section order, the enabling variable, a flush
// before the final one, and the columns that depend on the options.
bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moving on by one character also counts overlapping matches: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The one file of the directory whose name ends with `suffix`, or "".
std::string Find(const std::string& dir, const std::string& suffix) {
  std::string found;
  // A directory that cannot be opened gives the same "" as one without a match.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // The size test must come first, as the subtraction would wrap for a name shorter than the
      // suffix. If several names match, the last one read wins.
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        found = dir + "/" + n;
    }
    closedir(d);
  }
  return found;
}

// The options are joined directly to the home path, so a non-empty string must start with a comma.
// The enabling value is passed unchanged, which lets a test try values other than 1.
qortest::HostResult Measured(const std::string& home, const std::string& options, std::vector<std::string> args = {},
                             const std::string& enable = "1") {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "Home=" + home + options}, {"QORPEVMeasureGlobalEnable", enable}};
  args.insert(args.begin(), "qor_shared_measured");
  return qortest::RunProgram(qortest::BinDir() + "/qor_shared_measured", args, o);
}

const char* kOptions = ",depth=Type,domain=Feat+Command,criteria=CPU+ELS,dll,lowlevel,Option=Line";

TEST(MainReport, SectionsOfAMeasuredRun) {
  const std::string home = qortest::MakeTempDir("main");
  auto r = Measured(home, kOptions);
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  // The line report in the same directory is named QORPEVMeasures.csv and does not end this way,
  // so it cannot be taken for the main report.
  const std::string file = Find(home, "..QORPEVMeasure.csv");
  ASSERT_FALSE(file.empty());
  const std::string t = qortest::ReadFile(file);
  // Sections in their order.
  const char* order[] = {"@ElucidationTags,\n", "@ElucidationFeedbacks,\n", "@CSI,", "@GMMiscellaneous,,\n",
                         "@InMemory.GMPOOL,", "@InMemory.GMClasses,", "@DLL,"};
  // Each search starts where the previous section was found, so a section that comes too early
  // counts as missing.
  size_t at = 0;
  for (const char* s : order) {
    const size_t next = t.find(s, at);
    ASSERT_NE(next, std::string::npos) << s << "\n" << t;
    at = next;
  }
  EXPECT_TRUE(Has(t, ",What,\"#1-2013-48-QORPEVMeasure\",\n")) << t;
  // The report uses its own order and drops the plus inside a list: Feat+Command comes back as
  // CommandFeat, CPU+ELS as CPUELS.
  EXPECT_TRUE(Has(t, ",How,Domain=CommandFeat+Depth=Type+Criteria=CPUELS+WithVariable,\n")) << t;
  EXPECT_TRUE(Has(t, ",With,\"qor_shared_measured\",\n")) << t;
  EXPECT_TRUE(Has(t, ",Where,\"V")) << t;
  EXPECT_TRUE(Has(t, ",ElucidationRoots,2,\n")) << t;
  // Two operations with three runs each make 6 measures.
  EXPECT_TRUE(Has(t, ",ElucidationMeasures,6,\n")) << t;
  EXPECT_TRUE(Has(t, "@CSI,Category,Type,#Measures,MeanDepth,MinimalHistory,,%ELPS(lucid),ELPS(ms),CPU(ms),,"
                     "#Errors,Ticks,ELPS_Inc(ms),CPU_Inc(ms),\n"))
      << t;
  // Three runs of each operation; the inner one one level deeper.
  const size_t pad = t.find(",Feat,Feat,3,=0/3,"), open = t.find(",Command,Open,3,=3/3,");
  // MeanDepth is written as a formula, the sum of the depths over the number of runs: three runs
  // at depth 0 give =0/3, three at depth 1 give =3/3.
  ASSERT_NE(pad, std::string::npos) << t;
  ASSERT_NE(open, std::string::npos) << t;
  EXPECT_TRUE(Has(t.substr(open), ",@Cockpit,\n")) << t;
  // The pool with known bookings: 5 born, 3 taken by the time of the report
  // are given back, so none is lost.
  EXPECT_TRUE(Has(t, ",ZTST,5,46,")) << t;
  // The empty column after the 5 born is the leak count.
  EXPECT_TRUE(Has(t, ",ZTestCell                       ,ZTST,5,,")) << t;
  EXPECT_TRUE(Has(t, ",libQORMathematics.so")) << t;
  EXPECT_TRUE(Has(t, ",qor_shared_measured,")) << t;
  const std::string line = qortest::ReadFile(home + "/QORPEVMeasures.csv");
  // Position 0 means that the file begins with the header. The row starts with three empty
  // columns, since no framework, test case or data name is set.
  EXPECT_EQ(line.find("Framework,TestCases,DataURL,DataMaxSize,DataSumSize,ElapsedMilliseconds,WorkingSetPEAK,#DLL,"
                      "SizeDLL,GVQLevel,UserExit,GeoPEAK,TopoPEAK,\n,,,0,0,"),
            0u)
      << line;
  // One header and one row.
  EXPECT_EQ(Count(line, "\n"), 2u) << line;
}

TEST(MainReport, EnabledOnlyByExactlyOne) {
  for (const char* enable : {"1 ", "11", "0", ""}) {
    // A fresh directory for each value keeps one round's files out of the next.
    const std::string home = qortest::MakeTempDir("main");
    auto r = Measured(home, kOptions, {}, enable);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The bare .csv suffix covers the main report and the line report alike.
    EXPECT_EQ(Find(home, ".csv"), "") << enable;
  }
}

TEST(MainReport, TwoFlushesAppendTwoReports) {
  const std::string home = qortest::MakeTempDir("main");
  auto r = Measured(home, kOptions, {"flush"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "flush=1")) << r.out;
  const std::string t = qortest::ReadFile(Find(home, "..QORPEVMeasure.csv"));
  // Both flushes must write to the same file, so the opening section appears twice in it.
  EXPECT_EQ(Count(t, "@ElucidationTags,\n"), 2u) << t;
  // The second report holds only what came after the first.
  EXPECT_EQ(Count(t, "@CSI,"), 1u) << t;
  // Only the first flush writes a line.
  EXPECT_EQ(Count(qortest::ReadFile(home + "/QORPEVMeasures.csv"), "\n"), 2u);
}

TEST(MainReport, NameDepthAddsTheNameColumn) {
  const std::string home = qortest::MakeTempDir("main");
  auto r = Measured(home, ",depth=Name,domain=Feat+Command,criteria=DISK+MEM,Option=Object");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string t = qortest::ReadFile(Find(home, "..QORPEVMeasure.csv"));
  EXPECT_TRUE(Has(t, "@CSI,Category,Type,Name,#Measures,MeanDepth,MinimalHistory,,%ELPS(lucid),ELPS(ms),CPU(ms),,"
                     "MeanDisk(Bytes),MinDisk(Bytes),MaxDisk(Bytes),,WorkingSetDelta,,#Errors,Ticks,"))
      << t;
  // These options name neither dll nor lowlevel, so two sections that the first test requires must
  // be absent here.
  EXPECT_FALSE(Has(t, "@DLL,")) << t;
  EXPECT_FALSE(Has(t, "@GMMiscellaneous")) << t;
}

}  // namespace
