// Value lists of math types: ownership of the copies, the generated
// operations and the element equality of each list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORListValMath.h"

namespace {

using P = QORMathPoint;

// Positions start at 1, so the loop runs up to and including Size().
std::vector<double> Xs(const QORListValQORMathPoint& l) {
  std::vector<double> v;
  for (int i = 1; i <= l.Size(); ++i) v.push_back(l[i].GetX());
  return v;
}

TEST(ValueList, HoldsOwnCopiesInOrder) {
  QORListValQORMathPoint l;
  P p(1, 0, 0);
  l.Append(p);
  p.SetX(9);  // the list kept a copy
  l.Append(P(3, 0, 0));
  // The new element takes position 2 and the old second element moves up to 3.
  l.InsertAt(2, P(2, 0, 0));
  l.InsertAt(4, P(4, 0, 0));  // size + 1 appends
  EXPECT_EQ(Xs(l), (std::vector<double>{1, 2, 3, 4}));
  l[1].SetX(0);  // a reference to the stored copy
  EXPECT_EQ(l[1].GetX(), 0);

  QORListValQORMathPoint copy(l), assigned(7);
  assigned.Append(P(8, 0, 0));
  // Assignment drops the element 8 and copies the contents of l. The later removal from l must not
  // reach either copy.
  assigned = l;
  const QORListValQORMathPoint& self = assigned;
  assigned = self;  // self-assignment keeps everything
  l.RemovePosition(1);
  EXPECT_EQ(Xs(l), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(Xs(copy), (std::vector<double>{0, 2, 3, 4}));
  EXPECT_EQ(Xs(assigned), (std::vector<double>{0, 2, 3, 4}));

  // The number of elements to copy must be fixed before the list grows, otherwise the loop would
  // follow its own additions.
  l.Append(l);  // a list appended to itself doubles once
  EXPECT_EQ(Xs(l), (std::vector<double>{2, 3, 4, 2, 3, 4}));
  l.RemoveAll(QORCollec::KeepAllocation);
  EXPECT_EQ(l.Size(), 0);
  // The list stays usable after being emptied with its allocation kept.
  l.Append(P(5, 0, 0));
  EXPECT_EQ(Xs(l), (std::vector<double>{5}));
}

TEST(ValueList, LocateCountAndRemoveValue) {
  QORListValQORMathPoint l;
  for (double x : {1.0, 2.0, 1.0}) l.Append(P(x, 2, 3));
  EXPECT_EQ(l.Locate(P(1, 2, 3), 1), 1);
  // The second argument picks the occurrence, and the result is its position counted from 1. The
  // value 0 means not found.
  EXPECT_EQ(l.Locate(P(1, 2, 3), 2), 3);
  EXPECT_EQ(l.Locate(P(1, 2, 3), 4), 0);  // past the count
  EXPECT_EQ(l.Locate(P(7, 2, 3), 1), 0);
  EXPECT_EQ(l.RemoveValue(P(1 + 1e-16, 2, 3)), 1);  // the first only
  EXPECT_EQ(Xs(l), (std::vector<double>{2, 1}));
  EXPECT_EQ(l.RemoveValue(P(9, 9, 9)), 0);

  QORListValQORMathVector v;
  for (double x : {1.0, 2.0, 1.0}) v.Append(QORMathVector(x, 0, 0));
  EXPECT_EQ(v.NbOccur(QORMathVector(1, 0, 0)), 2);
  // The argument refers to an element inside the same list, so it must stay valid until the copy
  // has been made.
  v.Replace(2, v[1]);  // replacing with the stored element itself
  EXPECT_EQ(v.NbOccur(QORMathVector(1, 0, 0)), 3);
}

TEST(ValueList, SizeGrowsWithCopiesAndCuts) {
  QORListValQORMathPoint2D l;
  l.Append(QORMathPoint2D(1, 1));
  l.Append(QORMathPoint2D(2, 2));
  const QORMathPoint2D fill(7, 7);
  // Growing needs a value: positions 3 to 5 each receive a copy of fill, while 1 and 2 keep their
  // elements.
  l.Size(5, &fill);
  ASSERT_EQ(l.Size(), 5);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(l[i].GetX(), 7);
  l.Swap(1, 5);
  QORMathPoint2D out[5];
  l.Array(out);
  EXPECT_EQ(out[0].GetX(), 7);
  EXPECT_EQ(out[4].GetX(), 1);
  // Cutting needs no fill, so null is accepted here. The first element is 7 because of the swap.
  l.Size(1, nullptr);
  ASSERT_EQ(l.Size(), 1);
  EXPECT_EQ(l[1].GetX(), 7);
}

// Equality of one-element lists of each kind, a against b.
template <class L, class T>
bool OneEqual(const T& a, const T& b) {
  // Both lists have one element, so the count cannot decide and only the element comparison is
  // tested.
  L la, lb;
  la.Append(a);
  lb.Append(b);
  return la == lb;
}

TEST(ValueList, ElementEqualityPerType) {
  EXPECT_TRUE((OneEqual<QORListValQORMathPoint>(P(1, 2, 3), P(1 + 1e-16, 2, 3))));
  EXPECT_FALSE((OneEqual<QORListValQORMathPoint>(P(1, 2, 3), P(1.001, 2, 3))));
  // These are different doubles, so equality here has to come from a tolerance that does not
  // shrink to 0 at the origin.
  EXPECT_TRUE((OneEqual<QORListValQORMathPoint>(P(0, 0, 0), P(1e-16, 0, 0))));  // scale term at zero
  EXPECT_FALSE((OneEqual<QORListValQORMathVector2D>(QORMathVector2D(1, 2), QORMathVector2D(1, 2.001))));
  // Directions are normalized when built, so (0, 2) is already (0, 1) when compared.
  EXPECT_TRUE((OneEqual<QORListValQORMathDirection2D>(QORMathDirection2D(0, 1), QORMathDirection2D(0, 2))));

  const QORMathAxis canonical;
  const QORMathAxis moved(P(0, 0, 1e-3));
  const QORMathAxis turned(P(0, 0, 0), QORMathVector(0, 1, 0), QORMathVector(-1, 0, 0), QORMathVector(0, 0, 1));
  EXPECT_TRUE((OneEqual<QORListValQORMathAxis>(canonical, QORMathAxis())));
  EXPECT_FALSE((OneEqual<QORListValQORMathAxis>(canonical, moved)));
  // Origin and directions both count: a shift of 0.001 or a quarter turn about z makes two axes
  // different.
  EXPECT_FALSE((OneEqual<QORListValQORMathAxis>(canonical, turned)));

  // The same plane from another origin with other in-plane directions.
  const QORMathPlane xy(P(0, 0, 0), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0));
  const QORMathPlane xy2(P(5, -3, 0), QORMathVector(1, 1, 0), QORMathVector(-1, 1, 0));
  const QORMathPlane lifted(P(0, 0, 1e-2), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0));
  const QORMathPlane tilted(P(0, 0, 0), QORMathVector(1, 0, 0), QORMathVector(0, 1, 1e-3));
  // Planes compare by position and orientation, not by their data: both lie in z = 0, although
  // origin and directions differ.
  EXPECT_TRUE((OneEqual<QORListValQORMathPlane>(xy, xy2)));
  EXPECT_FALSE((OneEqual<QORListValQORMathPlane>(xy, lifted)));
  // The second direction rises by 0.001, which tilts the normal and is enough to make the planes
  // different.
  EXPECT_FALSE((OneEqual<QORListValQORMathPlane>(xy, tilted)));
}

TEST(ValueList, ListsWithoutElementEquality) {
  QORListValQORMathLine a, empty1, empty2;
  a.Append(QORMathLine(P(0, 0, 0), QORMathVector(1, 0, 0)));
  QORListValQORMathLine copy(a);
  EXPECT_TRUE(a == a);
  // A copy with the same contents is not equal to its source for this type, while a list equals
  // itself and two empty lists are equal. Such comparisons cannot be used to check that a copy
  // succeeded.
  EXPECT_TRUE(a != copy);
  EXPECT_TRUE(empty1 == empty2);
  copy.Replace(1, QORMathLine(P(1, 0, 0), QORMathVector(0, 1, 0)));
  EXPECT_EQ(copy[1].GetMathType(), QORMathLine::MathType);
  a.Append(copy);
  EXPECT_EQ(a.Size(), 2);

  QORListValQORMathTransformation t;
  const QORMathTransformation id;
  // Three copies of the one map are stored; the list does not keep the address of id.
  t.Size(3, &id);
  EXPECT_EQ(t.Size(), 3);
  EXPECT_TRUE(t != QORListValQORMathTransformation(t));

  QORListValQORMathDirection d;
  d.Append(QORMathDirection(0, 0, 1));
  // Inserting before position 1 puts the element first and moves the old one to 2. The length 3 is
  // gone because a direction is normalized.
  d.InsertBefore(1, QORMathDirection(0, 3, 0));
  EXPECT_EQ(d[1].GetY(), 1);
  EXPECT_EQ(d[2].GetZ(), 1);
}

TEST(ValueList, DifferentCountsAndFirstDifference) {
  QORListValQORMathPoint a, b;
  a.Append(P(1, 0, 0));
  EXPECT_TRUE(a != b);
  b.Append(P(1, 0, 0));
  EXPECT_TRUE(a == b);
  a.Append(P(2, 0, 0));
  b.Append(P(3, 0, 0));
  // The counts and first elements agree, so the comparison must go on to the second pair to find
  // the difference.
  EXPECT_FALSE(a == b);
}

TEST(ValueList, ComparisonReadsTheDefaultTolerance) {
  const std::string line = " *** (XScaleCertification) access to QORTolerance object not linked to a GeoFactory ***";
  // The trace line depends on the environment, so it is looked for in a separate host program. It
  // appears when the comparison reads the default tolerance, and the run without these variables
  // must not print it.
  auto r = qortest::RunHost("primitives_list_compare", {},
                            {{{"QORDevelopmentStage", "1"}, {"ZULQORToleranceErrorDetect", ""}}, ""});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("equal=1"), std::string::npos) << r.out;
  r = qortest::RunHost("primitives_list_compare");
  EXPECT_EQ(r.out.find(line), std::string::npos) << r.out;
}

TEST(ValueList, MisuseStopsTheProcess) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"index", "iPos > 0 && iPos <= _Size"},
      {"insert", "iPos >= 1 && iPos <= _Size+1"},
      {"remove", "iPos > 0 && iPos <= _Size"},
      {"grow_null", "iFill != NULL"},
  };
  for (const auto& [op, expression] : cases) {
    // A broken precondition ends the process, so each case runs in a host program. The exit code
    // must not be 0, and the failed condition must appear in one of the two output streams.
    auto r = qortest::RunHost("primitives_list_misuse", {op});
    EXPECT_NE(r.exitCode, 0) << op;
    EXPECT_NE((r.out + r.err).find(expression), std::string::npos) << op << ": " << r.out << r.err;
  }
  // The control run breaks no precondition and must end with 0, which shows that the failures
  // above come from the misuse itself.
  EXPECT_EQ(qortest::RunHost("primitives_list_misuse", {"none"}).exitCode, 0);
}

}  // namespace
