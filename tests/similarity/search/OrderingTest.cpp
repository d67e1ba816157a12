// Solution order, duplicate removal and the diagnostic comparison of reports.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "FakeRep.h"
#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORTrdReport.h"

using qortest::FakeRep;
using qortest::Map;
using T3 = QORMathTransformation;
using V = QORMathVector;
using P = QORMathPoint;

// Forwards to QORTrdRep::SortSolutions, so a test can sort a list it has built by hand without
// running a search.
class QORTrdRepAccess {
 public:
  static void Sort(QORListPtrQORTrdReport& l, double angleTol, double lengthTol) {
    QORTrdRep::SortSolutions(l, angleTol, lengthTol);
  }
};

namespace {

// One rep on each side: fully mapped (so the deviation is the length of the
// translation) or, with centres, unmapped reps of size 2 at c0 and c1.
struct OneToOne {
  FakeRep a{1}, b{2};
  QORListPtrQORTrdRep r0, r1;
  // The lists hold the addresses of this object's own a and b, so a copied OneToOne would still
  // refer to the reps of the first.
  OneToOne() {
    r0.Append(&a);
    r1.Append(&b);
  }
  // The caller owns the report. A map entry of 1 pairs the only rep of each side with the other;
  // an entry of 0 leaves both unmapped.
  QORTrdReport* Make(const T3& T, bool mapped = true, double similarity = 1.0) {
    QORTrdReport* r = new QORTrdReport;
    QORRawCollint m0 = Map({mapped ? 1 : 0}), m1 = Map({mapped ? 1 : 0});
    r->Set(T, similarity, r0, r1, m0, m1);
    return r;
  }
};

T3 Translation(double x, double y, double z) { return T3(V(x, y, z)); }
T3 RotationZ(double angle) { return T3(angle, QORMathLine(P(0, 0, 0), V(0, 0, 1))); }

}  // namespace

TEST(TrdSolutionOrder, CompareTwoValuesTable) {
  OneToOne pair;
  const T3 mirror(QORMathPlane(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0)));
  const T3 scaling(P(0, 0, 0), 2.0);
  // An expected -1 puts a before b. Translation (1,0,0) deviates by 1 and (0,2,0) by 2, so that
  // pair gives -1.
  struct Case {
    const char* name;
    T3 a, b;
    int expected;
  } cases[] = {
      {"identity before a rotation through the origin", T3(), RotationZ(0.5), -1},
      {"smaller deviation first", Translation(1, 0, 0), Translation(0, 2, 0), -1},
      {"larger deviation last", Translation(0, 2, 0), Translation(1, 0, 0), 1},
      {"equal translations tie", Translation(1, 0, 0), Translation(0, 1, 0), 0},
      {"rotation before reflection", RotationZ(0.5), mirror, -1},
      {"reflection before other", scaling, mirror, 1},
      {"a translation within the band is a translation", Translation(0, 0, 0), RotationZ(0.5), -1},
  };
  // Each pair is compared both ways round, since a sort needs the sign to flip when the arguments
  // do; a tie stays 0.
  for (const Case& c : cases) {
    std::unique_ptr<QORTrdReport> a(pair.Make(c.a)), b(pair.Make(c.b));
    EXPECT_EQ(QORTrdReport::Compare2Values(a.get(), b.get()), c.expected) << c.name;
    EXPECT_EQ(QORTrdReport::Compare2Values(b.get(), a.get()), -c.expected) << c.name;
  }
  std::unique_ptr<QORTrdReport> any(pair.Make(T3()));
  // A null on either side counts as a tie, not as a smaller or larger report.
  EXPECT_EQ(QORTrdReport::Compare2Values(any.get(), nullptr), 0);
  EXPECT_EQ(QORTrdReport::Compare2Values(nullptr, any.get()), 0);
}

// The deviation compares the unmapped reps' centres, so a translation that
// lays them on one another beats the identity.
TEST(TrdSolutionOrder, DeviationOfTheUnmappedCentresComesFirst) {
  OneToOne pair;
  // The centres are 3 apart, at x = 1 and x = 4. Moving by 3 leaves a deviation of 0, the identity
  // leaves 3.
  pair.a.size = pair.b.size = 2.0;
  pair.a.At(P(1, 0, 0));
  pair.b.At(P(4, 0, 0));
  std::unique_ptr<QORTrdReport> moved(pair.Make(Translation(3, 0, 0), false)), still(pair.Make(T3(), false));
  EXPECT_EQ(QORTrdReport::Compare2Values(moved.get(), still.get()), -1);
}

TEST(TrdSolutionOrder, SortDropsDuplicatesAndSingularSolutions) {
  OneToOne pair;
  QORMath3x3Matrix zero(0.0, 0.0, 0.0);
  // Lies 1e-9 from the next report, well within the 1e-6 tolerances. The pointer is kept to tell
  // which of the two survives.
  QORTrdReport* near = pair.Make(Translation(1 + 1e-9, 0, 0));
  QORListPtrQORTrdReport l;
  l.Append(near);
  l.Append(pair.Make(Translation(1, 0, 0)));
  l.Append(nullptr);
  l.Append(pair.Make(T3(zero, V(5, 0, 0))));
  l.Append(pair.Make(T3()));
  // Five entries go in. The null, the zero matrix and the later duplicate go, which leaves the
  // identity (deviation 0) ahead of near (deviation about 1).
  QORTrdRepAccess::Sort(l, 1e-6, 1e-6);
  ASSERT_EQ(l.Size(), 2);
  T3 first;
  l[1]->GetTransformation(first);
  EXPECT_TRUE(first.IsIdentity());
  EXPECT_EQ(l[2], near);  // of two duplicates the earlier stays
  // The list counts from 1, and the reports left in it are the test's to delete.
  for (int i = 1; i <= l.Size(); ++i) delete l[i];
}

TEST(TrdSolutionOrder, CompareReportsAgreeingAndDiffering) {
  FakeRep a(11), b(12), c(21), d(22);
  QORListPtrQORTrdRep r0, r1;
  r0.Append(&a), r0.Append(&b);
  r1.Append(&c), r1.Append(&d);
  // One list serves as the map of both sides, which works only because {1,2} and {2,1} are each
  // their own inverse.
  auto make = [&](std::initializer_list<int> m, double similarity) {
    QORTrdReport r;
    QORRawCollint m0 = Map(m), m1 = Map(m);
    r.Set(RotationZ(0.1), similarity, r0, r1, m0, m1);
    return r;
  };
  QORTrdReport x = make({1, 2}, 0.5);
  std::ostringstream quiet;
  EXPECT_EQ(QORTrdReport::Compare(x, x, 1e-6, 1e-6, &quiet), 0);
  EXPECT_EQ(quiet.str(), "");

  // The similarities differ by 2e-6, twice either tolerance, while maps and transformation stay
  // equal, so only the similarity can be reported.
  QORTrdReport y = make({1, 2}, 0.5 + 2e-6);
  std::ostringstream similarity;
  EXPECT_EQ(QORTrdReport::Compare(x, y, 1e-6, 1e-6, &similarity), 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(similarity.str().rfind("#KO#: not same similarity (", 0), 0u) << similarity.str();

  // Differs from x in two ways, swapped partners and one alternative, to show that one call
  // reports both and still returns 1.
  QORTrdReport z = make({2, 1}, 0.5);
  QORTrdReport* alt = x.Clone();
  z.Append(alt);
  std::ostringstream mapping;
  EXPECT_EQ(QORTrdReport::Compare(x, z, 1e-6, 1e-6, &mapping), 1);
  const std::string text = mapping.str();
  EXPECT_NE(text.find("#KO#: not same alternatives count (0 != 1)\n"), std::string::npos) << text;
  // With the partners swapped no pair agrees, so both reps of both sides are unmatched: 2 + 2 = 4.
  EXPECT_NE(text.find("UnMatched Rep Count[0]=4>0: \n{11,21} {12,22} {11,21} {12,22} \n"), std::string::npos) << text;
  EXPECT_NE(text.find("RepMap[0,1] 1 != 2 (Tag: 11 mapped with 21 != 22)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("UnMatchedRepCount=4>0\n"), std::string::npos) << text;
}
