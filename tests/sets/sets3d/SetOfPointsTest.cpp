/*
 * Checks the point and vector sets: their storage, checked access, nearest distances, the line,
 * plane or space that the points span, and the text dump. Outputs are often filled with marker
 * values before a call, so that a test can tell whether the call wrote them. The span is found in
 * two ways with different answers: ComputeAffineSupport goes by a permitted distance,
 * GetAffineSpace by the eigenvalues of the spread. Expected values for one must not be carried
 * over to the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../PointsTestSupport.h"
#include "QORMathematics/QORMathSetOfPoints.h"

namespace {

using qortest::ExpectSame;
using qortest::InputError;
using qortest::RandomPoints;

// The count and the storage are separate. Two points take 6 coefficients; going down to one keeps
// all 6 allocated, and Compress cuts them to the 3 in use.
TEST(SetOfPoints, SizingKeepsItemsAndCompressShrinks) {
  QORMathSetOfPoints s;
  EXPECT_EQ(s.GetDynamicMemoryBytes(), 0u);
  ASSERT_EQ(s.SetNumberOf3DElements(2), S_OK);
  EXPECT_EQ(s.GetNumberOfCoef(), 6);
  s.SetPoint(QORMathPoint(1, 2, 3), 0);
  ASSERT_EQ(s.SetNumberOf3DElements(1), S_OK);
  EXPECT_EQ(s.GetCapacity(), 6);
  EXPECT_EQ(s.GetDynamicMemoryBytes(), 6 * sizeof(double));
  s.Compress();
  EXPECT_EQ(s.GetCapacity(), 3);
  ExpectSame(s.GetPoint(0), QORMathPoint(1, 2, 3));
  // The same negative count is reported in two ways: this call returns a failure, while
  // SetNumberOfPoints throws an input error.
  EXPECT_EQ(s.SetNumberOf3DElements(-1), E_FAIL);
  EXPECT_EQ(s.GetNumberOfPoints(), 1);
  EXPECT_EQ(InputError([&] { s.SetNumberOfPoints(-1); }).first, 0x20006u);
  // 3 x n beyond 32 bits is refused rather than wrapped to a small block.
  EXPECT_EQ(s.SetNumberOf3DElements(0x55555556), E_FAIL);
  // Three times 0x55555556 is 0x100000002, which would wrap to 2 in 32 bits. The refused call
  // leaves the count as it was.
  EXPECT_EQ(s.GetNumberOfPoints(), 1);
}

TEST(SetOfPoints, PositionsAreChecked) {
  QORMathSetOfPoints s(2);
  QORMathSetOfVectors v(2);
  // Positions run from 0 to the count minus 1, so 2 is the first bad one for a set of two.
  EXPECT_THROW(s.GetPoint(2), QORMathInError::ThrowSmartPtr);
  EXPECT_THROW(s.SetPoint(0, 0, 0, -1), QORMathInError::ThrowSmartPtr);
  EXPECT_THROW(v.GetVector(2), QORMathInError::ThrowSmartPtr);
  EXPECT_THROW(v.SetVector(1, 2, 3, 5), QORMathInError::ThrowSmartPtr);
  v.SetVector(1, 2, 3, 1);
  EXPECT_EQ(v.GetVector(1).GetZ(), 3);
}

TEST(SetOfPoints, NearestPointsMatchBruteForce) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    const auto a = RandomPoints(rng, 1 + trial % 9), b = RandomPoints(rng, 1 + trial % 5);
    QORMathSetOfPoints sa(static_cast<int>(a.size()), a.data()), sb(static_cast<int>(b.size()), b.data());
    double best = INFINITY;
    size_t bi = 0, bj = 0;
    // The strict comparison keeps the first of equal pairs, by i and then by j, which is the order
    // the set must follow for the indices to agree.
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < b.size(); ++j)
        if (a[i].SquareDistanceTo(b[j]) < best) best = a[i].SquareDistanceTo(b[j]), bi = i, bj = j;
    int i = -1, j = -1;
    EXPECT_EQ(sa.SquareDistanceTo(&sb, i, j), best);
    EXPECT_EQ(i, static_cast<int>(bi));
    EXPECT_EQ(j, static_cast<int>(bj));
    int k = -1;
    const double nearest = sa.SquareDistanceTo(b[0], k);
    for (const QORMathPoint& q : a) EXPECT_LE(nearest, q.SquareDistanceTo(b[0]));
    EXPECT_EQ(nearest, sa.GetPoint(k).SquareDistanceTo(b[0]));
  }
  // Ties keep the lower position.
  const QORMathPoint twin[2] = {{1, 0, 0}, {-1, 0, 0}};
  // Both points are at distance 1 from the origin.
  QORMathSetOfPoints t(2, twin);
  int index = -1;
  EXPECT_EQ(t.SquareDistanceTo(QORMathPoint(), index), 1.0);
  EXPECT_EQ(index, 0);
}

TEST(SetOfPoints, EmptyOrNullPartnersLeaveOutputsUntouched) {
  QORMathSetOfPoints empty, one(1);
  one.SetPoint(0, 0, 0, 0);
  int i = 11, j = 12;
  // An empty set gives 0 for a single point but 1e12 for another set, so a distance of 0 alone
  // does not prove contact. The indices are valid only when both sides hold points.
  EXPECT_EQ(empty.SquareDistanceTo(QORMathPoint(), i), 0.0);
  EXPECT_EQ(one.SquareDistanceTo(nullptr, i, j), 1e12);
  EXPECT_EQ(one.SquareDistanceTo(&empty, i, j), 1e12);
  EXPECT_EQ(empty.SquareDistanceTo(&one, i, j), 1e12);
  EXPECT_EQ(i, 11);
  EXPECT_EQ(j, 12);
}

TEST(SetOfPoints, AffineSpacesOfLinePlaneAndSpace) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-5, 5);
  struct Case {
    int dims;
    QORMathSetOfPoints::AffineSpace spectral;
  };
  for (const Case c : {Case{1, QORMathSetOfPoints::Line}, Case{2, QORMathSetOfPoints::Plane},
                       Case{3, QORMathSetOfPoints::Plane}}) {
    std::vector<QORMathPoint> pts;
    for (int k = 0; k < 40; ++k) {
      const double a = d(rng), b = c.dims > 1 ? d(rng) : 0, e = c.dims > 2 ? d(rng) : 0;
      // The point is (1,2,3) + a(1,2,0.5) + b(1,0,1) + e(0,-1,3). The three directions are
      // independent, so the number of free coefficients is the dimension of the set.
      pts.emplace_back(1 + a + b, 2 + 2 * a - e, 3 + 0.5 * a + b + 3 * e);
    }
    QORMathSetOfPoints s(static_cast<int>(pts.size()), pts.data());
    QORMathPoint o;
    QORMathVector u, v, w;
    QORMathSetOfPoints::AffineSpace space = QORMathSetOfPoints::Point;
    double gap = -1;
    ASSERT_EQ(s.ComputeAffineSupport(o, u, v, w, space, gap, 1e-6), S_OK);
    // The enumerators are compared as numbers: Line is 1, Plane 2 and Space 3.
    EXPECT_EQ(space, c.dims) << c.dims;
    EXPECT_LT(gap, 1e-6);
    if (c.dims == 1) {
      // The squared length of (1,2,0.5) is 5.25, so the quotient is the cosine of the angle to u,
      // whose sign is free.
      EXPECT_NEAR(std::fabs(u * QORMathVector(1, 2, 0.5)) / std::sqrt(5.25), 1.0, 1e-9);
    }
    s.GetAffineSpace(o, u, v, w, space);
    // Random spreads give three distinct eigenvalues: the spectral test calls that a plane.
    EXPECT_EQ(space, c.spectral) << c.dims;
  }
  // The unit cube: three equal eigenvalues; with maxGap 1 a point.
  std::vector<QORMathPoint> cube;
  // The three low bits of k give the x, y and z of a corner.
  for (int k = 0; k < 8; ++k) cube.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  QORMathSetOfPoints s(8, cube.data());
  QORMathPoint o;
  QORMathVector u, v, w;
  QORMathSetOfPoints::AffineSpace space;
  double gap;
  ASSERT_EQ(s.ComputeAffineSupport(o, u, v, w, space, gap, 0.1), S_OK);
  EXPECT_EQ(space, QORMathSetOfPoints::Space);
  ASSERT_EQ(s.ComputeAffineSupport(o, u, v, w, space, gap, 1.0), S_OK);
  EXPECT_EQ(space, QORMathSetOfPoints::Point);
  // The centre is (0.5, 0.5, 0.5), at sqrt(0.75), about 0.866, from each corner. That is within
  // 1.0, so a point is near enough, but not within 0.1.
  EXPECT_NEAR(gap, std::sqrt(0.75), 1e-15);
  s.GetAffineSpace(o, u, v, w, space);
  EXPECT_EQ(space, QORMathSetOfPoints::Space);
}

TEST(SetOfPoints, EmptyAndCoincidentSetsArePoints) {
  QORMathSetOfPoints empty;
  QORMathPoint o(9, 9, 9);
  QORMathVector u(7, 7, 7), v, w;
  QORMathSetOfPoints::AffineSpace space = QORMathSetOfPoints::Space;
  empty.GetAffineSpace(o, u, v, w, space);
  // GetAffineSpace does write the origin for an empty set, replacing the 9s.
  ExpectSame(o, QORMathPoint());
  EXPECT_EQ(space, QORMathSetOfPoints::Point);
  const QORMathPoint same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  QORMathSetOfPoints s(3, same);
  double gap = 42;
  space = QORMathSetOfPoints::Space;
  ASSERT_EQ(s.ComputeAffineSupport(o, u, v, w, space, gap, 0.5), S_OK);
  EXPECT_EQ(space, QORMathSetOfPoints::Point);
  // Coincident points succeed early: the space is set, but gap and u keep their markers, so a
  // caller must not read them after a Point result of this kind.
  EXPECT_EQ(gap, 42);
  EXPECT_EQ(u.GetX(), 7);
}

TEST(SetOfPoints, DumpListsTheItems) {
  const QORMathPoint p[2] = {{1, 2, 3}, {4, 5, 6}};
  QORMathSetOfPoints s(2, p);
  std::ostringstream brief, full;
  s.Dump(0, &brief);
  s.Dump(1, &full);
  EXPECT_EQ(brief.str(), " Number of objects : 2\n");
  // Only a fragment is matched, which leaves the format of the coordinates free.
  EXPECT_NE(full.str().find(" Object 1 \t : ( "), std::string::npos);
}

}  // namespace
