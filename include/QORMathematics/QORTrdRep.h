// A representative: what the isometry search compares, one face of a shape
// summarised so that two of them can be asked whether a transformation
// relates them and which could. The trihedron set is the library's own.
#ifndef QORMathematics_QORTrdRep_h
#define QORMathematics_QORTrdRep_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULVirtual.h"

class QORPrRep;
class QORTrdChk;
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
};

#endif
