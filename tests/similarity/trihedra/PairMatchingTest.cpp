// Pair matching of trihedra: compatibility, the pair transformations (frame
// and hole forms), the equality test and the scores.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORTrd.h"

using T3 = QORMathTransformation;
using V = QORMathVector;
using P = QORMathPoint;
using List = QORListValQORMathTransformation;

// Forwards to the matching steps so that each can be tested on one pair. The kind is passed as an
// int and converted here, which lets a test use plain numbers.
class QORTrdMatchingAccess {
 public:
  static unsigned char Compatible(QORTrd& a, QORTrd& b, double angleTol) { return a.IsIsometric(b, angleTol); }
  static unsigned char Pair(QORTrd& a, double s1, const T3& T0, QORTrd& b, double s2, int sign, double angleTol,
                            double squareLengthTol, List& out) {
    return a.IsIsometric(s1, T0, b, s2, sign, angleTol, squareLengthTol, out);
  }
  static double Product(const QORTrd& a, const T3& T, const QORTrd& b) { return QORTrd::Product(a, T, b); }
  static double Symmetry(const QORTrd& a, const T3& T, const QORTrd& b) { return QORTrd::Symmetry(a, T, b); }
  static double XProduct(const QORTrd& a, const T3& T, const QORTrd& b, int kind) {
    return QORTrd::XProduct(a, T, b, static_cast<QORTrd::SimilarityType>(kind), 0.0);
  }
};

namespace {

using A = QORTrdMatchingAccess;
constexpr double kAngle = 1e-6, kLength = 1e-10;

// All frames made here have the coordinate axes, so two of them can differ only in origin and
// vertex type.
QORTrd Frame(const P& o, QORTrd::VertexType type = QORTrd::VertexSameI) {
  return QORTrd(o, V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), type);
}

// Checks the origin and the three axes separately. A similarity stretches the axes by its ratio,
// so the target's unit axes are multiplied by scale before the comparison.
void ExpectMaps(const T3& T, const QORTrd& from, const QORTrd& to, double scale = 1.0) {
  EXPECT_LT((T * from.GetOrigin() - to.GetOrigin()).Norm(), 1e-12);
  for (int i = 1; i <= 3; ++i) EXPECT_LT((T * from.GetVector(i) - to.GetVector(i) * scale).Norm(), 1e-12) << i;
}

TEST(TrdPairs, ScoresAreZeroForAPerfectFit) {
  const T3 id;
  QORTrd a = Frame(P(1, 2, 3));
  QORTrd reversed(P(1, 2, 3), V(-1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  QORTrd exchanged(P(1, 2, 3), V(0, 1, 0), V(1, 0, 0), V(0, 0, 1), QORTrd::VertexSameI);
  EXPECT_EQ(A::Product(a, id, a), 0.0);
  // Lower scores are better: 0 is a perfect fit, and a single reversed axis already raises the
  // score to 2.
  EXPECT_EQ(A::Product(a, id, reversed), 2.0);
  EXPECT_EQ(A::Symmetry(a, id, exchanged), 0.0);
  EXPECT_EQ(A::XProduct(a, id, exchanged, 7), 0.0);  // other kinds score by the exchange
  EXPECT_EQ(A::XProduct(a, id, a, 6), 0.0);
  // Mirror images across the plane x = 0.5 bisecting the origins.
  QORTrd m1(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  // The mirror at x = 0.5 carries the origin (0, 0, 0) to (1, 0, 0) and reverses the X axis, while
  // Y and Z lie in the plane and stay as they are.
  QORTrd m2(P(1, 0, 0), V(-1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  EXPECT_EQ(A::XProduct(m1, id, m2, 5), 0.0);
}

TEST(TrdPairs, CompatibilityNeedsTypeSurfaceAndAngle) {
  // The frame at (5, 5, 5) differs from the first only in its origin, which compatibility must
  // ignore.
  QORTrd a = Frame(P()), hole = Frame(P(), QORTrd::VertexHoleEnd), same = Frame(P(5, 5, 5));
  // The second axis stands at 45 degrees to the first instead of 90. The deviation is about 0.785
  // radians, refused at 1e-6 and accepted at 0.8.
  QORTrd wide(P(), V(1, 0, 0), V(1, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  EXPECT_TRUE(A::Compatible(a, same, kAngle));
  EXPECT_FALSE(A::Compatible(a, hole, kAngle));
  EXPECT_FALSE(A::Compatible(a, wide, kAngle));
  EXPECT_TRUE(A::Compatible(a, wide, 0.8));
  List out;
  // The list starts with an entry, so the size of 0 after the refusal shows that old results are
  // removed even when the pair doesn't match.
  out.Append(T3());
  EXPECT_FALSE(A::Pair(hole, 1, T3(), a, 1, 1, kAngle, kLength, out));
  EXPECT_EQ(out.Size(), 0);  // emptied first
}

TEST(TrdPairs, FrameFormGivesTranslationsRigidMotionsAndSimilarities) {
  List out;
  // Same axes: the pure translation.
  QORTrd a = Frame(P()), b = Frame(P(1, 2, 3));
  ASSERT_TRUE(A::Pair(a, 1, T3(), b, 1, 1, kAngle, kLength, out));
  ASSERT_EQ(out.Size(), 1);
  ExpectMaps(out[1], a, b);

  // A rotated and moved copy, seen through a T0.
  const T3 R = T3(V(4, -1, 2)) * T3(0.9, QORMathLine(P(1, 0, 0), V(1, 1, 3)));
  QORTrd src(P(1, 2, 3), V(1, 0, 0), V(0, 0.6, 0.8), V(0, -0.8, 0.6), QORTrd::VertexSameI);
  QORTrd moved(R * src.GetOrigin(), R * src.GetVector(1), R * src.GetVector(2), R * src.GetVector(3),
               QORTrd::VertexSameI);
  const T3 T0 = T3(V(0, 0, -7));
  // T0 is a pure translation, so its inverse changes only the origin and the axes can be taken
  // over as they are. The result must map src onto T0 of this trihedron, which is moved.
  QORTrd seen(T0.Inverse() * moved.GetOrigin(), moved.GetVector(1), moved.GetVector(2), moved.GetVector(3),
              QORTrd::VertexSameI);
  ASSERT_TRUE(A::Pair(src, 1, T0, seen, 1, 1, kAngle, kLength, out));
  ExpectMaps(out[1], src, moved);

  // Sizes 1 and 2: a similarity of ratio 2.
  ASSERT_TRUE(A::Pair(src, 1, T3(), moved, 2, 1, kAngle, kLength, out));
  // The ratio is the second size over the first, 2 / 1. The origins must still meet exactly, while
  // the images of the axes are twice as long.
  ExpectMaps(out[1], src, moved, 2.0);
  // A size of 0 against a non-zero one: no representable ratio.
  EXPECT_FALSE(A::Pair(src, 0, T3(), moved, 2, 1, kAngle, kLength, out));

  // Indirect: the mirror image with I and J exchanged (vertex type 0).
  const T3 M(P(0, 0, 1), V(0, 0, 1));
  QORTrd s0(P(1, 2, 3), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexJAgainstI);
  // The first axis is the image of the second and the reverse. Mirroring changes the handedness
  // and the exchange changes it back, so m0 is a right-handed frame again.
  QORTrd m0(M * s0.GetOrigin(), M * s0.GetVector(2), M * s0.GetVector(1), M * s0.GetVector(3),
            QORTrd::VertexJAgainstI);
  ASSERT_TRUE(A::Pair(s0, 1, T3(), m0, 1, -1, kAngle, kLength, out));
  // The sign of -1 asks for an indirect motion, and a negative determinant is what tells such a
  // motion from a rotation.
  EXPECT_LT(out[1].GetDataMatrix().Determinant(), 0);
  EXPECT_LT((out[1] * s0.GetOrigin() - m0.GetOrigin()).Norm(), 1e-12);
  EXPECT_TRUE(QORTrd::IsAMirror(out[1], kLength));
}

TEST(TrdPairs, HoleFormUsesOriginsAndAxesOnly) {
  List out;
  QORTrd up = Frame(P(), QORTrd::VertexHoleEnd);
  QORTrd down(P(0, 0, 4), V(1, 0, 0), V(0, 1, 0), V(0, 0, -1), QORTrd::VertexHoleEnd);
  EXPECT_FALSE(A::Pair(up, 1, T3(), down, 1, 1, kAngle, kLength, out));  // opposite: no rotation

  // Tilted axis: a rotation about the line through the other origin.
  QORTrd tilted(P(1, 1, 1), V(1, 0, 0), V(0, 1, 0), V(0, 1, 0), QORTrd::VertexHoleEnd);
  ASSERT_TRUE(A::Pair(up, 1, T3(), tilted, 1, 1, kAngle, kLength, out));
  EXPECT_LT((out[1] * P() - P(1, 1, 1)).Norm(), 1e-12);
  EXPECT_LT((out[1] * V(0, 0, 1) - V(0, 1, 0)).Norm(), 1e-12);

  // Equal axes, indirect: two mirrors, normals (0, 1, 0) then (1, 0, 0).
  QORTrd same = Frame(P(0, 0, 2), QORTrd::VertexHoleEnd);
  ASSERT_TRUE(A::Pair(up, 1, T3(), same, 1, -1, kAngle, kLength, out));
  ASSERT_EQ(out.Size(), 2);
  const V normals[2] = {V(0, 1, 0), V(1, 0, 0)};
  for (int i = 0; i < 2; ++i) {
    // A mirror turns its normal into the opposite vector, so the image and the normal add up to
    // zero. The order of the two results is checked here too.
    EXPECT_LT((out[i + 1] * normals[i] + normals[i]).Norm(), 1e-12);  // the normal is reversed
    EXPECT_LT((out[i + 1] * P() - P(0, 0, 2)).Norm(), 1e-12);
  }
  // A sign of 0 asks for neither a direct nor an indirect motion, so nothing can be found.
  EXPECT_FALSE(A::Pair(up, 1, T3(), same, 1, 0, kAngle, kLength, out));
}

TEST(TrdPairs, EqualityWithinTolerancesWhateverTheScale) {
  QORTrd a(P(2, 4, 6), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  QORTrd b(P(1, 2, 3), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  const T3 scale2(P(), 2.0);
  // The transformation applies to the argument: doubling (1, 2, 3) gives (2, 4, 6), the origin of
  // a. The other way round, (4, 8, 12) misses (1, 2, 3). The doubled length of the axes doesn't
  // count.
  EXPECT_TRUE(a.IsEqual(scale2, b, kAngle, kLength, 0));
  EXPECT_FALSE(b.IsEqual(scale2, a, kAngle, kLength, 0));

  // The verdicts, one line each.
  std::ostringstream out;
  // The verdicts go to std::cout, so its buffer is exchanged for the time of the three calls. It
  // must be put back before out is destroyed, so no ASSERT may leave the test in between.
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  // The length tolerance is a squared one: 0.01 is reported as 0.1mm. The origins differ by (1, 2,
  // 3), a distance of the square root of 14.
  a.IsEqual(T3(), b, kAngle, 0.01, 1);
  // A quarter turn about Z with the origin unchanged, so the origin test passes and the refusal
  // comes from the axes.
  QORTrd turned(P(2, 4, 6), V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), QORTrd::VertexSameI);
  a.IsEqual(T3(), turned, kAngle, kLength, 1);
  a.IsEqual(T3(), a, kAngle, kLength, 1);
  std::cout.rdbuf(old);
  std::ostringstream distance;
  distance << "Not same origin (distance " << std::sqrt(14.0) << "mm > 0.1mm)\n";
  EXPECT_EQ(out.str(), distance.str() + "Vector issue 2 (0 < 1)\nMapped !\n");

  // A null axis or a NaN never counts as a match.
  QORTrd null(P(2, 4, 6), V(1, 0, 0), V(0, 1, 0), V(0, 0, 0), QORTrd::VertexSameI);
  EXPECT_FALSE(a.IsEqual(T3(), null, kAngle, kLength, 0));
  // Every ordered comparison with NaN is false, so the test must accept on "within tolerance" and
  // not refuse on "beyond tolerance", or this origin would pass.
  QORTrd nan(P(2, 4, NAN), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), QORTrd::VertexSameI);
  EXPECT_FALSE(a.IsEqual(T3(), nan, kAngle, kLength, 0));
  // The collapsed origin is at a squared distance of 4 + 16 + 36 = 56, within the tolerance of
  // 100. The refusal must therefore come from the axes, which have shrunk to zero.
  EXPECT_FALSE(a.IsEqual(T3(P(), 0.0), a, kAngle, 100.0, 0));  // everything collapsed to a point
}

TEST(TrdPairs, TransformationTests) {
  const T3 mirror(P(1, 0, 0), V(1, 0, 0));
  EXPECT_TRUE(QORTrd::IsAMirror(mirror, kLength));
  // A mirror followed by a slide of 0.5 within its plane. The tolerance is a squared length, so
  // 0.5 * 0.5 = 0.25 is refused at 0.2 and accepted at 0.3.
  const T3 glide = T3(V(0, 0.5, 0)) * mirror;
  EXPECT_FALSE(QORTrd::IsAMirror(glide, 0.2));
  EXPECT_TRUE(QORTrd::IsAMirror(glide, 0.3));
  EXPECT_FALSE(QORTrd::IsAMirror(T3(0.3, QORMathLine(P(), V(0, 0, 1))), kLength));

  const T3 t(V(1, 2, 3));
  EXPECT_TRUE(QORTrd::AreEqual(t, T3(V(1, 2, 3.05)), 0.1, 0.0));
  // The tolerance here is a plain length: a shift of 0.2 exceeds 0.1, although its square, 0.04,
  // would not. The generous last tolerance doesn't make up for the shift.
  EXPECT_FALSE(QORTrd::AreEqual(t, T3(V(1.2, 2, 3)), 0.1, 1.0));
  // The translations agree, and the rotation of 0.01 alone exceeds the last tolerance of 0.001.
  EXPECT_FALSE(QORTrd::AreEqual(t, T3(V(1, 2, 3)) * T3(0.01, QORMathLine(P(), V(0, 0, 1))), 0.1, 0.001));
}

}  // namespace
