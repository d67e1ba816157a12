/*
 * Checks a cone of directions, held as an axis and a half angle in radians, through its setters,
 * unions, containment and intersection tests and text forms. Hand-worked tables pin exact results,
 * while seeded random runs compare the class with angles taken independently through acos. Those
 * runs draw random axes, place directions at known angles around them, and skip cases too close to
 * a decision edge, where rounding alone would settle the answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORMathDirBox.h"

namespace {

// Dividing by both lengths lets the arguments have any length except zero. Rounding can push the
// quotient just past 1, where acos would give NaN, hence the clamp.
double Angle(const QORMathVector& a, const QORMathVector& b) {
  double c = (a * b) / std::sqrt(a.SquareNorm() * b.SquareNorm());
  return std::acos(std::max(-1.0, std::min(1.0, c)));
}

QORMathDirection RandomDirection(std::mt19937_64& rng) {
  std::normal_distribution<double> n;
  return QORMathDirection(n(rng), n(rng), n(rng));
}

// A direction at angle t from axis, turned by phi about it.
QORMathDirection Around(const QORMathDirection& axis, double t, double phi) {
  // The helper must not be nearly parallel to axis, or the cross product below would shrink
  // towards zero. With |x| at 0.9 or more, |y| is at most about 0.44, so y serves then.
  const QORMathVector helper = std::fabs(axis.GetX()) < 0.9 ? QORMathVector(1, 0, 0) : QORMathVector(0, 1, 0);
  const QORMathDirection e1(axis ^ helper);
  const QORMathDirection e2(axis ^ e1);
  return QORMathDirection(std::cos(t) * axis + std::sin(t) * (std::cos(phi) * e1 + std::sin(phi) * e2));
}

TEST(MathDirBox, DefaultSettersAndCopies) {
  // An empty cone holds no direction, not even its own axis. Setting a size ends the empty state
  // and keeps the +z axis; sizes are held to 0..pi, so 4.0 becomes pi and -1 becomes 0.
  QORMathDirBox c;
  EXPECT_EQ(c.IsEmpty(), 1);
  EXPECT_EQ(c.IsContaining(QORMathDirection(0, 0, 1)), 0);
  EXPECT_EQ(c.GetPosition().GetZ(), 1);
  c.SetSize(0.1);
  EXPECT_EQ(c.IsEmpty(), 0);
  EXPECT_EQ(c.GetPosition().GetZ(), 1);
  c.SetSize(4.0);
  EXPECT_EQ(c.GetSize(), QORPI);
  c.SetSize(-1);
  EXPECT_EQ(c.GetSize(), 0);

  QORMathDirBox p;
  p.SetSize(0.5);
  p.SetToEmpty();
  p.SetPosition(QORMathDirection(1, 0, 0));
  EXPECT_EQ(p.IsEmpty(), 0);
  EXPECT_EQ(p.GetSize(), 0);

  QORMathDirBox held(QORMathDirection(1, 0, 0), 5.0);  // stored unchanged
  EXPECT_EQ(held.GetSize(), 5.0);
  held.SetToEmpty();
  // Copying an empty cone gives the default +z axis and size 0, but assigning one carries over the
  // stale axis and size along with the empty state.
  const QORMathDirBox copied(held);
  QORMathDirBox assigned;
  assigned = held;
  EXPECT_EQ(copied.GetPosition().GetZ(), 1);
  EXPECT_EQ(copied.GetSize(), 0);
  EXPECT_EQ(assigned.GetPosition().GetX(), 1);
  EXPECT_EQ(assigned.GetSize(), 5.0);
  EXPECT_EQ(assigned.IsEmpty(), 1);
}

TEST(MathDirBox, UnionTable) {
  const QORMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // A half of 0 marks a row whose axis and size are not checked here. For the two cones of 2.5,
  // the directions outside each form cones of about 0.64 whose axes lie 2.85 apart, so no
  // direction is outside both and the union is the whole sphere.
  const struct {
    const char* name;
    QORMathDirBox a, b;
    QORMathVector axis;
    double half;
  } cases[] = {
      {"same axis", {z, 0.1}, {z, 0.3}, z, 0.3},
      {"opposite axes", {z, 0.1}, {-z, 0.3}, z, QORPI},
      {"two directions", {x, 0}, {y, 0}, QORMathVector(M_SQRT1_2, M_SQRT1_2, 0), QORPI / 4},
      {"a holds b", {x, 1.0}, {QORMathDirection(1, 0.2, 0), 0.1}, x, 1.0},
      {"b holds a", {QORMathDirection(1, 0.2, 0), 0.1}, {x, 1.0}, x, 1.0},
      {"each holds the other", {x, 2.5}, {QORMathDirection(-x + QORMathVector(0, 0.3, 0)), 2.5}, x, QORPI},
      {"beyond a half sphere", {x, 1.0}, {QORMathDirection(-x + QORMathVector(0, 0.3, 0)), 0.5}, QORMathVector(0, 1, 0), 0},
      {"empty first", {}, {y, 0.2}, y, 0.2},
  };
  for (const auto& c : cases) {
    QORMathDirBox u;
    u.SetToUnion(c.a, c.b);
    EXPECT_EQ(u.IsEmpty(), 0) << c.name;
    if (c.half == 0) continue;  // checked by containment below
    // Near 1, a single step between doubles moves acos by about 1.5e-8, so this tolerance passes
    // only when the clamped cosine is exactly 1.
    EXPECT_NEAR(Angle(u.GetPosition(), c.axis), 0, 1e-12) << c.name;
    EXPECT_NEAR(u.GetSize(), c.half, 1e-12) << c.name;
  }
  QORMathDirBox a(x, 0.2);
  QORMathDirBox e;
  a.SetToUnion(a, e);
  EXPECT_EQ(a.GetSize(), 0.2);
  e.SetToUnion(e, e);
  EXPECT_EQ(e.IsEmpty(), 1);
}

TEST(MathDirBox, AddInside) {
  QORMathDirBox c(QORMathDirection(1, 0, 0), 0.2);
  c.AddInside(QORMathDirection(1, 0.1, 0));
  EXPECT_EQ(c.GetSize(), 0.2);
  EXPECT_EQ(c.GetPosition().GetX(), 1);
  // The y axis lies pi/2 from x, and the old far edge 0.2 on the other side. The span is pi/2 +
  // 0.2, so the half angle is pi/4 + 0.1 and the new axis sits pi/4 - 0.1 from x.
  c.AddInside(QORMathDirection(0, 1, 0));
  EXPECT_NEAR(c.GetSize(), QORPI / 4 + 0.1, 1e-12);
  const QORMathDirection axis = c.GetPosition();
  EXPECT_NEAR(axis.GetZ(), 0, 1e-15);
  EXPECT_NEAR(std::atan2(axis.GetY(), axis.GetX()), QORPI / 4 - 0.1, 1e-12);
  c.AddInside(QORMathDirection(-axis.GetX(), -axis.GetY(), 0));
  EXPECT_EQ(c.GetSize(), QORPI);

  QORMathDirBox e;
  e.AddInside(QORMathDirection(0, 1, 0));
  EXPECT_EQ(e.IsEmpty(), 0);
  EXPECT_EQ(e.GetSize(), 0);
  EXPECT_EQ(e.GetPosition().GetY(), 1);
}

TEST(MathDirBox, TestsAgainstBruteForceAngles) {
  std::mt19937_64 rng(103);
  std::uniform_real_distribution<double> half(0, 1.5), u01(0, 1);
  int inside = 0, meeting = 0;
  for (int i = 0; i < 20000; ++i) {
    const QORMathDirBox c(RandomDirection(rng), half(rng));
    const QORMathDirection d = RandomDirection(rng);
    const double t = Angle(d, c.GetPosition());
    if (std::fabs(t - c.GetSize()) > 1e-9) {
      EXPECT_EQ(c.IsContaining(d), t < c.GetSize()) << i;
      inside += t < c.GetSize();
    }
    const QORMathDirBox o(RandomDirection(rng), half(rng));
    const double theta = Angle(c.GetPosition(), o.GetPosition());
    const double sum = c.GetSize() + o.GetSize();
    if (std::fabs(theta - sum) > 1e-9) {
      EXPECT_EQ(c.IsIntersecting(o), theta < sum) << i;
      meeting += theta < sum;
    }
    // Containment of a cone: every generator lies within this cone.
    const double reach = theta + o.GetSize();
    // From pi on, the other cone reaches past the direction opposite this axis, and theta plus its
    // half angle is no longer the farthest angle.
    if (reach < QORPI && std::fabs(reach - c.GetSize()) > 1e-9) {
      EXPECT_EQ(c.IsContaining(o), reach < c.GetSize()) << i;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(meeting, 1000);

  // Touching cones meet: the threshold adds e.
  const QORMathDirBox a(QORMathDirection(1, 0, 0), 0.25), b(QORMathDirection(0, 1, 0), QORPI / 2 - 0.25);
  EXPECT_EQ(a.IsIntersecting(b), 1);
  EXPECT_EQ(QORMathDirBox().IsIntersecting(b), 0);
  EXPECT_EQ(b.IsIntersecting(QORMathDirBox()), 0);
}

TEST(MathDirBox, UnionHoldsBothConesAndIsTightWhenItCanBe) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> half(0, 1.2), u01(0, 1);
  for (int i = 0; i < 3000; ++i) {
    QORMathDirBox a(RandomDirection(rng), half(rng)), b(RandomDirection(rng), half(rng));
    if (i % 5 == 0) {  // nearly opposite and exactly opposite axes
      const QORMathDirection o = a.GetPosition();
      b = QORMathDirBox(i % 10 ? QORMathDirection(-o + 1e-7 * RandomDirection(rng)) : -o, b.GetSize());
    }
    QORMathDirBox u;
    u.SetToUnion(a, b);
    ASSERT_EQ(u.IsEmpty(), 0);
    for (const QORMathDirBox* c : {&a, &b})
      for (int s = 0; s < 16; ++s) {
        // The square root moves samples outwards: half of them land beyond 0.71 of the half angle,
        // nearer the edge where too small a union would show.
        const QORMathDirection g = Around(c->GetPosition(), c->GetSize() * std::sqrt(u01(rng)), 2 * QORPI * u01(rng));
        ASSERT_LE(Angle(g, u.GetPosition()), u.GetSize() + 1e-9) << i;
      }
    // When neither cone holds the other and both fit in a half sphere, the
    // union is the smallest cone: half of the span from far edge to far edge.
    const double theta = Angle(a.GetPosition(), b.GetPosition());
    const double span = theta + a.GetSize() + b.GetSize();
    if (theta > 1e-3 && theta < 3.1 && theta + b.GetSize() > a.GetSize() + 1e-6 &&
        theta + a.GetSize() > b.GetSize() + 1e-6 && span < QORPI - 1e-6) {
      EXPECT_NEAR(u.GetSize(), span / 2, 1e-9) << i;
    }
  }
}

}  // namespace

namespace {

TEST(MathDirBoxText, DumpsAndOneLineForms) {
  std::ostringstream os;
  const QORMathDirBox c(QORMathDirection(0, 1, 0), 0.25);
  c.Dump(&os);
  const std::string pad(13, ' ');
  EXPECT_EQ(os.str(), "Direction  = ( " + pad + "0 , " + pad + "1 , " + pad + "0 )\nHalf angle = 0.25 radians\n");
  // Clears the text but not the stream's format state, so a width or precision left behind by Dump
  // would show in the next form.
  os.str("");
  os << c;
  EXPECT_EQ(os.str(), "{ QORMathDirection Dir / Dir*( dx=0, dy=1, dz=0 ) > cos(0.25) }");
  os.str("");
  const QORMathDirBox e;
  e.Dump(&os);
  os << e;
  EXPECT_EQ(os.str(), " *** Empty QORMathDirBox *** \n(QORMathDirBox is empty)");
}

}  // namespace
