// The trihedron dictionary: merging of directions, its record, damaged and
// oversized records.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <vector>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"

namespace {

using Bytes = std::vector<unsigned char>;
using V = QORMathVector;
using P = QORMathPoint;

// The buffer is sized by GetStreamSize before Stream fills it, so the two must agree. The check on
// pos catches a record shorter or longer than announced.
Bytes Write(const QORTrdDic& d) {
  Bytes b(d.GetStreamSize());
  unsigned char* p = b.data();
  int pos = 0;
  d.Stream(p, pos);
  EXPECT_EQ(pos, static_cast<int>(b.size()));
  return b;
}

// Builds only the two counts, points first, so that tests can announce entries that the record
// doesn't contain.
Bytes Header(int points, int vectors) {
  Bytes b(8);
  int pos = 0;
  QORTrd::WriteInt(b.data(), pos, points);
  QORTrd::WriteInt(b.data(), pos, vectors);
  return b;
}

TEST(TrdDictionary, DirectionsAreKeptOnceUpToSign) {
  QORTrdDic d;
  // Indices start at 1, which leaves the sign free to say that the stored direction is the
  // opposite one: (0, 0, -1) is stored as -1.
  EXPECT_EQ(d.Add(V(0, 0, 1)), 1);
  EXPECT_EQ(d.Add(V(0, 0, -1)), -1);
  EXPECT_EQ(d.Add(V(1, 0, 0)), 2);
  EXPECT_EQ(d.Add(V(0, 0, 1 + 4e-16)), 1);  // within the angle epsilon
  EXPECT_EQ(d.Add(V(0, 0.6, 0.8)), 3);      // a different direction
  EXPECT_EQ(d.Add(V(0, 0, 2)), 4);          // not normalised, so not equal
  EXPECT_EQ(d.GetVectorCount(), 4);
  EXPECT_EQ(d.Add(P(1, 2, 3)), 1);
  EXPECT_EQ(d.Add(P(1, 2, 3)), 2);  // points are never merged

  // Two stored directions qualify: the last stored wins.
  QORTrdDic twins;
  twins.Add(V(1, 0, 0));
  twins.Add(V(0, 1, 0));
  twins.Add(V(0, 1, 0));  // merged with 2
  EXPECT_EQ(twins.GetVectorCount(), 2);

  V v;
  // A negative index gives the stored vector reversed: entry 2 is (1, 0, 0), so -2 reads as (-1,
  // 0, 0).
  d.Read(-2, v);
  EXPECT_EQ(v.GetX(), -1.0);
  d.Read(3, v);
  EXPECT_EQ(v.GetY(), 0.6);
  P p;
  d.Read(2, p);
  EXPECT_EQ(p.GetZ(), 3.0);
}

TEST(TrdDictionary, RecordsRoundTrip) {
  QORTrdDic empty;
  EXPECT_EQ(Write(empty), Header(0, 0));

  QORTrdDic d;
  d.Add(P(1, -2, 3.5));
  d.Add(V(1, 0, 0));
  d.Add(V(0.6, 0.8, 0));
  const Bytes b = Write(d);
  // Eight bytes of counts and three entries of three doubles: 8 + 3 * 24 = 80.
  ASSERT_EQ(b.size(), 80u);
  const Bytes head(b.begin(), b.begin() + 8);
  EXPECT_EQ(head, Header(1, 2));

  int pos = 0;
  std::unique_ptr<QORTrdDic> back(new QORTrdDic(b.data(), pos));
  EXPECT_EQ(pos, 80);
  EXPECT_EQ(Write(*back), b);
  QORTrdDic copy(*back);
  QORTrdDic assigned;
  // The target holds a point beforehand, so an assignment that appended instead of replacing would
  // write two points and fail the comparison.
  assigned.Add(P());
  assigned = copy;
  EXPECT_EQ(Write(assigned), b);

  // A count below 1 reads no entry of that kind.
  Bytes neg = Header(-5, 1);
  // Bytes 32 to 55 of b are its first vector, after the 8-byte header and the single point. With
  // the count of -5 the vector must be read straight after the header, ending at 8 + 24 = 32.
  neg.insert(neg.end(), b.begin() + 8 + 24, b.begin() + 8 + 48);
  pos = 0;
  QORTrdDic n(neg.data(), pos);
  EXPECT_EQ(pos, 32);
  EXPECT_EQ(n.GetPointCount(), 0);
  ASSERT_EQ(n.GetVectorCount(), 1);
}

TEST(TrdDictionary, ShortOrOversizedRecordsAreRefusedBeforeAnyEntry) {
  QORTrdDic d;
  d.Add(P(1, 2, 3));
  d.Add(V(0, 0, 1));
  const Bytes b = Write(d);
  // The full record has 56 bytes. A cut at 32 leaves the point whole and the vector missing, so
  // entries taken over one by one would show up in the counts.
  for (size_t cut = 0; cut < b.size(); ++cut) {
    QORTrdDic keep;
    // A refused record leaves the dictionary's previous contents untouched, which is what the
    // point added here shows.
    keep.Add(P(9, 9, 9));
    QORTrdByteReader r(b.data(), 0, static_cast<int>(cut));
    EXPECT_EQ(keep.ReadStream(r), E_FAIL) << cut;
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(keep.GetPointCount(), 1);
    EXPECT_EQ(keep.GetVectorCount(), 0);
  }
  // Counts no stream could back, even when the end is unknown.
  for (auto counts : {std::pair{INT_MAX, 0}, std::pair{INT_MAX, INT_MAX}, std::pair{1, 100000000}}) {
    // At 24 bytes an entry, 100000000 vectors need 2.4e9 bytes, more than an int can hold. The
    // constructor is given no end, so it must refuse on the counts alone.
    const Bytes h = Header(counts.first, counts.second);
    int pos = 0;
    QORTrdDic t(h.data(), pos);
    EXPECT_EQ(t.GetPointCount(), 0);
    EXPECT_EQ(t.GetVectorCount(), 0);
    QORTrdByteReader r(h.data(), 0, 8);
    EXPECT_EQ(t.ReadStream(r), E_FAIL);
  }
}

TEST(TrdDictionary, DumpListsPointsThenVectors) {
  QORTrdDic d;
  // The vector is added first and still has to be printed after the point.
  d.Add(V(0, 0, 1));
  d.Add(P(1, 2, 3));
  std::ostringstream os;
  d.Dump(os);
  EXPECT_EQ(os.str(), "( x=1, y=2, z=3 )\n( dx=0, dy=0, dz=1 )\n");
}

}  // namespace
