// Duplicate removal and ordering of the solutions of one search pass, and
// the diagnostic comparison of two reports.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathPlane.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdRep.h"
#include "QORMathematics/QORTrdReport.h"

namespace {
// Drops every later solution whose transformation `same` matches an earlier
// one's; the earlier one is kept.
template <class Same>
void DropLaterDuplicates(QORListPtrQORTrdReport& solutions, Same same) {
  QORMathTransformation Ti, Tj;
  // The list owns its solutions, so a dropped one is deleted and its place set to null. Positions
  // then stay valid during both loops, and the nulls go at the end.
  for (int i = 1; i < solutions.Size(); ++i) {
    if (!solutions[i]) continue;
    solutions[i]->GetTransformation(Ti);
    for (int j = i + 1; j <= solutions.Size(); ++j) {
      if (!solutions[j]) continue;
      solutions[j]->GetTransformation(Tj);
      if (same(Ti, Tj)) {
        delete solutions[j];
        solutions[j] = nullptr;
      }
    }
  }
  solutions.RemoveNulls();
}
}  // namespace

// Removes duplicates in two passes, first by comparing transformations within the given
// tolerances, then by composition, and sorts what is left with Compare2Values. Of several
// duplicates the one earliest in the incoming order survives, so that order matters. Dropped
// reports are deleted, and pointers to them held elsewhere become invalid.
void QORTrdRep::SortSolutions(QORListPtrQORTrdReport& solutions, double angleTol, double lengthTol) {
  DropLaterDuplicates(solutions, [&](const QORMathTransformation& Ti, const QORMathTransformation& Tj) {
    return QORTrd::AreEqual(Ti, Tj, lengthTol, angleTol) != 0;
  });
  // Equal up to composition: T_i after the inverse of T_j is the identity.
  DropLaterDuplicates(solutions, [](const QORMathTransformation& Ti, const QORMathTransformation& Tj) {
    QORMathTransformation inverse;
    // When the inverse of T_j cannot be computed, the solution counts as a duplicate too and is
    // dropped, and the unset inverse is never used.
    return Tj.ComputeInverse(inverse) != S_OK || (Ti * inverse).IsIdentity();
  });
  solutions.QuickSort(&QORTrdReport::Compare2Values);
}

// Measures how far the reps without a full match lie apart: the distance between their weighted
// centres on the two sides, after moving side 0 by the transformation. The second result is the
// largest size among those reps, which gives callers a scale for the distance.
void QORTrdReport::GetDeviation(double& deviation, double& size) {
  QORMathPoint centre[2];
  double largest[2] = {0.0, 0.0};
  for (int s = 0; s < 2; ++s) {
    double W = 0.0, sum[3] = {0.0, 0.0, 0.0};
    for (int k = 1; k <= _Rep[s].Size(); ++k) {
      QORTrdRep* r = _Rep[s][k];
      if (!r || MapAt(s, k) > 0) continue;
      QORMathPoint c;
      if (!QORTrd::GetCenter(r->Trd(), c)) continue;
      // Weights are squared sizes, so large reps dominate: sizes 1 and 3 with centres at x = 0 and
      // x = 10 weigh 1 and 9 and give 90 / 10 = 9.
      const double g = r->GetSize(), w = g * g;
      W += w;
      largest[s] = std::fmax(largest[s], g);
      sum[0] += w * c.GetX(), sum[1] += w * c.GetY(), sum[2] += w * c.GetZ();
    }
    if (W > 0.0) centre[s] = QORMathPoint(sum[0] / W, sum[1] / W, sum[2] / W);
  }
  deviation = (_Transformation * centre[0]).DistanceTo(centre[1]);
  size = std::fmax(largest[0], largest[1]);
}

namespace {

// 1 identity, 2 translation, 3 rotation, 4 reflection, 5 other.
int Kind(const QORMathTransformation& T, double eps6) {
  // The first test that holds decides, so the order matters: a translation is recognised by its
  // matrix alone before the rotation and reflection tests are tried.
  if (T.IsIdentity()) return 1;
  double m[9];
  T.GetDataMatrix().GetCoef(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  bool translation = true;
  // In the row of nine coefficients the diagonal sits at 0, 4 and 8, the multiples of 4. Only
  // there is 1 expected.
  for (int i = 0; i < 9; ++i)
    if (std::fabs(m[i] - (i % 4 == 0 ? 1.0 : 0.0)) > eps6) translation = false;
  if (translation) return 2;
  double angle;
  QORMathLine axis;
  if (T.IsRotation(angle, axis, eps6)) return 3;
  QORMathPlane plane;
  if (T.IsReflection(plane)) return 4;
  return 5;
}

}  // namespace

// Orders by deviation first, then by the simpler kind of transformation, then by the shorter
// translation. Returns 1 when a comes out larger, -1 when b does, and 0 for a tie or a null
// report.
int QORTrdReport::Compare2Values(QORTrdReport* a, QORTrdReport* b) {
  if (!a || !b) return 0;
  const double eps6 = QORGetDefaultTolerance().LargeEpsgForRelativeTest();
  double devA, sizeA, devB, sizeB;
  a->GetDeviation(devA, sizeA);
  b->GetDeviation(devB, sizeB);
  const double d = devA - devB;
  // The margin grows with the larger rep size: with sizes 10 and 200 the deviations must differ by
  // more than 200 * eps6. Anything closer is left to the next criteria.
  if (std::fabs(d) > std::fmax(sizeA, sizeB) * eps6) return d > 0 ? 1 : -1;
  const int kindA = Kind(a->_Transformation, eps6), kindB = Kind(b->_Transformation, eps6);
  if (kindA != kindB) return kindA > kindB ? 1 : -1;
  const double la = a->_Transformation.GetDataVector().Norm(), lb = b->_Transformation.GetDataVector().Norm();
  return la > lb ? 1 : la < lb ? -1 : 0;
}

namespace {

// Parallel lists: the tag of each mapped position and its partner's tag.
struct TagPairs {
  std::vector<uint32_t> first, second;
};

}  // namespace

// Returns 0 when the reports agree and 1 when they do not, and writes each difference to the
// stream, or to standard output without one. It goes on after a difference, so that one run shows
// them all. The reports change only in that missing tags are filled in.
int QORTrdReport::Compare(QORTrdReport& a, QORTrdReport& b, double lengthTol, double angleTol, std::ostream* os) {
  std::ostream& o = os ? *os : std::cout;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const double eps = tol.EpsgForRelativeTest(), eps6 = tol.LargeEpsgForRelativeTest();
  bool agree = true;

  // The margin is relative to the larger value, plus a fixed part so that similarities near 0 can
  // still agree.
  if (std::fabs(a._Similarity - b._Similarity) >
      std::fmax(std::fabs(a._Similarity), std::fabs(b._Similarity)) * eps + eps6) {
    o << "#KO#: not same similarity (" << a._Similarity << " != " << b._Similarity << " vs " << eps6 << ")"
      << "\n";
    agree = false;
  }
  if (!QORTrd::AreEqual(a._Transformation, b._Transformation, lengthTol, angleTol)) {
    o << "#KO#: not same transformation"
      << "\n";
    agree = false;
  }
  const int na = a._Alternatives.Size(), nb = b._Alternatives.Size();
  if (na != nb) {
    o << "#KO#: not same alternatives count (" << na << " != " << nb << ")"
      << "\n";
    agree = false;
  } else {
    for (int n = 1; n <= na; ++n) {
      o << "-----"
        << "\n"
        << "Alternative " << n << ":"
        << "\n";
      QORTrdReport* x = a._Alternatives[n];
      QORTrdReport* y = b._Alternatives[n];
      // True when exactly one of the two is null. Two nulls agree, and the branch below then skips
      // them.
      if (!x != !y) {
        o << (x ? "not NULL" : "NULL") << " != " << (y ? "not NULL" : "NULL") << "\n";
        agree = false;
      } else if (x && Compare(*x, *y, lengthTol, angleTol, os) == 1) {
        agree = false;
      }
    }
    if (na >= 1)
      o << "-----"
        << "\n";
  }

  // The tag of the rep that entry v points to, negated modulo 2^32 for a partial match, so that a
  // partial and a full match of the same two reps do not compare equal.
  auto partnerTag = [](const QORTrdReport& r, int side, int v) -> uint32_t {
    if (v == 0) return 0u;
    if (v > 0) return r.TagAt(1 - side, v);
    return 0u - r.TagAt(1 - side, -int64_t{v});
  };
  auto pairsOf = [&partnerTag](QORTrdReport& r) {
    r.SetRepTag();
    TagPairs p;
    // Pairs are always side 0 first, side 1 second. A full match of tags 7 and 9 gives {7, 9} from
    // either map. A partial one gives {7, 4294967287} from map 0 and {4294967289, 9} from map 1.
    for (int k = 1; k <= r._RepMap[0].Size(); ++k) {
      p.first.push_back(r.TagAt(0, k));
      p.second.push_back(partnerTag(r, 0, r._RepMap[0][k]));
    }
    for (int k = 1; k <= r._RepMap[1].Size(); ++k) {
      p.first.push_back(partnerTag(r, 1, r._RepMap[1][k]));
      p.second.push_back(r.TagAt(1, k));
    }
    return p;
  };
  TagPairs pa = pairsOf(a), pb = pairsOf(b);
  // Cancels equal pairs one for one, whatever their order, so repeated pairs must occur equally
  // often in both reports. Running backwards keeps the indexes still to come valid after an erase.
  for (int i = static_cast<int>(pa.first.size()) - 1; i >= 0; --i) {
    for (int j = static_cast<int>(pb.first.size()) - 1; j >= 0; --j) {
      if (pa.first[i] != pb.first[j] || pa.second[i] != pb.second[j]) continue;
      pa.first.erase(pa.first.begin() + i), pa.second.erase(pa.second.begin() + i);
      pb.first.erase(pb.first.begin() + j), pb.second.erase(pb.second.begin() + j);
      break;
    }
  }
  int total = 0;
  const TagPairs* left[2] = {&pa, &pb};
  for (int s = 0; s < 2; ++s) {
    const int m = static_cast<int>(left[s]->first.size());
    if (m == 0) continue;
    o << "UnMatched Rep Count[" << s << "]=" << m << ">" << 0 << ": " << std::endl;
    for (int i = 0; i < m; ++i) o << "{" << left[s]->first[i] << "," << left[s]->second[i] << "} ";
    o << "\n";
    total += m;
  }
  if (total >= 1) {
    // With equally long maps, leftover pairs count as a difference only if the maps differ at some
    // position. With unequal lengths they count at once, as positions cannot be compared.
    if (a._RepMap[0].Size() == b._RepMap[0].Size() && a._RepMap[1].Size() == b._RepMap[1].Size()) {
      o << std::endl;
      int differing = 0;
      for (int s = 0; s < 2; ++s)
        for (int k = 1; k <= a._RepMap[s].Size(); ++k) {
          const int va = a._RepMap[s][k], vb = b._RepMap[s][k];
          if (va == vb) continue;
          ++differing;
          o << "RepMap[" << s << "," << k << "] " << va << " != " << vb << " (Tag: " << a.TagAt(s, k) << " mapped with "
            << partnerTag(a, s, va) << " != " << partnerTag(b, s, vb) << ")" << std::endl;
        }
      if (differing > 0) {
        o << "UnMatchedRepCount=" << differing << ">" << 0 << std::endl;
        agree = false;
      }
    } else {
      o << "UnMatchedRepCount=" << total << ">" << 0 << std::endl;
      agree = false;
    }
  }
  return agree ? 0 : 1;
}
