/*
 * Checks the records that describe features and their results, the three tables that index them,
 * and their output as CSV rows and as fixed-width lines. Id builds the identifier a record is made
 * from, Csv captures one row as a string, and RaisesNull reports whether a call raised a QORError.
 * Ownership runs through the tests: records placed in a table are allocated on the heap, while
 * those expected to be refused can live on the stack.
 */
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>

#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORechSetOfChar.h"

namespace {

_QORZULItfIdentifier Id(uint32_t tag, uint32_t tag2, int identity = 1, const char* name = "Pad.1") {
  _QORZULItfIdentifier id;
  id.tag = tag;
  id.tag2 = tag2;
  id.identity = identity;
  id.geometryName = name;
  return id;
}

// The section argument picks the closing column: in the rows below 0 gives @RunningInstances, -1
// @RunningSummary and 3 @Closing.
std::string Csv(const QORZULItfName& r, unsigned mode, int section) {
  QORechSetOfChar buffer;
  r.DumpSetOfChar(buffer, mode, section);
  std::string s;
  buffer.Write(s);
  return s;
}

// Another exception type is not caught here, so it escapes and fails the test.
template <class F>
bool RaisesNull(F f) {
  try {
    f();
  } catch (const QORError::ThrowSmartPtr&) {
    return true;
  }
  return false;
}

struct Counted : QORBaseUnknown {};

}  // namespace

TEST(ItfNames, RecordConstruction) {
  // The counter is shared by the records of the whole process, so serials are checked relative to
  // its value at the start.
  uint32_t before = QORZULItfName::_HistoryCounter;
  QORZULItfName loaded(Id(3, 0, 2), "Pad");
  QORZULItfName created(Id(4, 0, 0), nullptr);
  // The two flag values differ by 0x0800, carried by the record whose identity is not zero.
  EXPECT_EQ(loaded._Flags, 0xF800u);
  EXPECT_EQ(created._Flags, 0xF000u);
  EXPECT_EQ(loaded._Serial, before + 1);
  EXPECT_EQ(created._Serial, before + 2);
  EXPECT_EQ(created._FeatureName.GetString(), "");
  EXPECT_EQ(loaded._ResultLevel, -1);
  // Giving the record another object replaces its tag and geometry name, and the non-zero identity
  // turns the Loaded flag on.
  created.SetObject(Id(9, 2, 5, "Other"));
  EXPECT_EQ(created._Tag, 9u);
  EXPECT_EQ(created._Flags & QORZULItfName::Loaded, QORZULItfName::Loaded);
  EXPECT_EQ(created._GeometryName.GetString(), "Other");
}

TEST(ItfNames, TablesByTagDiezeleAndType) {
  _QORZULItfInputData in;
  auto* byTag = new QORZULItfNameByTag(in, 0);
  auto* a = new QORZULItfName(Id(7, 1), "A");
  QORZULItfName b(Id(7, 1), "B");
  // 8199 is 7 + 8192: tag 7 plus tag2 1 times 8192.
  EXPECT_EQ(QORZULItfNameByTag::Hash(a), 8199u);
  EXPECT_EQ(byTag->Insert(a), 1);
  // b has the same tags as a and is refused. That also keeps a stack record out of a table that
  // deletes its contents.
  EXPECT_EQ(byTag->Insert(&b), 0);
  EXPECT_EQ(byTag->Locate(&b), a);
  QORZULItfName untagged(Id(0, 1), "C");
  // A record with tag 0 or a null pointer raises instead of returning 0, and the size stays at 1.
  EXPECT_TRUE(RaisesNull([&] { byTag->Insert(&untagged); }));
  EXPECT_TRUE(RaisesNull([&] { byTag->Insert(nullptr); }));
  EXPECT_EQ(byTag->Size(), 1);
  delete byTag;  // deletes a (asan sees a leak or a double free)

  QORZULItfNameByDiezele byDiezele(in, 0);
  auto* s1 = new QORZULItfName(Id(1, 0), "S1");
  auto* s2 = new QORZULItfName(Id(2, 0), "S2");
  s1->_SpecNumber = s2->_SpecNumber = 12;
  s2->_SpecKey2 = 1;
  EXPECT_EQ(byDiezele.Insert(s1), 1);
  EXPECT_EQ(byDiezele.Insert(s2), 1);  // same number, another second key
  EXPECT_EQ(byDiezele.Get(1), s2);
  EXPECT_EQ(byDiezele.Get(2), nullptr);
  QORZULItfName noSpec(Id(3, 0), "N");
  // A record whose spec number was not set cannot serve as a search key here; the lookup raises.
  EXPECT_TRUE(RaisesNull([&] { byDiezele.Locate(&noSpec); }));

  QORZULItfNameByType byType(in, 0);
  auto* t = new QORZULItfName(Id(0, 0), nullptr);
  t->_Type = "Pad";
  EXPECT_TRUE(RaisesNull([&] { byType.Insert(t); }));  // not a type record
  t->_Flags |= QORZULItfName::TypeRecord;
  EXPECT_EQ(byType.Insert(t), 1);
  // Remove hands the record back without destroying it, so the test has to delete t itself.
  EXPECT_EQ(byType.Remove(t), 1);
  EXPECT_EQ(byType.Size(), 0);
  delete t;
}

TEST(ItfNames, CumulatedDimensionAndCsv) {
  QORZULItfName r(Id(5, 0, 1, "Geo"), "Feat");
  r._Type = "Pad";
  // Two results of dimension 2 and 3 give count 2 and sum 5, printed as =5/2 in the row below.
  r.AddCumulatedDimOfWorkingResult(2);
  r.AddCumulatedDimOfWorkingResult(3);
  EXPECT_EQ(r._WorkingResultCount, 2u);
  EXPECT_EQ(r._CumulatedDim, 5);
  r._SpecNumber = 12;
  r._UpdateCount = 3;
  r._GMData.created = 4;
  r._Flags |= QORZULItfName::Updated;
  EXPECT_EQ(Csv(r, 1 | 32, 0),
            "Pad,Feat,12,5,,2,=5/2,4,0,!UPD,,,R,Geo,3,0," + std::to_string(r._Serial) + ",@RunningInstances,\n");
  r.AddCumulatedDimOfWorkingResult(0);
  r.AddCumulatedDimOfWorkingResult(4);
  // After a further 0 and 4 the sum reads -1 while the count still grows, so the summary row
  // starts with 4,-1.
  EXPECT_EQ(r._CumulatedDim, -1);
  EXPECT_EQ(Csv(r, 32, -1), ",4,-1,4,0,R,Geo,3,0," + std::to_string(r._Serial) + ",@RunningSummary,\n");
  EXPECT_EQ(Csv(r, 8, 3), ",R,Geo,3,0," + std::to_string(r._Serial) + ",@Closing,\n");

  // no tag, number or scope element: the header row
  QORZULItfName h(Id(0, 0), nullptr);
  EXPECT_EQ(Csv(h, 1 | 4 | 32, -1),
            "Type,Name,Diezele,Tag,WorkingTag,#GMRoot,GeometricalDimension,#GM New,#GM Deleted,FeatureStatus,"
            "ParentEle,BrpEle,CfgLevel,ResultLevel,Loaded,ObjectName,#Update,#IsUpToDate,$History,@RunningSummary,\n");
  // type rows: a record without the type flag is the header
  EXPECT_EQ(Csv(h, 64, 0), "Type,#Update,#IsUpToDate,@RunningInstances,\n");
  // With the type flag set, the same record yields a data row where it gave the header before.
  h._Flags |= QORZULItfName::TypeRecord;
  h._Type = "Hole";
  EXPECT_EQ(Csv(h, 64 | 32, 0), "Hole,,,,,,,@RunningInstances,\n");
}

TEST(ItfNames, TableLines) {
  QORZULItfName r(Id(5, 0, 0, "Geo"), "Feat");
  r._Type = "Pad";
  r._SpecNumber = 12;
  std::ostringstream narrow;
  // The geometry name is padded to 32 characters, the type to 64, and the number is right-aligned
  // in 8.
  r.Dump(narrow, 1 | 16);
  EXPECT_EQ(narrow.str(), "|" + std::string("Geo") + std::string(29, ' ') + "*|Pad" + std::string(61, ' ') +
                              " |      12|\n");
  r._Flags |= QORZULItfName::FeatureStatusKnown | QORZULItfName::Aggregated | QORZULItfName::Active;
  r._ScopeElement = 4;
  r._CfgLevel = 2;
  std::ostringstream wide;
  r.Dump(wide, 1 | 4 | 2);
  std::string w = wide.str();
  EXPECT_NE(w.find("|        !AGG #12|       !ACTIF *4|Feat"), std::string::npos) << w;
  // The configuration level 2 is printed; the result level, still at its initial -1, is left
  // blank.
  EXPECT_NE(w.find("|     2|      |"), std::string::npos) << w;
  EXPECT_EQ(w.back(), '|');  // mode bit 2: no end of line

  std::ostringstream head, sep;
  QORZULItfName::DumpBetween(head, 1 | 4, 1);
  QORZULItfName::DumpBetween(sep, 1 | 4, 0);
  // Header and separator must be equally long, or the columns would not line up.
  EXPECT_EQ(head.str().size(), sep.str().size());
  EXPECT_EQ(head.str().rfind("|GeometryName", 0), 0u) << head.str();
  EXPECT_NE(head.str().find("|* Scope         |Name and Type of Feature"), std::string::npos) << head.str();
  EXPECT_EQ(sep.str().find_first_not_of("+-\n"), std::string::npos) << sep.str();
  // A fill character left changed on the stream would pad whatever the caller prints next.
  EXPECT_EQ(head.fill(), ' ');
}

TEST(ItfNames, TransientReferenceAndDoubleDestruction) {
  // Each object starts with one reference held by the test. AddRef returns the new count, so it
  // serves as a probe that the following Release undoes.
  auto* t1 = new Counted;
  auto* t2 = new Counted;
  {
    QORZULItfName r(Id(1, 0), "F");
    r.SetTransient(t1);
    r.SetTransient(t1);
    EXPECT_EQ(t1->AddRef(), 3u);  // the caller's, the record's one, this one
    t1->Release();
    r.SetTransient(t2);
    // Switching to t2 released t1, which leaves the test's reference and the probe.
    EXPECT_EQ(t1->AddRef(), 2u);
    t1->Release();
  }
  EXPECT_EQ(t2->AddRef(), 2u);  // the record let go of its reference
  t2->Release();
  t1->Release();
  t2->Release();

  // Raw storage allows explicit destructor calls without freeing memory. The death test runs its
  // statement in a child process, so this process carries on after the second destruction aborts
  // there.
  alignas(QORZULItfName) unsigned char storage[sizeof(QORZULItfName)];
  EXPECT_DEATH(
      {
        auto* r = new (storage) QORZULItfName(Id(1, 0), "F");
        r->~QORZULItfName();
        r->~QORZULItfName();
      },
      "0xF000");
}
