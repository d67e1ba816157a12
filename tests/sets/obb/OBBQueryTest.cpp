/*
 * Checks overlap, containment, distance and volume of oriented boxes against slow references
 * worked out here from plain geometry. Random boxes are held as Box, which can build the class
 * under test or list its own corners; Gap tells whether two boxes meet, and Distance2 gives the
 * true squared distance once they are apart. The same boxes are also flattened into 20-element
 * records for the raw collision functions, in double and float, whose answers must match those of
 * the class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "QORMathematics/QORMathOBBBase.h"
#include "OBBTestFrames.h"

namespace {

QORMathOBBBase Make(const QORMathVector f[3], double hx, double hy, double hz, const QORMathPoint& c) {
  return QORMathOBBBase(f, QORMathVector(hx, hy, hz), c);
}

const QORMathVector kCanon[3] = {QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)};

using obbtest::RandomFrame;

struct Box {
  QORMathVector f[3];
  double h[3];
  QORMathPoint c;
  QORMathOBBBase obb() const { return Make(f, h[0], h[1], h[2], c); }
  // Bit 2 of k picks the sign along f[0], bit 1 along f[1] and bit 0 along f[2], so k = 5 means
  // +h[0], -h[1], +h[2]. Corners whose numbers differ in a single bit share an edge, which
  // Distance2 relies on.
  QORMathPoint corner(int k) const {
    return c + ((k & 4) ? h[0] : -h[0]) * f[0] + ((k & 2) ? h[1] : -h[1]) * f[1] + ((k & 1) ? h[2] : -h[2]) * f[2];
  }
};

Box RandomBox(std::mt19937_64& rng, double spread) {
  // Half extents of at least 0.1 give every edge a length, which SegSeg needs because it divides
  // by squared lengths.
  std::uniform_real_distribution<double> c(-spread, spread), h(0.1, 2.0);
  Box b;
  RandomFrame(rng, b.f);
  for (double& x : b.h) x = h(rng);
  b.c = QORMathPoint(c(rng), c(rng), c(rng));
  return b;
}

// Exact reference: the separating-axis test on the 15 axes, cross axes
// normalised, no margin; returns the largest gap found (> 0: apart).
double Gap(const Box& a, const Box& b) {
  std::vector<QORMathVector> axes(a.f, a.f + 3);
  axes.insert(axes.end(), b.f, b.f + 3);
  for (const auto& u : a.f)
    for (const auto& v : b.f) {
      QORMathVector x = u ^ v;
      // Parallel edges give a cross product near zero, which has no usable direction. The face
      // axes already cover that case.
      if (x.SquareNorm() > 1e-12) axes.push_back(x / std::sqrt(x.SquareNorm()));
    }
  double gap = -1e300;
  const QORMathVector T = b.c - a.c;
  for (const auto& L : axes) {
    double ra = 0, rb = 0;
    // ra and rb are the half-widths of the two boxes projected on L. For half extents of 1 and
    // centres 3 apart along x, the gap on that axis is 3 - 1 - 1 = 1.
    for (int i = 0; i < 3; ++i) ra += a.h[i] * std::fabs(a.f[i] * L), rb += b.h[i] * std::fabs(b.f[i] * L);
    gap = std::max(gap, std::fabs(T * L) - ra - rb);
  }
  return gap;
}

// Squared distance from a point to a box: on each axis only the part beyond the half extent
// counts, so a point inside gives 0. With half extents 1 and local coordinates (3, 2, 0.5) the
// result is 4 + 1 = 5.
double PointBox(const Box& b, const QORMathPoint& p) {
  double s = 0;
  for (int i = 0; i < 3; ++i) {
    const double e = std::fabs((p - b.c) * b.f[i]) - b.h[i];
    if (e > 0) s += e * e;
  }
  return s;
}

// Squared distance between two segments of non-zero length. s is solved for the infinite lines and
// clamped, t follows from s, and if t leaves [0, 1] it is clamped and s is solved again for that
// end point.
double SegSeg(const QORMathPoint& p1, const QORMathPoint& q1, const QORMathPoint& p2, const QORMathPoint& q2) {
  const QORMathVector d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1 * d1, e = d2 * d2, f = d2 * r, c = d1 * r, b = d1 * d2, den = a * e - b * b;
  // For parallel segments den vanishes and s has no unique solution; 0 is a valid start, and the
  // clamping of t below corrects it.
  double s = den > 1e-14 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
  double t = (b * s + f) / e;
  if (t < 0) t = 0, s = std::clamp(-c / a, 0.0, 1.0);
  else if (t > 1) t = 1, s = std::clamp((b - c) / a, 0.0, 1.0);
  const QORMathVector d = (p1 + s * d1) - (p2 + t * d2);
  return d * d;
}

// Squared distance of two disjoint boxes: vertex against box, edge against
// edge.
double Distance2(const Box& a, const Box& b) {
  double best = 1e300;
  for (int k = 0; k < 8; ++k) best = std::min({best, PointBox(b, a.corner(k)), PointBox(a, b.corner(k))});
  for (int k = 0; k < 8; ++k)
    for (int bit : {1, 2, 4}) {
      // Starting only from the corner with the bit clear visits each of the 12 edges once, so two
      // boxes give 144 edge pairs.
      if (k & bit) continue;
      for (int m = 0; m < 8; ++m)
        for (int bit2 : {1, 2, 4})
          if (!(m & bit2)) best = std::min(best, SegSeg(a.corner(k), a.corner(k | bit), b.corner(m), b.corner(m | bit2)));
    }
  return best;
}

TEST(MathOBBQuery, PartExamples) {
  const QORMathOBBBase a = Make(kCanon, 1, 1, 1, QORMathPoint(0, 0, 0));
  EXPECT_EQ(a.IsIntersecting(a), 1);
  EXPECT_EQ(a.SquareDistanceTo(a), 0);
  const QORMathOBBBase b = Make(kCanon, 1, 1, 1, QORMathPoint(3, 0, 0));
  EXPECT_EQ(a.IsIntersecting(b), 0);
  EXPECT_DOUBLE_EQ(a.SquareDistanceTo(b), 1);
  EXPECT_EQ(a.IsContaining(QORMathPoint(1, 0.5, 0), 0), 1);
  EXPECT_EQ(a.SquareDistanceTo(QORMathPoint(1, 0.5, 0)), 0);
  // A negative margin shrinks the box: 0.95 lies beyond 1 - 0.1 = 0.9.
  EXPECT_EQ(a.IsContaining(QORMathPoint(0.95, 0, 0), -0.1), 0);
  const QORMathOBBBase gap = Make(kCanon, 1, 1, 1, QORMathPoint(2.5, 0, 0));
  // The facing sides are 2.5 - 2 = 0.5 apart, so a margin of 0.4 falls short and 0.6 bridges the
  // gap.
  EXPECT_EQ(a.IsIntersecting(gap, 0.4), 0);
  EXPECT_EQ(a.IsIntersecting(gap, 0.6), 1);
  // Measured from the centre, the farthest corner is at 1 + 4 + 4 = 9.
  EXPECT_DOUBLE_EQ(Make(kCanon, 1, 2, 2, QORMathPoint(4, 4, 4)).MaxSquareDistanceTo(QORMathPoint(4, 4, 4)), 9);
  EXPECT_EQ(Make(kCanon, 1, 2, 3, QORMathPoint()).Volume(), 48);
  const double v = QORMathOBBBase().Volume();
  EXPECT_EQ(v, 0);
  // A default-built box reports minus zero. The comparison with 0 accepts either sign, so the sign
  // bit needs its own check.
  EXPECT_TRUE(std::signbit(v));

  QORMathOBBBase inner = Make(kCanon, 0.5, 0.5, 0.5, QORMathPoint(0.4, 0, 0));
  EXPECT_EQ(a.IsContaining(inner, 0), 1);
  EXPECT_EQ(inner.IsContaining(a, 0), 0);
  EXPECT_EQ(a.IsContaining(QORMathOBBBase(), 100), 0);
}

TEST(MathOBBQuery, OverlapAndDistanceAgainstBruteForce) {
  std::mt19937_64 rng(115);
  int apart = 0, meeting = 0, exact = 0;
  for (int i = 0; i < 4000; ++i) {
    const Box a = RandomBox(rng, 3), b = RandomBox(rng, 3);
    const double gap = Gap(a, b);
    const QORMathOBBBase A = a.obb(), B = b.obb();
    // This close to contact, rounding or a tolerance may tip the answer either way, so such pairs
    // are not judged.
    if (std::fabs(gap) > 1e-3) {
      ASSERT_EQ(A.IsIntersecting(B), gap < 0 ? 1 : 0) << i;
      ASSERT_EQ(B.IsIntersecting(A), gap < 0 ? 1 : 0) << i;
      (gap < 0 ? meeting : apart)++;
    }
    const double d = A.SquareDistanceTo(B);
    if (gap < 0) {
      EXPECT_EQ(d, 0) << i;
      continue;
    }
    // Never above the true distance; exact when a face axis separates.
    const double ref = Distance2(a, b);
    ASSERT_LE(d, ref * (1 + 1e-9) + 1e-12) << i;
    if (std::fabs(d - ref) <= 1e-9 * std::max(1.0, ref)) ++exact;
  }
  // These counts keep the loop from passing emptily: both outcomes must be frequent, and the
  // distance must be exact, not just a lower bound, in a good share of the separated pairs.
  EXPECT_GT(apart, 500);
  EXPECT_GT(meeting, 500);
  EXPECT_GT(exact, apart / 2);
}

TEST(MathOBBQuery, EqualOrientationsMeasureTheirTrueDistance) {
  std::mt19937_64 rng(1194);
  for (int i = 0; i < 200; ++i) {
    Box a = RandomBox(rng, 0);
    Box b = a;
    // Apart along two local axes: the nearest features are parallel edges.
    b.c = a.c + (a.h[0] + b.h[0] + 1.1) * a.f[0] + (a.h[1] + b.h[1] + 0.7) * a.f[1];
    const double d = a.obb().SquareDistanceTo(b.obb());
    EXPECT_NEAR(d, 1.1 * 1.1 + 0.7 * 0.7, 1e-9) << i;
  }
}

// Raw records: U, V, W, half extents, centre, the fourth element reserved.
template <class T>
std::vector<T> Record(const Box& b) {
  std::vector<T> r(20, T(0));
  for (int i = 0; i < 3; ++i) {
    // Axis i fills elements 4i to 4i + 2; elements 3, 7, 11, 15 and 19 keep the 0 they were
    // created with.
    r[4 * i] = static_cast<T>(b.f[i].GetX()), r[4 * i + 1] = static_cast<T>(b.f[i].GetY());
    r[4 * i + 2] = static_cast<T>(b.f[i].GetZ());
    r[12 + i] = static_cast<T>(b.h[i]);
  }
  r[16] = static_cast<T>(b.c.GetX()), r[17] = static_cast<T>(b.c.GetY()), r[18] = static_cast<T>(b.c.GetZ());
  return r;
}

Box Canonical(double hx, double hy, double hz, double cx) {
  Box b;
  for (int i = 0; i < 3; ++i) b.f[i] = kCanon[i];
  b.h[0] = hx, b.h[1] = hy, b.h[2] = hz;
  b.c = QORMathPoint(cx, 0, 0);
  return b;
}

TEST(MathOBBRaw, BoundsOfTheMarginAndTheReservedLanes) {
  const Box a = Canonical(1, 1, 1, 0);
  const auto ra = Record<double>(a);
  // Half extents 1 + 1 touch at x = 2. A gap of 2e-5 still counts as a hit and 4e-5 does not, in
  // both precisions.
  for (const auto& [x, expected] : std::vector<std::pair<double, int>>{{1.5, 1}, {2.00002, 1}, {2.00004, 0}, {2.5, 0}}) {
    const auto rb = Record<double>(Canonical(1, 1, 1, x));
    EXPECT_EQ(QOROBBCollideD(ra.data(), rb.data()), expected) << x;
    EXPECT_EQ(QOROBBCollideD(rb.data(), ra.data()), expected) << x;
    const auto fa = Record<float>(a), fb = Record<float>(Canonical(1, 1, 1, x));
    EXPECT_EQ(QOROBBCollideF(fa.data(), fb.data()), expected) << x;
  }
  // With no extent in y and z the accepted gap is smaller: it ends at exactly 1e-5, and the next
  // double above 2.00001 is already apart.
  auto rb = Record<double>(Canonical(1, 0, 0, 2.00001));
  EXPECT_EQ(QOROBBCollideD(ra.data(), rb.data()), 1);
  rb[16] = std::nextafter(2.00001, 3.0);
  EXPECT_EQ(QOROBBCollideD(ra.data(), rb.data()), 0);
  // The double form never reads the reserved elements.
  rb[3] = rb[7] = rb[11] = rb[15] = rb[19] = 12345.0;
  EXPECT_EQ(QOROBBCollideD(ra.data(), rb.data()), 0);

  // In the float form a reserved element of the second record's U or V
  // merges into the lanes of its W: boxes apart along z then meet.
  const auto fa = Record<float>(a);
  Box above = Canonical(1, 1, 1, 0);
  above.c = QORMathPoint(0, 0, 2.5);
  const auto fb = Record<float>(above);
  // The clean record must miss first, so that the hits below can come only from the altered lane.
  ASSERT_EQ(QOROBBCollideF(fa.data(), fb.data()), 0);
  for (int lane : {3, 7}) {
    auto dirty = fb;
    dirty[lane] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(QOROBBCollideF(fa.data(), dirty.data()), 1) << lane;
  }
}

TEST(MathOBBRaw, AgreesWithTheBoxTest) {
  std::mt19937_64 rng(118);
  for (int i = 0; i < 4000; ++i) {
    const Box a = RandomBox(rng, 3), b = RandomBox(rng, 3);
    if (std::fabs(Gap(a, b)) < 1e-3) continue;
    const int expected = a.obb().IsIntersecting(b.obb());
    const auto da = Record<double>(a), db = Record<double>(b);
    ASSERT_EQ(QOROBBCollideD(da.data(), db.data()), expected) << i;
    const auto fa = Record<float>(a), fb = Record<float>(b);
    ASSERT_EQ(QOROBBCollideF(fa.data(), fb.data()), expected) << i;
  }
}

}  // namespace
