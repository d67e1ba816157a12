// Reference-counted placeholder objects that other libraries keep by key,
// with a callback told of every change. Developer aids: not locked.
#ifndef QORMathematics_QORZULDummyObject_h
#define QORMathematics_QORZULDummyObject_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULPooledNew.h"

class QOR_API QORZULDummyObject {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORZULDummyObject(void* key) : _Key(key) {}
  QORZULDummyObject(const QORZULDummyObject&) = delete;
  QORZULDummyObject& operator=(const QORZULDummyObject& o) {
    _Key = o._Key;
    return *this;
  }
  // Clears the key.
  ~QORZULDummyObject();

  void* _Key;
};

// Events: 1 created, 2 reference added, 3 reference released, 4 deleted.
typedef void (*QORZULDummyObjectCallBack)(int32_t event, QORZULDummyObject* object, void* key, int32_t count,
                                          void* user);

QOR_EXTERN_C void CreateZULDummyObject(void* key);
QOR_EXTERN_C void DeleteZULDummyObject(void* key);
QOR_EXTERN_C void AddRefZULDummyObject(void* key);
QOR_EXTERN_C void ReleaseZULDummyObject(void* key);
QOR_EXTERN_C void SetZULDummyObjectCallBack(QORZULDummyObjectCallBack callback, void* user);

namespace qor::debug {
// For the tests: the registry's positions (1-based) and hole count.
struct DummyRegistryView {
  int size;
  int holes;
};
QOR_API DummyRegistryView DummyRegistry();
// Key and count at a position (null and 0 for an empty one).
QOR_API void* DummyKeyAt(int position);
QOR_API int32_t DummyCountAt(int position);
}  // namespace qor::debug

#endif
