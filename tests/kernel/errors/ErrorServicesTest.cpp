// The error log report and the abend information.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULErrorLog.h"
#include "QORMathematics/QORechSetOfChar.h"

namespace {

QORError* ThrowAndCatch(QORError* e) {
  try {
    // The file name and 42 are what the log later reports as Fichier and Ligne.
    QORZULThrowFunction(e, nullptr, 0)->Throw(R"(Mathematics\YN000MAT.m\src\QORTest)", 42);
  } catch (QORError::ThrowSmartPtr& caught) {
    ZULTkCompatCtx ctx;
    // The returned error is used after caught has gone out of scope; the log test passes it on to
    // Flush.
    return QORXHContextCxx::CatchBlockProlog(&ctx, 0, caught);
  }
  return nullptr;
}

TEST(ErrorLog, OpenCloseAndTheBoxedReport) {
  QORZULErrorLog::Close();  // without Open: nothing
  QORZULErrorLog::Open();
  QORZULErrorLog* log = QORZULErrorLog::Get();
  QORZULErrorLog::Open();
  EXPECT_EQ(QORZULErrorLog::Get(), log);

  // With no operator and no error the record shrinks to "?" between two lines of stars.
  log->Log(nullptr, nullptr);
  const std::string stars(58, '*');
  std::ostringstream os;
  log->Print(os);
  EXPECT_EQ(os.str(), stars + "\n Error in Operator : \"?\"\n" + stars + "\n");

  Flush(ThrowAndCatch(new QORMathInputError(0x20004)));  // logged as "Throw"
  os.str("");
  log->Print(os);
  const std::string text = os.str();
  const std::string head = stars + "\n Error in Operator : \"Throw\"\n    Fichier : \"" +
                           R"(Mathematics\YN000MAT.m\src\QORTest)" + "\"\n    Ligne   : 42\n\n" +
                           "    Message : \n--------------------------\n";
  // rfind with position 0 tests a prefix, so the newest record must come first; the older "?"
  // record follows it.
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find("\n" + stars + "\n" + stars + "\n Error in Operator : \"?\""), std::string::npos) << text;
  QORZULErrorLog::Close();
  EXPECT_EQ(QORZULErrorLog::Get(), nullptr);
}

TEST(GeoAbendInfo, SingletonAndSoftLevels) {
  QORGeoAbendInfo* one = QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary();
  EXPECT_EQ(QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary(), one);
  EXPECT_EQ(one->GetSectionId(), 130);
  QORGeoAbendInfo::_SoftLevel.buildLevel = 7;
  // A value above 32 bits shows that the counter is not narrowed on its way out.
  QORGeoAbendInfo::_SoftLevel.topOperatorsCreated = 1ull << 40;
  EXPECT_EQ(QORGeoAbendInfo::Get_ZULGVQ(), 7);
  EXPECT_EQ(QORGeoAbendInfo::Get_NbTopOperators_Create(), 1ull << 40);
  EXPECT_EQ(&QORGeoAbendInfo::ZULAttribute(), &QORGeoAbendInfo::ZULAttribute());
}

TEST(GeoAbendInfo, NothingToDumpInAQuietProcess) {
  // A fresh process is needed because errors raised by other tests in this one could leave
  // something to dump.
  auto r = qortest::RunHost("abend_quiet");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "null\n");
}

TEST(GeoAbendInfo, DumpLinesAndTheMeasurementSection) {
  auto r = qortest::RunHost("abend_dump");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The host prints the dump and then the section, so the output is cut at the section's marker.
  const std::string dump = r.out.substr(0, r.out.find("@QORGeoAbendInfo"));
  EXPECT_EQ(dump.rfind("\nMemory Allocation Failures : Detected=2  Released=1 .\n"
                       "Smallest failed allocation is about 5000000000 bytes.\n"
                       "ZUL errors Created=3  Thrown/Rethrown=4  Released=1.\n"
                       "Error thrown on attr0 Attribute->Unstream().\n",
                       0),
            0u)
      << dump;
  size_t names = 0;
  // The dump stops after 28 names, attr0 to attr27, and closes with a blank line; the section
  // below goes on to attr39.
  for (size_t p = dump.find("Error thrown on"); p != std::string::npos; p = dump.find("Error thrown on", p + 1))
    ++names;
  EXPECT_EQ(names, 28u);
  EXPECT_NE(dump.find("attr27 Attribute->Unstream().\n\n"), std::string::npos);

  const std::string section = r.out.substr(r.out.find("@QORGeoAbendInfo"));
  EXPECT_EQ(section.rfind("@QORGeoAbendInfo,\n,Memory Allocation Failures", 0), 0u) << section;
  EXPECT_NE(section.find(",Error thrown on attr39 Attribute->Unstream().\n"), std::string::npos);
}

TEST(CharacterBuffer, KeptPiecesStayInPlace) {
  QORechSetOfChar b;
  EXPECT_TRUE(b.IsEmpty());
  const char* kept = b.Fill("abcdef", 3, true);
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept, "abc");
  std::string big(40000, 'x');
  // A piece that is not kept returns null, and its 40000 characters must not move the kept one,
  // whose address the caller still holds.
  EXPECT_EQ(b.Fill(big.c_str()), nullptr);
  EXPECT_STREQ(kept, "abc");
  std::string all;
  // "abc" and its terminating zero take 4 characters and the big piece adds 40000 with no
  // terminator. The explicit length 5 below is needed to put the zero into the expected string.
  EXPECT_EQ(b.Write(all), 40004u);
  EXPECT_EQ(all.substr(0, 5), std::string("abc\0x", 5));
  b.Empty();
  EXPECT_TRUE(b.IsEmpty());
}

}  // namespace
