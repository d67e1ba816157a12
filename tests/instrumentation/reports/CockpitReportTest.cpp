// A measured child process with nested operations of known counts: its
// cockpit operation report, working-feature sections, feature-type and
// GM-type files, line by line on their key fields; and two identical runs
// giving identical reports.
#include <gtest/gtest.h>
#include <dirent.h>

#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORZULPointerPList.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string MainReport(const std::string& dir) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 18 && n.compare(n.size() - 18, 18, ".QORPEVMeasure.csv") == 0 &&
          n.find(".Previous.") == std::string::npos)
        found = dir + "/" + n;
    }
    closedir(d);
  }
  return found.empty() ? "" : qortest::ReadFile(found);
}

// The section of the report that starts with the tag line, up to the next
// tag line.
std::string Section(const std::string& report, const std::string& tag) {
  size_t at = report.compare(0, tag.size() + 1, tag + ",") == 0 ? 0 : report.find("\n" + tag + ",");
  if (at == std::string::npos) return "";
  if (at != 0) ++at;
  const size_t end = report.find("\n@", at);
  return report.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

std::string MeasuredRun(const std::string& home, std::vector<std::string> args = {}) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "Home=" + home + ",cockpit=gmtype,depth=Type,domain=Feat+Command,featype,"
                             "featypedirectory,Nodes"},
           {"QORPEVMeasureGlobalEnable", "1"}};
  auto r = qortest::RunHost("cockpit_run", args, o);
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "cockpit run done")) << r.out;
  return MainReport(home);
}

}  // namespace

TEST(CockpitReport, MeasuredRunLeavesEveryReport) {
  const std::string home = qortest::MakeTempDir("cockpit");
  const std::string t = MeasuredRun(home);
  ASSERT_FALSE(t.empty());
  // Seven objects made (one outside any operation), two deleted; the
  // operations account for six and two of them, the three administrative
  // entries balance the rest.
  EXPECT_EQ(Section(t, "@Operations"),
            "@Operations,Domain-Operation,#Callers,Comment,#Calls,#Lean,#LeanDeltaWorkingSet, #New,#Del, #AllNew,"
            "#AllDel,#Locked,\n"
            ",Admin.CurrentLeaks-CurrentLeaks,,\"<>  ->(1)  (0)->  \",1,,,5,,5,,,\n"
            ",Admin.LackLifeCycle-LackLifeCycle,,\"<>  ->(1)  (0)->  \",1,,,1,,1,,,\n"
            ",Admin.OutsideStack-OutsideStack,,\"<>  ->(1)  (0)->  \",1,,,1,,1,,,\n"
            "=2/2,Command.Open-Open,,\"<>  ->(2)  (0)->  \",2,,,2,2,2,2,,\n"
            ",Feat.Pad-Pad,2,\"<>  ->(2)  (2)->  \",2,,,4,,6,2,,\n")
      << t;
  EXPECT_EQ(Section(t, "@OpRelations"),
            "@OpRelations,Domain-Operation(Callee),#CalledBy,Comment,Domain-Operation(Caller),#Lean,"
            "#LeanDeltaWorkingSet,#New,#Del,#AllNew,#AllDel,#Locked,\n"
            "=0/2,Command.Open-Open,2,\"==> 2-(2)->2 \",Feat.Pad-Pad,,,2,2,2,2,,\n")
      << t;
  // Both nodes were looked at by the filter twice.
  EXPECT_TRUE(Has(Section(t, "@VariableNodes"), ",Open.Command,,,2,\n,Pad.Feat,,,2,\n")) << t;
  // One feature type, one handled object (made once, found again).
  const std::string byTypes = Section(t, "@WorkingFeaturesByTypes");
  EXPECT_TRUE(Has(byTypes, "\n,Pad,2,")) << t;
  const std::string byInstances = Section(t, "@WorkingFeaturesByInstances");
  EXPECT_TRUE(Has(byInstances, ",Pad,Pad.1,11,5,")) << t;

  EXPECT_EQ(qortest::ReadFile(home + "/Featype.QORPEVMeasure/Pad.csv"),
            "FeatureType,Framework,TestCases,IsSingleDataURL,#WorkingResult,MeanGeometricalDimension,#NbUpdated,"
            "#NewGMObjects,#NbGMDeleted,\n"
            "Pad,,,,1,=2/1,2,4,0,\n");
  // Per object type: the operation that made it, its level, the runs of the
  // operation and how many of them made objects of the type.
  EXPECT_EQ(qortest::ReadFile(home + "/QORGeoFactory/Body.csv"), "  Body , \"Feat.Pad\" , 0,   2,  2,    \n");
  EXPECT_EQ(qortest::ReadFile(home + "/QORGeoFactory/Face.csv"), "  Face , \"Command.Open\" , 1,   2,  2,    \n");
}

TEST(CockpitReport, TwoIdenticalRunsGiveIdenticalReports) {
  const std::string a = qortest::MakeTempDir("cockpit"), b = qortest::MakeTempDir("cockpit");
  const std::string ta = MeasuredRun(a), tb = MeasuredRun(b);
  for (const char* tag : {"@VariableNodes", "@WorkingFeaturesByTypes", "@WorkingFeaturesByInstances", "@Operations",
                          "@OpRelations"}) {
    EXPECT_FALSE(Section(ta, tag).empty()) << tag << "\n" << ta;
    EXPECT_EQ(Section(ta, tag), Section(tb, tag)) << tag;
  }
  for (const char* file : {"/Featype.QORPEVMeasure/Pad.csv", "/QORGeoFactory/Body.csv", "/QORGeoFactory/Face.csv"})
    EXPECT_EQ(qortest::ReadFile(a + file), qortest::ReadFile(b + file)) << file;
  // A second run into the same home appends: one more row, no new header.
  MeasuredRun(a);
  EXPECT_EQ(qortest::ReadFile(a + "/QORGeoFactory/Body.csv"),
            "  Body , \"Feat.Pad\" , 0,   2,  2,    \n  Body , \"Feat.Pad\" , 0,   2,  2,    \n");
  EXPECT_EQ(qortest::ReadFile(a + "/Featype.QORPEVMeasure/Pad.csv").find("FeatureType", 1), std::string::npos);
}

TEST(CockpitReport, CountsThatAgreeLeaveOnlyTheLeaks) {
  // Every object made inside the operations: six made, two deleted.
  const std::string home = qortest::MakeTempDir("cockpit");
  const std::string ops = Section(MeasuredRun(home, {"inside"}), "@Operations");
  EXPECT_TRUE(Has(ops, ",Admin.CurrentLeaks-CurrentLeaks,,\"<>  ->(1)  (0)->  \",1,,,4,,4,,,\n")) << ops;
  EXPECT_FALSE(Has(ops, "LackLifeCycle")) << ops;
  EXPECT_FALSE(Has(ops, "OutsideStack")) << ops;
}

TEST(CockpitReport, NameRecordOrders) {
  auto record = [](const char* type, uint32_t updates, uint64_t lean, uint32_t spec, uint32_t tag) {
    auto* r = new QORZULItfName(_QORZULItfIdentifier(), "");
    r->_Type = type;
    r->_UpdateCount = updates;
    r->_GMData.lean = lean;
    r->_SpecNumber = spec;
    r->_Tag = tag;
    return r;
  };
  QORZULItfName* rows[] = {record("Pad", 1, 0, 7, 2), record("Hole", 1, 0, 7, 1), record("Pad", 3, 0, 2, 9),
                           record("Pad", 1, 5, 7, 2)};
  QORListPtrQORZULItfName list;
  for (QORZULItfName* r : rows) list.Append(r);
  list.QuickSort([](QORZULItfName* a, QORZULItfName* b) { return QORPEVCompareNamesByType(a, b); });
  // Type, then more updates first, then more lean objects first.
  EXPECT_EQ(list[1], rows[1]);
  EXPECT_EQ(list[2], rows[2]);
  EXPECT_EQ(list[3], rows[3]);
  EXPECT_EQ(list[4], rows[0]);
  list.QuickSort([](QORZULItfName* a, QORZULItfName* b) { return QORPEVCompareNamesByInstance(a, b); });
  // Specification number, then tag; the tie (rows 3 and 0) keeps the order it
  // had.
  EXPECT_EQ(list[1], rows[2]);
  EXPECT_EQ(list[2], rows[1]);
  EXPECT_EQ(list[3], rows[3]);
  EXPECT_EQ(list[4], rows[0]);
  EXPECT_THROW(QORPEVCompareNamesByType(rows[0], nullptr), QORError::ThrowSmartPtr);
  for (QORZULItfName* r : rows) delete r;
}

TEST(CockpitReport, PerformanceJumpsGoToTheStreamService) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "pcs=16,criteria=MEM"}};
  auto r = qortest::RunHost("cockpit_performance", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  // The first event of the measurement opens the watch; the jump inside the
  // nested level is reported under the outermost level's names, with its
  // user pointer on the second hit.
  EXPECT_TRUE(Has(r.out, "events:\n1 Pad Feat null\n0 Pad Feat user\n")) << r.out;
}
