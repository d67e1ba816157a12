// Host interface through which other libraries give the model scale of a 3D context.
// The library only declares it; the implementations are theirs.
#ifndef QORMathematics_QORIGetScale3D_h
#define QORMathematics_QORIGetScale3D_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORIGetScale3D;

class QOR_API QORIGetScale3D : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORIGetScale3D)

 public:
  // The operation of the implementing libraries; its arguments are theirs.
  virtual HRESULT Scale3DOperation(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORIGetScale3D)

// The process model scale in the form the interface gives it: scale is the
// session scale (1.0 when none is configured); returns S_OK.
QOR_API HRESULT QORSessionGetScale3D(double& scale);

#endif
