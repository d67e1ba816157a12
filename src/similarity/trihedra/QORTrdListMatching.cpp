// Transformations that carry one list of trihedra onto another: candidate
// pairs ranked by score, the pair transformations of the best ones, kept
// when enough trihedra of the two lists correspond.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdChk.h"
#include "kernel/memory/QORZULPooledNew.h"

QORTrdChk::~QORTrdChk() = default;

namespace {

// A candidate pair; `order` is its creation rank, the tie-break of equal
// scores (a fixed order from run to run).
struct QORTrd2 : QORZULVirtual {
  QORTrd2(double s, QORTrd* a, QORTrd* b, int rank) : score(s), first(a), second(b), order(rank) {}
  double score;
  // Both trihedra are borrowed: they come from the caller's lists or from the local variants in
  // AreSimilar.
  QORTrd* first;
  QORTrd* second;
  int order;
  QORZUL_DECLARE_POOLED_NEW()
};

// Increasing score; NaN scores last, so the order stays a strict one.
bool Before(const QORTrd2* x, const QORTrd2* y) {
  // A NaN compares false with everything, which would break the ordering std::sort requires, so it
  // is handled before the scores are compared.
  const bool nx = std::isnan(x->score), ny = std::isnan(y->score);
  if (nx != ny) return ny;
  if (!nx && x->score != y->score) return x->score < y->score;
  return x->order < y->order;
}

bool IsDirect(QORTrd::SimilarityType kind) {
  return kind == QORTrd::DirectSimilarity || kind == QORTrd::DirectIsometry || kind == QORTrd::TranslationOnly;
}

}  // namespace

QORZUL_DEFINE_POOLED_NEW_N(QORTrd2, "TEMP", 3)

namespace {

// Owns the records until each is examined.
struct Candidates {
  // Entries already examined are null, which delete ignores; the destructor frees what an early
  // exit left over.
  std::vector<QORTrd2*> list;
  ~Candidates() {
    for (QORTrd2* c : list) delete c;
  }
};

}  // namespace

// Returns 1 when at least one transformation was kept in result. With both seeds given, only the
// first seed against four frames of the second is tried; otherwise the compatible pairs of the two
// lists are.
unsigned char QORTrd::AreSimilar(QORListPtrQORTrd& list1, QORTrd* seed1, double size1, const QORMathTransformation& T0,
                                 QORListPtrQORTrd& list2, QORTrd* seed2, double size2, double angleTol,
                                 double squareLengthTol, QORTrdChk* checker, SimilarityType kind,
                                 QORListValQORMathTransformation& result) {
  result.RemoveAll(QORCollec::KeepAllocation);
  const int count1 = list1.Size(), count2 = list2.Size();
  if (!count1 || !count2) return 0;
  const int sign = IsDirect(kind) ? 1 : -1;

  Candidates candidates;
  // Kept when the kind's score allows it.
  auto consider = [&](QORTrd* t1, QORTrd* t2) {
    const double s = XProduct(*t1, T0, *t2, kind, 0.0);
    // Written as a negated "less than" so that a NaN score is dropped too.
    if (kind == TranslationOnly && !(std::fabs(s) < angleTol * angleTol)) return;
    if (kind == MirrorSymmetry && !(s * s < squareLengthTol)) return;
    candidates.list.push_back(new QORTrd2(s, t1, t2, static_cast<int>(candidates.list.size())));
  };

  // The candidates keep pointers to these frames, so they are declared outside the seed branch and
  // live until the search ends.
  QORTrd variants[4];
  if (seed1 && seed2) {
    // The seed's frame, then its half turns about I, J and K.
    QORTrd s(*seed2);
    if (sign < 0) {
      s._I = seed2->_J;
      s._J = seed2->_I;
      s._K = -seed2->_K;
    }
    variants[0] = s;
    variants[1] = s, variants[1]._J = -s._J, variants[1]._K = -s._K;
    variants[2] = s, variants[2]._I = -s._I, variants[2]._K = -s._K;
    variants[3] = s, variants[3]._I = -s._I, variants[3]._J = -s._J;
    for (QORTrd& v : variants) consider(seed1, &v);
  } else {
    for (int i = 1; i <= count1; ++i) {
      QORTrd* t1 = list1[i];
      if (!t1) continue;
      for (int j = 1; j <= count2; ++j) {
        QORTrd* t2 = list2[j];
        // Only trihedra of the same type, with matching surface types and angles within tolerance,
        // form a pair.
        if (!t2 || t1->_Type != t2->_Type || !t1->IsSameSurfaceType(*t2) ||
            !(std::fabs(t1->_Angle - t2->_Angle) <= angleTol))
          continue;
        consider(t1, t2);
      }
    }
  }
  std::sort(candidates.list.begin(), candidates.list.end(), Before);

  QORMathTransformation Tinv;
  const bool identity = T0.IsIdentity();
  if (!identity && !candidates.list.empty()) T0.ComputeInverse(Tinv);
  const double lengthTol = std::sqrt(squareLengthTol);
  // Each trihedron of the shorter list needs a partner: with lists of 3 and 5, needed is 3.
  const int needed = std::min(count1, count2);
  QORListValQORMathTransformation found;
  // Taken by reference so that the entry can be set to null after its record is deleted.
  for (QORTrd2*& c : candidates.list) {
    // Mirror symmetries are collected from all candidates. Other kinds stop testing after the
    // first candidate that gives a result, and the loop then only frees the remaining records.
    if ((result.Size() == 0 || kind == MirrorSymmetry) &&
        c->first->IsIsometric(size1, T0, *c->second, size2, sign, angleTol, squareLengthTol, found)) {
      for (int f = 1; f <= found.Size(); ++f) {
        const QORMathTransformation& F = found[f];
        if (kind == MirrorSymmetry && !IsAMirror(F, squareLengthTol)) continue;
        bool duplicate = false;
        for (int g = result.Size(); g >= 1 && !duplicate; --g) duplicate = AreEqual(F, result[g], lengthTol, angleTol);
        if (duplicate) continue;
        // The check runs on F with T0 taken out, while result receives F itself.
        const QORMathTransformation Y = identity ? F : Tinv * F;
        // A checker replaces the list comparison entirely. CompareTrds returns 0 for a match,
        // hence the negation.
        const bool accepted = checker ? checker->Accept(Y) != 0
                                      : !CompareTrds(list2, size2, Y, list1, size1, angleTol, squareLengthTol, needed, 0);
        if (accepted) result.Append(F);
      }
    }
    delete c;
    c = nullptr;
  }
  return result.Size() > 0;
}

// Returns 0 as soon as needed pairs are found and 1 otherwise. Each trihedron of listA takes the
// first free equal one in listB, and that choice is not revisited.
unsigned char QORTrd::CompareTrds(QORListPtrQORTrd& listA, double, const QORMathTransformation& T,
                                  QORListPtrQORTrd& listB, double, double angleTol, double squareLengthTol, int needed,
                                  int verbose) {
  const int nA = listA.Size(), nB = listB.Size();
  if (nA == 0) return needed > 0;
  // One extra element lets the 1-based list positions index it directly.
  std::vector<unsigned char> matchedB(nB + 1, 0);
  int count = 0;
  for (int i = 1; i <= nA; ++i) {
    QORTrd* a = listA[i];
    if (verbose) std::cout << "---\n";
    bool partner = false;
    for (int j = 1; j <= nB && !partner; ++j) {
      if (matchedB[j]) continue;
      if (verbose) std::cout << "(Trd " << i << ") / (Trd " << j << ") ==> ";
      QORTrd* b = listB[j];
      if (a && b && a->IsEqual(T, *b, angleTol, squareLengthTol, verbose)) {
        matchedB[j] = 1;
        partner = true;
        if (++count >= needed) return 0;
      }
    }
    // Gives up when the remaining trihedra cannot reach the goal. With nA = 5, needed = 5, count =
    // 1 and no partner at i = 2, at most 1 + 3 = 4 pairs are possible.
    if (!partner && count + (nA - i) < needed) return 1;
  }
  return count < needed;
}
