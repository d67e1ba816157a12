/*
 * Checks a two-dimensional oriented box: its fit to points, its refusal of bad input, its corners
 * and local frame, its image by a transformation and its overlap with another box. A box is held
 * as unit axes U and V, a half length along each, and a centre. Tests on small inputs compare with
 * values worked out by hand, while the random ones compare with slower code written here. That
 * slower overlap check itself uses GetCorners and IsContaining, so a failure in CornersAndFrames
 * should be settled before the overlap results are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathOBB2D.h"
#include "QORMathematics/QORMathTransformation2D.h"
#include "QORMathematics/QORMath2x2Matrix.h"

namespace {

using P = QORMathPoint2D;
using V = QORMathVector2D;

void ExpectVec(const V& v, double x, double y, const char* what) {
  EXPECT_NEAR(v.GetX(), x, 1e-12) << what;
  EXPECT_NEAR(v.GetY(), y, 1e-12) << what;
}

// The size h is a half length, so the side is 2h. V is U turned a quarter turn to the left.
QORMathOBB2D Square(double cx, double cy, double h, double angle = 0.0) {
  const V axes[2] = {V(std::cos(angle), std::sin(angle)), V(-std::sin(angle), std::cos(angle))};
  return QORMathOBB2D(axes, V(h, h), P(cx, cy));
}

// In the cross the squared x values sum to 8 and the squared y values to 2, so U is (1,0) with
// half lengths 2 and 1. V may lie on either side of U: it is to the right in the cross and to the
// left in the square.
TEST(MathOBB2D, FitOfKnownPointSets) {
  struct Case {
    const char* name;
    std::vector<P> pts;
    V u, v, half;
    P centre;
  };
  const double s = 0.6, c = 0.8;
  const Case cases[] = {
      {"cross", {P(-2, 0), P(2, 0), P(0, -1), P(0, 1)}, V(1, 0), V(0, -1), V(2, 1), P(0, 0)},
      // Equal variances: the tie takes vector 1.
      {"square", {P(-1, -1), P(-1, 1), P(1, 1), P(1, -1)}, V(0, 1), V(-1, 0), V(1, 1), P(0, 0)},
      {"shifted", {P(8, 5), P(12, 5), P(10, 4), P(10, 6)}, V(1, 0), V(0, -1), V(2, 1), P(10, 5)},
  };
  for (const Case& k : cases) {
    QORMathOBB2D b;
    ASSERT_EQ(b.DefineOBB(k.pts.data(), static_cast<int>(k.pts.size())), S_OK) << k.name;
    EXPECT_TRUE(b.IsDefined());
    ExpectVec(b.UDir(), k.u.GetX(), k.u.GetY(), k.name);
    ExpectVec(b.VDir(), k.v.GetX(), k.v.GetY(), k.name);
    ExpectVec(b.BoxDiagonal(), k.half.GetX(), k.half.GetY(), k.name);
    ExpectVec(b.CenterPoint() - P(), k.centre.GetX(), k.centre.GetY(), k.name);
  }
  // A principal axis along (-0.6, -0.8) or (0.6, 0.8) comes out as the latter.
  std::vector<P> line;
  // Eleven points run from -5 to 5 along (0.6, 0.8). The next two lie 0.1 to each side, at right
  // angles, which gives the set some width without moving its mean or its principal axis.
  for (int i = -5; i <= 5; ++i) line.push_back(P(i * s, i * c));
  line.push_back(P(-0.1 * c, 0.1 * s));
  line.push_back(P(0.1 * c, -0.1 * s));
  QORMathOBB2D b;
  ASSERT_EQ(b.DefineOBB(line.data(), static_cast<int>(line.size())), S_OK);
  EXPECT_GT(b.UDir().GetX(), 0);
  EXPECT_GT(b.UDir().GetY(), 0);
  EXPECT_NEAR(b.UDir().GetX(), s, 1e-9);
}

TEST(MathOBB2D, FailuresKeepTheBox) {
  const P good[3] = {P(0, 0), P(4, 0), P(0, 1)};
  const P same[3] = {P(1, 1), P(1, 1), P(1, 1)};
  QORMathOBB2D b;
  ASSERT_EQ(b.DefineOBB(good, 3), S_OK);
  const QORMathOBB2D before(b);
  // A null array, a single point and coincident points are each refused. The members are then
  // compared exactly, because a refused fit must write nothing.
  EXPECT_EQ(b.DefineOBB(nullptr, 3), E_FAIL);
  EXPECT_EQ(b.DefineOBB(good, 1), E_FAIL);
  EXPECT_EQ(b.DefineOBB(same, 3), E_FAIL);
  EXPECT_EQ(b.UDir() * before.UDir(), 1.0);
  EXPECT_EQ(b.CenterPoint().GetX(), before.CenterPoint().GetX());
  EXPECT_EQ(b.BoxDiagonal().GetX(), before.BoxDiagonal().GetX());

  QORMathOBB2D undefined;
  EXPECT_EQ(undefined.DefineOBB(same, 3), E_FAIL);
  EXPECT_FALSE(undefined.IsDefined());
  QORListValQORMathPoint2D corners;
  // The point already in the list shows that a failed GetCorners neither clears nor extends it.
  corners.Append(P(9, 9));
  EXPECT_EQ(undefined.GetCorners(corners), E_FAIL);
  EXPECT_EQ(corners.Size(), 1);
  // Inflate works on the half lengths even when the box is undefined, 1 + 0.5 = 1.5, but does not
  // make it defined.
  undefined.Inflate(0.5);
  EXPECT_FALSE(undefined.IsDefined());
  ExpectVec(undefined.BoxDiagonal(), 1.5, 1.5, "inflated default");
}

TEST(MathOBB2D, CornersAndFrames) {
  const V axes[2] = {V(0, 1), V(-1, 0)};
  const QORMathOBB2D b(axes, V(2, 1), P(10, 20));
  QORListValQORMathPoint2D corners;
  corners.Append(P(9, 9));
  // The list held one point, so a size of 4 means that GetCorners replaces the contents.
  ASSERT_EQ(b.GetCorners(corners), S_OK);
  ASSERT_EQ(corners.Size(), 4);
  // With U = (0,1), V = (-1,0) and half lengths 2 and 1, the first corner is centre - 2U - V =
  // (11, 18). The signs then go (-,+), (+,+), (+,-), so neighbours in the list share a side.
  const P want[4] = {P(11, 18), P(9, 18), P(9, 22), P(11, 22)};
  for (int i = 0; i < 4; ++i) {
    // The list counts from 1 and the array from 0.
    EXPECT_EQ(corners[i + 1].GetX(), want[i].GetX()) << i;
    EXPECT_EQ(corners[i + 1].GetY(), want[i].GetY()) << i;
  }
  // The centre plus 0.5 U - 0.25 V is (10 + 0.25, 20 + 0.5).
  const P local(0.5, -0.25), world = b.UVtoXY(local), back = b.XYtoUV(world);
  EXPECT_EQ(world.GetX(), 10.25);
  EXPECT_EQ(world.GetY(), 20.5);
  EXPECT_EQ(back.GetX(), 0.5);
  EXPECT_EQ(back.GetY(), -0.25);
  // The boundary belongs to the box at tolerance 0. The point at 11.1 is 0.1 outside, so 0.2 takes
  // it in.
  EXPECT_EQ(b.IsContaining(P(11, 22), 0), 1);
  EXPECT_EQ(b.IsContaining(P(11.1, 22), 0), 0);
  EXPECT_EQ(b.IsContaining(P(11.1, 22), 0.2), 1);
}

TEST(MathOBB2D, ImageBySimilitudes) {
  const QORMathOBB2D b = Square(1, 0, 1);
  // Rotation by a quarter turn about the origin, then a scale of 2.
  const QORMathTransformation2D rot(QORMath2x2Matrix(0, -2, 2, 0), V(0, 0));
  const QORMathOBB2D r = b * rot;
  ASSERT_TRUE(r.IsDefined());
  // The matrix sends (1,0) to (0,2), so the centre moves there, U becomes (0,2)/2 and the half
  // length 1 becomes 2.
  ExpectVec(r.CenterPoint() - P(), 0, 2, "centre");
  ExpectVec(r.UDir(), 0, 1, "U");
  ExpectVec(r.VDir(), -1, 0, "V");
  ExpectVec(r.BoxDiagonal(), 2, 2, "half");
  // A mirror has a negative ratio: U is divided by it, V by its magnitude.
  const QORMathOBB2D m = b * QORMathTransformation2D(QORMath2x2Matrix(1, 0, 0, -1), V(0, 0));
  ASSERT_TRUE(m.IsDefined());
  // Dividing (1,0) by -1 turns U round. With V at (0,-1) the image keeps a direct frame although
  // the map is a mirror.
  ExpectVec(m.UDir(), -1, 0, "mirror U");
  ExpectVec(m.VDir(), 0, -1, "mirror V");
  ExpectVec(m.BoxDiagonal(), 1, 1, "mirror half");
  // Not a similitude, or an undefined box: the default box.
  const QORMathOBB2D shear = b * QORMathTransformation2D(QORMath2x2Matrix(1, 1, 0, 1), V(0, 0));
  const QORMathOBB2D none = QORMathOBB2D() * rot;
  for (const QORMathOBB2D* d : {&shear, &none}) {
    EXPECT_FALSE(d->IsDefined());
    ExpectVec(d->BoxDiagonal(), 1, 1, "default");
    ExpectVec(d->UDir(), 0, 0, "default U");
  }
}

// Brute force: two convex quadrilaterals meet when an edge of one crosses an
// edge of the other or one holds a corner of the other.
bool QuadsMeet(const QORMathOBB2D& a, const QORMathOBB2D& b) {
  // The loops need the corners in order round the box: i % 4 + 1 is the next one, and 4 leads back
  // to 1.
  QORListValQORMathPoint2D ca, cb;
  a.GetCorners(ca), b.GetCorners(cb);
  auto cross = [](const P& o, const P& p, const P& q) { return (p - o) ^ (q - o); };
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const P &p1 = ca[i], &p2 = ca[i % 4 + 1], &q1 = cb[j], &q2 = cb[j % 4 + 1];
      // Each product is negative only if the two end points lie strictly on opposite sides of the
      // other edge, so edges that merely touch do not count as crossing.
      if (cross(p1, p2, q1) * cross(p1, p2, q2) < 0 && cross(q1, q2, p1) * cross(q1, q2, p2) < 0) return true;
    }
  // Without a crossing the boxes are apart or one lies inside the other, so one corner of each is
  // enough.
  return a.IsContaining(cb[1], 0) || b.IsContaining(ca[1], 0);
}

TEST(MathOBB2D, OverlapAgainstBruteForce) {
  // The centres are 2.5 apart and the half lengths take 2 of that, leaving a gap of 0.5 between
  // the two tolerances.
  EXPECT_EQ(Square(0, 0, 1).IsIntersecting(Square(2.5, 0, 1), 0.4), 0);
  EXPECT_EQ(Square(0, 0, 1).IsIntersecting(Square(2.5, 0, 1), 0.6), 1);
  std::mt19937_64 rng(117);
  std::uniform_real_distribution<double> pos(-3, 3), ang(0, 6.3), half(0.1, 1.5);
  int meet = 0, apart = 0;
  for (int k = 0; k < 5000; ++k) {
    const double a0 = ang(rng), a1 = ang(rng);
    const V ua(std::cos(a0), std::sin(a0)), ub(std::cos(a1), std::sin(a1));
    const V axa[2] = {ua, V(-ua.GetY(), ua.GetX())}, axb[2] = {ub, V(-ub.GetY(), ub.GetX())};
    // One draw per statement: the order of a call's arguments differs
    // between compilers, and with it the boxes.
    const double ha = half(rng), ka = half(rng), xa = pos(rng), ya = pos(rng);
    const double hb = half(rng), kb = half(rng), xb = pos(rng), yb = pos(rng);
    const QORMathOBB2D A(axa, V(ha, ka), P(xa, ya));
    const QORMathOBB2D B(axb, V(hb, kb), P(xb, yb));
    const bool ref = QuadsMeet(A, B);
    // Near-touching pairs are left out: the two tests round differently.
    QORMathOBB2D grown(A), shrunk(A);
    grown.Inflate(1e-9), shrunk.Inflate(-1e-9);
    // If growing or shrinking A by 1e-9 changes the answer, the pair is too close to contact to
    // judge.
    if (QuadsMeet(grown, B) != QuadsMeet(shrunk, B)) continue;
    ASSERT_EQ(A.IsIntersecting(B, 0), ref ? 1 : 0) << k;
    ASSERT_EQ(B.IsIntersecting(A, 0), ref ? 1 : 0) << k;
    (ref ? meet : apart)++;
  }
  // Both outcomes must be common, or a constant answer or too many skipped pairs could go
  // unnoticed.
  EXPECT_GT(meet, 500);
  EXPECT_GT(apart, 500);
}

TEST(MathOBB2D, FitHoldsItsPointsAndIsTightAlongItsAxes) {
  std::mt19937_64 rng(1170);
  std::uniform_real_distribution<double> unit(-1, 1), ang(0, 6.3);
  for (int k = 0; k < 40; ++k) {
    // The half lengths fall in 1 to 9 along u and 0.2 to 0.8 along v, so u is the longer direction
    // in each draw.
    const double a = ang(rng), lx = 1 + 4 * (unit(rng) + 1), ly = 0.2 + 0.3 * (unit(rng) + 1);
    const V u(std::cos(a), std::sin(a)), v(-u.GetY(), u.GetX());
    std::vector<P> pts(200 + 10 * k);
    for (auto& p : pts) {
      const double s = unit(rng), t = unit(rng);
      p = P(3, -2) + u * (lx * s) + v * (ly * t);
    }
    QORMathOBB2D b;
    ASSERT_EQ(b.DefineOBB(pts.data(), static_cast<int>(pts.size())), S_OK) << k;
    // The sign of the axis is free, and a random sample tilts it a little: 0.99 allows about 8
    // degrees.
    EXPECT_NEAR(std::fabs(b.UDir() * u), 1.0, 1e-2) << k;
    EXPECT_NEAR(b.UDir() * b.VDir(), 0.0, 1e-15) << k;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& p : pts) {
      ASSERT_EQ(b.IsContaining(p, 1e-9), 1) << k;
      const P l = b.XYtoUV(p);
      lo[0] = std::min(lo[0], l.GetX()), hi[0] = std::max(hi[0], l.GetX());
      lo[1] = std::min(lo[1], l.GetY()), hi[1] = std::max(hi[1], l.GetY());
    }
    // Every side touches a point.
    EXPECT_NEAR(lo[0], -b.BoxDiagonal().GetX(), 1e-9);
    EXPECT_NEAR(hi[0], b.BoxDiagonal().GetX(), 1e-9);
    EXPECT_NEAR(lo[1], -b.BoxDiagonal().GetY(), 1e-9);
    EXPECT_NEAR(hi[1], b.BoxDiagonal().GetY(), 1e-9);
    // No box holding the points is smaller than the smallest one (found over
    // sampled orientations); a box on the principal axes may be larger by no
    // simple bound.
    auto areaAt = [&](double th) {
      // Gives the area of the smallest rectangle with a side along th that holds the points. It
      // repeats after a quarter turn, so the scan over half a turn covers each shape twice.
      const V e(std::cos(th), std::sin(th)), f(-e.GetY(), e.GetX());
      double l0 = 1e300, h0 = -1e300, l1 = 1e300, h1 = -1e300;
      for (const auto& p : pts) {
        const V d = p - P();
        l0 = std::min(l0, d * e), h0 = std::max(h0, d * e), l1 = std::min(l1, d * f), h1 = std::max(h1, d * f);
      }
      return (h0 - l0) * (h1 - l1);
    };
    // A coarse scan, then a fine one around its best orientation.
    double best = 1e300, bestTh = 0;
    const double step = M_PI / 720;
    for (int t = 0; t < 720; ++t)
      if (const double A = areaAt(t * step); A < best) best = A, bestTh = t * step;
    // This covers two coarse steps to each side, in hundredths of a step.
    for (int t = -200; t <= 200; ++t) best = std::min(best, areaAt(bestTh + t * step / 100));
    const double area = 4 * b.BoxDiagonal().GetX() * b.BoxDiagonal().GetY();
    // The sampled best can lie slightly above the true minimum, so a fit may fall just under it;
    // the factor allows for that.
    EXPECT_GE(area, best * (1 - 1e-3)) << k;
  }
}

}  // namespace
