// Use-counted implementation objects behind handle classes, shared by
// reference (QORZULReferenceClassImplHolder) or copied on write
// (QORZULValueClassImplHolder). Not thread-safe: callers serialise.
#ifndef QORMathematics_QORZULUseCounted_h
#define QORMathematics_QORZULUseCounted_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORZULUseCounted : public QORZULVirtual {
 public:
  QORZULUseCounted() noexcept : _UseCount(0) {}
  // The copy keeps its source's count as it is.
  QORZULUseCounted(const QORZULUseCounted& o) noexcept : QORZULVirtual(o), _UseCount(o._UseCount) {}
  // Copies nothing: the target keeps its count.
  QORZULUseCounted& operator=(const QORZULUseCounted&) noexcept { return *this; }
  // A count other than 0 stops the process.
  ~QORZULUseCounted() override;

  void AddRef() { ++_UseCount; }
  // Destroys the object when the count was 1; below 0 stops the process.
  void Release();
  int32_t GetCount() const { return _UseCount; }
  QORZULUseCounted* Clone() const { return CloneImpl(); }

  // Objects of the base's size come from its pooled cell class; derived
  // classes of another size take raw storage (or declare their own).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

 private:
  // A copy whose count is 0; null in the base.
  virtual QORZULUseCounted* CloneImpl() const;
  int32_t _UseCount;
};

class QOR_API QORZULReferenceClassImplHolder {
 public:
  QORZULReferenceClassImplHolder() noexcept : _Impl(nullptr) {}
  explicit QORZULReferenceClassImplHolder(QORZULUseCounted* impl) : _Impl(impl) {
    if (_Impl) _Impl->AddRef();
  }
  QORZULReferenceClassImplHolder(const QORZULReferenceClassImplHolder& o) : QORZULReferenceClassImplHolder(o._Impl) {}
  QORZULReferenceClassImplHolder& operator=(const QORZULReferenceClassImplHolder& o) {
    SetImpl(o._Impl);
    return *this;
  }
  ~QORZULReferenceClassImplHolder() {
    if (_Impl) _Impl->Release();
    _Impl = nullptr;
  }
  void SetImpl(QORZULUseCounted* impl);
  bool operator==(const QORZULReferenceClassImplHolder& o) const { return _Impl == o._Impl; }
  const QORZULUseCounted* GetImpl() const { return _Impl; }
  QORZULUseCounted* GetImpl() { return _Impl; }

 protected:
  QORZULUseCounted* _Impl;
};

// The same holder, except that the non-const GetImpl copies on write.
class QOR_API QORZULValueClassImplHolder : protected QORZULReferenceClassImplHolder {
 public:
  using QORZULReferenceClassImplHolder::QORZULReferenceClassImplHolder;
  using QORZULReferenceClassImplHolder::SetImpl;
  bool operator==(const QORZULValueClassImplHolder& o) const { return _Impl == o._Impl; }
  const QORZULUseCounted* GetImpl() const { return _Impl; }
  // An implementation shared with another holder is cloned first (a null
  // clone raises the null-pointer error).
  QORZULUseCounted* GetImpl();

 private:
  void UnshareIfNecessary();
};

// Reference changes of host objects, optionally traced per holder (developer
// switch "ZULDebugRefForQORAddRef": 0 off, 1 record, 2 record and count).
class QORBaseUnknown;
QOR_EXTERN_C uint32_t QORAddRef(QORBaseUnknown* object, void* caller);
QOR_EXTERN_C uint32_t QORRelease(QORBaseUnknown* object, void* caller);
QOR_EXTERN_C uint32_t QORModifyRef(QORBaseUnknown* object, void* newCaller, void* oldCaller);

#endif
