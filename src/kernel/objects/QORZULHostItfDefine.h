// Definition side of QORZUL_DECLARE_HOST_ITF: the meta object is built once
// under the object model's guard (double-checked) and filed in the dictionary.
#ifndef QOR_kernel_objects_QORZULHostItfDefine_h
#define QOR_kernel_objects_QORZULHostItfDefine_h

#include <atomic>

#include "QORMathematics/QORZULHostItf.h"

// Use it once for each interface, in a single source file, since it defines ordinary functions.
// Itf must be a plain name, as it is pasted into the registration function's name, and Identifier
// must outlive all callers because ClassId returns a reference to it. The first load needs acquire
// to pair with the release store: a thread that sees the pointer also sees the finished object.
// The store comes after the epilog for the same reason. The second load, under the guard, keeps a
// thread that waited from building another object. ClassName and the registration function both go
// through MetaObject, so either may trigger the build.
#define QORZUL_DEFINE_HOST_ITF(Itf, Identifier)                                                         \
  Itf::~Itf() = default;                                                                               \
  const IID& Itf::ClassId() { return Identifier; }                                                     \
  QORMetaClass* Itf::MetaObject() {                                                                    \
    static std::atomic<QORMetaClass*> meta{nullptr};                                                   \
    QORMetaClass* m = meta.load(std::memory_order_acquire);                                            \
    if (m) return m;                                                                                   \
    kob::internal::om_guard guard;                                                                     \
    m = meta.load(std::memory_order_relaxed);                                                          \
    if (!m) {                                                                                          \
      m = kob::internal::fct_InitMetaObjectItf(Identifier, QORBaseUnknown::MetaObject(), #Itf, "Mathematics"); \
      kob::internal::fct_InitMetaObjectItfEpilog(m, "Mathematics", Identifier);                       \
      meta.store(m, std::memory_order_release);                                                        \
    }                                                                                                  \
    return m;                                                                                          \
  }                                                                                                    \
  const char* Itf::ClassName() { return MetaObject()->GetName(); }                                     \
  void* Itf##_Registration() {                                                                         \
    QORFillDictionary::Register(Identifier, Itf::MetaObject());                                        \
    return QORZULKernelModule();                                                                       \
  }

#endif
