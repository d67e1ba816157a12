// Trihedron sets: size, anisotropy, records of every version, damaged
// records, copies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"
#include "QORMathematics/QORTrdSet.h"

namespace {

using Bytes = std::vector<unsigned char>;
using V = QORMathVector;
using P = QORMathPoint;

// The axes are the same each time, so trihedra made here differ only in origin and type. The
// caller owns the result.
QORTrd* At(const P& o, QORTrd::VertexType type = QORTrd::VertexSameI) {
  return new QORTrd(o, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), type);
}

// The caller owns the set. Its surface type defaults to a value other than 0, so a lost one can be
// noticed.
QORTrdSet* SetOf(std::initializer_list<P> origins, unsigned char surface = 7) {
  QORTrdSet* s = new QORTrdSet(surface);
  for (const P& o : origins) s->Trd().Append(At(o));
  return s;
}

// The buffer is exactly as large as GetStreamSize says, and Stream must fill it to the last byte.
// The set is not const because sizing also removes its null entries.
Bytes Write(QORTrdSet& s, int version) {
  Bytes b(s.GetStreamSize(version));
  unsigned char* p = b.data();
  int pos = 0;
  s.Stream(p, pos, version);
  EXPECT_EQ(pos, static_cast<int>(b.size()));
  return b;
}

TEST(TrdSet, SizeIsTheLargestDistanceOnceTwoTrihedraAreThere) {
  QORTrdSet s(1);
  EXPECT_EQ(s.GetSize(), -1.0);
  s.Trd().Append(At(P(0, 0, 0)));
  s.Trd().Append(nullptr);
  // The null entry does not count as a second trihedron, so there is still no distance to measure.
  EXPECT_EQ(s.GetSize(), -1.0);  // searched again at each call
  s.Trd().Append(At(P(3, 4, 0)));
  s.Trd().Append(At(P(1, 1, 0)));
  // The distances are 5, about 3.6 and about 1.4; the largest is the size.
  EXPECT_EQ(s.GetSize(), 5.0);
  std::unique_ptr<QORTrdSet> same(SetOf({P(1, 1, 1), P(1, 1, 1)}));
  // Two trihedra in one place have the size 0, which is distinct from the -1 for too few.
  EXPECT_EQ(same->GetSize(), 0.0);
  EXPECT_EQ(s.GetTag(), 0u);
  EXPECT_EQ(s.GetAsTrdSet(), &s);
  EXPECT_EQ(s.GetAsPrRep(), nullptr);
}

TEST(TrdSet, AnisotropyGivesAFrameOnlyForThreeDistinctExtents) {
  std::unique_ptr<QORTrdSet> s(
      SetOf({P(2, 0, 0), P(-2, 0, 0), P(0, 1, 0), P(0, -1, 0), P(0, 0, 0.5), P(0, 0, -0.5)}));
  auto* a = static_cast<QORTrdAnisotropy*>(s->GetAnisotropy());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetVertexType(), QORTrd::VertexAnisotropy);
  EXPECT_LT(a->GetOrigin().SquareDistanceToOrigin(), 1e-30);
  // An axis may point either way, so only the absolute value is fixed.
  EXPECT_NEAR(std::fabs(a->GetVector(1).GetX()), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(a->GetVector(3).GetZ()), 1.0, 1e-12);
  // The ratios compare sums of squares along the axes: 8 for x, 2 for y and 0.5 for z, so 0.5 / 8
  // = 1/16 and 2 / 8 = 1/4.
  EXPECT_NEAR(a->GetSmallRatio(), 1.0 / 16, 1e-12);
  EXPECT_NEAR(a->GetMiddleRatio(), 1.0 / 4, 1e-12);
  EXPECT_NEAR((a->GetVector(1) ^ a->GetVector(2)).GetZ(), a->GetVector(3).GetZ(), 1e-12);  // right-handed

  // Points on one line have no extent across it, so two of the three extents are equal at 0.
  std::unique_ptr<QORTrdSet> line(SetOf({P(0, 0, 0), P(1, 1, 1), P(3, 3, 3)}));
  EXPECT_EQ(line->GetAnisotropy(), nullptr);
  std::unique_ptr<QORTrdSet> round(SetOf({P(1, 0, 0), P(-1, 0, 0), P(0, 1, 0), P(0, -1, 0), P(0, 0, 3)}));
  EXPECT_EQ(round->GetAnisotropy(), nullptr);  // two equal extents
  std::unique_ptr<QORTrdSet> point(SetOf({P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)}));
  EXPECT_EQ(point->GetAnisotropy(), nullptr);

  // These points have three distinct extents and would give a frame, so the null below comes from
  // the inactivation alone.
  std::unique_ptr<QORTrdSet> off(SetOf({P(2, 0, 0), P(-2, 0, 0), P(0, 1, 0), P(0, -1, 0), P(0, 0, 0.5)}));
  off->InactivateAnisotropy();
  EXPECT_EQ(off->GetAnisotropy(), nullptr);
  s->InactivateAnisotropy();
  EXPECT_EQ(s->GetAnisotropy(), a);  // already computed: kept

  // A copy has its own trihedra and anisotropy.
  s->Trd().Append(nullptr);
  s->SetTag(12);
  QORTrdSet copy(*s);
  // The source has seven entries, the last of them null; only the six real trihedra are copied.
  EXPECT_EQ(copy.Trd().Size(), 6);
  EXPECT_NE(copy.Trd()[1], s->Trd()[1]);
  EXPECT_EQ(copy.GetTag(), 12u);
  ASSERT_NE(copy.GetAnisotropy(), nullptr);
  EXPECT_NE(copy.GetAnisotropy(), a);
  EXPECT_EQ(static_cast<QORTrdAnisotropy*>(copy.GetAnisotropy())->GetSmallRatio(), a->GetSmallRatio());
}

TEST(TrdSet, RecordsOfEveryVersionRoundTrip) {
  std::unique_ptr<QORTrdSet> s(SetOf({P(0, 0, 0), P(3, 4, 0), P(1, 1, 0)}, 'c'));
  s->Trd().InsertAt(2, nullptr);
  // The header is 1 byte of surface type, 4 of count and 8 of size. An indexed trihedron takes 1
  // byte of type and four 4-byte indexes, 17 in all.
  EXPECT_EQ(s->GetStreamSize(4), 13 + 3 * 17);
  EXPECT_EQ(s->Trd().Size(), 3);  // the null entry went
  // Version 2 has no size field, so its header is 5 bytes. A trihedron stored in full takes 1 + 12
  // * 8 = 97.
  EXPECT_EQ(s->GetStreamSize(2), 5 + 3 * 97);
  EXPECT_EQ(s->GetStreamSize(3), 13 + 3 * 97);

  for (int version : {2, 3}) {
    const Bytes b = Write(*s, version);
    int pos = 0;
    std::unique_ptr<QORTrdSet> back(new QORTrdSet(b.data(), pos, nullptr, version));
    EXPECT_EQ(pos, static_cast<int>(b.size()));
    EXPECT_EQ(back->GetSurfaceType(), 'c');
    EXPECT_EQ(back->GetSize(), version == 2 ? 1.0 : 5.0);  // old records carry 1
    ASSERT_EQ(back->Trd().Size(), 3);
    EXPECT_EQ(back->Trd()[2]->GetOrigin().GetY(), 4.0);
    EXPECT_EQ(Write(*back, version).size(), b.size());
  }

  // Indexed: the dictionary holds the geometry.
  QORTrdDic dic;
  // Version 4 writes only indexes, so each trihedron must have them before the set is written: 0
  // for the origin, 1 to 3 for the vectors.
  for (int i = 1; i <= 3; ++i) {
    QORTrd* t = s->Trd()[i];
    t->SetDicIndex(0, dic.Add(t->GetOrigin()));
    for (int a = 1; a <= 3; ++a) t->SetDicIndex(a, dic.Add(t->GetVector(a)));
  }
  const Bytes b = Write(*s, 4);
  int pos = 0;
  QORTrdSet back(b.data(), pos, &dic, 4);
  EXPECT_EQ(pos, static_cast<int>(b.size()));
  ASSERT_EQ(back.Trd().Size(), 3);
  EXPECT_EQ(back.Trd()[3]->GetOrigin().GetY(), 1.0);
  // The third origin has index 3 although six vectors were added before it, so points and vectors
  // are numbered apart.
  EXPECT_EQ(back.Trd()[3]->GetDicIndex(0), 3);
  EXPECT_EQ(Write(back, 4), b);

  std::ostringstream os;
  QORTrdSet one(0);
  one.Trd().Append(At(P(1, 2, 3)));
  // One trihedron gives no size of its own, so the 2 in the dump can only come from here.
  one.SetSize(2);
  one.Dump(os);
  // The surface type is written as a raw character, here a zero byte, so the expected text is
  // joined around it: 20 + 1 + 4 = 25 characters.
  EXPECT_EQ(os.str().substr(0, 25), std::string("Size=2 _SurfaceType=") + '\0' + "\nO=(");
}

TEST(TrdSet, DamagedRecordsAreRefusedBeforeAnyTrihedron) {
  std::unique_ptr<QORTrdSet> s(SetOf({P(0, 0, 0), P(3, 4, 0)}));
  const Bytes b = Write(*s, 3);
  for (size_t cut = 0; cut < b.size(); ++cut) {
    // Surface type 5 and one trihedron differ from the record's 7 and two, so a partly applied
    // read would show at any cut.
    std::unique_ptr<QORTrdSet> keep(SetOf({P(9, 9, 9)}, 5));
    QORTrdByteReader r(b.data(), 0, static_cast<int>(cut));
    EXPECT_EQ(keep->ReadStream(r, nullptr, 3), E_FAIL) << cut;
    EXPECT_EQ(keep->GetSurfaceType(), 5);
    ASSERT_EQ(keep->Trd().Size(), 1);
  }
  // Counts that are negative or that no stream could back.
  for (int n : {-1, INT_MAX, 30000000}) {
    Bytes h(13, 0);
    int pos = 1;
    QORTrd::WriteInt(h.data(), pos, n);
    pos = 0;
    // The constructor has no return code, so a refused record shows only as an empty set.
    QORTrdSet t(h.data(), pos, nullptr, 3);
    EXPECT_EQ(t.Trd().Size(), 0);
    QORTrdByteReader r(h.data(), 0, 13);
    EXPECT_EQ(t.ReadStream(r, nullptr, 3), E_FAIL);
  }
  // An index outside the dictionary.
  QORTrdDic dic;
  dic.Add(P());
  dic.Add(V(1, 0, 0));
  Bytes rec(5 + 8 + 17, 0);
  int pos = 1;
  QORTrd::WriteInt(rec.data(), pos, 1);
  pos = 13 + 1;
  // The origin and the first two vectors use index 1, which exists. The third asks for vector 2,
  // but the dictionary holds a single vector.
  for (int v : {1, 1, 1, 2}) QORTrd::WriteInt(rec.data(), pos, v);
  QORTrdSet t(0);
  QORTrdByteReader r(rec.data(), 0, static_cast<int>(rec.size()));
  EXPECT_EQ(t.ReadStream(r, &dic, 4), E_FAIL);
  EXPECT_EQ(t.Trd().Size(), 0);
}

}  // namespace
