// The isometry search: a first-fit generate-and-test over pairs of reps.
// Each seed pair proposes candidate transformations, each candidate is scored
// by greedily pairing the other reps under it, and the first whose paired
// mass reaches the ratio on both sides is a solution. Transformations already
// scored in a pass are kept in 64 buckets so none is scored twice.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORReturnManager.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdRep.h"
#include "QORMathematics/QORTrdReport.h"
#include "similarity/search/QORTrdOutOfMemory.h"

// The state one pass carries from one solution to the next.
class QORTrdRepMultiRun : public QORZULVirtual {
 public:
  static constexpr int kPackages = 64;

  QORTrdRepMultiRun() : _LastIndex1(0), _NextIndex2(0), _Packages(new QORListPtrQORMathTransformation[kPackages]) {}
  QORTrdRepMultiRun(const QORTrdRepMultiRun&) = delete;
  QORTrdRepMultiRun& operator=(const QORTrdRepMultiRun&) = delete;
  ~QORTrdRepMultiRun() override {
    for (int b = 0; b < kPackages; ++b) {
      for (int i = _Packages[b].Size(); i >= 1; --i) delete _Packages[b][i];
      _Packages[b].RemoveAll();
    }
    delete[] _Packages;
    for (int i = _Solutions.Size(); i >= 1; --i) delete _Solutions[i];
    _Solutions.RemoveAll();
    _Candidates.RemoveAll();
  }

  void DropSolutions() {
    for (int i = _Solutions.Size(); i >= 1; --i) delete _Solutions[i];
    _Solutions.RemoveAll();
    _Candidates.RemoveAll();
  }

  int32_t _LastIndex1;  // seed of the last solution in the first list
  int32_t _NextIndex2;  // where the next call resumes in the second list
  QORListPtrQORMathTransformation* _Packages;
  QORListPtrQORTrdReport _Solutions;
  QORListValQORMathTransformation _Candidates;
};

namespace {

constexpr const char* kSource = "QORTrdRep";

double Mass(QORTrdRep* rep) {
  const double g = rep->GetSize();
  return g * g;
}

}  // namespace

int QORTrdRep::GetPackage(const QORMathTransformation& t) {
  const double x = std::fabs(t.GetDataMatrix().Trace());
  const double f = x - std::floor(x);
  // A non-finite trace has no fractional part: its own bucket, the first.
  if (!(f >= 0.0)) return 0;
  return std::min(63, static_cast<int>(std::floor(f * 64.0)));
}

unsigned char QORTrdRep::Check(QORListValQORMathTransformation& candidates,
                               QORListPtrQORMathTransformation* const packages, double angleTol, double lengthTol,
                               QORTrd::SimilarityType) {
  for (int c = candidates.Size(); c >= 1; --c) {
    const QORListPtrQORMathTransformation& bucket = packages[GetPackage(candidates[c])];
    for (int s = 1; s <= bucket.Size(); ++s) {
      if (bucket[s] && QORTrd::AreEqual(*bucket[s], candidates[c], lengthTol, angleTol)) {
        candidates.RemovePosition(c);
        break;
      }
    }
  }
  return candidates.Size() > 0;
}

HRESULT QORTrdRep::AreIsometric(QORListPtrQORTrdRep& reps1, double mass1, QORListPtrQORTrdRep& reps2, double mass2,
                                QORTrd::SimilarityType type, unsigned char invariant, double angleTol,
                                double squareLengthTol, double ratio, QORTrdRepMultiRun& run, QORTrdReport& report) {
  // An error is kept while the call unwinds to here and raised again as it
  // returns.
  QORReturnManager manager;
  ZULTkCompatCtx context;
  try {
    const double eps6 = QORGetDefaultTolerance().LargeEpsgForRelativeTest();
    const double lengthTol = std::sqrt(squareLengthTol);
    const int n1 = reps1.Size(), n2 = reps2.Size();
    QORRawCollint map1, map2;
    map1.Size(n1, 0);
    map2.Size(n2, 0);
    const QORMathTransformation T0;
    for (int i = std::max(1, run._LastIndex1); i <= n1; ++i) {
      report.SetProgress(i - 1, n1);
      QORTrdRep* rep1 = reps1[i];
      QORRawCollint tried;
      QORTrdReport::GetMappedIndexes(run._Solutions, i, tried);
      for (int j = i == run._LastIndex1 ? run._NextIndex2 : 1; j <= n2; ++j) {
        QORTrdRep* rep2 = reps2[j];
        if (!rep1 || !rep2) continue;
        // Candidates left over from the last solution's seed come first.
        if (run._Candidates.Size() == 0) {
          if (tried.Locate(j)) continue;
          if (!rep1->IsIsometric(T0, *rep2, angleTol, squareLengthTol, nullptr, type, invariant, run._Candidates) ||
              !Check(run._Candidates, run._Packages, angleTol, lengthTol, type))
            continue;
        }
        while (run._Candidates.Size() > 0) {
          const QORMathTransformation T = run._Candidates[1];
          run._Candidates.RemovePosition(1);
          for (int k = 1; k <= n1; ++k) map1[k] = 0;
          for (int l = 1; l <= n2; ++l) map2[l] = 0;
          map1[i] = j;
          map2[j] = i;
          double M1 = Mass(rep1), M2 = Mass(rep2), U = 0.0;
          for (int k = 1; k <= n1; ++k) {
            if (map1[k] == 0 && reps1[k]) {
              int found = 0;
              for (int l = 1; l <= n2 && !found; ++l)
                if (map2[l] == 0 && reps2[l] &&
                    reps2[l]->IsEqual(T, *reps1[k], angleTol, squareLengthTol, nullptr, nullptr))
                  found = l;
              if (found) {
                map1[k] = found;
                map2[found] = k;
                M1 += Mass(reps1[k]);
                M2 += Mass(reps2[found]);
              } else {
                U += Mass(reps1[k]);
              }
            }
            // The candidate can no longer reach the ratio.
            if (U > ((1.0 - ratio) + eps6) * mass1) break;
          }
          const int b = GetPackage(T);
          run._Packages[b].Append(new QORMathTransformation(T));
          if (M1 >= (ratio - eps6) * mass1 && M2 >= (ratio - eps6) * mass2) {
            report.Set(T, std::min(M2 / mass2, M1 / mass1), reps1, reps2, map1, map2);
            run._LastIndex1 = i;
            run._NextIndex2 = run._Candidates.Size() > 0 ? j : j + 1;
            return 0;
          }
        }
      }
    }
  } catch (QORError::ThrowSmartPtr& e) {
    manager.SetError(QORXHContextCxx::CatchBlockProlog(&context, 0, e));
  } catch (const std::bad_alloc&) {
    manager.SetError(qor::similarity::CaughtNoMoreMemory(context, kSource, __LINE__));
  }
  return 1;
}

HRESULT QORTrdRep::AreIsometric(QORSoftwareConfiguration& configuration, QORListPtrQORTrdRep& reps1,
                                QORListPtrQORTrdRep& reps2, double angleTol, double squareLengthTol, double ratio,
                                const QORTrdOptions& options, QORTrdReport& report) try {
  // Declared first so that it outlives the run states: an error caught in a
  // pass is raised again when this call returns.
  QORReturnManager manager;
  const QORTolerance& tol = QORGetDefaultTolerance();
  const double eps = tol.EpsgForRelativeTest(), eps6 = tol.LargeEpsgForRelativeTest();

  const double band = std::fmax(1.0, std::fabs(ratio)) * eps + eps;
  if (!(ratio > std::fabs(ratio) * eps + eps) || !(ratio - 1.0 <= band)) return E_FAIL;
  const bool ratioIsOne = ratio - 1.0 >= -band;
  const bool partial = options.GetPartialSearch() != 0;
  if (ratioIsOne && reps1.Size() != reps2.Size() && !partial) return S_FALSE;

  double S1 = 0.0, S2 = 0.0;
  for (int i = reps1.Size(); i >= 1; --i)
    if (reps1[i]) S1 += Mass(reps1[i]);
  for (int i = reps2.Size(); i >= 1; --i) {
    if (!reps2[i]) continue;
    if (partial && S2 >= S1) break;
    S2 += Mass(reps2[i]);
  }
  if (partial) S1 = S2 = std::fmin(S1, S2);
  // Without mass no share of it can be matched (every rep of size 0 would
  // accept any candidate with a similarity of 0/0).
  if (!(S1 > 0.0) || !(S2 > 0.0)) return S_FALSE;

  const unsigned char invariant = options.GetOnlyWithInvariant();
  bool first = true;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 && options.GetOnlyNegativeSimilarity()) continue;
    if (pass == 1 && options.GetOnlyPositiveSimilarity()) continue;
    int type = options.GetOnlyIsometry() ? (pass == 0 ? 3 : 4) : (pass == 0 ? 1 : 2);
    if (type == 4 && invariant) type = 5;
    if (options.GetOnlyTranslation()) type = 6;
    if (first) {
      first = false;
      const double d = std::fabs(S1 - S2);
      if (ratioIsOne && !partial && (options.GetOnlyIsometry() || options.GetOnlyTranslation()) &&
          d > squareLengthTol + d * eps)
        return S_FALSE;
    }

    auto run = std::make_unique<QORTrdRepMultiRun>();
    double best = ratio;
    {
      ZULTkCompatCtx context;
      std::unique_ptr<QORTrdReport> clone;
      try {
        for (;;) {
          clone.reset(report.Clone());
          if (!clone) return E_FAIL;
          const HRESULT rc = AreIsometric(reps1, S1, reps2, S2, static_cast<QORTrd::SimilarityType>(type), invariant,
                                          angleTol, squareLengthTol, best, *run, *clone);
          if (rc < 0) return rc;
          if (rc > 0) break;
          if (options.GetBestSimilarity() && clone->GetSimilarity() > best + eps6) run->DropSolutions();
          run->_Solutions.Append(new QORTrdReport(*clone));
          best = std::fmax(best, clone->GetSimilarity());
          clone.reset();
          if (!options.GetBestSimilarity()) break;
        }
      } catch (QORError::ThrowSmartPtr& e) {
        // The pass ends with what it found; the error follows at the return.
        clone.reset();
        manager.SetError(QORXHContextCxx::CatchBlockProlog(&context, 0, e));
      } catch (const std::bad_alloc&) {
        clone.reset();
        manager.SetError(qor::similarity::CaughtNoMoreMemory(context, kSource, __LINE__));
      }
    }

    if (run->_Solutions.Size() > 0 && run->_Solutions[1]) {
      SortSolutions(run->_Solutions, angleTol, std::sqrt(squareLengthTol));
      report = *run->_Solutions[1];
      report.MatchAdjacentReps(configuration, angleTol, squareLengthTol);
      for (int n = 2; n <= run->_Solutions.Size(); ++n) {
        QORTrdReport* alt = report.Clone();
        if (!alt) continue;
        *alt = *run->_Solutions[n];
        report.Append(alt);
      }
      report.SetRepTag();
      return S_OK;
    }
  }
  return S_FALSE;
} catch (const std::bad_alloc&) {
  // Outside the protected regions too (the run state, the delivery of the
  // solutions): the library's error, whatever the pass had pending.
  qor::similarity::RaiseNoMoreMemory(kSource, __LINE__);
}
