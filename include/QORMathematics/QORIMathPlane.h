// Host interface through which other libraries give a plane as a math plane.
// The library only declares it; the implementations are theirs.
#ifndef QORMathematics_QORIMathPlane_h
#define QORMathematics_QORIMathPlane_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORIMathPlane;

class QOR_API QORIMathPlane : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORIMathPlane)

 public:
  // The operation of the implementing libraries; its arguments are theirs.
  virtual HRESULT PlaneOperation(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORIMathPlane)

#endif
