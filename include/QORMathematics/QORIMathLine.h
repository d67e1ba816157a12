// Host interface through which other libraries give a line of the plane or space as a math line.
// The library only declares it; the implementations are theirs.
#ifndef QORMathematics_QORIMathLine_h
#define QORMathematics_QORIMathLine_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORIMathLine;

class QOR_API QORIMathLine : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORIMathLine)

 public:
  // The operation of the implementing libraries; its arguments are theirs.
  virtual HRESULT LineOperation(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORIMathLine)

#endif
