// Host interface through which other libraries give the content of an
// object to the object-model core. The library only declares it.
#ifndef QORMathematics_QORDUFCoreIContent_h
#define QORMathematics_QORDUFCoreIContent_h

#include "QORMathematics/QORZULHostItf.h"

QOR_API extern const IID IID_QORDUFCoreIContent;

class QOR_API QORDUFCoreIContent : public QORBaseUnknown {
  QORZUL_DECLARE_HOST_ITF(QORDUFCoreIContent)

 public:
  // The six operations of the implementing libraries; their arguments are
  // theirs.
  virtual HRESULT ContentOperation1(void* arguments) = 0;
  virtual HRESULT ContentOperation2(void* arguments) = 0;
  virtual HRESULT ContentOperation3(void* arguments) = 0;
  virtual HRESULT ContentOperation4(void* arguments) = 0;
  virtual HRESULT ContentOperation5(void* arguments) = 0;
  virtual HRESULT ContentOperation6(void* arguments) = 0;
};
QORZUL_DECLARE_HOST_ITF_VAR(QORDUFCoreIContent)

#endif
