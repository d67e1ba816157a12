// A caller's acceptance test of the candidate transformations a trihedron
// list search finds (expressed in the frame of the second list).
#ifndef QORMathematics_QORTrdChk_h
#define QORMathematics_QORTrdChk_h

#include "QORMathematics/QORBase.h"

class QORMathTransformation;

class QOR_API QORTrdChk {
 public:
  virtual ~QORTrdChk();
  // TRUE to accept the transformation.
  virtual unsigned char Accept(const QORMathTransformation& candidate) = 0;
};

#endif
