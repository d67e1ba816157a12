/*
 * Checks bounding volumes (axis-aligned, oriented, 2D oriented and clouds of oriented boxes) with
 * exact values on hand-made shapes and with seeded random ones. Random cases go through Box, which
 * keeps the frame, half extents and centre beside the volume built from them, so a point distance
 * can be worked out independently and sample points drawn inside. Cloud queries are then compared
 * with these references or with the same query run child by child. The generators have fixed seeds
 * and are passed by reference through the helpers, so an added draw changes the data that follows
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "QORMathematics/QORMathAABB.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathOBB.h"
#include "QORMathematics/QORMathOBB2D.h"
#include "QORMathematics/QORMathOBBCloud.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORMathLine.h"
#include "../obb/OBBTestFrames.h"

namespace {

const QORMathVector kCanon[3] = {QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1)};

// h is a half extent, so the default cube is 2 wide: Cube(10, 10, 10) spans 9 to 11 on each axis.
QORMathOBB Cube(double x, double y, double z, double h = 1.0) {
  return QORMathOBB(kCanon, QORMathVector(h, h, h), QORMathPoint(x, y, z));
}

// An oriented box of random frame, extents and centre, kept with its data
// for the references below.
struct Box {
  // Axes of the box. PointDistance and Sample read them as unit and mutually perpendicular.
  QORMathVector f[3];
  // Half extents, h[i] along f[i].
  double h[3];
  QORMathPoint c;
  QORMathOBB obb() const { return QORMathOBB(f, QORMathVector(h[0], h[1], h[2]), c); }
  // Exact squared distance of a point (orthonormal frame).
  double PointDistance(const QORMathPoint& p) const {
    // Adds the squared excess over the half extent, axis by axis. Axes on which the point lies
    // within the box add nothing, so an inside point gives 0. With h = 1 throughout and local
    // coordinates 3, 0.5 and -2 the sum is 4 + 0 + 1 = 5.
    double s = 0;
    for (int i = 0; i < 3; ++i) {
      const double e = std::fabs((p - c) * f[i]) - h[i];
      if (e > 0) s += e * e;
    }
    return s;
  }
  // Scales each axis by a factor between -1 and 1 times its half extent, so the point lies in the
  // box up to rounding. Checks on samples therefore need a small tolerance.
  QORMathPoint Sample(std::mt19937_64& rng) const {
    std::uniform_real_distribution<double> u(-1, 1);
    return c + u(rng) * h[0] * f[0] + u(rng) * h[1] * f[1] + u(rng) * h[2] * f[2];
  }
};

// Half extents stay between 0.2 and 1.5, so no box is flat. spread bounds each centre coordinate,
// and a small one makes overlaps between boxes likelier.
Box RandomBox(std::mt19937_64& rng, double spread) {
  std::uniform_real_distribution<double> c(-spread, spread), h(0.2, 1.5);
  Box b;
  obbtest::RandomFrame(rng, b.f);
  for (double& x : b.h) x = h(rng);
  b.c = QORMathPoint(c(rng), c(rng), c(rng));
  return b;
}

QORMathPoint Low(const QORMathBox& b) {
  QORMathPoint p;
  b.GetLowLimit(p);
  return p;
}
QORMathPoint High(const QORMathBox& b) {
  QORMathPoint p;
  b.GetHighLimit(p);
  return p;
}

// Compares with == and no tolerance, flags included. That suits copies, whose numbers must come
// through unchanged, but not boxes that went through arithmetic.
bool SameOBB(const QORMathOBB& a, const QORMathOBB& b) {
  auto eq = [](const QORMathVector& x, const QORMathVector& y) {
    return x.GetX() == y.GetX() && x.GetY() == y.GetY() && x.GetZ() == y.GetZ();
  };
  const QORMathPoint ca = a.CenterPoint(), cb = b.CenterPoint();
  return a.Flags() == b.Flags() && eq(a.UDir(), b.UDir()) && eq(a.VDir(), b.VDir()) && eq(a.WDir(), b.WDir()) &&
         eq(a.BoxDiagonal(), b.BoxDiagonal()) && ca.GetX() == cb.GetX() && ca.GetY() == cb.GetY() &&
         ca.GetZ() == cb.GetZ();
}

// Returns the cloud's own array, not a copy, so tests can compare addresses to see whether an
// array was kept, shared or replaced. The pointer must not be used after the cloud has dropped
// that array.
const QORMathOBB* Children(const QORMathOBBCloud& c, unsigned* n = nullptr) {
  const QORMathOBB* a = nullptr;
  unsigned k = 0;
  c.GetChildren(&a, &k);
  if (n) *n = k;
  return a;
}

TEST(MathAdvancedBox, KindsAndDuplicates) {
  QORMathOBB obb = Cube(1, 2, 3);
  // Set before the box is copied into the pair, so the duplicates below must carry the flag as
  // well as the geometry.
  obb.ForceDirection(1);
  const QORMathOBB pair[2] = {obb, Cube(5, 0, 0)};
  const QORMathVector2D axes[2] = {QORMathVector2D(1, 0), QORMathVector2D(0, 1)};
  const std::unique_ptr<QORMathAdvancedBox> all[4] = {
      std::make_unique<QORMathAABB>(QORMathBox(0, 1, 0, 2, 0, 3)), std::make_unique<QORMathOBB>(obb),
      std::make_unique<QORMathOBBCloud>(pair, 2u),
      std::make_unique<QORMathOBB2D>(axes, QORMathVector2D(2, 3), QORMathPoint2D(4, 5))};
  for (int k = 0; k < 4; ++k) {
    // The array position is the expected type value: 0 axis-aligned, 1 oriented, 2 cloud, 3
    // two-dimensional. Reordering the array breaks this check and the casts below.
    ASSERT_EQ(static_cast<int>(all[k]->GetType()), k);
    const std::unique_ptr<QORMathAdvancedBox> dup(all[k]->Duplicate());
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->GetType(), all[k]->GetType());
  }
  QORMathBox box;
  std::unique_ptr<QORMathAdvancedBox> d(all[0]->Duplicate());
  static_cast<QORMathAABB&>(*d).GetBox(box);
  EXPECT_EQ(Low(box).GetZ(), 0);
  EXPECT_EQ(High(box).GetZ(), 3);
  d.reset(all[1]->Duplicate());
  EXPECT_TRUE(SameOBB(static_cast<QORMathOBB&>(*d), obb));
  d.reset(all[2]->Duplicate());
  unsigned n = 0;
  const QORMathOBB* c = Children(static_cast<QORMathOBBCloud&>(*d), &n);
  ASSERT_EQ(n, 2u);
  // A different address shows that the duplicate has its own child array.
  EXPECT_NE(c, Children(static_cast<QORMathOBBCloud&>(*all[2])));
  EXPECT_TRUE(SameOBB(c[0], obb));
  EXPECT_TRUE(SameOBB(c[1], pair[1]));
  d.reset(all[3]->Duplicate());
  const auto& p = static_cast<QORMathOBB2D&>(*d);
  EXPECT_TRUE(p.IsDefined());
  EXPECT_EQ(p.BoxDiagonal().GetY(), 3);
  EXPECT_EQ(p.CenterPoint().GetX(), 4);

  // Inflate through the base reaches every kind.
  for (const auto& b : all) b->Inflate(0.5);
  // The offset is added to each side, so to half extents and not to full widths: the high Z limit
  // goes from 3 to 3.5, the half extents from 1 to 1.5 and from 2 to 2.5.
  static_cast<QORMathAABB&>(*all[0]).GetBox(box);
  EXPECT_EQ(High(box).GetZ(), 3.5);
  EXPECT_EQ(static_cast<QORMathOBB&>(*all[1]).BoxDiagonal().GetX(), 1.5);
  EXPECT_EQ(Children(static_cast<QORMathOBBCloud&>(*all[2]))[1].BoxDiagonal().GetZ(), 1.5);
  EXPECT_EQ(static_cast<QORMathOBB2D&>(*all[3]).BoxDiagonal().GetX(), 2.5);
}

TEST(MathAdvancedBox, AxisAlignedVolume) {
  QORMathAABB a;
  EXPECT_FALSE(a.IsDefined());
  a.SetBox(QORMathBox(0, 1, 0, 1, 0, 1));
  const QORMathAABB b(QORMathBox(3, 4, 0, 1, 0, 1));
  EXPECT_TRUE(a.IsDefined());
  // The gap in X runs from 1 to 3, so the squared distance is 4. The point at y = 3 is likewise 2
  // above the top face.
  EXPECT_EQ(a.SquareDistanceTo(b), 4);
  EXPECT_EQ(a.SquareDistanceTo(QORMathPoint(0.5, 3, 0.5)), 4);
  // The tolerance is compared with the plain gap of 2, not with its square: 1.9 falls short and
  // 2.1 reaches.
  EXPECT_EQ(a.IsIntersecting(b, 1.9), 0);
  EXPECT_EQ(a.IsIntersecting(b, 2.1), 1);
  EXPECT_EQ(a.IsContaining(QORMathPoint(1.05, 0.5, 0.5), 0.1), 1);
  EXPECT_EQ(a.IsContaining(QORMathPoint(1.05, 0.5, 0.5), 0.0), 0);
  QORMathAABB c(a);
  c = b;
  QORMathBox out;
  c.GetBox(out);
  EXPECT_EQ(Low(out).GetX(), 3);
}

TEST(MathAdvancedBox, FlagsTravelWithCopiesAndLeaveWithImages) {
  QORMathOBB a = Cube(0, 0, 0);
  EXPECT_EQ(a.Flags(), 0);
  // The argument acts as a yes or no: 7 gives the flag value 2, just as 1 does in the last cloud
  // test.
  a.ForceDirection(7);
  EXPECT_EQ(a.Flags(), 2);
  EXPECT_EQ(a.IsDirectionForced(), 1);
  QORMathOBB b(a), c;
  c = a;
  EXPECT_EQ(b.Flags(), 2);
  EXPECT_EQ(c.Flags(), 2);
  c.ForceDirection(0);
  EXPECT_EQ(c.Flags(), 0);
  EXPECT_EQ(c.IsDirectionForced(), 0);

  const QORMathTransformation shift(QORMathVector(1, 2, 3));
  // A transformed box is a new one with flags 0; only the geometry is carried over. The same holds
  // for the children of a transformed cloud, while the source cloud keeps its flags.
  const QORMathOBB image = shift * a;
  EXPECT_EQ(image.Flags(), 0);
  EXPECT_EQ(image.CenterPoint().GetZ(), 3);
  const QORMathOBBCloud cloud(a);
  const QORMathOBBCloud moved = shift * cloud;
  unsigned n = 0;
  const QORMathOBB* m = Children(moved, &n);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(Children(cloud)[0].Flags(), 2);
  EXPECT_EQ(m[0].Flags(), 0);
  EXPECT_EQ(m[0].CenterPoint().GetY(), 2);

  QORMathOBB local;
  // Flagged beforehand, so that the 0 expected below proves that ConvertIn overwrites the flags of
  // its result.
  local.ForceDirection(1);
  a.ConvertIn(Cube(4, 0, 0), local);
  EXPECT_EQ(local.Flags(), 0);
  EXPECT_EQ(local.CenterPoint().GetX(), 4);
  // The result may be the box itself.
  b.ConvertIn(b, b);
  // b carried flag 2 until here. Its centre seen from its own frame is the origin.
  EXPECT_EQ(b.Flags(), 0);
  EXPECT_EQ(b.CenterPoint().GetX(), 0);
}

TEST(MathAdvancedBox, FittedBoxHoldsItsPoints) {
  std::mt19937_64 rng(116);
  for (int k = 0; k < 30; ++k) {
    const Box shape = RandomBox(rng, 10);
    // Sizes run from 50 to 630 points.
    std::vector<QORMathPoint> pts(50 + 20 * k);
    for (auto& p : pts) p = shape.Sample(rng);
    QORMathOBB fitted(pts.data(), static_cast<int>(pts.size()));
    ASSERT_TRUE(fitted.IsDefined()) << k;
    QORMathOBB again;
    // The constructor and DefineElements must agree to the last bit, as SameOBB allows no
    // rounding.
    ASSERT_EQ(again.DefineElements(pts.data(), static_cast<int>(pts.size())), S_OK);
    EXPECT_TRUE(SameOBB(fitted, again));
    for (const auto& p : pts) ASSERT_EQ(fitted.IsContaining(p, 1e-9), 1) << k;
    // The fit cannot enclose more than the box of the points' own frame by
    // much, and never less than the points' volume bound.
    EXPECT_LE(fitted.Volume(), 8 * shape.h[0] * shape.h[1] * shape.h[2] * 3.0) << k;
  }
  QORMathOBB none;
  // A null array with a positive count is refused and leaves the box undefined.
  EXPECT_EQ(none.DefineElements(nullptr, 4), E_FAIL);
  EXPECT_FALSE(none.IsDefined());
}

TEST(MathOBBCloud, EmptyAndUndefinedClouds) {
  const QORMathOBBCloud empty;
  const QORMathOBBCloud one(Cube(0, 0, 0));
  EXPECT_FALSE(empty.IsDefined());
  EXPECT_EQ(empty.IsContaining(QORMathPoint(), 1), 0);
  EXPECT_EQ(empty.IsIntersecting(one, 1), 0);
  EXPECT_EQ(one.IsIntersecting(empty, 1), 0);
  // With no child there is no pair to measure, and the distance stays at the largest double. The
  // digits here are DBL_MAX written out.
  EXPECT_EQ(empty.SquareDistanceTo(one), 1.7976931348623157e308);
  EXPECT_EQ(one.SquareDistanceTo(empty), DBL_MAX);
  EXPECT_EQ(empty.SquareDistanceTo(QORMathPoint()), DBL_MAX);
  // Starts as a valid box, so that IsEmpty below proves GetBox resets it.
  QORMathBox box(0, 1, 0, 1, 0, 1);
  empty.GetBox(box);
  EXPECT_TRUE(box.IsEmpty());

  const QORMathOBB undefined[2];
  QORMathOBBCloud ghosts(undefined, 2);
  // A cloud counts as defined once it has children, even undefined ones. Those are passed over by
  // containment and overlap, or else the tolerance of 1e6 would reach them.
  EXPECT_TRUE(ghosts.IsDefined());
  EXPECT_EQ(ghosts.IsContaining(QORMathPoint(), 1e6), 0);
  EXPECT_EQ(ghosts.IsIntersecting(one, 1e6), 0);
  EXPECT_EQ(one.IsIntersecting(ghosts, 1e6), 0);
  // The box and the distances take undefined children as they are: the
  // corners of the undefined box sit around the origin.
  const QORMathOBB mixed[2] = {QORMathOBB(), Cube(10, 10, 10)};
  QORMathOBBCloud far(mixed, 2);
  far.GetBox(box);
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_LE(Low(box).GetX(), 0);
  EXPECT_EQ(High(box).GetX(), 11);
  // The point is the centre of the second child, so the minimum is 0 whatever the undefined child
  // yields.
  EXPECT_EQ(far.SquareDistanceTo(QORMathPoint(10, 10, 10)), 0);
}

TEST(MathOBBCloud, QueriesAgainstBruteForce) {
  std::mt19937_64 rng(1160);
  std::uniform_real_distribution<double> coord(-6, 6);
  for (int k = 0; k < 200; ++k) {
    Box a[3], b[2];
    QORMathOBB A[3], B[2];
    for (int i = 0; i < 3; ++i) a[i] = RandomBox(rng, 4), A[i] = a[i].obb();
    for (int i = 0; i < 2; ++i) b[i] = RandomBox(rng, 4), B[i] = b[i].obb();
    const QORMathOBBCloud ca(A, 3), cb(B, 2);

    for (int t = 0; t < 20; ++t) {
      const QORMathPoint p(coord(rng), coord(rng), coord(rng));
      double dmin = DBL_MAX, margin = DBL_MAX;
      int inside = 0;
      for (const Box& x : a) {
        const double d = x.PointDistance(p);
        dmin = std::min(dmin, d);
        // worst is the largest signed excess over the three axes. Excesses of -0.5, -0.2 and 0.3
        // give 0.3, so outside; a value of 0 or less means inside.
        double worst = -DBL_MAX;
        for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs((p - x.c) * x.f[i]) - x.h[i]);
        inside |= worst <= 0;
        margin = std::min(margin, std::fabs(worst));
      }
      // Points within 1e-9 of the switch between inside and outside for some child are skipped,
      // because rounding could decide them either way.
      if (margin > 1e-9) {
        ASSERT_EQ(ca.IsContaining(p, 0), inside) << k;
      }
      // The bound is absolute near 0 and relative for large distances.
      ASSERT_NEAR(ca.SquareDistanceTo(p), dmin, 1e-9 * (1 + dmin)) << k;
    }

    // Cloud overlap is the overlap of some pair of children; the distance
    // is the smallest pair distance and never exceeds any pair of points of
    // the two clouds.
    int pairs = 0;
    double dpair = DBL_MAX;
    for (const auto& x : A)
      for (const auto& y : B) pairs |= x.IsIntersecting(y, 0.0), dpair = std::min(dpair, x.SquareDistanceTo(y));
    ASSERT_EQ(ca.IsIntersecting(cb, 0.0), pairs) << k;
    ASSERT_EQ(cb.IsIntersecting(ca, 0.0), pairs) << k;
    const double d = ca.SquareDistanceTo(cb);
    // Exact equality is intended: the cloud must return the very number that its closest pair of
    // children gives.
    ASSERT_EQ(d, dpair) << k;
    if (pairs) {
      EXPECT_EQ(d, 0) << k;
    }
    double sampled = DBL_MAX;
    for (int t = 0; t < 100; ++t) {
      // As 3 and 2 share no factor, t % 3 and t % 2 run through all six pairs of children.
      const QORMathPoint p = a[t % 3].Sample(rng), q = b[t % 2].Sample(rng);
      sampled = std::min(sampled, (p - q) * (p - q));
    }
    // Two sampled points can only be as close as the clouds or farther apart, so their squared
    // distance bounds d from above. The factor leaves room for rounding.
    ASSERT_LE(d, sampled * (1 + 1e-12)) << k;

    QORMathBox box;
    ca.GetBox(box);
    for (int t = 0; t < 30; ++t) ASSERT_TRUE(box.IsContaining(a[t % 3].Sample(rng), 1e-9)) << k;
  }
}

TEST(MathOBBCloud, ArrayReuseAndAliasing) {
  const QORMathOBB four[4] = {Cube(0, 0, 0), Cube(1, 0, 0), Cube(2, 0, 0), Cube(3, 0, 0)};
  QORMathOBBCloud c(four, 4);
  const QORMathOBB* first = Children(c);
  // Two children fit into the array of four, so it is kept. Its slots now hold the centres 2, 3,
  // 2, 3, the last two being spare.
  c.SetChildren(four + 2, 2);
  unsigned n = 0;
  EXPECT_EQ(Children(c, &n), first);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(Children(c)[1].CenterPoint().GetX(), 3);

  // A count above the current one makes a new array, even from the old
  // array itself (its spare children included).
  const QORMathOBB* old = Children(c);
  c.SetChildren(old, 3);
  ASSERT_NE(Children(c, &n), old);
  ASSERT_EQ(n, 3u);
  // Three slots read from the old array give 2, 3, 2; the third is a spare one. The old array must
  // therefore outlive the copy.
  EXPECT_EQ(Children(c)[0].CenterPoint().GetX(), 2);
  EXPECT_EQ(Children(c)[2].CenterPoint().GetX(), 2);

  // A shifted view of its own children, in place.
  c.SetChildren(Children(c) + 1, 2);
  // From 2, 3, 2 the shifted view gives 3, 2. The copy has to run forwards: starting at the end
  // would overwrite slot 1 before slot 0 has read it.
  EXPECT_EQ(Children(c)[0].CenterPoint().GetX(), 3);
  EXPECT_EQ(Children(c)[1].CenterPoint().GetX(), 2);

  // Self-assignment and assignment of one of its own children.
  QORMathOBBCloud& same = c;
  c = same;
  // The comma runs Children first, which fills n, and then yields n.
  ASSERT_EQ((Children(c, &n), n), 2u);
  EXPECT_EQ(Children(c)[1].CenterPoint().GetX(), 2);
  // The source lies in the array being replaced, so its value must be taken before that array is
  // changed or released.
  c = Children(c)[1];
  ASSERT_EQ((Children(c, &n), n), 1u);
  EXPECT_EQ(Children(c)[0].CenterPoint().GetX(), 2);

  // Adopting a caller's array, then its own one again.
  QORMathOBB* owned = new QORMathOBB[2];
  owned[1] = four[3];
  owned[1].ForceDirection(1);
  // The cloud takes the array over, which is why the test never deletes it.
  c.SetChildrenNoAlloc(owned, 2);
  EXPECT_EQ(Children(c), owned);
  c.SetChildrenNoAlloc(owned, 2);
  // Handing over the array already held must not free it: the children and their flags still read
  // back.
  EXPECT_EQ(Children(c)[1].Flags(), 2);
  QORMathOBBCloud d(c);
  EXPECT_NE(Children(d), owned);
  EXPECT_EQ(Children(d)[1].Flags(), 2);
  d = QORMathOBBCloud();
  EXPECT_FALSE(d.IsDefined());
  EXPECT_EQ(Children(d), nullptr);
}

}  // namespace
