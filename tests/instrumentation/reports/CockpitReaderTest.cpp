// The cockpit operation report read back: the round trip of a table written
// by the report, and damaged or truncated copies of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "QORMathematics/QORZULCockpitTable.h"

namespace {

std::string Text(const QORechSetOfChar& b) {
  std::string s;
  b.Write(s);
  return s;
}

std::string Report(QORZULCockpitTable& table) {
  QORechSetOfChar b;
  QORPEVMeasure::SetReporting(&table, b);
  return Text(b);
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Two operations, one calling the other, with every counter set.
void Fill(QORZULCockpitTable& table) {
  QORZULCockpit* pad = table.FindOrInsert(new QORZULCockpit("Pad", "Feat", nullptr));
  QORZULCockpit* open = table.FindOrInsert(new QORZULCockpit("Open", "GM", nullptr));
  QORZULCockpit* pair = table.FindOrInsert(new QORZULCockpit(pad, open));
  for (QORZULCockpit* e : {pad, open, pair}) {
    e->_Calls = 2, e->_Lean = 1, e->_LeanWorkingSetDelta = -40, e->_Created = 5, e->_Deleted = 3;
    e->_OtherCreated = 1, e->_OtherDeleted = 1, e->_Locked = 7, e->_DepthSum = 2;
  }
  pad->_Callers = 2;
}

const char* kWritten =
    "@Operations,Domain-Operation,#Callers,Comment,#Calls,#Lean,#LeanDeltaWorkingSet, #New,#Del, #AllNew,#AllDel,"
    "#Locked,\n"
    "=2/2,Feat-Pad,2,\"<>  ->(2)  (2)->  \",2,1,-40,5,3,6,4,7,\n"
    "=2/2,GM-Open,,\"<>  ->(2)  (0)->  \",2,1,-40,5,3,6,4,7,\n"
    "@OpRelations,Domain-Operation(Callee),#CalledBy,Comment,Domain-Operation(Caller),#Lean,#LeanDeltaWorkingSet,"
    "#New,#Del,#AllNew,#AllDel,#Locked,\n"
    "=2/2,GM-Open,2,\"==> 2-(2)->2 \",Feat-Pad,1,-40,5,3,6,4,7,\n";

}  // namespace

TEST(CockpitReader, RoundTripOfAWrittenReport) {
  QORZULCockpitTable table(0, 16);
  Fill(table);
  ASSERT_EQ(Report(table), kWritten);

  const std::string dir = qortest::MakeTempDir("reader");
  // Inside a whole report, among other sections, with Windows line ends.
  std::string file = "@CSI,Category,Type,\n,Feat,Pad,3,=1/3,\n";
  file += kWritten;
  file += "@GMMiscellaneous,,\n,qorcxio,3,\n";
  std::string crlf;
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {file, crlf}) {
    Write(dir + "/r.csv", text);
    QORZULCockpitTable back(0, 16);
    EXPECT_EQ(QORPEVMeasure::GetReporting(&back, QORUnicodeString(dir + "/r.csv")), 3);
    EXPECT_EQ(back.GetNumberOfIndex(), 3);
    // #AllNew comes back as other objects created, so it now adds the
    // created ones once more; #Locked is not read back.
    EXPECT_EQ(Report(back),
              "@Operations,Domain-Operation,#Callers,Comment,#Calls,#Lean,#LeanDeltaWorkingSet, #New,#Del, #AllNew,"
              "#AllDel,#Locked,\n"
              "=2/2,Feat-Pad,2,\"<>  ->(2)  (2)->  \",2,1,-40,5,3,11,7,,\n"
              "=2/2,GM-Open,,\"<>  ->(2)  (0)->  \",2,1,-40,5,3,11,7,,\n"
              "@OpRelations,Domain-Operation(Callee),#CalledBy,Comment,Domain-Operation(Caller),#Lean,"
              "#LeanDeltaWorkingSet,#New,#Del,#AllNew,#AllDel,#Locked,\n"
              "=2/2,GM-Open,2,\"==> 2-(2)->2 \",Feat-Pad,1,-40,5,3,11,7,,\n");
    // Reading the same file into the same table adds up.
    EXPECT_EQ(QORPEVMeasure::GetReporting(&back, QORUnicodeString(dir + "/r.csv")), 3);
    EXPECT_EQ(back.GetByIndex(1)->_Calls, 4u);
  }
}

TEST(CockpitReader, DamagedAndTruncatedCopies) {
  const std::string dir = qortest::MakeTempDir("reader");
  QORZULCockpitTable none(0, 0);
  EXPECT_EQ(QORPEVMeasure::GetReporting(&none, QORUnicodeString(dir + "/missing.csv")), -1);
  EXPECT_EQ(none.GetNumberOfIndex(), 0);
  QORListValQORUnicodeString rows;
  rows.Append(QORUnicodeString(",A-B,,c,1,,,,,,,"));
  EXPECT_EQ(QORPEVMeasure::GetCockpitReporting(nullptr, rows), 0);
  EXPECT_EQ(QORPEVMeasure::GetCockpitReporting(&none, QORListValQORUnicodeString()), 0);

  // Every prefix of the written report: never more rows than the whole, and
  // a row cut inside its first eleven columns is not taken.
  const std::string whole = kWritten;
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    Write(dir + "/cut.csv", whole.substr(0, cut));
    QORZULCockpitTable t(0, 16);
    const int taken = QORPEVMeasure::GetReporting(&t, QORUnicodeString(dir + "/cut.csv"));
    ASSERT_GE(taken, 0) << cut;
    ASSERT_LE(taken, 3) << cut;
    // Whatever was taken holds only whole numbers: never a created count
    // read from a cut "5".
    for (int i = 1; i <= t.GetNumberOfIndex(); ++i) {
      const QORZULCockpit* e = t.GetByIndex(i);
      EXPECT_TRUE(e->_Created == 0 || e->_Created == 5) << cut;
      EXPECT_TRUE(e->_OtherDeleted == 0 || e->_OtherDeleted == 4) << cut;
    }
  }

  struct Case {
    const char* what;
    std::string body;
    int taken;
  } cases[] = {
      {"ten columns", ",A-B,,c,1,,,,,,\n", 0},
      {"eleven", ",A-B,,c,1,,,,,,,\n", 1},
      {"numbers that do not parse", "=x/99999999999999999999999,A-B,-1,c,1,+5,--3,1e3,0x10,7 ,-2,\n", 1},
      {"a line longer than the reader's buffer", std::string(5000, 'a') + "@CSI\n,A-B,,c,1,,,,,,,\n", 1},
      {"a zero byte inside a row", std::string(",A-B,,c,1,\0,,,,,,\n", 18), 0},
      {"empty and tag-only lines", "\n@\n,A-B,,c,1,,,,,,,", 0},
  };
  for (const Case& c : cases) {
    Write(dir + "/d.csv", "@Operations,x\n" + c.body);
    QORZULCockpitTable t(0, 16);
    EXPECT_EQ(QORPEVMeasure::GetReporting(&t, QORUnicodeString(dir + "/d.csv")), c.taken) << c.what;
    for (int i = 1; i <= t.GetNumberOfIndex(); ++i) {
      const QORZULCockpit* e = t.GetByIndex(i);
      EXPECT_EQ(e->_Calls, 0u) << c.what;
      EXPECT_EQ(e->_Lean + e->_Created + e->_Deleted + e->_OtherCreated + e->_OtherDeleted, 0u) << c.what;
      EXPECT_EQ(e->_LeanWorkingSetDelta, 0) << c.what;
    }
  }
  // A row without a final line end is still read.
  Write(dir + "/e.csv", "@OpRelations,x\n=4/2,A-B,,c,C-D,1,2,3,4,5,6,");
  QORZULCockpitTable t(0, 16);
  EXPECT_EQ(QORPEVMeasure::GetReporting(&t, QORUnicodeString(dir + "/e.csv")), 1);
  ASSERT_EQ(t.GetNumberOfIndex(), 3);  // callee, caller, pair
  const QORZULCockpit* pair = t.GetByIndex(3);
  ASSERT_TRUE(pair->IsPair());
  EXPECT_EQ(pair->_Calls, 2u);
  EXPECT_EQ(pair->_DepthSum, 4u);
  EXPECT_EQ(pair->_LeanWorkingSetDelta, 2);
  EXPECT_EQ(pair->_OtherDeleted, 6u);
}

// What is not a regular file is refused at once (run in a child whose alarm
// ends a read that never returns); a file above 64 MiB changes nothing.
TEST(CockpitReader, OddFilesAndTheSizeLimit) {
  const std::string dir = qortest::MakeTempDir("reader_odd");
  const std::string fifo = dir + "/fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> args;
  std::string expected;
  for (const std::string& path : {fifo, dir, std::string("/dev/zero"), std::string("/dev/urandom")}) {
    args.insert(args.end(), {"cockpit-read", path});
    expected += "cockpit-read -1\n";
  }
  const auto r = qortest::RunHost("odd_files", args);
  EXPECT_EQ(r.signal, 0) << "the reader blocked: " << r.out;
  EXPECT_EQ(r.out, expected);

  const std::string big = dir + "/big.csv";
  Write(big, "@Operations,x\n,A-B,,c,1,,,,,,,\n");
  QORZULCockpitTable t(0, 16);
  std::filesystem::resize_file(big, (std::size_t(64) << 20) + 1);
  EXPECT_EQ(QORPEVMeasure::GetReporting(&t, QORUnicodeString(big)), -1);
  EXPECT_EQ(t.GetNumberOfIndex(), 0);
  std::filesystem::resize_file(big, std::size_t(64) << 20);
  EXPECT_EQ(QORPEVMeasure::GetReporting(&t, QORUnicodeString(big)), 1) << "exactly the limit";
  std::filesystem::remove_all(dir);
}
