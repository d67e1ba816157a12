// The 2D box's rules as tables.
#include <gtest/gtest.h>

#include <sstream>

#include "QORMathematics/QORMathBox2D.h"

namespace {

struct Bounds {
  double xmin, xmax, ymin, ymax;
};

// Compares exactly, so the expected bounds must be values that doubles hold without rounding. A
// failed ASSERT returns from this helper only; the calling test goes on.
void ExpectBox(const QORMathBox2D& b, const Bounds& e) {
  ASSERT_FALSE(b.IsEmpty());
  double xmin, xmax, ymin, ymax;
  b.GetExtremities(xmin, xmax, ymin, ymax);
  EXPECT_EQ(xmin, e.xmin);
  EXPECT_EQ(xmax, e.xmax);
  EXPECT_EQ(ymin, e.ymin);
  EXPECT_EQ(ymax, e.ymax);
}

// Arguments are xmin, xmax, ymin, ymax, not two corners.
const QORMathBox2D kUnit(0, 1, 0, 1);

TEST(MathBox2D, ConstructionCornersAndEmptyRules) {
  const QORMathBox2D empty;
  EXPECT_TRUE(empty.IsEmpty());
  QORMathPoint2D low, high;
  QORMathBox2D(1, 3, 2, 5).GetLow(low);
  QORMathBox2D(1, 3, 2, 5).GetHigh(high);
  EXPECT_EQ(low.GetX(), 1);
  EXPECT_EQ(low.GetY(), 2);
  EXPECT_EQ(high.GetX(), 3);
  EXPECT_EQ(high.GetY(), 5);
  // The last argument decides whether the corners are put in order. With 1, the x values 3 and 1
  // become 1 to 3; with 0 the points are taken as low and high as given, so xmin is 3 and xmax 1,
  // and the box still does not count as empty.
  ExpectBox(QORMathBox2D(QORMathPoint2D(3, 1), QORMathPoint2D(1, 2), 1), {1, 3, 1, 2});
  ExpectBox(QORMathBox2D(QORMathPoint2D(3, 1), QORMathPoint2D(1, 2), 0), {3, 1, 1, 2});

  QORMathBox2D b;
  // The first point added to an empty box becomes both of its corners; later points only widen it.
  b.AddInside(QORMathPoint2D(2, 2));
  ExpectBox(b, {2, 2, 2, 2});
  b.AddInside(QORMathPoint2D(-1, 4));
  ExpectBox(b, {-1, 2, 2, 4});
  // Emptying keeps the coordinates; the next point starts afresh.
  b.SetToEmpty();
  EXPECT_TRUE(b.IsEmpty());
  b.AddInside(QORMathPoint2D(7, 8));
  ExpectBox(b, {7, 7, 8, 8});

  QORMathBox2D c;
  // On an empty box one corner sets both, so the box is a point until SetLow moves the other.
  c.SetHigh(QORMathPoint2D(4, 5));
  ExpectBox(c, {4, 4, 5, 5});
  c.SetLow(QORMathPoint2D(1, 1));
  ExpectBox(c, {1, 4, 1, 5});

  // Nothing answers true on an empty box, whatever its coordinates.
  QORMathBox2D ghost(0, 10, 0, 10);
  ghost.SetToEmpty();
  // (5, 5) lies within the coordinates that ghost still holds, so only the empty state can make
  // this false.
  EXPECT_FALSE(ghost.IsContaining(QORMathPoint2D(5, 5)));
  EXPECT_FALSE(ghost.IsIntersecting(kUnit, 1.0));
  EXPECT_FALSE(kUnit.IsIntersecting(ghost, 1.0));
  EXPECT_FALSE(ghost.IsIntersecting(QORMathPoint2D(-1, 5), QORMathPoint2D(20, 5)));
  QORMathPoint2D p(20, 20);
  // 0 means that the point was not moved, and it keeps its 20.
  EXPECT_EQ(ghost.Project(p), 0);
  EXPECT_EQ(p.GetX(), 20);
  ghost.Inflate(1.0);
  EXPECT_TRUE(ghost.IsEmpty());
}

TEST(MathBox2D, UnionAndIntersection) {
  QORMathBox2D empty;
  const QORMathBox2D a(0, 2, 0, 2), b(1, 3, -1, 1), far(5, 6, 5, 6);
  struct Case {
    const char* name;
    QORMathBox2D x, y;
    double tol;  // < 0: the form without a tolerance
    bool meet;
    Bounds inter;
  };
  // The low bounds of an intersection are the larger lows, the high bounds the smaller highs. For
  // the gap of 0.1, x runs from max(0, 1.1) = 1.1 to min(1, 2) = 1, which is accepted while the
  // excess is within tol. The added 1e-12 covers rounding, since 1.1 - 1 comes out slightly above
  // 0.1 in doubles.
  const Case cases[] = {
      {"overlap", a, b, -1, true, {1, 2, 0, 1}},
      {"overlap with tol", a, b, 0.5, true, {1, 2, 0, 1}},
      {"touching edge", kUnit, QORMathBox2D(1, 2, 0, 1), -1, true, {1, 1, 0, 1}},
      {"gap 0.1 without tol", kUnit, QORMathBox2D(1.1, 2, 0, 1), 0.0, false, {}},
      // Meeting only within tol: low above high on that axis.
      {"gap 0.1 within tol", kUnit, QORMathBox2D(1.1, 2, 0, 1), 0.1 + 1e-12, true, {1.1, 1, 0, 1}},
      {"apart", a, far, 1.0, false, {}},
      {"empty left", empty, a, -1, false, {}},
      {"empty right", a, empty, 0.5, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.x.IsIntersecting(c.y, c.tol < 0 ? 0.0 : c.tol) != 0, c.meet);
    // Starts as a real box far from the expected ones, so an empty or correct result must come
    // from the call.
    QORMathBox2D r(9, 9, 9, 9);
    if (c.tol < 0)
      r.SetToIntersection(c.x, c.y);
    else
      r.SetToIntersection(c.x, c.y, c.tol);
    if (c.meet)
      ExpectBox(r, c.inter);
    else
      EXPECT_TRUE(r.IsEmpty());
  }

  QORMathBox2D u;
  u.SetToUnion(a, b);
  ExpectBox(u, {0, 3, -1, 2});
  // An empty operand adds nothing, so the union is the other box.
  u.SetToUnion(empty, far);
  ExpectBox(u, {5, 6, 5, 6});
  u.SetToUnion(a, empty);
  ExpectBox(u, {0, 2, 0, 2});
  u.SetToUnion(empty, empty);
  EXPECT_TRUE(u.IsEmpty());
  // In place, the result being one of the operands.
  QORMathBox2D v = a;
  // v is operand and result at once, so its old bounds must be used before they are overwritten.
  v.SetToIntersection(v, b);
  ExpectBox(v, {1, 2, 0, 1});
  v.SetToUnion(far, v);
  ExpectBox(v, {1, 6, 0, 6});
  QORMathBox2D w = a;
  w.AddInside(empty);
  ExpectBox(w, {0, 2, 0, 2});
  w.AddInside(b);
  ExpectBox(w, {0, 3, -1, 2});
  // A negative amount moves each side inwards by 0.5.
  w.Inflate(-0.5);
  ExpectBox(w, {0.5, 2.5, -0.5, 1.5});
}

TEST(MathBox2D, SegmentCrossingByOutcode) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    bool meets;
  };
  // The numbers in the names are outcodes: one bit for each side that an end lies beyond, 1 and 2
  // for left and right, 4 for below, 8 for above. A bit common to both ends rules out a crossing;
  // otherwise the segment itself decides. From (-0.5, 0.4) to (0.6, -0.8) it is at y = -0.145 when
  // x reaches 0, already below the box.
  const Case cases[] = {
      {"left to right (3)", -1, 0.5, 2, 0.5, true},
      {"bottom to top (12)", 0.5, -1, 0.5, 2, true},
      {"below, common bit 4", -1, -1, 2, -1, false},
      {"one end inside", 0.5, 0.5, 9, 9, true},
      {"diagonal through", -1, -1, 2, 2, true},
      {"cuts the corner", -0.5, 0.6, 0.6, -0.5, true},
      {"misses the corner", -0.5, 0.4, 0.6, -0.8, false},
      {"left-top to right misses above", -1, 1.5, 2, 1.2, false},
      {"through the top-right corner", 0, 2, 2, 0, true},
      {"above then right, passing outside", 0.5, 1.6, 1.6, 0.5, false},
      {"touching an edge end", 1, 0.5, 3, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QORMathPoint2D p(c.x1, c.y1), q(c.x2, c.y2);
    EXPECT_EQ(kUnit.IsIntersecting(p, q) != 0, c.meets);
    // The answer must not depend on which end comes first.
    EXPECT_EQ(kUnit.IsIntersecting(q, p) != 0, c.meets);
  }
}

TEST(MathBox2D, ContainingAndProjection) {
  struct Case {
    double x, y;
    int moved;
    double ex, ey;
  };
  const Case cases[] = {
      {2, -1, 1, 1, 0}, {0.5, 0.5, 0, 0.5, 0.5}, {1, 1, 0, 1, 1}, {-3, 0.25, 1, 0, 0.25}, {0.75, 9, 1, 0.75, 1},
  };
  for (const Case& c : cases) {
    QORMathPoint2D p(c.x, c.y);
    // The border belongs to the box: (1, 1) is contained and not moved. Outside points are clamped
    // on each axis separately, so (2, -1) goes to (1, 0).
    EXPECT_EQ(kUnit.IsContaining(p) != 0, c.moved == 0);
    EXPECT_EQ(kUnit.Project(p), c.moved);
    EXPECT_EQ(p.GetX(), c.ex);
    EXPECT_EQ(p.GetY(), c.ey);
  }
}

TEST(MathBox2D, TextForms) {
  std::ostringstream os;
  os << QORMathBox2D() << "|" << kUnit;
  EXPECT_EQ(os.str(), " ( QORMathBox2D is empty ) | (0<x<1,0<y<1) ");
  std::ostringstream d;
  d.precision(2);
  QORMathBox2D(-1, 2.5, 0, 3).Dump(&d);
  QORMathBox2D().Dump(&d);
  // Coordinates are right-aligned, so the two corners of a box line up.
  EXPECT_EQ(d.str(),
            "Low  corner= (         -1 ,          0 ) \n"
            "High corner= (        2.5 ,          3 ) \n"
            " *** Empty QORMathBox2D *** \n");
}

}  // namespace
