// The object builder: one host object registered as an implementation class
// of the host object model.
#ifndef QORMathematics_QORZULObjectBuilder_h
#define QORMathematics_QORZULObjectBuilder_h

#include "QORMathematics/QORBaseUnknown.h"

class QOR_API QORZULObjectBuilder : public QORBaseUnknown {
 public:
  ~QORZULObjectBuilder() override;
  // Made on first use, destroyed at unload.
  static QORZULObjectBuilder& GetSingleton();

  QORMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* name) const override;
  static QORMetaClass* MetaObject();
  static const IID& ClassId();
  static const char* ClassName();
  static QORBaseUnknown* CreateItself();

 protected:
  QORZULObjectBuilder() = default;
};

// Presence marker of this library for other components: returns 1.
QOR_EXTERN_C int QORSDK_QORMathematics_IsPresent(void);

#endif
