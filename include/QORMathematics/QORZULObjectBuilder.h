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

  QOR_DECLARE_META_OBJECT()
  static QORBaseUnknown* CreateItself();

 protected:
  QORZULObjectBuilder() = default;
};

// Presence marker of this library for other components: returns 1.
QOR_EXTERN_C int QORSDK_QORMathematics_IsPresent(void);

#endif
