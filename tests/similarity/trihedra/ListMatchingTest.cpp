// List and set matching on a synthetic body moved by known motions, checked
// against the Kabsch solution of the same points; the tolerance refusals,
// the checker, the greedy pairing and the hole rule.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KabschReference.h"
#include "QORMathematics/QORTrdChk.h"
#include "QORMathematics/QORTrdSet.h"
#include "SyntheticBody.h"

using T3 = QORMathTransformation;
using V = QORMathVector;
using P = QORMathPoint;
using List = QORListValQORMathTransformation;

// Opens the hole test to direct calls on two bare lists, without surface types, set sizes or the
// equality test deciding first.
class QORTrdSetAccess {
 public:
  static unsigned char Holes(QORListPtrQORTrd& a, const T3& T, QORListPtrQORTrd& b, double tol) {
    return QORTrdSet::AreCylindricalHoleSimilar(a, T, b, tol);
  }
};

namespace {

using qortest::Body;
constexpr double kAngle = 1e-6, kLength = 1e-8;

void ExpectCoefficients(const T3& T, const double* expected) {
  double c[12];
  T.GetCoef(c, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(c[i], expected[i], 1e-9) << i;
}

// A set holding copies of the body's trihedra.
QORTrdSet* MakeSet(const Body& b, unsigned char surface = 1) {
  // The set receives new copies, not the body's own pointers, so the body keeps its trihedra. The
  // caller owns the returned set.
  QORTrdSet* s = new QORTrdSet(surface);
  for (const QORTrd* t : b.trd) s->Trd().Append(new QORTrd(*t));
  return s;
}

// A checker with a fixed verdict that counts how often it is asked. With answer 0 it refuses every
// candidate, with 1 it accepts the first.
struct Recorder : QORTrdChk {
  int calls = 0;
  unsigned char answer = 0;
  T3 last;
  unsigned char Accept(const T3& candidate) override {
    ++calls;
    last = candidate;
    return answer;
  }
};

TEST(TrdListMatching, FindsTheMotionOfAMovedBody) {
  Body body, direct, indirect;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), direct);
  qortest::Move(body, qortest::IndirectMotion(), indirect);
  QORListPtrQORTrd l1, l2, l3;
  body.Fill(l1);
  direct.Fill(l2);
  indirect.Fill(l3);
  List result;
  ASSERT_TRUE(QORTrd::AreSimilar(l1, nullptr, 10, T3(), l2, nullptr, 10, kAngle, kLength, nullptr,
                                 QORTrd::DirectIsometry, result));
  ASSERT_EQ(result.Size(), 1);
  ExpectCoefficients(result[1], qortest::kKabschDirect);
  ASSERT_TRUE(QORTrd::AreSimilar(l1, nullptr, 10, T3(), l3, nullptr, 10, kAngle, kLength, nullptr,
                                 QORTrd::IndirectIsometry, result));
  // The same result list serves all searches. A size of 1 again shows that each search starts it
  // afresh and doesn't append to the previous motions.
  ASSERT_EQ(result.Size(), 1);
  ExpectCoefficients(result[1], qortest::kKabschIndirect);
  // A direct search finds no indirect motion.
  EXPECT_FALSE(QORTrd::AreSimilar(l1, nullptr, 10, T3(), l3, nullptr, 10, kAngle, kLength, nullptr,
                                  QORTrd::DirectIsometry, result));

  // Seen through a T0, the result still carries list1 onto T0(list2).
  const T3 T0(V(0, 10, 0));
  Body seen;
  // The copy is moved back by the inverse of T0, so T0 applied to it gives the directly moved body
  // again. The expected motion is therefore the same as without T0.
  qortest::Move(direct, T0.Inverse(), seen);
  QORListPtrQORTrd ls;
  seen.Fill(ls);
  ASSERT_TRUE(QORTrd::AreSimilar(l1, nullptr, 10, T0, ls, nullptr, 10, kAngle, kLength, nullptr,
                                 QORTrd::DirectIsometry, result));
  ExpectCoefficients(result[1], qortest::kKabschDirect);

  // One trihedron off by 1e-3: the lists differ.
  Body off;
  qortest::Move(body, qortest::DirectMotion(), off);
  // The axis is made a unit vector again after the tilt, so only its direction is wrong, by an
  // angle far above the tolerance of 1e-6. One such trihedron is enough to refuse the whole list.
  off.trd[5]->GetVector(1) = qortest::Unit(off.trd[5]->GetVector(1) + V(0, 0, 1e-3));
  QORListPtrQORTrd lo;
  off.Fill(lo);
  EXPECT_FALSE(QORTrd::AreSimilar(l1, nullptr, 10, T3(), lo, nullptr, 10, kAngle, kLength, nullptr,
                                  QORTrd::DirectIsometry, result));

  // The checker decides instead of the pairing, on the same candidate.
  Recorder refuse;
  EXPECT_FALSE(QORTrd::AreSimilar(l1, nullptr, 10, T0, ls, nullptr, 10, kAngle, kLength, &refuse,
                                  QORTrd::DirectIsometry, result));
  // Without this count the refusal could also mean that no candidate was ever offered to the
  // checker.
  EXPECT_GT(refuse.calls, 0);
  Recorder accept;
  accept.answer = 1;
  ASSERT_TRUE(QORTrd::AreSimilar(l1, nullptr, 10, T0, ls, nullptr, 10, kAngle, kLength, &accept,
                                 QORTrd::DirectIsometry, result));
  EXPECT_EQ(accept.calls, 1);  // the first acceptance ends the search
  EXPECT_EQ(result.Size(), 1);

  // A plane mirror sought as a mirror: the mirror image scores 0 when the
  // in-plane axes lie parallel to the plane, and every result is a mirror.
  Body mirrored;
  qortest::Move(body, T3(P(0, 0, 5), V(0, 0, 1)), mirrored);
  QORListPtrQORTrd lm;
  mirrored.Fill(lm);
  ASSERT_TRUE(QORTrd::AreSimilar(l1, nullptr, 10, T3(), lm, nullptr, 10, kAngle, kLength, nullptr,
                                 QORTrd::MirrorSymmetry, result));
  // Several mirrors may be returned, so only the kind of each is checked, not their number or
  // order.
  for (int i = 1; i <= result.Size(); ++i) EXPECT_TRUE(QORTrd::IsAMirror(result[i], kLength)) << i;

  // An empty list is not similar to anything; it doesn't count as trivially matched.
  QORListPtrQORTrd empty;
  EXPECT_FALSE(QORTrd::AreSimilar(empty, nullptr, 10, T3(), l2, nullptr, 10, kAngle, kLength, nullptr,
                                  QORTrd::DirectIsometry, result));
}

TEST(TrdListMatching, SetsFindTheMotionThroughTheirAnisotropySeeds) {
  Body body, direct, indirect;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), direct);
  qortest::Move(body, qortest::IndirectMotion(), indirect);
  std::unique_ptr<QORTrdSet> s1(MakeSet(body)), s2(MakeSet(direct)), s3(MakeSet(indirect));
  ASSERT_NE(s1->GetAnisotropy(), nullptr);
  ASSERT_NE(s2->GetAnisotropy(), nullptr);
  // A rigid motion leaves the size unchanged. This matters because sets of different size are
  // refused before the search for isometries begins.
  EXPECT_NEAR(s1->GetSize(), s2->GetSize(), 1e-12);
  List result;
  ASSERT_TRUE(s1->IsIsometric(T3(), *s2, kAngle, kLength, nullptr, QORTrd::DirectIsometry, 0, result));
  ExpectCoefficients(result[1], qortest::kKabschDirect);
  ASSERT_TRUE(s1->IsIsometric(T3(), *s3, kAngle, kLength, nullptr, QORTrd::IndirectIsometry, 0, result));
  ExpectCoefficients(result[1], qortest::kKabschIndirect);
  // The transformation applies to the argument, not to the object called: the motion of s1 gives
  // s2. The swapped call below would move the body a second time, so it must fail.
  EXPECT_TRUE(s2->IsEqual(qortest::DirectMotion(), *s1, kAngle, kLength, nullptr, nullptr));
  EXPECT_FALSE(s1->IsEqual(qortest::DirectMotion(), *s2, kAngle, kLength, nullptr, nullptr));

}

TEST(TrdListMatching, SetsRefuseOtherSurfacesSizesAndHoles) {
  Body body;
  qortest::MakeBody(body);
  // Surface types 2 and 3 exclude each other, while type 0 on the calling set accepts the other's
  // type. The trihedra are identical, so only the type can decide.
  std::unique_ptr<QORTrdSet> a(MakeSet(body, 2)), b(MakeSet(body, 3)), any(MakeSet(body, 0));
  List result;
  EXPECT_FALSE(a->IsIsometric(T3(), *b, kAngle, kLength, nullptr, QORTrd::DirectIsometry, 0, result));
  EXPECT_TRUE(any->IsIsometric(T3(), *b, kAngle, kLength, nullptr, QORTrd::DirectIsometry, 0, result));
  EXPECT_FALSE(a->IsEqual(T3(), *b, kAngle, kLength, nullptr, nullptr));
  EXPECT_TRUE(any->IsEqual(T3(), *b, kAngle, kLength, nullptr, nullptr));

  // Sizes 10 and 10.2: refused before any search for isometries; a
  // similarity of ratio 1.02 for similarities.
  Body grown;
  qortest::Move(body, T3(P(1, 1, 1), 1.02), grown);
  std::unique_ptr<QORTrdSet> small(MakeSet(body)), large(MakeSet(grown));
  // The anisotropy is switched off and the sizes are then set by hand. Their ratio, 10.2 / 10 =
  // 1.02, agrees with the scaling that made the larger body.
  small->InactivateAnisotropy();
  large->InactivateAnisotropy();
  small->SetSize(10);
  large->SetSize(10.2);
  Recorder never;
  EXPECT_FALSE(small->IsIsometric(T3(), *large, kAngle, 0.01, &never, QORTrd::DirectIsometry, 0, result));
  // The sizes differ by 0.2 against a tolerance of 0.01. The checker accepts nothing, so only a
  // call count of 0 proves that the refusal came before any candidate.
  EXPECT_EQ(never.calls, 0);
  ASSERT_TRUE(small->IsIsometric(T3(), *large, kAngle, kLength, nullptr, QORTrd::DirectSimilarity, 0, result));
  // Scaling by r multiplies a 3x3 determinant by r cubed, so the cube root gives the ratio back:
  // 1.061208 becomes 1.02.
  EXPECT_NEAR(std::cbrt(result[1].GetDataMatrix().Determinant()), 1.02, 1e-12);

  // Two hole sets on one line: segments [0, 10] and [12, 20] are apart,
  // [0, 10] and [10.5, 20] overlap within 1.
  auto hole = [](double z0, double z1) {
    // A hole is a set of two ends whose third axes point at each other, +Z at z0 and -Z at z1. The
    // caller owns the set.
    QORTrdSet* s = new QORTrdSet(3);
    s->Trd().Append(new QORTrd(P(0, 0, z0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexHoleEnd));
    s->Trd().Append(new QORTrd(P(0, 0, z1), V(1, 0, 0), V(0, 1, 0), V(0, 0, -1), QORTrd::VertexHoleEnd));
    return s;
  };
  std::unique_ptr<QORTrdSet> h1(hole(0, 10)), h2(hole(12, 20)), h3(hole(10.5, 20));
  // The gap between the segments is 12 - 10 = 2, above the tolerance of 1. For the next pair it is
  // 10.5 - 10 = 0.5, which is within it.
  EXPECT_FALSE(h1->IsEqual(T3(), *h2, kAngle, 1.0, nullptr, nullptr));
  EXPECT_TRUE(h1->IsEqual(T3(), *h3, kAngle, 1.0, nullptr, nullptr));
  std::unique_ptr<QORTrdSet> notHole(hole(0, 10));
  // The second end is replaced by one with the same origin and axes and another vertex type, so
  // only the type can cause the refusal. The old trihedron is deleted first, because overwriting
  // the pointer would lose it.
  delete notHole->Trd()[2];
  notHole->Trd()[2] = new QORTrd(P(0, 0, 10), V(1, 0, 0), V(0, 1, 0), V(0, 0, -1), QORTrd::VertexSameI);
  EXPECT_FALSE(h1->IsEqual(T3(), *notHole, kAngle, 1.0, nullptr, nullptr));  // only one is a hole
  // Off the line by more than the tolerance.
  QORListPtrQORTrd off;
  QORTrd e1(P(2, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexHoleEnd);
  QORTrd e2(P(2, 0, 5), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexHoleEnd);
  // The list gets the addresses of local trihedra, so it may only be passed as a bare list and
  // never to something that deletes its entries.
  off.Append(&e1);
  off.Append(&e2);
  // The lines are parallel and 2 apart, and the segments [0, 10] and [0, 5] overlap along them.
  // The distance alone decides: 2 is above 1.0 and below 2.5.
  EXPECT_FALSE(QORTrdSetAccess::Holes(h1->Trd(), T3(), off, 1.0));
  EXPECT_TRUE(QORTrdSetAccess::Holes(h1->Trd(), T3(), off, 2.5));
}

TEST(TrdListMatching, GreedyPairingCountsOneToOnePairs) {
  // This trihedron has no partner in the second list, so at most two pairs can be formed from
  // three entries.
  QORTrd a1(P(9, 9, 9), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  QORTrd a2(P(1, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  QORTrd a3(P(2, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  QORListPtrQORTrd listA, listB, empty;
  for (QORTrd* t : {&a1, &a2, &a3}) listA.Append(t);
  // The second list has the partners in reverse order with a null between them, so the pairing
  // must go by geometry and step over empty entries.
  listB.Append(&a3);
  listB.Append(nullptr);
  listB.Append(&a2);
  // The result is true when fewer pairs are found than the number asked for. Two pairs exist, so 2
  // gives false and 3 gives true. With an empty list, 0 pairs fall short of 1 but not of 0.
  EXPECT_FALSE(QORTrd::CompareTrds(listA, 0, T3(), listB, 0, kAngle, kLength, 2, 0));
  EXPECT_TRUE(QORTrd::CompareTrds(listA, 0, T3(), listB, 0, kAngle, kLength, 3, 0));
  EXPECT_TRUE(QORTrd::CompareTrds(empty, 0, T3(), listB, 0, kAngle, kLength, 1, 0));
  EXPECT_FALSE(QORTrd::CompareTrds(empty, 0, T3(), listB, 0, kAngle, kLength, 0, 0));
}

}  // namespace
