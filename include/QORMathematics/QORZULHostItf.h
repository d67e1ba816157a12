// Declaration of an interface of the host object model that other libraries
// implement: an identifier, a meta object made on first use, and a holder
// whose cast goes through the host's CastTo with the identifier.
#ifndef QORMathematics_QORZULHostItf_h
#define QORMathematics_QORZULHostItf_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORBaseUnknown.h"

// In the interface's class body.
#define QORZUL_DECLARE_HOST_ITF(Itf)                                  \
 public:                                                              \
  Itf() noexcept = default;                                           \
  Itf(const Itf& o) noexcept : QORBaseUnknown(o) {}                   \
  Itf& operator=(const Itf& o) noexcept {                             \
    QORBaseUnknown::operator=(o);                                     \
    return *this;                                                     \
  }                                                                   \
  ~Itf() override;                                                    \
  static const IID& ClassId();                                        \
  static QORMetaClass* MetaObject();                                  \
  static const char* ClassName();

// After the class: the holder Itf_var. It holds the object's interface of
// that identifier (one reference), or null.
#define QORZUL_DECLARE_HOST_ITF_VAR(Itf)                                       \
  class QOR_API Itf##_var : public QORBaseUnknown_var {                        \
   public:                                                                     \
    Itf##_var() noexcept = default;                                            \
    explicit Itf##_var(QORBaseUnknown* object) { _Obj = CastToItf(object); }   \
    Itf* operator->() const noexcept { return static_cast<Itf*>(_Obj); }       \
    Itf* Get() const noexcept { return static_cast<Itf*>(_Obj); }              \
                                                                               \
   private:                                                                    \
    static QORBaseUnknown* CastToItf(QORBaseUnknown* object) {                 \
      return QORBaseUnknown_var::CastTo(object, Itf::ClassId());               \
    }                                                                          \
  };

#endif
