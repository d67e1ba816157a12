// Host interface through which other libraries give a point as a math point.
// The library only declares it; the implementations are theirs.
#ifndef QORMathematics_QORIMathPoint_h
#define QORMathematics_QORIMathPoint_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORIMathPoint;

class QOR_API QORIMathPoint : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORIMathPoint)

 public:
  // The operation of the implementing libraries; its arguments are theirs.
  virtual HRESULT PointOperation(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORIMathPoint)

#endif
