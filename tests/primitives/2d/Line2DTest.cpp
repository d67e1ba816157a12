/*
 * Checks 2D axes, lines and circle arcs against answers known by hand, including what an object
 * holds after a refused input. The line and arc Set calls report degenerate input by their result,
 * while the constructors of lines and arcs and some line setters throw an input error whose id is
 * checked. A line keeps a unit direction and a separate scale, and its parameters are counted in
 * units of that scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathAxis2D.h"
#include "QORMathematics/QORMathCircleArc2D.h"
#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathLine2D.h"

namespace {

void ExpectPoint(const QORMathPoint2D& p, double x, double y, double tol = 1e-15) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
}

// Turns a thrown input error into its id, with 0 for a call that did not throw. line is written
// only when an error is caught, and the lambdas passed in capture nothing, as a plain function
// pointer requires.
uint32_t InputErrorOf(void (*call)(), int* line = nullptr) {
  try {
    call();
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    if (line) *line = e->GetSourceLineNumber();
    return e->GetId();
  }
  return 0;
}

TEST(MathAxis2D, KeepsTheOrientationOfItsVectors) {
  QORMathAxis2D A;
  ASSERT_EQ(A.Set(QORMathPoint2D(0, 0), QORMathVector2D(1, 0), QORMathVector2D(1, 1)), S_OK);
  // What matters is the side of the first direction on which the second vector lies: (1, 1) gives
  // y = 1, and (1, -1) below gives y = -1.
  EXPECT_EQ(A.GetSecondDirection().GetY(), 1.0);
  ASSERT_EQ(A.Set(QORMathPoint2D(3, 4), QORMathVector2D(2, 0), QORMathVector2D(1, -1)), S_OK);
  QORMathVector2D u, v;
  A.GetDirections(u, v);
  EXPECT_EQ(u.GetX(), 1.0);
  EXPECT_EQ(v.GetY(), -1.0);
  // (2, 0) is parallel to (1, 0), so no second direction can be drawn from it.
  EXPECT_EQ(A.Set(QORMathPoint2D(5, 5), QORMathVector2D(1, 0), QORMathVector2D(2, 0)), E_FAIL);
  ExpectPoint(A.GetOrigin(), 5, 5, 0);  // written before the test
  A.GetSecondDirection(v);
  EXPECT_EQ(v.GetY(), -1.0);  // directions unchanged
  EXPECT_EQ(A.SetDirections(QORMathVector2D(), QORMathVector2D(0, 1)), 0);
  // This constructor does not report parallel vectors by throwing; the null first direction is the
  // sign of it.
  const QORMathAxis2D bad(QORMathPoint2D(1, 1), QORMathVector2D(1, 0), QORMathVector2D(-3, 0));
  bad.GetFirstDirection(u);
  EXPECT_EQ(u.SquareNorm(), 0.0);
}

TEST(MathLine2D, ParametrisationAndScale) {
  QORMathLine2D L(QORMathPoint2D(0, 0), QORMathPoint2D(3, 4));
  EXPECT_DOUBLE_EQ(L.GetDirection().GetX(), 0.6);
  EXPECT_DOUBLE_EQ(L.GetDirection().GetY(), 0.8);
  // The points are 5 apart, so parameter 1 is the second point: 5 * (0.6, 0.8) = (3, 4).
  EXPECT_EQ(L.GetScale(), 5.0);
  ExpectPoint(L.EvalPoint(1), 3, 4);
  double t;
  L.Project(QORMathPoint2D(6, 8), t);
  // (6, 8) is 10 from the origin, and 10 / 5 = 2.
  EXPECT_NEAR(t, 2.0, 1e-15);
  QORMathPoint2D foot;
  // 4 * 0.6 - 3 * 0.8 = 0, so the foot is the origin and the distance is the length of (4, -3).
  L.Project(QORMathPoint2D(4, -3), foot);
  ExpectPoint(foot, 0, 0);
  EXPECT_NEAR(Distance(QORMathPoint2D(4, -3), L), 5.0, 1e-15);
  // A negative length turns the direction round and leaves its absolute value as the scale. Zero
  // and NaN are refused, and the scale stays 2.
  L.SetLength(-2);
  EXPECT_DOUBLE_EQ(L.GetDirection().GetX(), -0.6);
  EXPECT_DOUBLE_EQ(L.GetDirection().GetY(), -0.8);
  EXPECT_EQ(L.GetScale(), 2.0);
  EXPECT_EQ(L.SetScale(0.0), 0);
  EXPECT_EQ(L.SetLineLength(std::nan("")), E_FAIL);
  EXPECT_EQ(L.GetScale(), 2.0);

  QORMathLine2D M;
  EXPECT_EQ(M.Set(QORMathPoint2D(1, 1), QORMathPoint2D(1, 1)), E_FAIL);
  // The origin is taken before the coincident points are refused; the scale keeps its default of
  // 1.
  ExpectPoint(M.GetOrigin(), 1, 1, 0);
  EXPECT_EQ(M.GetScale(), 1.0);
  EXPECT_EQ(M.SetVector(QORMathVector2D()), E_FAIL);
  EXPECT_EQ(M.SetLineDirection(QORMathVector2D(0, 7)), S_OK);
  EXPECT_EQ(M.GetScale(), 7.0);

  int line = 0;
  // All four calls give the same id, so the source line number is what tells them apart.
  EXPECT_EQ(InputErrorOf([] { QORMathLine2D(QORMathPoint2D(2, 2), QORMathPoint2D(2, 2)); }, &line), 0x20004u);
  EXPECT_EQ(line, 255);
  EXPECT_EQ(InputErrorOf([] { QORMathLine2D(QORMathPoint2D(2, 2), QORMathVector2D()); }, &line), 0x20004u);
  EXPECT_EQ(line, 243);
  EXPECT_EQ(InputErrorOf([] { QORMathLine2D().SetDirection(QORMathVector2D()); }, &line), 0x20004u);
  EXPECT_EQ(line, 266);
  EXPECT_EQ(InputErrorOf([] { QORMathLine2D().SetLength(0.0); }, &line), 0x20004u);
  EXPECT_EQ(line, 306);
}

TEST(MathLine2D, Intersections) {
  const QORMathLine2D h(QORMathPoint2D(-1, 1), QORMathVector2D(4, 0));  // scale 4
  const QORMathLine2D v(QORMathPoint2D(1, 5), QORMathVector2D(0, -2));  // scale 2
  double t1, t2;
  // On h, x = -1 + 4 * t1 is 1 at t1 = 0.5; on v, y = 5 - 2 * t2 is 1 at t2 = 2.
  ASSERT_EQ(Intersect(h, v, t1, t2), 1);
  ExpectPoint(h.EvalPoint(t1), 1, 1);
  ExpectPoint(v.EvalPoint(t2), 1, 1);
  EXPECT_NEAR(t1, 0.5, 1e-15);
  EXPECT_NEAR(t2, 2.0, 1e-15);
  double u, t;
  // The member form gives the other line's parameter first and its own second, the reverse of the
  // free function.
  ASSERT_EQ(h.Intersect(v, u, t), 1);
  EXPECT_NEAR(u, 2.0, 1e-15);  // on the other line
  EXPECT_NEAR(t, 0.5, 1e-15);

  const QORMathLine2D h2(QORMathPoint2D(0, 2), QORMathVector2D(1, 0));
  // 0 stands for parallel lines, with u reset from 2 to 0, and 2 for the same line, even when it
  // runs the opposite way.
  EXPECT_EQ(h.Intersect(h2, u, t), 0);
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(h.Intersect(QORMathLine2D(h), u, t), 2);
  EXPECT_EQ(h.Intersect(QORMathLine2D(QORMathPoint2D(7, 1), QORMathVector2D(-1, 0)), u, t), 2);
}

TEST(MathCircleArc2D, ArcThroughThreePoints) {
  struct Case {
    QORMathPoint2D p1, p2, p3;
    double cx, cy, r, a0, a1;
  };
  // Angles run counterclockwise whatever the order of the points, so the second case, traversed
  // from pi down to 0, still gives 0 to pi. Equal end points make a full circle with p1 and p2 as
  // a diameter: (0, 0) and (2, 0) give centre (1, 0), starting at pi.
  const Case cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, 0, 0, 1, 0, QORPI},
      {{-1, 0}, {0, 1}, {1, 0}, 0, 0, 1, 0, QORPI},
      {{1, 0}, {0, -1}, {-1, 0}, 0, 0, 1, QORPI, 2 * QORPI},
      {{0, 0}, {2, 0}, {0, 0}, 1, 0, 1, QORPI, 3 * QORPI},
      {{0, 0}, {-2, 0}, {0, 0}, -1, 0, 1, 0, 2 * QORPI},  // start reduced from 2 pi
      {{2, 1}, {1, 2}, {0, 1}, 1, 1, 1, 0, QORPI},
  };
  for (const Case& c : cases) {
    QORMathCircleArc2D arc;
    ASSERT_EQ(arc.Set(c.p1, c.p2, c.p3), S_OK);
    EXPECT_EQ(arc.IsEmpty(), 0);
    ExpectPoint(arc.GetCenter(), c.cx, c.cy);
    EXPECT_NEAR(arc.GetRadius(), c.r, 1e-15);
    EXPECT_NEAR(arc.GetStartAngle(), c.a0, 1e-15);
    EXPECT_NEAR(arc.GetEndAngle(), c.a1, 1e-15);
  }
  QORMathCircleArc2D arc(QORMathPoint2D(1, 0), QORMathPoint2D(0, 1), QORMathPoint2D(-1, 0));
  // The arc was valid before; collinear points leave it empty.
  EXPECT_EQ(arc.Set(QORMathPoint2D(0, 0), QORMathPoint2D(1, 1), QORMathPoint2D(2, 2)), E_FAIL);
  EXPECT_EQ(arc.IsEmpty(), 1);
  int line = 0;
  EXPECT_EQ(InputErrorOf([] { QORMathCircleArc2D(QORMathPoint2D(0, 0), QORMathPoint2D(1, 1), QORMathPoint2D(2, 2)); },
                         &line),
            0x20003u);
  EXPECT_EQ(line, 298);
  // Equal neighbouring points have their own id, distinct from that of collinear points.
  EXPECT_EQ(InputErrorOf([] { QORMathCircleArc2D(QORMathPoint2D(0, 0), QORMathPoint2D(0, 0), QORMathPoint2D(2, 2)); }),
            0x2000eu);
  EXPECT_EQ(InputErrorOf([] { QORMathCircleArc2D(QORMathPoint2D(0, 0), QORMathPoint2D(1, 0), QORMathPoint2D(1, 0)); }),
            0x2000eu);
}

TEST(MathCircleArc2D, VectorsToAngles) {
  struct Case {
    QORMathVector2D a, m, b;
    double start, end;
    short sense;
    int result;
  };
  // Result 1 is a full turn and 2 a middle vector along the first, which leaves the sense at 0. In
  // the last case the path goes clockwise from pi/2 through 0 to -pi; read counterclockwise it
  // runs from pi to 2.5 pi, which contains 2 pi.
  const Case cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, 0, QORPI, 1, 0},
      {{1, 0}, {0, -1}, {-1, 0}, QORPI, 2 * QORPI, -1, 0},
      {{1, 0}, {0, 1}, {1, 0}, 0, 2 * QORPI, 1, 1},
      {{1, 0}, {2, 0}, {0, 1}, 0, QORPIBY2, 0, 2},
      {{0, 1}, {1, 0}, {-1, 0}, QORPI, 2.5 * QORPI, -1, 0},
  };
  for (const Case& c : cases) {
    // Values that no case expects, so an output left unwritten is noticed.
    double start = -1, end = -1;
    short sense = 9;
    EXPECT_EQ(QORMathVectorsToAngles(c.a, c.m, c.b, start, end, sense), c.result);
    EXPECT_NEAR(start, c.start, 1e-15);
    EXPECT_NEAR(end, c.end, 1e-15);
    EXPECT_EQ(sense, c.sense);
  }
}

}  // namespace
