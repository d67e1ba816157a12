// Growable array of pointer-sized unsigned integers, sorted as unsigned.
#ifndef QORMathematics_QORMathSetOfQORULONGPTRs_h
#define QORMathematics_QORMathSetOfQORULONGPTRs_h

#include "QORMathematics/QORMathValueSet.h"

class QOR_API QORMathSetOfQORULONGPTRs : public QORMathValueSet<QORULONGPTR> {
 public:
  using QORMathValueSet<QORULONGPTR>::QORMathValueSet;
};

#endif
