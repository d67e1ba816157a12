// Root of the library's own object model (apart from the host's
// QORBaseUnknown): a virtual destructor, storage from the raw allocator, a
// memory estimate and a meta class. Interface meta classes record which
// interfaces can be made for the objects of a class.
#ifndef QORMathematics_QORZULVirtual_h
#define QORMathematics_QORZULVirtual_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORBaseUnknown.h"

class QORZULVirtualMetaClass;
class QORZULItfMetaClass;
class QORZULVirtualItf;
// How an interface chain treats its object when it dies.
enum QORZULItfDestrBehavior : int;

class QOR_API QORZULVirtual {
 public:
  QORZULVirtual() noexcept = default;
  QORZULVirtual(const QORZULVirtual&) noexcept {}
  QORZULVirtual& operator=(const QORZULVirtual&) noexcept { return *this; }

  // Every object of the library reports the root meta class.
  virtual const QORZULVirtualMetaClass* GetMetaClass() const;
  virtual ~QORZULVirtual();

  // Static plus dynamic bytes, both asked virtually.
  uint64_t GetEstimatedMemoryBytes() const { return GetStaticMemoryBytes() + GetDynamicMemoryBytes(); }

  // Storage from the raw allocator with the default provider.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  // The root meta class, made on first use.
  static QORZULVirtualMetaClass* QORZULVirtual_MetaClass();
  static QORZULVirtualMetaClass* StaticMetaClass() { return QORZULVirtual_MetaClass(); }

 protected:
  virtual uint64_t GetDynamicMemoryBytes() const;  // 0
  virtual uint64_t GetStaticMemoryBytes() const;   // 8, the root itself
};

class QOR_API QORZULVirtualMetaClass {
 public:
  explicit QORZULVirtualMetaClass(QORZULVirtualMetaClass* parent) noexcept
      : _ParentClassMetaClass(parent), _FirstItfMetaClass(nullptr) {}
  QORZULVirtualMetaClass(const QORZULVirtualMetaClass&) = delete;
  QORZULVirtualMetaClass& operator=(const QORZULVirtualMetaClass&) = delete;
  ~QORZULVirtualMetaClass();

  QORZULVirtualMetaClass* GetParentClassMetaClass() const { return _ParentClassMetaClass; }
  // Head of the class's interface meta classes, newest first.
  QORZULItfMetaClass* GetFirstItfMetaClass() const { return _FirstItfMetaClass; }

 protected:
  friend class QORZULItfMetaClass;
  void SetFirstItfMetaClass(QORZULItfMetaClass* first) { _FirstItfMetaClass = first; }

 private:
  QORZULVirtualMetaClass* _ParentClassMetaClass;
  QORZULItfMetaClass* _FirstItfMetaClass;
};

class QOR_API QORZULItfMetaClass {
 public:
  typedef QORZULVirtualItf* (*MakeRootItfFn)(QORZULVirtual& object, QORZULItfDestrBehavior behaviour);
  typedef QORZULVirtualItf* (*MakeLinkedItfFn)(QORZULVirtualItf& lastItf);

  // Inserts itself first in the class's list.
  QORZULItfMetaClass(const IID& iid, QORZULItfMetaClass* parent, QORZULVirtualMetaClass& interfacedClass,
                     MakeRootItfFn makeRoot, MakeLinkedItfFn makeLinked);
  QORZULItfMetaClass(const QORZULItfMetaClass&) = delete;
  // Copies the seven fields as they are.
  QORZULItfMetaClass& operator=(const QORZULItfMetaClass& o);
  // Clears every field; does not unlink itself.
  ~QORZULItfMetaClass();

  // A missing field stops the process.
  const IID& GetIID() const;
  QORZULVirtualMetaClass* GetInterfacedClassMetaClass() const;
  QORZULVirtualItf* MakeRootItf(QORZULVirtual& object, QORZULItfDestrBehavior behaviour) const;
  QORZULVirtualItf* MakeLinkedItf(QORZULVirtualItf& lastItf) const;

  QORZULItfMetaClass* GetParentItfMetaClass() const { return _pParentItfMetaClass; }
  QORZULItfMetaClass* GetNextItem() const { return _pNextItem; }
  QORZULItfMetaClass* GetPreviousItem() const { return _pPreviousItem; }
  void SetPreviousItem(QORZULItfMetaClass* p) { _pPreviousItem = p; }

  // True when the identifier is this interface's or an ancestor's: first by
  // address, then by value. False for a null meta class.
  unsigned char IsIIDOrParentItfIID(const IID& iid) const { return IsIIDOrParentItfIID(this, iid); }
  static unsigned char IsIIDOrParentItfIID(const QORZULItfMetaClass* meta, const IID& iid);

 private:
  const IID* _pIID;
  QORZULItfMetaClass* _pParentItfMetaClass;
  QORZULVirtualMetaClass* _pInterfacedClassMetaClass;
  MakeRootItfFn _pMakeRootItfFn;
  MakeLinkedItfFn _pMakeLinkedItfFn;
  QORZULItfMetaClass* _pPreviousItem;
  QORZULItfMetaClass* _pNextItem;
};

#endif
