// A representative: what the isometry search compares, one face of a shape
// summarised so that two of them can be asked whether a transformation
// relates them and which could. The trihedron set is the library's own.
#ifndef QORMathematics_QORTrdRep_h
#define QORMathematics_QORTrdRep_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORListPtrZULVoid.h"
#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULVirtual.h"

class QORPrRep;
class QORSoftwareConfiguration;
class QORTrdChk;
class QORTrdOptions;
class QORTrdRepMultiRun;
class QORTrdReport;
class QORTrdSet;

class QOR_API QORTrdRep : public QORZULVirtual {
 public:
  QORTrdRep() = default;
  QORTrdRep(const QORTrdRep&) noexcept : QORZULVirtual() {}
  QORTrdRep(QORTrdRep&&) noexcept : QORZULVirtual() {}
  QORTrdRep& operator=(const QORTrdRep&) noexcept { return *this; }
  ~QORTrdRep() override;

  virtual QORTrdSet* GetAsTrdSet();  // null
  virtual QORPrRep* GetAsPrRep();    // null
  // Empties candidates, then fills it with the transformations that map this
  // rep onto the other under the kind; TRUE when there are any.
  virtual unsigned char IsIsometric(const QORMathTransformation& T0, QORTrdRep& other, const double& angleTol,
                                    const double& squareLengthTol, QORTrdChk* checker, QORTrd::SimilarityType kind,
                                    unsigned char withInvariant, QORListValQORMathTransformation& candidates) = 0;
  // TRUE when the other rep, moved by T, coincides with this one.
  virtual unsigned char IsEqual(const QORMathTransformation& T, QORTrdRep& other, const double& angleTol,
                                const double& squareLengthTol, QORTrdRep* rep1, QORTrdRep* rep2) = 0;
  // Its square is the rep's mass.
  virtual double GetSize() = 0;
  virtual QORListPtrQORTrd& Trd() = 0;
  virtual unsigned int GetTag() = 0;
  // A display hook of the report dump: does nothing here.
  virtual void PutColor(int red, int green, int blue);

  // The isometry search: the transformations (of the kinds the options
  // allow) that map reps1 onto reps2 so that the reps paired carry at least
  // ratio of the mass (size squared) of each side. S_OK with the report
  // filled (the best solution, the others as alternatives); S_FALSE when
  // the lists are not similar, or either side has no mass (report
  // untouched); E_FAIL for a ratio outside (0, 1] or a report that cannot be
  // cloned. Null entries are skipped. An error raised by a rep or a report
  // hook reaches the caller after the solutions found so far were delivered.
  // No state outside its arguments: searches on distinct reps and reports
  // may run on any threads at once.
  static HRESULT AreIsometric(QORSoftwareConfiguration& configuration, QORListPtrQORTrdRep& reps1,
                              QORListPtrQORTrdRep& reps2, double angleTol, double squareLengthTol, double ratio,
                              const QORTrdOptions& options, QORTrdReport& report);

 private:
  // The next solution of one pass: 0 with the report filled, 1 when none.
  static HRESULT AreIsometric(QORListPtrQORTrdRep& reps1, double mass1, QORListPtrQORTrdRep& reps2, double mass2,
                              QORTrd::SimilarityType type, unsigned char invariant, double angleTol,
                              double squareLengthTol, double ratio, QORTrdRepMultiRun& run, QORTrdReport& report);
  // Drops the candidates already tried in this pass; TRUE when some remain.
  static unsigned char Check(QORListValQORMathTransformation& candidates,
                             QORListPtrQORMathTransformation* const packages, double angleTol, double lengthTol,
                             QORTrd::SimilarityType type);
  // 0..63 from the fractional part of the absolute trace.
  static int GetPackage(const QORMathTransformation& t);
  // Deletes duplicate solutions (the earlier one stays) and sorts the rest.
  static void SortSolutions(QORListPtrQORTrdReport& solutions, double angleTol, double lengthTol);
  friend class QORTrdRepAccess;  // tests of the private steps
};

#endif
