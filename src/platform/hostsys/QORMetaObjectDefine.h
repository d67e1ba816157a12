// Definition side of QOR_DECLARE_META_OBJECT: the class's meta object under
// its own name, derived from the parent's.
#ifndef QOR_platform_hostsys_QORMetaObjectDefine_h
#define QOR_platform_hostsys_QORMetaObjectDefine_h

#include "QORMathematics/QORBaseUnknown.h"

// The static is filled once, on the first call, and later calls return the same pointer.
// ParentMetaObject is evaluated during that first call, while the guard is held, and
// fct_RetrieveMetaObject locks the guard again, so it has to be recursive. #Class turns the class
// name into the text the registry files it under, so two classes passed with the same spelling
// would share one meta object. IsA, IsAKindOf and ClassId all answer from that object.
#define QOR_DEFINE_META_OBJECT(Class, ParentMetaObject, Framework)                                      \
  QORMetaClass* Class::MetaObject() {                                                                   \
    static QORMetaClass* meta = [] {                                                                    \
      kob::internal::om_guard g;                                                                        \
      return kob::internal::fct_RetrieveMetaObject(#Class, 1, ParentMetaObject, "QORNull", Framework,   \
                                                   sizeof(Class));                                      \
    }();                                                                                                \
    return meta;                                                                                        \
  }                                                                                                     \
  QORMetaClass* Class::GetMetaObject() const { return MetaObject(); }                                   \
  const char* Class::IsA() const { return ClassName(); }                                                \
  int Class::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); }                \
  const IID& Class::ClassId() { return MetaObject()->GetClassId(); }                                    \
  const char* Class::ClassName() { return MetaObject()->GetName(); }

#endif
