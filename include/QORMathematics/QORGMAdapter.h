// Base of the adapters other libraries implement over the host object model.
#ifndef QORMathematics_QORGMAdapter_h
#define QORMathematics_QORGMAdapter_h

#include "QORMathematics/QORBaseUnknown.h"

class QORUnicodeString;

class QOR_API QORGMAdapter : public QORBaseUnknown {
 public:
  QORGMAdapter() = default;
  QORGMAdapter(const QORGMAdapter&) = default;
  QORGMAdapter(QORGMAdapter&&) = default;
  QORGMAdapter& operator=(const QORGMAdapter&) = default;
  QORGMAdapter& operator=(QORGMAdapter&&) = default;
  ~QORGMAdapter() override;

  // The provided body answers S_FALSE and leaves the name as it is.
  virtual HRESULT GetShortName(QORUnicodeString& name) const = 0;
  virtual HRESULT GetLongName(QORUnicodeString& name) const = 0;
  virtual HRESULT GetAdaptedObject(QORBaseUnknown** object) const = 0;
  virtual HRESULT GetAdapterType(int& type) const = 0;
  virtual HRESULT Refresh() = 0;
};

#endif
