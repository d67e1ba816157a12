/*
 * Gives the root class its storage and its meta class, and ties interfaces to the classes they
 * serve. Constructing a QORZULItfMetaClass puts it on the list of its class; a search can then
 * walk that list, compare identifiers up the parent chain, and make an interface through one of
 * the two function pointers.
 */
#include "QORMathematics/QORZULVirtual.h"

#include <cstring>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULemory.h"

namespace {
constexpr const char* kItfMetaSource = R"(Mathematics\QORZULKernel.m\src\QORZULItfMetaClass)";
}

// ---- QORZULVirtual

const QORZULVirtualMetaClass* QORZULVirtual::GetMetaClass() const { return QORZULVirtual_MetaClass(); }
QORZULVirtual::~QORZULVirtual() = default;
uint64_t QORZULVirtual::GetDynamicMemoryBytes() const { return 0; }
uint64_t QORZULVirtual::GetStaticMemoryBytes() const { return 8; }

void* QORZULVirtual::operator new(std::size_t bytes) {
  // A size of 0 would give null: an object always gets storage.
  return QORZULemBook(bytes ? bytes : 1, 'x');
}

void QORZULVirtual::operator delete(void* p) noexcept { QORZULemClear(p, 'x'); }

QORZULVirtualMetaClass* QORZULVirtual::QORZULVirtual_MetaClass() {
  // The null parent marks the top of the hierarchy, where walks from class to parent class end.
  // Being a local static, it exists as soon as another file's load step asks for it.
  static QORZULVirtualMetaClass root(nullptr);
  return &root;
}

// ---- meta classes

QORZULVirtualMetaClass::~QORZULVirtualMetaClass() {
  _ParentClassMetaClass = nullptr;
  _FirstItfMetaClass = nullptr;
}

QORZULItfMetaClass::QORZULItfMetaClass(const IID& iid, QORZULItfMetaClass* parent,
                                       QORZULVirtualMetaClass& interfacedClass, MakeRootItfFn makeRoot,
                                       MakeLinkedItfFn makeLinked)
    : _pIID(&iid), _pParentItfMetaClass(parent), _pInterfacedClassMetaClass(&interfacedClass),
      _pMakeRootItfFn(makeRoot), _pMakeLinkedItfFn(makeLinked), _pPreviousItem(nullptr),
      _pNextItem(interfacedClass.GetFirstItfMetaClass()) {
  // New entries go to the head: registering A and then B gives the list B, A. The initializer
  // above has already read the old head into _pNextItem; reading it after this line would link the
  // entry to itself.
  interfacedClass.SetFirstItfMetaClass(this);
  if (_pNextItem) _pNextItem->SetPreviousItem(this);
}

QORZULItfMetaClass& QORZULItfMetaClass::operator=(const QORZULItfMetaClass& o) {
  _pIID = o._pIID;
  _pParentItfMetaClass = o._pParentItfMetaClass;
  _pInterfacedClassMetaClass = o._pInterfacedClassMetaClass;
  _pMakeRootItfFn = o._pMakeRootItfFn;
  _pMakeLinkedItfFn = o._pMakeLinkedItfFn;
  // The links are copied as values: the neighbours and the class's first item go on pointing at
  // the source, and this object is not put on the list.
  _pPreviousItem = o._pPreviousItem;
  _pNextItem = o._pNextItem;
  return *this;
}

// Clears its own fields without unlinking, so a meta class must outlive every walk of the list it
// is on.
QORZULItfMetaClass::~QORZULItfMetaClass() {
  _pIID = nullptr;
  _pParentItfMetaClass = nullptr;
  _pInterfacedClassMetaClass = nullptr;
  _pMakeRootItfFn = nullptr;
  _pMakeLinkedItfFn = nullptr;
  _pPreviousItem = nullptr;
  _pNextItem = nullptr;
}

const IID& QORZULItfMetaClass::GetIID() const {
  if (!_pIID) QORFatalErrorSimple("_pIID != NULL", kItfMetaSource, 65);
  return *_pIID;
}

QORZULVirtualMetaClass* QORZULItfMetaClass::GetInterfacedClassMetaClass() const {
  if (!_pInterfacedClassMetaClass) QORFatalErrorSimple("_pInterfacedClassMetaClass != NULL", kItfMetaSource, 76);
  return _pInterfacedClassMetaClass;
}

QORZULVirtualItf* QORZULItfMetaClass::MakeRootItf(QORZULVirtual& object, QORZULItfDestrBehavior behaviour) const {
  if (!_pMakeRootItfFn) QORFatalErrorSimple("_pMakeRootItfFn != NULL", kItfMetaSource, 82);
  return _pMakeRootItfFn(object, behaviour);
}

QORZULVirtualItf* QORZULItfMetaClass::MakeLinkedItf(QORZULVirtualItf& lastItf) const {
  if (!_pMakeLinkedItfFn) QORFatalErrorSimple("_pMakeLinkedItfFn != NULL", kItfMetaSource, 89);
  return _pMakeLinkedItfFn(lastItf);
}

// A null meta gives 0, so callers can pass the parent of an interface that has none. The
// interface's own identifier is tested as well as those of its parents.
unsigned char QORZULItfMetaClass::IsIIDOrParentItfIID(const QORZULItfMetaClass* meta, const IID& iid) {
  // The address pass lets the usual caller (the interface's own static
  // identifier) finish without reading identifiers.
  for (const QORZULItfMetaClass* m = meta; m; m = m->_pParentItfMetaClass)
    if (&m->GetIID() == &iid) return 1;
  // Equal identifiers may be stored at different addresses, so the bytes decide once no address
  // has matched.
  for (const QORZULItfMetaClass* m = meta; m; m = m->_pParentItfMetaClass)
    if (std::memcmp(&m->GetIID(), &iid, sizeof(IID)) == 0) return 1;
  return 0;
}
