/*
 * Keeps use counts for implementation objects and traces reference changes on host objects. A
 * QORZULUseCounted deletes itself when Release takes its count from 1 to 0; holders share such
 * objects, and the value holder clones a shared one before handing it out. QORAddRef, QORRelease
 * and QORModifyRef go by a trace mode read once: 0 records nothing, 1 also records callers, 2 lets
 * the records decide when the object's own count moves.
 */
#include "QORMathematics/QORZULUseCounted.h"

#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {

constexpr const char* kUseCountedSource = R"(Mathematics\QORZULKernel.m\src\QORZULUseCounted)";

qor::memory::PooledClass& UseCountedCells() {
  static qor::memory::PooledClass cells{"QORZULUseCounted", sizeof(QORZULUseCounted), 8, "TEMP", nullptr, 3};
  return cells;
}

}  // namespace

// ---- QORZULUseCounted

QORZULUseCounted::~QORZULUseCounted() {
  if (_UseCount != 0) QORFatalErrorSimple("FALSE", kUseCountedSource, 30);
}

void QORZULUseCounted::Release() {
  // The old value decides: from 1 the count falls to 0 and the object goes; from 0 it falls to -1,
  // which is a fatal error and not a second delete.
  int32_t before = _UseCount--;
  if (_UseCount < 0) QORFatalErrorSimple("FALSE", kUseCountedSource, 51);
  if (before == 1) delete this;
}

QORZULUseCounted* QORZULUseCounted::CloneImpl() const { return nullptr; }

void* QORZULUseCounted::operator new(std::size_t bytes) {
  // The pool serves this exact size; a larger derived object goes to the root's allocator.
  // operator delete repeats the same test, so the two must change together.
  if (bytes == sizeof(QORZULUseCounted)) return qor::memory::PooledNew(UseCountedCells(), bytes);
  return QORZULVirtual::operator new(bytes);
}

void QORZULUseCounted::operator delete(void* p, std::size_t bytes) noexcept {
  if (bytes == sizeof(QORZULUseCounted))
    qor::memory::PooledDelete(UseCountedCells(), p);
  else
    QORZULVirtual::operator delete(p);
}

// ---- holders

void QORZULReferenceClassImplHolder::SetImpl(QORZULUseCounted* impl) {
  if (impl == _Impl) return;
  // The new reference first: releasing the old one may destroy what holds impl.
  if (impl) impl->AddRef();
  QORZULUseCounted* old = _Impl;
  _Impl = impl;
  if (old) old->Release();
}

void QORZULValueClassImplHolder::UnshareIfNecessary() {
  // A count of 2 or more means another holder sees the object. With a count of 3, this holder
  // moves to the clone and the old object is left with 2.
  if (!_Impl || _Impl->GetCount() < 2) return;
  QORZULUseCounted* clone = _Impl->Clone();
  if (!clone) QORZULnull();
  if (clone != _Impl) SetImpl(clone);
}

QORZULUseCounted* QORZULValueClassImplHolder::GetImpl() {
  UnshareIfNecessary();
  return _Impl;
}

// ---- reference changes of host objects

namespace {

// The trace mode, read once; records of the settings' own key count the
// holders of an object in mode 2.
struct RefTrace {
  int mode = 0;
  void* Key() { return this; }
  RefTrace() {
    int m = qor::kernel::IntegerSwitch("ZULDebugRefForQORAddRef", 0);
    mode = (m == 1 || m == 2) ? m : 0;
    if (mode == 2) qor::kernel::Upward().findReference(nullptr, Key());
  }
};

RefTrace& Trace() {
  static RefTrace trace;
  return trace;
}

}  // namespace

extern "C" uint32_t QORAddRef(QORBaseUnknown* object, void* caller) {
  RefTrace& t = Trace();
  if (t.mode == 2) {
    // Looked up before the record below is made, or the object would always be known. The first
    // holder moves the object's own count; a second one finds the record and gets 0 back, with the
    // count unmoved.
    bool known = qor::kernel::Upward().findReference(object, t.Key());
    qor::kernel::Upward().createReference(object, t.Key());
    qor::kernel::Upward().createReference(object, caller);
    if (known || !object) return 0;
    return object->AddRef();
  }
  if (!object) return 0;
  uint32_t n = object->AddRef();
  if (t.mode == 1) qor::kernel::Upward().createReference(object, caller);
  return n;
}

extern "C" uint32_t QORRelease(QORBaseUnknown* object, void* caller) {
  RefTrace& t = Trace();
  if (t.mode == 2) {
    qor::kernel::Upward().deleteReference(object, t.Key());
    // Looked up after one record is gone: with two holders the first release still finds a record
    // and returns 0, which here does not mean that the object was destroyed. The second release
    // reaches the object.
    bool stillKnown = qor::kernel::Upward().findReference(object, t.Key());
    qor::kernel::Upward().deleteReference(object, caller);
    if (stillKnown || !object) return 0;
    return object->Release();
  }
  if (!object) return 0;
  // The record goes first, since Release may destroy the object.
  if (t.mode == 1) qor::kernel::Upward().deleteReference(object, caller);
  return object->Release();
}

extern "C" uint32_t QORModifyRef(QORBaseUnknown* object, void* newCaller, void* oldCaller) {
  RefTrace& t = Trace();
  if (t.mode == 2 || (t.mode == 1 && object)) {
    qor::kernel::Upward().deleteReference(object, oldCaller);
    qor::kernel::Upward().createReference(object, newCaller);
    if (t.mode == 2 && (!object || qor::kernel::Upward().findReference(object, t.Key()))) return 0;
  }
  if (!object) return 0;
  // The pair leaves the count as it was and serves to return its present value.
  object->AddRef();
  return object->Release();
}
