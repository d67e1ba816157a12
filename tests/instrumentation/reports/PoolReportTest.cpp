// The pool memory report and the readable-number printers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <vector>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORZULNicePrint.h"

namespace {

// Checks the number printers inside this process and the pool report through host processes.
// Printed collects what a printer writes to a stream, so that it can be compared as exact text,
// and Pool runs the pool_report host with a given environment and argument. Argument 22 yields CSV
// sections and 7 yields text boxes, while the last test reads a report file left by the
// report_files host.
template <class F>
std::string Printed(F f) {
  std::ostringstream s;
  f(s);
  return s.str();
}

TEST(NicePrint, Table) {
  // This is 2^64 - 1. The Gb column has no upper limit and shows 2^34 - 1 = 17179869183, while the
  // lower columns each stop at 1023.
  const uint64_t big = std::numeric_limits<uint64_t>::max();
  // Times are in milliseconds: 3723004 is 3600000 + 120000 + 3000 + 4, hence 1 h 2 mm 3 s 4 ms.
  // Digits come in groups of three, each group four characters wide with its leading blanks, so
  // 1000 gives "   1 000". Padding fills up to four groups, 16 characters; zero prints no digit at
  // all, so it is empty without padding and 16 blanks with it.
  struct Case {
    int kind;  // 0 bytes, 1 times, 2 digits, 3 padded digits
    uint64_t n;
    const char* text;
  } cases[] = {
      {0, 0, "   0 Gb    0 Mb    0 Kb    0"},
      {0, 1023, "   0 Gb    0 Mb    0 Kb 1023"},
      {0, 1024, "   0 Gb    0 Mb    1 Kb    0"},
      {0, 1536, "   0 Gb    0 Mb    1 Kb  512"},
      {0, (5ull << 30) + (1023ull << 20) + 7, "   5 Gb 1023 Mb    0 Kb    7"},
      {0, big, "17179869183 Gb 1023 Mb 1023 Kb 1023"},
      {1, 0, "  0 h   0 mm   0 s    0 ms "},
      {1, 3723004, "  1 h   2 mm   3 s    4 ms "},
      {1, 999, "  0 h   0 mm   0 s  999 ms "},
      {2, 0, ""},
      {3, 0, "                "},
      {2, 5, "   5"},
      {3, 5, "               5"},
      {2, 1000, "   1 000"},
      {2, 1234567, "   1 234 567"},
      {3, 1234567, "       1 234 567"},
      {2, big, "  18 446 744 073 709 551 615"},
      // A "negative" count handed as unsigned is the largest values' text.
      {2, static_cast<uint64_t>(-1), "  18 446 744 073 709 551 615"},
  };
  for (const Case& c : cases) {
    std::string text;
    if (c.kind == 0) text = Printed([&](std::ostream& s) { QORZULNiceBytesPrint(c.n, s); });
    if (c.kind == 1) text = Printed([&](std::ostream& s) { QORZULNiceTimesPrint(c.n, s); });
    if (c.kind >= 2) {
      const short pad = c.kind == 3 ? 1 : 0;
      text = Printed([&](std::ostream& s) { QORZULNiceDigitsPrint(c.n, s, pad); });
      // The variant that returns a pointer must give the same text as the stream variant, for both
      // paddings.
      EXPECT_STREQ(QORZULNiceDigitsPrintStatic(c.n, pad, 2), c.text) << c.n;
    }
    EXPECT_EQ(text, c.text) << c.kind << " " << c.n;
  }
}

TEST(NicePrint, StaticSlotsAreSeparateAndOutOfRangeIsSlotZero) {
  const char* a = QORZULNiceDigitsPrintStatic(1, 0, 1);
  const char* b = QORZULNiceDigitsPrintStatic(2, 0, 2);
  // Both texts are read only after the second call, so a buffer shared by slots 1 and 2 would show
  // "   2" here.
  EXPECT_STREQ(a, "   1");
  EXPECT_STREQ(b, "   2");
  // EXPECT_EQ on char pointers compares addresses, not text. The numbers differ on purpose: slot 7
  // and slot 0 must return the same buffer.
  EXPECT_EQ(QORZULNiceDigitsPrintStatic(3, 0, 7), QORZULNiceDigitsPrintStatic(4, 0, 0));
  EXPECT_EQ(QORZULNiceDigitsPrintStatic(3, 0, -1), QORZULNiceDigitsPrintStatic(4, 0, 0));
}

qortest::HostResult Pool(std::map<std::string, std::string> env, std::vector<std::string> args) {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost("pool_report", args, o);
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

TEST(PoolReport, CsvSectionsOfAPoolWithKnownBookings) {
  // The trace=0 setting is what brings the statistics here; the last run of this test drops it and
  // gets no output.
  auto r = Pool({{"QORPEVMeasure", "trace=0"}}, {"22"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, ",_controlfp, _DN_SAVE  _EM_INVALID  _EM_DENORMAL  _EM_ZERODIVIDE  _EM_OVERFLOW "
                         " _EM_UNDERFLOW  _EM_INEXACT  _IC_PROJECTIVE  _RC_NEAR  _PC_53 \n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "@InMemory.GMPOOL,Pool,#Objects,#Classes,PEAK,CUMUL,LEAK,Provider,Modus,\n")) << r.out;
  // 6 born (the pool's 45 size classes count as classes too); cumulated:
  // 5 x 32 + 1 x 64 bytes in a page pool.
  EXPECT_TRUE(Has(r.out, ",ZTST,6,47,")) << r.out;
  // 160 + 64 = 224 bytes. The 47 classes in the row above are the 45 size classes plus the two
  // cell classes.
  EXPECT_TRUE(Has(r.out, ",224,")) << r.out;
  EXPECT_TRUE(Has(r.out, ",Page[Objects same Size] ,\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "@InMemory.GMClasses,Class,Pool,#Born,#Leak,MaxBytes,%,#DW,PerPage,USED,\n")) << r.out;
  // Classes sorted by name; 3 alive of 5, the peak raised to them; a class
  // with all killed has an empty #Leak.
  const std::string a = ",AOtherCell                      ,ZTST,1,,0,";
  // Three cells alive at 32 bytes each give the 96 in MaxBytes.
  const std::string z = ",ZTestCell                       ,ZTST,5,3,96,";
  ASSERT_TRUE(Has(r.out, a)) << r.out;
  ASSERT_TRUE(Has(r.out, z)) << r.out;
  EXPECT_LT(r.out.find(a), r.out.find(z));
  // 3 lost of 5 born is 60 %.
  EXPECT_TRUE(Has(r.out, ",ZTestCell                       ,ZTST,3 #, 60 %,LOST,@GMLeaks,\n")) << r.out;
  // A class without losses gets no LOST row, not even one with a zero.
  EXPECT_FALSE(Has(r.out, ",AOtherCell                      ,ZTST,0 #")) << r.out;
  // Without the statistics of the memory session nothing is written.
  r = Pool({}, {"22"});
  EXPECT_EQ(r.out, "") << r.out;
}

TEST(PoolReport, TextBoxes) {
  auto r = Pool({{"QORPEVMeasure", "trace=0"}}, {"7"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The frame is a plus sign and 131 dashes, and the control word must follow on the very next
  // line.
  EXPECT_TRUE(Has(r.out, "\n +" + std::string(131, '-') + "\n |  _controlfp =  _DN_SAVE ")) << r.out;
  EXPECT_TRUE(Has(r.out, " | DATA GM DefaultMemoryProvider = HeapAlloc\n")) << r.out;
  EXPECT_TRUE(Has(r.out, " |  \"ZTST\" :                6 Objects 47 Class ")) << r.out;
  // Same bookings as in the CSV test: 5 born, 3 alive, 96 bytes. Rows marked = carry these
  // figures, and rows marked * carry the lost objects with their percentage.
  EXPECT_TRUE(Has(r.out, "=ZTST|ZTestCell                       |               5|               3|"
                         "              96")) << r.out;
  EXPECT_TRUE(Has(r.out, "*ZTST|ZTestCell                       |               3|60 |\n")) << r.out;
  EXPECT_TRUE(Has(r.out, " GM Classes lost in session |")) << r.out;
}

TEST(PoolReport, ExitTimePoolMemoryFile) {
  const std::string root = qortest::MakeTempDir("pool");
  const std::string in = root + "/FwA/FunctionTests/in", out = root + "/out";
  // The order matters: mkdir does not create missing parents.
  for (const std::string& d : {root + "/FwA", root + "/FwA/FunctionTests", in, out}) ::mkdir(d.c_str(), 0755);
  qortest::HostOptions o;
  o.env = {{"BWZ_JQT_IN", in}, {"BWZ_JQT_OUT", out}, {"JQT_LOG_NAME", "TestA"},
           {"QORPEVMeasure", "gmpoolreport"}};
  auto r = qortest::RunHost("report_files", {"open"}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The file name is made of the driver's output directory and test name, and it is read only
  // after the host has ended.
  const std::string text = qortest::ReadFile(out + "/TestA.QORCX_MEMORY");
  // The control word line has the form used in the text boxes, not the CSV one.
  EXPECT_TRUE(Has(text, " |  _controlfp = ")) << text;
  EXPECT_TRUE(Has(text, " POOL|   used PEV-ClassName ")) << text;
  EXPECT_TRUE(Has(text, "\"PERM\"")) << text;
}

}  // namespace
