// The error classes: which handlers catch them, their tables and messages,
// meta objects and clones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CatchMatrix.h"
#include "HostRunner.h"
#include "QORMathematics/QORMathError.h"

namespace {

// Each case carries its expected handlers as one value, so a single comparison covers both the
// handlers that must match and those that must not.
TEST(ErrorClasses, EachClassIsCaughtByItsOwnAndItsBasesSmartPointersOnly) {
  for (const qortest::CatchCase& c : qortest::CatchCases()) EXPECT_EQ(qortest::CatchBits(c), c.expected) << c.name;
}

TEST(ErrorClasses, HandlersMatchInAProgramLinkedAgainstTheSharedLibrary) {
  // Handlers in one module match an exception thrown in another only if both agree on its type
  // information, which this separate program puts to the test.
  qortest::HostResult r = qortest::RunProgram(qortest::BinDir() + "/qor_shared_errors", {"qor_shared_errors"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("QORMathInputError 11"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("QORMathIntError 13"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("QORZULnull MathIntNullPointer_ERR_100"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NoMoreMemory MathInNoMoreMemory_ERR_106 1"), std::string::npos) << r.out;
}

template <class T>
bool RaisesExactly(QORError* e) {
  try {
    // e is known here just as a QORError, so raise has to pick the smart pointer from the object's
    // own class. A base class pointer thrown instead would miss catch (T&), land in the second
    // handler and give false.
    e->raise();
  } catch (T& p) {
    return p.Get() == e;
  } catch (...) {
  }
  return false;
}

TEST(ErrorClasses, RaiseThrowsTheMostDerivedSmartPointer) {
  EXPECT_TRUE(RaisesExactly<QORMathInputError::ThrowSmartPtr>(new QORMathInputError(0x20004)));
  EXPECT_TRUE(RaisesExactly<QORMathInternalError::ThrowSmartPtr>(new QORMathInternalError(0x20002)));
  EXPECT_TRUE(RaisesExactly<QORMathInError::ThrowSmartPtr>(new QORMathInError("MathInNoMoreMemory_ERR_106", "QORMathematics")));
  EXPECT_TRUE(RaisesExactly<QORMathIntError::ThrowSmartPtr>(new QORMathIntError(0u)));
}

// diagnostic keeps the blanks around the places where parameters go, as in "The dimension of
// should be", which is why some texts have double spaces.
struct Row {
  uint32_t id;
  const char* key;
  const char* title;
  const char* diagnostic;  // as stored
};

// Sum of the character segments of a descriptor, which must cover the text.
std::size_t SegmentChars(const QORMsgDsc& m) {
  // A code of 0x80 or more stands for that many characters less 0x80, so 0x8f covers the 15 of
  // "Nul Determinant"; smaller codes add none. A sum other than strlen would mean segments that
  // stop short of the text or run past it.
  std::size_t n = 0;
  for (int i = 0; i < m.count; ++i)
    if (m.codes[i] >= 0x80) n += m.codes[i] - 0x80u;
  return n;
}

void CheckTable(const QORError& probe, const std::vector<Row>& rows) {
  // 99 matches none of the expected row counts, so a GetErrorTable that left length alone would
  // fail the check below.
  uint32_t length = 99;
  const QORErrDsc* table = nullptr;
  probe.GetErrorTable(&length, &table);
  ASSERT_EQ(length, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QORErrDsc& d = table[i];
    EXPECT_EQ(d.id, rows[i].id);
    EXPECT_STREQ(d.key, rows[i].key);
    // Slot 0 holds the title and slot 2 the diagnostic; slots 1 and 3 are expected to have no
    // text.
    EXPECT_STREQ(d.msg[0].text, rows[i].title);
    EXPECT_EQ(d.msg[0].count, 1);
    EXPECT_STREQ(d.msg[2].text, rows[i].diagnostic);
    EXPECT_EQ(SegmentChars(d.msg[0]), std::strlen(d.msg[0].text)) << d.key;
    EXPECT_EQ(SegmentChars(d.msg[2]), std::strlen(d.msg[2].text)) << d.key;
    EXPECT_EQ(d.msg[1].text, nullptr);
    EXPECT_EQ(d.msg[1].count, 0);
    EXPECT_EQ(d.msg[3].text, nullptr);
  }
}

TEST(ErrorTables, InputErrorRows) {
  // The id given to the probe does not limit the result: the whole table of the class comes back,
  // 14 rows with ids from 0x20001 to 0x2000e. Texts are compared character by character, spelling
  // and spacing included.
  QORMathInputError probe(0x20001);
  CheckTable(probe, {
      {0x20001, "NulDeterminant", "Nul Determinant", "Matrix is not invertable."},
      {0x20002, "BadTransformationType", "Bad Transformation Type", "The transformation is of the wrong type."},
      {0x20003, "ColinearDirections", "Colinear Directions", "Colinear directions : cannot build a plane or an axis."},
      {0x20004, "NulValue", "Nul Value", "A nul value cannot be used there, since some functions may divide by this value."},
      {0x20005, "SingularPoint", "Singular Point", "The funtion requested cannot be calculated at a singular point."},
      {0x20006, "InvalidDimension", "Invalid Dimension", "The dimension of  should be  in the method ."},
      {0x20007, "InvalidIndex", "Invalid index in a Get method.", "The  method should be called with an index in the interval ."},
      {0x20008, "InvalidGetUse", "Invalid use of a Get method.", "The  method should be tested before calling the  method."},
      {0x20009, "InvalidFunctionCall", "Invalid function or method call.", " should be called ."},
      {0x2000a, "InvalidStartingPoint", "Invalid Starting Point", "The funtion is not null at the starting point."},
      {0x2000b, "InvalidDomain", "Invalid Domain", "The domain is empty."},
      {0x2000c, "InvalidPoint", "Invalid Point", "The point is not in the domain."},
      {0x2000d, "IllConditionnedSystem", "Ill Conditionned System", "The system is ill-conditionned."},
      {0x2000e, "IdenticalPoints", "Identical Points", "Two points are identical. The tangents cannot be computed."},
  });
}

TEST(ErrorTables, InternalErrorRows) {
  QORMathInternalError probe(0x20001);
  CheckTable(probe, {
      {0x20001, "GetLimitEmptyBox", "An empty box has no limits.", "The method  on an empty  has no mean."},
      {0x20002, "GetAffineSpace", "No result was found when computing the affine space of the QORMathSetOfPoints",
       "The eigen values of the matrix are =  , , ."},
      {0x20003, "EigenVectors", " The eigenValues are not in order",
       " First eigen value = , Second eigen value = , Third eigen value =  . "},
  });
}

TEST(ErrorTables, MessageIdClassesHaveEmptyTables) {
  // Errors built from a message id and a catalog name have no rows of their own, so the length
  // must be 0 and the row loop does not run.
  QORMathInError in("MathInIndexOutOfRange_ERR_107", "QORMathematics");
  QORMathIntError internal("MathIntNullPointer_ERR_100", "QORMathematics");
  CheckTable(in, {});
  CheckTable(internal, {});
}

TEST(ErrorMessages, ParametersAreInsertedAtTheirSegments) {
  QORMathInputError e(0x20006);
  const char* params[3] = {"the double array", "12 or 16", "QORMathTransformation::SetCoef"};
  // Parameters fill the gaps in order: the first goes between "of" and "should be", the second
  // after it and the third before the full stop.
  e.SetParameters(3, params);
  EXPECT_STREQ(e.GetMsgId(), "InvalidDimension");
  EXPECT_EQ(e.GetNLSRequest(), "Invalid Dimension");
  EXPECT_EQ(e.GetNLSDiagnostic(),
            "The dimension of the double array should be 12 or 16 in the method QORMathTransformation::SetCoef.");

  QORMathInternalError eig(0x20003);
  const double values[3] = {1, 2.5, -3};
  eig.SetParameters(3, values);
  EXPECT_EQ(eig.GetNLSDiagnostic(), " First eigen value = 1, Second eigen value = 2.5, Third eigen value = -3 . ");

  // A missing parameter inserts nothing.
  QORMathInputError few(0x20009);
  // Only the first of two gaps gets a text; the blank before the full stop stays, giving "called
  // .".
  const char* one[1] = {"Init"};
  few.SetParameters(1, one);
  EXPECT_EQ(few.GetNLSDiagnostic(), "Init should be called .");
}

TEST(ErrorMessages, CatalogTextsTakeTheirNLSParameters) {
  // The arguments are the index and the two bounds, and they become three diagnostic parameters
  // for the catalog text. The static type is QORError; IsA gives the class behind it.
  QORError* e = QORZULIndexOutOfRangeError(12, 1, 10);
  EXPECT_STREQ(e->GetMsgId(), "MathInIndexOutOfRange_ERR_107");
  EXPECT_STREQ(e->GetMsgCatalog(), "QORMathematics");
  EXPECT_STREQ(e->IsA(), "QORMathInError");
  ASSERT_EQ(e->GetNLSDiagnosticParams().size(), 3u);
  EXPECT_EQ(e->GetNLSDiagnostic(), "The index 12 is outside the range [1, 10].");
  EXPECT_EQ(e->GetNLSRequest(), "Index out of range.");
  Flush(e);
}

TEST(MetaObjects, ChainFromTheMathClassesToTheHostRoot) {
  QORMathInputError e(0x20001);
  QORMetaClass* m = e.GetMetaObject();
  EXPECT_EQ(m, QORMathInputError::MetaObject());
  EXPECT_STREQ(e.IsA(), "QORMathInputError");
  EXPECT_EQ(m->GetKind(), 1);
  EXPECT_STREQ(m->GetFramework(), "Mathematics");
  EXPECT_EQ(m->GetSize(), sizeof(QORMathInputError));
  EXPECT_STREQ(m->GetParent()->GetName(), "QORZULInputError");
  // The names run from the class itself up to the root of its chain; the two names below lie on
  // other branches.
  for (const char* base : {"QORMathInputError", "QORZULInputError", "QORInputError", "QORError", "QORBaseUnknown"})
    EXPECT_TRUE(e.IsAKindOf(base)) << base;
  EXPECT_FALSE(e.IsAKindOf("QORInternalError"));
  EXPECT_FALSE(e.IsAKindOf("QORMathInError"));
  EXPECT_TRUE(QORMathInputError::ClassId() != QORMathInError::ClassId());
}

TEST(Clones, AreNewCreationsOfTheirOwnClass) {
  QORMathInternalError e(0x20002);
  const double values[3] = {4, 5, 6};
  e.SetParameters(3, values);
  // The counters are shared with other tests, so they are read first and just the differences are
  // checked.
  int created = QORZULThrowCount(QORZULThrowCount_Created);
  int released = QORZULThrowCount(QORZULThrowCount_Released);
  QORError* c = e.CloneSelf();
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Created), created + 1);
  EXPECT_STREQ(c->IsA(), "QORMathInternalError");
  EXPECT_EQ(c->GetId(), 0x20002u);
  EXPECT_EQ(c->GetNLSDiagnostic(), e.GetNLSDiagnostic());
  // This drops the one reference to the clone, so c must not be used afterwards.
  c->Release();
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Released), released + 1);
}

TEST(Clones, DefineZULErrParamsCopiesTypedAndNLSParameters) {
  QORMathInError from("MathInIndexOutOfRange_ERR_107", "QORMathematics");
  const char* texts[2] = {"a", "b"};
  const int ints[1] = {7};
  from.SetParameters(2, texts);
  // Integers are kept apart from strings, so this second call leaves the two texts in place.
  from.SetParameters(1, ints);
  const char* diag[3] = {"1", "2", "3"};
  // Three parameters travel and five do not: an overlong set arrives empty, not shortened.
  from.SetNLSDiagnosticParams(3, diag);
  const char* five[5] = {"1", "2", "3", "4", "5"};
  from.SetNLSAdviceParams(5, five);  // too long to travel

  QORMathIntError to("MathIntNullPointer_ERR_100", "QORMathematics");
  to.DefineZULErrParams(from);
  ASSERT_EQ(to.GetErrParams().GetStringCount(), 2);
  EXPECT_STREQ(to.GetErrParams().GetStrings()[1], "b");
  // Pointers are compared here, not texts: each error must hold its own copy, or the strings would
  // depend on the lifetime of the other error.
  EXPECT_NE(to.GetErrParams().GetStrings()[1], from.GetErrParams().GetStrings()[1]);
  EXPECT_EQ(to.GetErrParams().GetIntCount(), 1);
  EXPECT_EQ(to.GetNLSDiagnosticParams().size(), 3u);
  EXPECT_TRUE(to.GetNLSAdviceParams().empty());
}

}  // namespace
