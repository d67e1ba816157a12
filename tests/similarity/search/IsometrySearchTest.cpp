// The isometry search on the synthetic body cut into faces: a moved copy,
// a mirrored copy, a partial copy, a different shape; the refusals before
// any work; solutions, alternatives and an error raised during the search,
// on scripted reps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BodyFaces.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdReport.h"
#include "QORMathematics/QORTrdSet.h"
#include "QORMathematics/QORZULError.h"

using qortest::Body;
using qortest::Faces;
using T3 = QORMathTransformation;

namespace {

constexpr double kAngle = 1e-6, kSquareLength = 1e-10;

void ExpectNear(const T3& T, const T3& expected) {
  double a[12], b[12];
  T.GetCoef(a, 12);
  expected.GetCoef(b, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

QORSoftwareConfiguration config;

HRESULT Search(Faces& a, Faces& b, double ratio, const QORTrdOptions& options, QORTrdReport& report) {
  return QORTrdRep::AreIsometric(config, a.reps, b.reps, kAngle, kSquareLength, ratio, options, report);
}

}  // namespace

TEST(TrdIsometrySearch, MovedCopyIsFoundWithItsMotion) {
  Body body, moved;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), moved);
  Faces a(body), b(moved);
  QORTrdReport report;
  ASSERT_EQ(Search(a, b, 1.0, QORTrdOptionsDefault, report), S_OK);
  EXPECT_DOUBLE_EQ(report.GetSimilarity(), 1.0);
  EXPECT_TRUE(report.IsFullyIsometric());
  T3 T;
  report.GetTransformation(T);
  ExpectNear(T, qortest::DirectMotion());
  QORListPtrQORTrdRep f0, f1;
  report.GetFullyMappedRep(f0, f1);
  ASSERT_EQ(f0.Size(), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(f0[k]->GetTag(), f1[k]->GetTag());

  // The same lists: the identity, and the indirect pass is not needed.
  QORTrdReport same;
  ASSERT_EQ(Search(a, a, 1.0, QORTrdOptionsDefault, same), S_OK);
  same.GetTransformation(T);
  ExpectNear(T, T3());
}

TEST(TrdIsometrySearch, MirroredCopyIsFoundByTheIndirectPass) {
  Body body, mirrored;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::IndirectMotion(), mirrored);
  Faces a(body), b(mirrored);
  QORTrdReport report;
  ASSERT_EQ(Search(a, b, 1.0, QORTrdOptionsOnlyIsometry, report), S_OK);
  T3 T;
  report.GetTransformation(T);
  ExpectNear(T, qortest::IndirectMotion());
  QORTrdReport none;
  EXPECT_EQ(Search(a, b, 1.0, QORTrdOptionsOnlyPositiveIsometry, none), S_FALSE);
}

TEST(TrdIsometrySearch, PartialCopyHasTheShareOfItsMass) {
  Body body, moved;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), moved);
  Faces a(body), b(moved, /*withRing=*/false);
  QORTrdReport report;
  EXPECT_EQ(Search(a, b, 1.0, QORTrdOptionsDefault, report), S_FALSE);
  ASSERT_EQ(Search(a, b, 0.5, QORTrdOptionsDefault, report), S_OK);
  EXPECT_NEAR(report.GetSimilarity(), b.Mass() / a.Mass(), 1e-12);
  EXPECT_LT(report.GetSimilarity(), 1.0);
  T3 T;
  report.GetTransformation(T);
  ExpectNear(T, qortest::DirectMotion());
  int m0, c0, m1, c1;
  report.GetMatchedFacesCount(m0, c0, m1, c1);
  EXPECT_EQ(m0, 3);
  EXPECT_EQ(m1, 3);
}

TEST(TrdIsometrySearch, DifferentShapeIsRefusedAndTheReportUntouched) {
  Body body, other, moved;
  qortest::MakeBody(body);
  // The same construction with the ring widened and a profile corner moved.
  qortest::MakeBody(other);
  for (int i = 14; i < 22; ++i) {
    QORTrd* t = other.trd[i];
    const QORMathPoint c(2, -4, 2);
    *t = QORTrd(c + (t->GetOrigin() - c) * 1.3, t->GetVector(1), t->GetVector(2), t->GetVector(3),
                QORTrd::VertexJAgainstI);
  }
  *other.trd[2] = QORTrd(QORMathPoint(5, 1.4, 0), other.trd[2]->GetVector(1), other.trd[2]->GetVector(2),
                         other.trd[2]->GetVector(3), QORTrd::VertexJAgainstI);
  qortest::Move(other, qortest::DirectMotion(), moved);
  Faces a(body), b(moved);
  QORTrdReport report;
  ASSERT_EQ(Search(a, b, 1.0, QORTrdOptionsDefault, report), S_FALSE);
  EXPECT_EQ(report.GetSimilarity(), 0.0);
}

// Every rep of size 0 (trihedra sharing one origin) carries no mass: no
// share of it can be matched.
TEST(TrdIsometrySearch, ZeroMassIsNotSimilar) {
  Body body;
  qortest::MakeBody(body);
  Faces a(body), b(body);
  for (Faces* f : {&a, &b})
    for (auto& s : f->sets) QORTrd::Rectify(s->Trd(), nullptr);
  ASSERT_EQ(a.sets[0]->GetSize(), 0.0);
  QORTrdReport report;
  EXPECT_EQ(Search(a, b, 1.0, QORTrdOptionsDefault, report), S_FALSE);
  EXPECT_EQ(report.GetSimilarity(), 0.0);
}

namespace {

// Scripted reps: a rep is isometric to a rep of the same tag under the
// script's candidates, equal under any of them; the n-th call of any rep
// operation may raise.
struct Script {
  Script() { candidates.push_back(T3()); }
  std::vector<T3> candidates;
  int calls = 0, raiseAt = -1;
  void Call() {
    if (++calls == raiseAt) QORZULnull();
  }
};

struct ScriptedRep : QORTrdRep {
  ScriptedRep(Script& s, unsigned t) : script(s), tag(t) {}
  unsigned char IsIsometric(const T3&, QORTrdRep& other, const double&, const double&, QORTrdChk*,
                            QORTrd::SimilarityType, unsigned char, QORListValQORMathTransformation& c) override {
    script.Call();
    c.RemoveAll();
    if (other.GetTag() == tag)
      for (const T3& T : script.candidates) c.Append(T);
    return c.Size() > 0;
  }
  unsigned char IsEqual(const T3& T, QORTrdRep& other, const double&, const double&, QORTrdRep*, QORTrdRep*) override {
    script.Call();
    // A translation by 9 along y is the script's wrong candidate.
    return other.GetTag() == tag && T.GetDataVector().GetY() != 9.0;
  }
  double GetSize() override { return 1.0; }
  QORListPtrQORTrd& Trd() override { return trd; }
  unsigned int GetTag() override { return tag; }
  Script& script;
  unsigned tag;
  QORListPtrQORTrd trd;
};

struct ScriptedLists {
  std::vector<std::unique_ptr<ScriptedRep>> owned;
  QORListPtrQORTrdRep a, b;
  ScriptedLists(Script& s, std::initializer_list<unsigned> tagsA, std::initializer_list<unsigned> tagsB) {
    for (unsigned t : tagsA) owned.push_back(std::make_unique<ScriptedRep>(s, t)), a.Append(owned.back().get());
    for (unsigned t : tagsB) owned.push_back(std::make_unique<ScriptedRep>(s, t)), b.Append(owned.back().get());
  }
  HRESULT Search(double ratio, const QORTrdOptions& options, QORTrdReport& report) {
    return QORTrdRep::AreIsometric(config, a, b, kAngle, kSquareLength, ratio, options, report);
  }
};

// Two alike reps on each side, mapped by a translation and by the identity.
struct TwoWays {
  Script script;
  ScriptedLists lists{script, {7, 7}, {7, 7}};
  TwoWays() { script.candidates = {T3(QORMathVector(1, 0, 0)), T3()}; }
};

int Alternatives(QORTrdReport& r) {
  QORListPtrQORTrdReport alts;
  r.GetAlternatives(alts);
  for (int i = 1; i <= alts.Size(); ++i) delete alts[i];
  return alts.Size();
}

}  // namespace

TEST(TrdIsometrySearch, RefusalsBeforeAnyRepOperation) {
  Script script;
  ScriptedLists lists(script, {1, 2, 3}, {1, 2, 3, 4});
  QORTrdReport report;
  for (double ratio : {0.0, -0.5, 1.5, std::nan("")})
    EXPECT_EQ(lists.Search(ratio, QORTrdOptionsDefault, report), E_FAIL);
  EXPECT_EQ(lists.Search(1.0, QORTrdOptionsDefault, report), S_FALSE);  // sizes differ
  QORTrdOptions both;
  both.SetOnlyPositiveSimilarity(1);
  both.SetOnlyNegativeSimilarity(1);
  EXPECT_EQ(lists.Search(0.5, both, report), S_FALSE);
  EXPECT_EQ(script.calls, 0);
  // As many entries on both sides, but a heavier first list.
  ScriptedLists heavier(script, {1, 2, 3, 4}, {1, 2, 3});
  heavier.b.Append(nullptr);
  EXPECT_EQ(heavier.Search(1.0, QORTrdOptionsOnlyIsometry, report), S_FALSE);
  EXPECT_EQ(script.calls, 0);
  QORTrdOptions partial;
  partial.SetPartialSearch(1);
  EXPECT_EQ(lists.Search(1.0, partial, report), S_OK);
  EXPECT_GT(script.calls, 0);
}

TEST(TrdIsometrySearch, BestSimilarityKeepsOrderedAlternatives) {
  TwoWays two;
  QORTrdReport best, first;
  ASSERT_EQ(two.lists.Search(1.0, QORTrdOptionsDefault, best), S_OK);
  T3 T;
  best.GetTransformation(T);
  EXPECT_TRUE(T.IsIdentity());  // sorted before the translation found first
  EXPECT_EQ(Alternatives(best), 1);

  QORTrdOptions once;
  once.SetBestSimilarity(0);
  ASSERT_EQ(two.lists.Search(1.0, once, first), S_OK);
  first.GetTransformation(T);
  EXPECT_FALSE(T.IsIdentity());
  EXPECT_EQ(Alternatives(first), 0);
}

// Of a seed's three candidates the first is refused and the second accepted:
// the next call scores the third at the same seed pair, before any other.
TEST(TrdIsometrySearch, LeftoverCandidatesResumeAtTheirSeed) {
  Script script;
  script.candidates = {T3(QORMathVector(0, 9, 0)), T3(), T3(QORMathVector(1, 0, 0))};
  ScriptedLists lists(script, {7, 7}, {7, 7});
  QORTrdReport report;
  ASSERT_EQ(lists.Search(1.0, QORTrdOptionsDefault, report), S_OK);
  QORListPtrQORTrdReport alts;
  report.GetAlternatives(alts);
  ASSERT_EQ(alts.Size(), 1);
  QORListPtrQORTrdRep f0, f1;
  alts[1]->GetFullyMappedRep(f0, f1);
  ASSERT_EQ(f0.Size(), 2);
  EXPECT_EQ(f0[1], lists.a[1]);
  EXPECT_EQ(f1[1], lists.b[1]);  // seeded by (1, 1), not by (1, 2)
  delete alts[1];
}

TEST(TrdIsometrySearch, ErrorDuringTheSecondSolutionArrivesAfterTheFirstIsDelivered) {
  TwoWays two;
  QORTrdReport report;
  ASSERT_EQ(two.lists.Search(1.0, QORTrdOptionsDefault, report), S_OK);
  const int firstSolution = 2;  // one seed test and one pairing
  Script raising;
  raising.candidates = two.script.candidates;
  raising.raiseAt = firstSolution + 1;
  ScriptedLists again(raising, {7, 7}, {7, 7});
  QORTrdReport partial;
  EXPECT_THROW(again.Search(1.0, QORTrdOptionsDefault, partial), QORError::ThrowSmartPtr);
  EXPECT_EQ(partial.GetSimilarity(), 1.0);
  T3 T;
  partial.GetTransformation(T);
  EXPECT_FALSE(T.IsIdentity());
}

namespace {

// A caller's report class: counts the hooks; its clones (which the search
// works on) are of its class and share its progress record, or are null
// when asked.
struct CallerReport : QORTrdReport {
  bool nullClone = false;
  int adjacent = 0;
  std::shared_ptr<std::vector<double>> progress = std::make_shared<std::vector<double>>();
  QORTrdReport* Clone() const override {
    if (nullClone) return nullptr;
    CallerReport* c = new CallerReport;
    *static_cast<QORTrdReport*>(c) = *this;
    c->progress = progress;
    return c;
  }
  HRESULT MatchAdjacentReps(QORSoftwareConfiguration&, double angleTol, double squareLengthTol) override {
    ++adjacent;
    EXPECT_EQ(angleTol, kAngle);
    EXPECT_EQ(squareLengthTol, kSquareLength);
    return E_FAIL;  // ignored
  }
  void SetProgress(double done, double total) override {
    progress->push_back(done);
    EXPECT_EQ(total, 2.0);
  }
};

}  // namespace

TEST(TrdIsometrySearch, HooksAndClassOfACallersReport) {
  TwoWays two;
  CallerReport report;
  ASSERT_EQ(two.lists.Search(1.0, QORTrdOptionsDefault, report), S_OK);
  EXPECT_EQ(report.adjacent, 1);
  ASSERT_FALSE(report.progress->empty());
  EXPECT_EQ(report.progress->front(), 0.0);
  EXPECT_EQ(report.progress->back(), 1.0);
  QORListPtrQORTrdReport alts;
  report.GetAlternatives(alts);
  ASSERT_EQ(alts.Size(), 1);
  EXPECT_NE(dynamic_cast<CallerReport*>(alts[1]), nullptr);
  delete alts[1];

  CallerReport refusing;
  refusing.nullClone = true;
  EXPECT_EQ(two.lists.Search(1.0, QORTrdOptionsDefault, refusing), E_FAIL);
  EXPECT_EQ(refusing.GetSimilarity(), 0.0);
}
