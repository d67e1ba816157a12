/*
 * Pins down the axis-aligned box: its corners, growth, set operations, containment, distances, and
 * crossings with segments, lines, planes and shadows along a direction, then its text forms. A box
 * carries an emptiness state apart from its six coordinates, so an emptied box may still hold old
 * values that some measures read, and several checks turn on that difference. Bounds are closed,
 * so touching counts as meeting. Expected results come mainly from literal tables, and random
 * segments are checked against the clipping routine SegmentMeets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RaisedError.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathInternalError.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs call and returns the id and string parameters of the
// QORMathInternalError it raised (id 0 when none).
template <class F>
std::pair<uint32_t, std::vector<std::string>> Raised(F call) {
  return qortest::RaisedError<QORMathInternalError::ThrowSmartPtr>(call);
}

// An empty box yields an empty vector, which lets the tables below write emptiness as {} and
// compare both outcomes with one equality.
std::vector<double> Limits(const QORMathBox& b) {
  std::vector<double> v(6, -99.0);
  if (QOR_FAILED(b.GetLimits(v[0], v[1], v[2], v[3], v[4], v[5]))) return {};
  return v;
}

QORMathBox Cube(double lo, double hi) { return QORMathBox(lo, hi, lo, hi, lo, hi); }

QORMathLine LineOf(double ox, double oy, double oz, double dx, double dy, double dz) {
  return QORMathLine(QORMathPoint(ox, oy, oz), QORMathVector(dx, dy, dz));
}

const QORMathBox kEmpty;

TEST(MathBox, EmptyBoxRaisesOnCornerReadsAndFailsOnLimitReads) {
  QORMathBox b;
  EXPECT_EQ(b.IsEmpty(), 1);
  QORMathPoint p(7, 8, 9);
  double d[6];
  const struct {
    const char* method;
    std::function<void()> call;
  } raising[] = {
      {"GetLow", [&] { b.GetLow(p); }},
      {"GetHigh", [&] { b.GetHigh(p); }},
      {"GetStartPoint", [&] { (void)b.GetStartPoint(); }},
      {"GetEndPoint", [&] { (void)b.GetEndPoint(); }},
      {"GetExtremities", [&] { b.GetExtremities(d[0], d[1], d[2], d[3], d[4], d[5]); }},
  };
  for (const auto& r : raising) {
    const auto raised = Raised(r.call);
    EXPECT_EQ(raised.first, 0x20001u) << r.method;
    EXPECT_EQ(raised.second, (std::vector<std::string>{r.method, "QORMathBox"})) << r.method;
  }
  EXPECT_EQ(b.GetLowLimit(p), E_FAIL);
  EXPECT_EQ(b.GetHighLimit(p), E_FAIL);
  EXPECT_EQ(b.GetBoxCenter(p), E_FAIL);
  EXPECT_EQ(p.GetX(), 7);
  EXPECT_EQ(p.GetZ(), 9);
  EXPECT_TRUE(Limits(b).empty());
}

TEST(MathBox, ConstructionReorderCopyAndAssignment) {
  // The last argument 1 sorts the corners per axis, turning y from 5 and 2 into 2 to 5. With 0 the
  // corners stay as given, and a box whose low y exceeds its high y is still not empty.
  const QORMathBox r(QORMathPoint(1, 5, 0), QORMathPoint(3, 2, 0), 1);
  EXPECT_EQ(Limits(r), (std::vector<double>{1, 3, 2, 5, 0, 0}));
  const QORMathBox n(QORMathPoint(1, 5, 0), QORMathPoint(3, 2, 0), 0);
  EXPECT_EQ(n.IsEmpty(), 0);
  EXPECT_EQ(Limits(n), (std::vector<double>{1, 3, 5, 2, 0, 0}));
  EXPECT_EQ(n.GetStartPoint().GetY(), 5);
  EXPECT_EQ(n.GetEndPoint().GetY(), 2);

  // An empty box that once held coordinates: the copy forgets them, the
  // assignment keeps them.
  QORMathBox held(1, 2, 3, 4, 5, 6);
  held.SetToEmpty();
  QORMathBox copied(held);
  QORMathBox assigned;
  assigned = held;
  EXPECT_EQ(copied.IsEmpty(), 1);
  EXPECT_EQ(assigned.IsEmpty(), 1);
  copied.AddInside(QORMathPoint(10, 10, 10));
  EXPECT_EQ(Limits(copied), (std::vector<double>{10, 10, 10, 10, 10, 10}));
  // The point measures read the stored coordinates of an empty box.
  EXPECT_EQ(QORMathBox(held).SquareDistanceTo(QORMathPoint(3, 4, 0)), 25);
  // The copy above starts from zero coordinates, so its squared distance to (3, 4, 0) is 9 + 16 =
  // 25. The assigned box still holds 1 to 2, 3 to 4 and 5 to 6, and (1, 3, 5) is its low corner.
  EXPECT_EQ(assigned.SquareDistanceTo(QORMathPoint(1, 3, 5)), 0);

  QORMathBox s;
  // Setting the high corner of an empty box places the low one there too; once the box is filled,
  // SetLow moves the low corner alone.
  s.SetHigh(QORMathPoint(1, 2, 3));
  EXPECT_EQ(Limits(s), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  s.SetLow(QORMathPoint(0, 0, 0));
  EXPECT_EQ(Limits(s), (std::vector<double>{0, 1, 0, 2, 0, 3}));
  s.SetExtremities(-1, 1, -2, 2, -3, 3);
  QORMathPoint c;
  ASSERT_EQ(s.GetBoxCenter(c), S_OK);
  EXPECT_EQ(c.GetX(), 0);
  EXPECT_EQ(s.Volume(), 48);
}

TEST(MathBox, GrowingAndReshaping) {
  QORMathBox b;
  b.AddInside(QORMathPoint(1, 2, 3));
  EXPECT_EQ(b.IsEmpty(), 0);
  EXPECT_EQ(b.Volume(), 0);
  b.AddInside(QORMathPoint(-1, 5, 3));
  EXPECT_EQ(Limits(b), (std::vector<double>{-1, 1, 2, 5, 3, 3}));
  // A NaN coordinate passes every comparison by: nothing moves.
  b.AddInside(QORMathPoint(kNaN, 0, kNaN));
  EXPECT_EQ(Limits(b), (std::vector<double>{-1, 1, 0, 5, 3, 3}));

  QORMathBox g;
  g.AddInside(kEmpty);
  EXPECT_EQ(g.IsEmpty(), 1);
  g.AddInside(Cube(0, 1));
  g.AddInside(Cube(2, 3));
  EXPECT_EQ(Limits(g), Limits(Cube(0, 3)));

  QORMathBox s = Cube(0, 2);
  // Scaling keeps the centre: around 1, the half side grows from 1 to 2 and gives -1 to 3. Inflate
  // moves each face by a distance instead, here 0.5 inward. A scale of 0 empties the box rather
  // than shrinking it to a point.
  s.LocalScale(2);
  EXPECT_EQ(Limits(s), Limits(Cube(-1, 3)));
  s.Inflate(-0.5);
  EXPECT_EQ(Limits(s), Limits(Cube(-0.5, 2.5)));
  s.LocalScale(0);
  EXPECT_EQ(s.IsEmpty(), 1);
  QORMathBox e;
  e.Inflate(3);
  e.LocalScale(2);
  EXPECT_EQ(e.IsEmpty(), 1);
  e.AddInside(QORMathPoint(0, 0, 0));
  EXPECT_EQ(Limits(e), Limits(Cube(0, 0)));
}

TEST(MathBox, IntersectionAndUnionTable) {
  const QORMathBox flat(1, 1, 0, 1, 0, 1);
  const struct {
    const char* name;
    QORMathBox a, b;
    std::vector<double> inter;  // empty vector: empty intersection
    std::vector<double> uni;
  } cases[] = {
      {"overlap", Cube(0, 2), Cube(1, 3), Limits(Cube(1, 2)), Limits(Cube(0, 3))},
      {"nested", Cube(0, 3), Cube(1, 2), Limits(Cube(1, 2)), Limits(Cube(0, 3))},
      {"face", Cube(0, 1), QORMathBox(1, 2, 0, 1, 0, 1), Limits(flat), {0, 2, 0, 1, 0, 1}},
      {"corner", Cube(0, 1), Cube(1, 2), Limits(Cube(1, 1)), Limits(Cube(0, 2))},
      {"apart", Cube(0, 1), Cube(1.5, 2), {}, Limits(Cube(0, 2))},
      {"apart on z only", Cube(0, 1), QORMathBox(0, 1, 0, 1, 2, 3), {}, {0, 1, 0, 1, 0, 3}},
      {"zero extent inside", Cube(0, 1), Cube(0.5, 0.5), Limits(Cube(0.5, 0.5)), Limits(Cube(0, 1))},
      {"empty first", kEmpty, Cube(0, 1), {}, Limits(Cube(0, 1))},
      {"empty second", Cube(0, 1), kEmpty, {}, Limits(Cube(0, 1))},
      {"both empty", kEmpty, kEmpty, {}, {}},
  };
  for (const auto& c : cases) {
    QORMathBox i, u;
    i.SetToIntersection(c.a, c.b);
    u.SetToUnion(c.a, c.b);
    EXPECT_EQ(Limits(i), c.inter) << c.name;
    EXPECT_EQ(Limits(u), c.uni) << c.name;
    // this may be either operand.
    QORMathBox a = c.a, b = c.b;
    // The destination is also an operand, so the method must read the coordinates it needs before
    // overwriting them.
    a.SetToIntersection(a, c.b);
    b.SetToUnion(c.a, b);
    EXPECT_EQ(Limits(a), c.inter) << c.name;
    EXPECT_EQ(Limits(b), c.uni) << c.name;
    // Whether the boxes meet, as the tolerance test says with tol 0.
    EXPECT_EQ(c.a.IsIntersecting(c.b, 0.0), !c.inter.empty()) << c.name;
    EXPECT_EQ(c.b.IsIntersecting(c.a, 0.0), !c.inter.empty()) << c.name;
  }
  // The union with an empty first box copies the second exactly, its held
  // coordinates included.
  QORMathBox held(4, 5, 4, 5, 4, 5);
  held.SetToEmpty();
  QORMathBox u(0, 1, 0, 1, 0, 1);
  u.SetToUnion(kEmpty, held);
  EXPECT_EQ(u.IsEmpty(), 1);
  EXPECT_EQ(u.SquareDistanceTo(QORMathPoint(4, 4, 4)), 0);
}

TEST(MathBox, ToleranceContainmentAndDistanceTable) {
  const QORMathBox unit = Cube(0, 1);
  // Lies 0.5 away from the unit box in x alone, so a tolerance of 0.4 misses it and 0.5, being
  // inclusive, reaches it.
  const QORMathBox gap = QORMathBox(1.5, 2, 0, 1, 0, 1);
  EXPECT_FALSE(unit.IsIntersecting(gap, 0.4));
  EXPECT_TRUE(unit.IsIntersecting(gap, 0.5));
  EXPECT_FALSE(unit.IsIntersecting(kEmpty, 10));
  EXPECT_FALSE(QORMathBox(kNaN, 1, 0, 1, 0, 1).IsIntersecting(unit, 1));
  EXPECT_DOUBLE_EQ(unit.SquareDistanceTo(gap), 0.25);
  EXPECT_DOUBLE_EQ(unit.SquareDistanceTo(Cube(2, 3)), 3);
  // The box-to-box distance is 0 when either box is empty, so 0 does not prove contact. The point
  // form ignores emptiness and measures to the default zero coordinates: 1 + 4 + 4 = 9.
  EXPECT_EQ(unit.SquareDistanceTo(kEmpty), 0);
  EXPECT_EQ(kEmpty.SquareDistanceTo(unit), 0);
  EXPECT_EQ(kEmpty.SquareDistanceTo(QORMathPoint(1, 2, 2)), 9);
  EXPECT_EQ(kEmpty.DistanceTo(QORMathPoint(1, 2, 2)), 3);

  // sq is the squared distance to the nearest point of the box and sqMax to the farthest corner.
  // For (-1, -1, 3) the nearest offsets are 1, 1 and 2, giving 6, and the farthest are 2, 2 and 3,
  // giving 17. The NaN point has sq 0 yet is not contained, even with tolerance 10.
  const struct {
    QORMathPoint p;
    double tol;
    bool contained, containedTol, inside;
    double sq, sqMax;
  } points[] = {
      {{0.5, 0.5, 0.5}, 0, true, true, true, 0, 0.75},
      {{1, 1, 1}, 0, true, true, true, 0, 3},
      {{1.25, 0.5, 0.5}, 0.25, false, true, false, 0.0625, 1.5625 + 0.5},
      {{1.25, 0.5, 0.5}, 0.2, false, false, false, 0.0625, 1.5625 + 0.5},
      {{-1, -1, 3}, 0, false, false, false, 6, 4 + 4 + 9},
      {{kNaN, 0.5, 0.5}, 10, false, false, false, 0, kNaN},
  };
  for (const auto& c : points) {
    EXPECT_EQ(unit.IsContaining(c.p, 0.0), c.contained);
    EXPECT_EQ(unit.IsContaining(c.p, c.tol), c.containedTol);
    EXPECT_EQ(unit.ContainsPoint(c.p), c.inside ? 1 : 0);
    EXPECT_DOUBLE_EQ(unit.SquareDistanceTo(c.p), c.sq);
    if (!std::isnan(c.sqMax)) {
      EXPECT_DOUBLE_EQ(unit.SquareMaxDistanceTo(c.p), c.sqMax);
    }
    EXPECT_FALSE(kEmpty.IsContaining(c.p, 100.0));
    EXPECT_EQ(kEmpty.ContainsPoint(c.p), 0);
  }
  EXPECT_TRUE(unit.IsContaining(Cube(0, 1)));
  EXPECT_TRUE(unit.IsContaining(Cube(0.2, 0.2)));
  // A filled box contains the empty one, but an empty box contains nothing, not even another empty
  // box.
  EXPECT_TRUE(unit.IsContaining(kEmpty));
  EXPECT_FALSE(unit.IsContaining(Cube(0.5, 1.0001)));
  EXPECT_FALSE(kEmpty.IsContaining(kEmpty));
  EXPECT_FALSE(kEmpty.IsContaining(unit));
}

// Reference segment test: clip the parameter interval [0, 1] slab by slab.
bool SegmentMeets(const QORMathBox& b, const QORMathPoint& p, const QORMathPoint& q) {
  // Keeps the part of the segment inside the slabs handled so far as [t0, t1]. From (-1, 0.5, 0.5)
  // to (2, 0.5, 0.5) the unit box cuts x to [1/3, 2/3], and y and z do not narrow it, so the
  // result is true.
  double lo[3], hi[3], a[3], e[3];
  b.GetLimits(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  p.GetCoord(a), q.GetCoord(e);
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const double d = e[k] - a[k];
    // Parallel to this pair of faces the division below is impossible, so the fixed coordinate
    // alone decides.
    if (d == 0) {
      if (a[k] < lo[k] || a[k] > hi[k]) return false;
      continue;
    }
    double u = (lo[k] - a[k]) / d, v = (hi[k] - a[k]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u), t1 = std::min(t1, v);
  }
  return t0 <= t1;
}

TEST(MathBox, SegmentCrossing) {
  const QORMathBox unit = Cube(0, 1);
  // Some diagonal rows overlap the box on each axis and still need a finer test. On the
  // corner-cutting row x + y is 0.1, just inside the box, and on its neighbour -0.1, just outside;
  // the missing parallel diagonal has x + y = 2.5, above the box's maximum of 2.
  const struct {
    QORMathPoint p, q;
    bool meets;
  } cases[] = {
      {{2, 0.5, 0.5}, {3, 0.2, 0.1}, false},       // both beyond x = xmax
      {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, true},       // through, by the opposite-face rule
      {{0.5, 0.5, 0.5}, {9, 9, 9}, true},          // one end inside
      {{1, 1, 1}, {2, 2, 2}, true},                // one end on a corner
      {{-0.5, 0.6, 0.5}, {0.6, -0.5, 0.5}, true},  // cuts a corner
      {{-0.5, 0.4, 0.5}, {0.4, -0.5, 0.5}, false}, // beside that corner
      {{-1, 2, 0.5}, {2, -1, 0.5}, true},          // the diagonal through the middle
      {{-1, 3.5, 0.5}, {3.5, -1, 0.5}, false},     // a parallel diagonal that misses
      {{-1, -1, -1}, {2, 2, 2}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unit.IsIntersecting(c.p, c.q), c.meets) << c.p.GetX() << "," << c.p.GetY();
    EXPECT_EQ(unit.IsIntersecting(c.q, c.p), c.meets);
    EXPECT_EQ(SegmentMeets(unit, c.p, c.q), c.meets);
  }
  EXPECT_FALSE(kEmpty.IsIntersecting(QORMathPoint(-1, -1, -1), QORMathPoint(1, 1, 1)));

  // Random segments against the clipping reference.
  std::mt19937_64 rng(24);
  std::uniform_real_distribution<double> u(-2, 3);
  const QORMathBox box(0, 1, -0.5, 0.25, 0.1, 2);
  int met = 0;
  for (int i = 0; i < 20000; ++i) {
    const QORMathPoint p(u(rng), u(rng), u(rng)), q(u(rng), u(rng), u(rng));
    const bool expected = SegmentMeets(box, p, q);
    met += expected;
    ASSERT_EQ(box.IsIntersecting(p, q), expected) << i;
  }
  // Ensures the random run includes plenty of hits, not just agreement on misses.
  EXPECT_GT(met, 1000);
}

TEST(MathBox, LinePlaneAndShadowTests) {
  const QORMathBox unit = Cube(0, 1);
  EXPECT_FALSE(unit.IsIntersecting(QORMathLine(QORMathPoint(0, 2, 0.5), QORMathVector(1, 0, 0))));
  EXPECT_TRUE(unit.IsIntersecting(QORMathLine(QORMathPoint(0, 0.5, 0.5), QORMathVector(1, 0, 0))));
  // The planes are x + y + z = 3, which touches the corner (1, 1, 1), and 3.01, which passes
  // beyond it.
  EXPECT_TRUE(unit.IsIntersecting(QORMathPlane(QORMathPoint(1, 1, 1), QORMathVector(1, 1, 1))));
  EXPECT_FALSE(unit.IsIntersecting(QORMathPlane(QORMathPoint(1.01, 1, 1), QORMathVector(1, 1, 1))));
  EXPECT_FALSE(kEmpty.IsIntersecting(QORMathPlane(QORMathPoint(0, 0, 0), QORMathVector(1, 1, 1))));

  // Along z the shadows are the xy rectangles.
  const QORMathDirection z(0, 0, 1);
  QORMathBox above(0.5, 2, 0.5, 2, 5, 6), beside(1.5, 2, 0, 1, 0, 1), nearBy(1.2, 2, 0, 1, 5, 6);
  QORMathBox empty;
  EXPECT_TRUE(unit.IsIntersectingAlongDir(above, z, 0));
  EXPECT_FALSE(unit.IsIntersectingAlongDir(beside, z, 0));
  EXPECT_FALSE(unit.IsIntersectingAlongDir(nearBy, z, 0.1));
  EXPECT_TRUE(unit.IsIntersectingAlongDir(nearBy, z, 0.25));
  EXPECT_FALSE(unit.IsIntersectingAlongDir(empty, z, 100));
  // Along x, a box beside in x only hides behind the unit box.
  EXPECT_TRUE(unit.IsIntersectingAlongDir(beside, QORMathDirection(1, 0, 0), 0));
  // Along the diagonal (1, 1, 0), the corner boxes (2, -2) and (-2, 2) are
  // seen apart, while (3, 3) lies behind the unit box.
  const QORMathDirection diag(1, 1, 0);
  // Seen along the diagonal, what counts across it is x - y: -1 to 1 for the unit box, -1 to 1 for
  // behind, and 3 to 5 for side.
  QORMathBox behind(3, 4, 3, 4, 0, 1), side(2, 3, -2, -1, 0, 1);
  EXPECT_TRUE(unit.IsIntersectingAlongDir(behind, diag, 0));
  EXPECT_FALSE(unit.IsIntersectingAlongDir(side, diag, 0));
}

TEST(MathBox, CrossesLinesAndPlanes) {
  const QORMathBox box(QORMathPoint(1, 1, 1), QORMathPoint(-1, -1, -1), 1);
  const QORMathBox empty;
  EXPECT_TRUE(empty.IsEmpty());
  // Two oblique rows follow y = x + c. At x = -1 the line with c = 3 is at y = 2, past the edge,
  // and the one with c = 2 is at y = 1, exactly on it.
  struct LineCase {
    QORMathLine line;
    int crosses;
  } lines[] = {
      {QORMathLine(), 1},               // the x axis
      {LineOf(0, 2, 0, 1, 0, 0), 0},    // parallel, outside on y
      {LineOf(0, 1, 0, 1, 0, 0), 1},    // on the face
      {LineOf(5, 5, 5, 1, 1, 1), 1},    // diagonal
      {LineOf(0, 3, 0, 1, 1, 0), 0},    // misses the corner
      {LineOf(0, 2, 0, 1, 1, 0), 1},    // through the edge (-1, 1)
      {LineOf(10, 10, 0, 0, 0, 7), 0},  // its scale is not used
  };
  for (const LineCase& c : lines) {
    EXPECT_EQ(c.line.Cross(box), c.crosses);
    EXPECT_EQ(c.line.Cross(empty), 0);
  }
  // For the normal (1, 1, 1) the box reaches x + y + z = 3 at most, so the plane at 2.9 crosses
  // and the one at 3.1 does not.
  struct PlaneCase {
    QORMathPlane plane;
    int crosses;
  } planes[] = {
      {QORMathOIJ, 1},
      {QORMathPlane(QORMathPoint(0, 0, 1), QORMathVector(0, 0, 1)), 1},  // touches a face
      {QORMathPlane(QORMathPoint(0, 0, 1.5), QORMathVector(0, 0, -1)), 0},
      {QORMathPlane(QORMathPoint(2.9, 0, 0), QORMathVector(1, 1, 1)), 1},
      {QORMathPlane(QORMathPoint(3.1, 0, 0), QORMathVector(1, 1, 1)), 0},
  };
  for (const PlaneCase& c : planes) {
    EXPECT_EQ(c.plane.Cross(box), c.crosses);
    EXPECT_EQ(c.plane.Cross(empty), 0);
  }
}

}  // namespace

namespace {

// A number right-aligned in the dump's column of precision (6) + 8.
std::string Col(const std::string& n) { return std::string(14 - n.size(), ' ') + n; }

TEST(MathBoxText, DumpsAndOneLineForms) {
  std::ostringstream os;
  // Starting from left alignment makes a dump that relies on the caller's setting come out wrong,
  // and lets a lost setting show below.
  os.setf(std::ios_base::left, std::ios_base::adjustfield);
  const QORMathBox b(0, 1.5, -2, 2, 0, 3);
  b.Dump(&os);
  EXPECT_EQ(os.str(), "Low  corner= ( " + Col("0") + " , " + Col("-2") + " , " + Col("0") + " )\n" +
                          "High corner= ( " + Col("1.5") + " , " + Col("2") + " , " + Col("3") + " )\n");
  EXPECT_TRUE(os.flags() & std::ios_base::left);  // flags put back
  os.str("");
  os << b;
  EXPECT_EQ(os.str(), " (0<x<1.5,-2<y<2,0<z<3) ");
  os.str("");
  QORMathBox held = b;
  // An emptied box prints the empty message in both forms, although it still holds its old
  // coordinates.
  held.SetToEmpty();
  held.Dump(&os);
  os << held;
  EXPECT_EQ(os.str(), " *** Empty QORMathBox *** \n ( QORMathBox is empty ) ");
}

}  // namespace
