// Host interface through which other libraries give the domain of an object
// to the object-model core. The library only declares it.
#ifndef QORMathematics_QORDUFCoreIDomain_h
#define QORMathematics_QORDUFCoreIDomain_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORDUFCoreIDomain;

class QOR_API QORDUFCoreIDomain : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORDUFCoreIDomain)

 public:
  // The operation of the implementing libraries; its arguments are theirs.
  virtual HRESULT DomainOperation(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORDUFCoreIDomain)

#endif
