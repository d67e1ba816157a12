// Trihedra: construction, records with and without a dictionary, damaged
// records, list services, orientation and rectification.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <cmath>
#include <sstream>
#include <vector>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"

namespace {

using Bytes = std::vector<unsigned char>;
using V = QORMathVector;
using P = QORMathPoint;

// Compares exactly, so a change in the last bit of a coordinate fails. Equality treats -0.0 and
// 0.0 as the same, so the signed zeros in expected values are not themselves tested.
void ExpectSame(const QORMathCoord3D& a, const QORMathCoord3D& b) {
  EXPECT_EQ(a.GetX(), b.GetX());
  EXPECT_EQ(a.GetY(), b.GetY());
  EXPECT_EQ(a.GetZ(), b.GetZ());
}

// The final position must equal the size the buffer was given, so a round trip also checks that
// Stream and GetStreamSize agree on the record length.
Bytes Write(const QORTrd& t, unsigned char version) {
  Bytes b(QORTrd::GetStreamSize(version));
  unsigned char* p = b.data();
  int pos = 0;
  t.Stream(p, pos, version);
  EXPECT_EQ(pos, static_cast<int>(b.size()));
  return b;
}

// Opens the protected rectification to the tests.
struct OpenTrd : QORTrd {
  using QORTrd::QORTrd;
  using QORTrd::Rectify;
};

TEST(Trihedron, ConstructionKeepsAxesAndComputesTheAngle) {
  const QORTrd t(P(1, 2, 3), V(2, 0, 0), V(1, 1, 0), V(0, 0, 3), QORTrd::VertexSameI);
  ExpectSame(t.GetVector(1), V(2, 0, 0));  // not normalised
  EXPECT_NEAR(t.GetAngle(), M_PI / 4, 1e-15);
  EXPECT_EQ(t.GetVertexType(), QORTrd::VertexSameI);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.GetDicIndex(i), 0);
  QORTrd copy(t);
  copy.SetDicIndex(2, -7);
  QORTrd assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetDicIndex(2), -7);
  EXPECT_EQ(assigned.GetAngle(), t.GetAngle());
  // 97 is one type byte plus twelve 8-byte coordinates; 17 is one type byte plus four 4-byte
  // dictionary indexes.
  EXPECT_EQ(t.GetStreamSize(3), 97);
  EXPECT_EQ(t.GetStreamSize(4), 17);
  EXPECT_EQ(t.GetStreamSize(200), 17);

  QORTrd other;
  EXPECT_EQ(copy.IsSameSurfaceType(other), 1);
  EXPECT_EQ(copy.IsFromSameVertex(other), 0);
  EXPECT_EQ(copy.GetAsQORPrTrd(), nullptr);
}

TEST(Trihedron, PlainRecordRoundTripsEveryTypeAndValue) {
  struct Case {
    int type;
    P o;
    V i, j, k;
  };
  // Types 0 and 255 are the ends of what the single type byte holds. Some axes are not unit
  // vectors and one is zero, since the record must return them unchanged.
  const Case cases[] = {
      {0, P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},
      {4, P(-1e300, 1e-300, 0.5), V(0, 0, 0), V(-1, 0, 0), V(0, 0, -1)},
      {5, P(3, 4, 5), V(1, 1, 1), V(-1, 1, 0), V(1, 1, -2)},
      {255, P(-0.0, 7, 8), V(1e10, 0, 0), V(0, 1e-10, 0), V(0, 0, 1)},
  };
  for (const Case& c : cases) {
    QORTrd t(c.o, c.i, c.j, c.k, static_cast<QORTrd::VertexType>(c.type));
    t.SetDicIndex(1, 9);  // not in the plain record
    const Bytes b = Write(t, 3);
    EXPECT_EQ(b[0], c.type);
    int pos = 0;
    std::unique_ptr<QORTrd> back(new QORTrd(b.data(), pos, nullptr, 3));
    EXPECT_EQ(pos, 97);
    EXPECT_EQ(back->GetVertexType(), c.type);
    ExpectSame(back->GetOrigin(), c.o);
    for (int a = 1; a <= 3; ++a) ExpectSame(back->GetVector(a), t.GetVector(a));
    EXPECT_EQ(back->GetAngle(), c.i.GetAngleTo(c.j));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back->GetDicIndex(i), 0);
  }
}

TEST(Trihedron, IndexedRecordResolvesThroughTheDictionary) {
  QORTrdDic dic;
  dic.Add(P(9, 9, 9));
  dic.Add(P(1, 2, 3));
  dic.Add(V(1, 0, 0));
  dic.Add(V(0, 1, 0));
  dic.Add(V(0, 0, 1));
  dic.Add(V(0.6, 0.8, 0));
  QORTrd t;
  // Indexes count from 1, separately for points and vectors, and a negative one reverses the
  // vector: origin 2 is (1, 2, 3), and J -3 is the third vector turned to (0, 0, -1).
  const int idx[4] = {2, 1, -3, 4};
  for (int i = 0; i < 4; ++i) t.SetDicIndex(i, idx[i]);
  const Bytes b = Write(t, 4);
  // The type byte 0 comes first, then four little-endian integers in the order origin, I, J, K; -3
  // is stored as FD FF FF FF.
  const Bytes expected = {0, 2, 0, 0, 0, 1, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0};
  EXPECT_EQ(b, expected);

  int pos = 0;
  QORTrd back(b.data(), pos, &dic, 4);
  EXPECT_EQ(pos, 17);
  ExpectSame(back.GetOrigin(), P(1, 2, 3));
  ExpectSame(back.GetVector(1), V(1, 0, 0));
  ExpectSame(back.GetVector(2), V(-0.0, -0.0, -1));
  ExpectSame(back.GetVector(3), V(0.6, 0.8, 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.GetDicIndex(i), idx[i]);
  EXPECT_NEAR(back.GetAngle(), M_PI / 2, 1e-15);
}

TEST(Trihedron, WritingRefusesWhatTheRecordCannotHold) {
  Bytes b(97, 0xEE);
  unsigned char* p = b.data();
  // Both values lie just outside the type byte's range of 0 to 255. The type must be checked
  // before the first write, or the position and buffer would already have changed when the error
  // is raised.
  for (int type : {256, -1}) {
    QORTrd t(P(), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), static_cast<QORTrd::VertexType>(type));
    int pos = 0;
    EXPECT_THROW(t.Stream(p, pos, 3), QORMathIntError::ThrowSmartPtr);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(b[0], 0xEE);  // nothing written
  }
  QORTrd t;
  t.SetDicIndex(0, 1);
  t.SetDicIndex(1, 2);  // index 2 stays 0
  int pos = 0;
  EXPECT_THROW(t.Stream(p, pos, 4), QORMathIntError::ThrowSmartPtr);
  // One type byte and two 4-byte indexes make 9; byte 5 is the low byte of the second index.
  EXPECT_EQ(pos, 9);  // what came before the zero index is written
  EXPECT_EQ(b[5], 2);
}

TEST(Trihedron, DamagedRecordsAreRefusedAndLeaveTheTrihedronAlone) {
  QORTrdDic dic;
  dic.Add(P(1, 1, 1));
  dic.Add(V(1, 0, 0));
  dic.Add(V(0, 1, 0));
  const QORTrd plain(P(1, 2, 3), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  // Differs from both source records in origin and type, so a partly applied read would show up in
  // the comparisons.
  const QORTrd keep(P(5, 5, 5), V(0, 1, 0), V(1, 0, 0), V(0, 0, 1), QORTrd::VertexHoleEnd);
  QORTrd indexed;
  const int good[4] = {1, 1, -2, 2};
  for (int i = 0; i < 4; ++i) indexed.SetDicIndex(i, good[i]);

  // Every cut of a valid record is short.
  for (unsigned char version : {3, 4}) {
    const Bytes b = Write(version < 4 ? plain : indexed, version);
    for (size_t cut = 0; cut < b.size(); ++cut) {
      QORTrd t(keep);
      QORTrdByteReader r(b.data(), 0, static_cast<int>(cut));
      EXPECT_EQ(t.ReadStream(r, &dic, version), E_FAIL) << cut;
      EXPECT_TRUE(r.Failed());
      ExpectSame(t.GetOrigin(), keep.GetOrigin());
      EXPECT_EQ(t.GetVertexType(), QORTrd::VertexHoleEnd);
    }
  }

  // Indexes the dictionary does not have (1 point, 2 vectors).
  const int bad[][4] = {{0, 1, 1, 1}, {2, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 3, 1}, {1, 1, 1, -3}, {1, INT_MIN, 1, 1}};
  // Zero names no entry, and an index's magnitude must not exceed the count for its kind, so 2
  // fails as an origin and 3 or -3 as a vector. INT_MIN has no positive counterpart in int, so
  // plain negation cannot give its magnitude.
  for (const auto& idx : bad) {
    Bytes b(17, 0);
    int pos = 1;
    for (int v : idx) QORTrd::WriteInt(b.data(), pos, v);
    QORTrd t(keep);
    QORTrdByteReader r(b.data(), 0, 17);
    EXPECT_EQ(t.ReadStream(r, &dic, 4), E_FAIL);
    EXPECT_EQ(t.GetDicIndex(0), 0);
    // The trusting constructor gives the default trihedron, past the record.
    pos = 0;
    QORTrd d(b.data(), pos, &dic, 4);
    EXPECT_EQ(pos, 17);
    ExpectSame(d.GetOrigin(), P());
    EXPECT_EQ(d.GetDicIndex(1), 0);
  }
}

TEST(Trihedron, StabilizedOrientationPicksOneSign) {
  struct Case {
    V in, out;
  };
  const Case cases[] = {
      {V(-2, 1, 0), V(2, -1, 0)},           // x dominates
      {V(2, -1, 0), V(2, -1, 0)},
      {V(0.1, -3, 2), V(-0.1, 3, -2)},      // y dominates
      {V(0, 0, -5), V(-0.0, -0.0, 5)},      // the sum rule
      {V(0.5, 0.5, -0.9), V(0.5, 0.5, -0.9)},
      {V(1, -1, 0), V(1, -1, 0)},           // a zero sum stays
      {V(-1, 1 - 1e-13, -1), V(1, -(1 - 1e-13), 1)},  // within the band: the sum rule
  };
  // For (0.5, 0.5, -0.9) x and y tie and the sum 0.1 is positive, so the vector stays although z
  // is largest in magnitude. In the last row x and y differ in magnitude by about 1e-13, which
  // counts as a tie, and the sum near -1 flips it.
  for (const Case& c : cases) {
    V v = c.in;
    QORTrd::StabilizeOrientation(v);
    ExpectSame(v, c.out);
    V w = -c.in;  // both signs give the same answer unless the sum is zero
    QORTrd::StabilizeOrientation(w);
    if (c.in.GetX() + c.in.GetY() + c.in.GetZ() != 0) ExpectSame(w, c.out);
  }
}

TEST(Trihedron, CentreCopyAndListRectification) {
  QORListPtrQORTrd empty, nulls;
  nulls.Append(nullptr);
  nulls.Append(nullptr);
  P c(7, 7, 7);
  // Without a non-null entry there is no centre: the call returns 0 and leaves the output point as
  // it was.
  EXPECT_EQ(QORTrd::GetCenter(empty, c), 0);
  EXPECT_EQ(QORTrd::GetCenter(nulls, c), 0);
  ExpectSame(c, P(7, 7, 7));
  QORTrd::Rectify(nulls, nullptr);  // nothing to do

  QORTrd t1(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexReversedI);
  QORTrd t2(P(2, 4, 6), V(0, 1, 0), V(1, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  t2.SetDicIndex(3, -4);
  QORListPtrQORTrd list;
  list.Append(&t1);
  list.Append(nullptr);
  list.Append(&t2);
  // The mean of (0, 0, 0) and (2, 4, 6) is (1, 2, 3); counting the null entry would divide by
  // three.
  ASSERT_EQ(QORTrd::GetCenter(list, c), 1);
  ExpectSame(c, P(1, 2, 3));

  QORListPtrQORTrd copies;
  copies.Append(&t1);  // emptied first, not deleted
  QORTrd::Copy(list, copies);
  ASSERT_EQ(copies.Size(), 2);
  EXPECT_NE(copies[1], &t1);
  ExpectSame(copies[2]->GetOrigin(), t2.GetOrigin());
  EXPECT_EQ(copies[2]->GetDicIndex(3), -4);
  EXPECT_EQ(copies[2]->GetAngle(), t2.GetAngle());
  EXPECT_EQ(copies[2]->GetVertexType(), QORTrd::VertexSameI);

  QORTrdDic dic;
  dic.Add(P(9, 9, 9));
  QORTrd::Rectify(copies, &dic);
  // The dictionary already held one point, so the shared centre becomes point 2. It is added once
  // for the whole list, and both copies refer to it.
  ASSERT_EQ(dic.GetPointCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    ExpectSame(copies[i]->GetOrigin(), P(1, 2, 3));
    EXPECT_EQ(copies[i]->GetDicIndex(0), 2);
  }
  QORTrd::Rectify(list, nullptr);
  ExpectSame(t1.GetOrigin(), P(1, 2, 3));
  EXPECT_EQ(t1.GetDicIndex(0), 0);
  // The copies belong to the caller, while list points to t1 and t2 on the stack, which must not
  // be deleted.
  for (int i = 1; i <= copies.Size(); ++i) delete copies[i];
}

TEST(Trihedron, AxisRectificationKeepsTheOldOrientation) {
  const V k(0, 0, 2);
  for (int type : {0, 1, 3}) {
    OpenTrd t(P(), V(1, 0.1, 0), V(0.3, 1, 0), k, static_cast<QORTrd::VertexType>(type));
    // The dot product with the old I (1, 0.1, 0) is negative, so the axis is stored reversed as
    // (1, 0, 0) and its index changes sign with it.
    t.Rectify(1, V(-1, 0, 0), 5);  // opposite to the old I
    ExpectSame(t.GetVector(1), V(1, -0.0, -0.0));
    EXPECT_EQ(t.GetDicIndex(1), -5);
    if (type == 0) {
      ExpectSame(t.GetVector(2), V(0.3, 1, 0));  // J kept
    } else {
      // With K = (0, 0, 2) the product is (0, 2, 0), which normalises to (0, 1, 0); the angle must
      // follow the new J.
      V j = k ^ V(1, 0, 0);  // recomputed as K x I, normalised
      j.Normalize();
      ExpectSame(t.GetVector(2), j);
      EXPECT_EQ(t.GetAngle(), V(1, 0, 0).GetAngleTo(j));
    }
  }
  OpenTrd t(P(), V(1, 0, 0), V(0, 1, 0), k, QORTrd::VertexSameI);
  t.Rectify(2, V(0, 1, 0), 3);
  EXPECT_EQ(t.GetDicIndex(2), 3);
  // The call above left J at (0, 1, 0), so the dot product is zero and neither sign of the new
  // axis keeps the old orientation.
  t.Rectify(2, V(1, 0, 0), 4);  // orthogonal: the axis collapses, index 0
  ExpectSame(t.GetVector(2), V(0, 0, 0));
  EXPECT_EQ(t.GetDicIndex(2), 0);
  t.Rectify(3, V(1, 1, 1), 6);  // K is never rectified
  ExpectSame(t.GetVector(3), k);
  EXPECT_EQ(t.GetDicIndex(3), 0);
  t.Rectify(P(4, 5, 6), 8);
  ExpectSame(t.GetOrigin(), P(4, 5, 6));
  EXPECT_EQ(t.GetDicIndex(0), 8);
}

TEST(Trihedron, DumpWritesOneLine) {
  QORTrd t(P(1, 2, 3), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  t.SetDicIndex(0, 1);
  t.SetDicIndex(3, -2);
  std::ostringstream os;
  // Dump follows the stream's own precision: three significant digits turn pi/2 into 1.57.
  os.precision(3);
  t.Dump(os);
  EXPECT_EQ(os.str(),
            "O=( x=1, y=2, z=3 ) I=( dx=1, dy=0, dz=0 ) J=( dx=0, dy=1, dz=0 ) K=( dx=0, dy=0, dz=1 ) "
            "Angle=1.57 DicIndex=1,0,0,-2\n");
}

}  // namespace
