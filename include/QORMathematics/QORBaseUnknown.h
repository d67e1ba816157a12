// The host object model: interface identifiers, meta objects with their
// parent chain, the reference-counted root of host objects, and the module
// registration of interfaces.
#ifndef QORMathematics_QORBaseUnknown_h
#define QORMathematics_QORBaseUnknown_h

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"

// 16-byte identifier of an interface or class.
struct QORGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef QORGUID IID;

inline bool operator==(const QORGUID& a, const QORGUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const QORGUID& a, const QORGUID& b) { return !(a == b); }

// Meta object of a host class or interface: identifier first, name second.
class QOR_API QORMetaClass {
 public:
  QORMetaClass(const IID& id, const char* name, int kind, const QORMetaClass* parent,
               const char* typeLibrary, const char* framework, std::size_t size);
  QORMetaClass(const QORMetaClass&) = delete;
  QORMetaClass& operator=(const QORMetaClass&) = delete;

  const IID& GetClassId() const { return _Id; }
  const char* GetName() const { return _Name; }
  int GetKind() const { return _Kind; }
  const QORMetaClass* GetParent() const { return _Parent; }
  const char* GetTypeLibrary() const { return _TypeLibrary; }
  const char* GetFramework() const { return _Framework; }
  std::size_t GetSize() const { return _Size; }

  // 1 when this meta object or one of its ancestors has the name.
  int IsAKindOf(const char* name) const;

 private:
  IID _Id;
  const char* _Name;
  int _Kind;  // 1 class, 2 interface
  const QORMetaClass* _Parent;
  const char* _TypeLibrary;
  const char* _Framework;
  std::size_t _Size;
};

namespace kob::internal {

// The object model's guard. Recursive: building a meta object builds its
// parent's first.
class QOR_API om_guard {
 public:
  om_guard();
  ~om_guard();
  om_guard(const om_guard&) = delete;
  om_guard& operator=(const om_guard&) = delete;
};

// The meta object of a class, made once per name and kept for the process.
// The class identifier is derived from the name.
QOR_API QORMetaClass* fct_RetrieveMetaObject(const char* name, int kind, const QORMetaClass* parent,
                                             const char* typeLibrary, const char* framework,
                                             std::size_t size);

// The meta object of an interface with its identifier; the epilog files it
// under its framework.
QOR_API QORMetaClass* fct_InitMetaObjectItf(const IID& id, const QORMetaClass* parent, const char* name,
                                            const char* framework);
QOR_API void fct_InitMetaObjectItfEpilog(QORMetaClass* meta, const char* framework, const IID& id);

}  // namespace kob::internal

// Root of host objects: a reference count that starts at 1 and deletes the
// object through its virtual destructor at 0.
class QOR_API QORBaseUnknown {
 public:
  QORBaseUnknown() noexcept : _Ref(1) {}
  QORBaseUnknown(const QORBaseUnknown&) noexcept : _Ref(1) {}
  QORBaseUnknown& operator=(const QORBaseUnknown&) noexcept { return *this; }

  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual uint32_t AddRef();
  virtual uint32_t Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, uint32_t locale, void** info);
  virtual HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count, uint32_t locale,
                                int32_t* ids);
  virtual HRESULT Invoke(int32_t id, const IID& iid, uint32_t locale, uint16_t flags, void* params,
                         void* result, void* exception, unsigned int* argError);
  virtual HRESULT QueryInterface(const char* name, void** out);
  virtual ~QORBaseUnknown();
  virtual QORMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* name) const;
  virtual QORBaseUnknown* GetImpl(int kind = 0);
  virtual int IsNull() const;
  virtual int IsEqual(QORBaseUnknown* other) const;
  virtual HRESULT ChangeComponentState(int from, int to, void* data);

  static QORMetaClass* MetaObject();
  static const IID& ClassId();
  static const char* ClassName();

  // The count as it is; for diagnostics and tests.
  uint32_t GetRefCount() const { return _Ref.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> _Ref;
};

// The meta-object members of a class derived from QORBaseUnknown: its meta
// object (made on first use under the object model's guard), identifier and
// name. Defined by QOR_DEFINE_META_OBJECT.
#define QOR_DECLARE_META_OBJECT()                 \
 public:                                          \
  QORMetaClass* GetMetaObject() const override;   \
  const char* IsA() const override;               \
  int IsAKindOf(const char* name) const override; \
  static QORMetaClass* MetaObject();              \
  static const IID& ClassId();                    \
  static const char* ClassName();

// Holder of one host object reference.
class QOR_API QORBaseUnknown_var {
 public:
  QORBaseUnknown_var() noexcept : _Obj(nullptr) {}
  explicit QORBaseUnknown_var(QORBaseUnknown* o) noexcept : _Obj(o) {
    if (_Obj) _Obj->AddRef();
  }
  QORBaseUnknown_var(const QORBaseUnknown_var& o) noexcept : QORBaseUnknown_var(o._Obj) {}
  QORBaseUnknown_var& operator=(const QORBaseUnknown_var& o) noexcept;
  ~QORBaseUnknown_var() {
    if (_Obj) _Obj->Release();
  }
  QORBaseUnknown* operator->() const noexcept { return _Obj; }
  QORBaseUnknown* Get() const noexcept { return _Obj; }
  bool operator!() const noexcept { return _Obj == nullptr; }

  // The object's interface of that identifier (one reference, owned by the
  // caller), or null.
  static QORBaseUnknown* CastTo(QORBaseUnknown* object, const IID& iid);

 protected:
  QORBaseUnknown* _Obj;
};

// The process dictionary of interfaces: identifier -> meta object.
class QOR_API QORFillDictionary {
 public:
  static void Register(const IID& iid, QORMetaClass* meta);
  // The registered meta object, or null.
  static QORMetaClass* Find(const IID& iid);
};

// A library's registration table: entries between first and last that are
// not null are registration functions, run once when the module is made.
typedef void* (*QOROMRegisterFn)();
struct QOROMModuleInfo {
  const QOROMRegisterFn* first;
  const QOROMRegisterFn* last;
};

class QOR_API QOROMModule {
 public:
  explicit QOROMModule(const QOROMModuleInfo& info);
  QOROMModule(const QOROMModule&) = delete;
  QOROMModule& operator=(const QOROMModule&) = delete;
  // Number of registration functions run.
  int GetRegisteredCount() const { return _Count; }
  const QOROMModuleInfo& GetInfo() const { return _Info; }

 private:
  QOROMModuleInfo _Info;
  int _Count;
};

#endif
