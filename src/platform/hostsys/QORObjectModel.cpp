// Host object model: meta objects kept for the process, the guard, the
// interface dictionary and module registration.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "QORMathematics/QORBaseUnknown.h"

namespace {

// The guard and the registry are never destroyed: objects of other
// libraries may ask for their meta objects while the process unloads.
std::recursive_mutex& Guard() {
  // Recursive because MetaObject() holds an om_guard while fct_RetrieveMetaObject locks the mutex
  // again; a plain mutex would deadlock there.
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// The two name maps own their meta objects, while dictionary only points at objects, so erasing
// from classes or interfaces could leave it dangling. std::map keeps its nodes in place, which
// keeps the key text used as a meta object's name valid.
struct Registry {
  std::map<std::string, std::unique_ptr<QORMetaClass>> classes;
  std::map<std::string, std::unique_ptr<QORMetaClass>> interfaces;  // by name
  std::map<std::string, QORMetaClass*> dictionary;                  // by identifier bytes
};

Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

// A class identifier derived from its name, so that it repeats from run to run.
IID IdFromName(const char* name) {
  // Two 64-bit hashes run over the same bytes from different start values. h1 fills Data1 to Data3
  // from its high bits down, h2 fills Data4 from its lowest byte up. Changing a constant would
  // change the class identifiers.
  uint64_t h1 = 14695981039346656037ull, h2 = 0x9E3779B97F4A7C15ull;
  for (const char* p = name; *p; ++p) {
    h1 = (h1 ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    h2 = (h2 ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull + 0x7F4A7C15ull;
  }
  IID id{};
  id.Data1 = static_cast<uint32_t>(h1 >> 32);
  id.Data2 = static_cast<uint16_t>(h1 >> 16);
  id.Data3 = static_cast<uint16_t>(h1);
  for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<uint8_t>(h2 >> (8 * i));
  return id;
}

// The explicit length keeps zero bytes inside the identifier as part of the key.
std::string Key(const IID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

}  // namespace

QORMetaClass::QORMetaClass(const IID& id, const char* name, int kind, const QORMetaClass* parent,
                           const char* typeLibrary, const char* framework, std::size_t size)
    : _Id(id), _Name(name), _Kind(kind), _Parent(parent), _TypeLibrary(typeLibrary),
      _Framework(framework), _Size(size) {}

int QORMetaClass::IsAKindOf(const char* name) const {
  if (!name) return 0;
  // Starts at the class itself, so a class is a kind of its own name. Names are compared by text,
  // not by pointer.
  for (const QORMetaClass* m = this; m; m = m->_Parent)
    if (m->_Name && std::strcmp(m->_Name, name) == 0) return 1;
  return 0;
}

namespace kob::internal {

om_guard::om_guard() { Guard().lock(); }
om_guard::~om_guard() { Guard().unlock(); }

QORMetaClass* fct_RetrieveMetaObject(const char* name, int kind, const QORMetaClass* parent,
                                     const char* typeLibrary, const char* framework, std::size_t size) {
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // The meta object keeps the registry's copy of the name.
  auto it = TheRegistry().classes.try_emplace(name).first;
  // The first call for a name creates the object; later ones return it and ignore their other
  // arguments.
  if (!it->second)
    it->second = std::make_unique<QORMetaClass>(IdFromName(name), it->first.c_str(), kind, parent,
                                                typeLibrary, framework, size);
  return it->second.get();
}

QORMetaClass* fct_InitMetaObjectItf(const IID& id, const QORMetaClass* parent, const char* name,
                                    const char* framework) {
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto it = TheRegistry().interfaces.try_emplace(name).first;
  // Interfaces have their own map, so a class and an interface may bear the same name. They keep
  // the identifier passed in instead of one derived from the name.
  if (!it->second)
    it->second = std::make_unique<QORMetaClass>(id, it->first.c_str(), 2, parent, "QORNull", framework, 0);
  return it->second.get();
}

void fct_InitMetaObjectItfEpilog(QORMetaClass* meta, const char* framework, const IID& id) {
  (void)framework;
  if (meta) QORFillDictionary::Register(id, meta);
}

}  // namespace kob::internal

void QORFillDictionary::Register(const IID& iid, QORMetaClass* meta) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // A second registration of the same identifier replaces the first.
  TheRegistry().dictionary[Key(iid)] = meta;
}

QORMetaClass* QORFillDictionary::Find(const IID& iid) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto& d = TheRegistry().dictionary;
  auto it = d.find(Key(iid));
  return it == d.end() ? nullptr : it->second;
}

QOROMModule::QOROMModule(const QOROMModuleInfo& info) : _Info(info), _Count(0) {
  if (!info.first || !info.last) return;
  // last is the final entry itself, not one past it: with first == last one slot is looked at.
  // Null slots are skipped and not counted.
  for (const QOROMRegisterFn* p = info.first; p <= info.last; ++p)
    if (*p) {
      (*p)();
      ++_Count;
    }
}

// ---- QORBaseUnknown

HRESULT QORBaseUnknown::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Only the identifier of QORBaseUnknown itself is answered here. Success adds a reference that
  // the caller must release.
  if (iid == ClassId()) {
    AddRef();
    *out = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

// Relaxed order is enough, since the caller already holds a reference that keeps the object alive.
uint32_t QORBaseUnknown::AddRef() { return _Ref.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t QORBaseUnknown::Release() {
  // acq_rel makes other threads' earlier use of the object visible to the thread that drops the
  // last reference, before it deletes. No member may be touched after that delete.
  uint32_t before = _Ref.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 1) {
    delete this;
    return 0;
  }
  return before - 1;
}

HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count) *count = 0;
  return S_OK;
}
HRESULT QORBaseUnknown::GetTypeInfo(unsigned int, uint32_t, void** info) {
  if (info) *info = nullptr;
  return E_FAIL;
}
HRESULT QORBaseUnknown::GetIDsOfNames(const IID&, char**, unsigned int, uint32_t, int32_t*) { return E_FAIL; }
HRESULT QORBaseUnknown::Invoke(int32_t, const IID&, uint32_t, uint16_t, void*, void*, void*, unsigned int*) {
  return E_FAIL;
}

HRESULT QORBaseUnknown::QueryInterface(const char* name, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (name && IsAKindOf(name)) {
    AddRef();
    *out = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

QORBaseUnknown::~QORBaseUnknown() = default;

QORMetaClass* QORBaseUnknown::GetMetaObject() const { return MetaObject(); }
const char* QORBaseUnknown::IsA() const { return GetMetaObject()->GetName(); }
int QORBaseUnknown::IsAKindOf(const char* name) const { return GetMetaObject()->IsAKindOf(name); }
QORBaseUnknown* QORBaseUnknown::GetImpl(int) { return this; }
int QORBaseUnknown::IsNull() const { return 0; }
int QORBaseUnknown::IsEqual(QORBaseUnknown* other) const { return other == this ? 1 : 0; }
HRESULT QORBaseUnknown::ChangeComponentState(int, int, void*) { return S_OK; }

QORMetaClass* QORBaseUnknown::MetaObject() {
  static QORMetaClass* meta = [] {
    kob::internal::om_guard g;
    return kob::internal::fct_RetrieveMetaObject("QORBaseUnknown", 1, nullptr, "QORNull", "System",
                                                 sizeof(QORBaseUnknown));
  }();
  return meta;
}
const IID& QORBaseUnknown::ClassId() { return MetaObject()->GetClassId(); }
const char* QORBaseUnknown::ClassName() { return MetaObject()->GetName(); }

QORBaseUnknown_var& QORBaseUnknown_var::operator=(const QORBaseUnknown_var& o) noexcept {
  // The new object gains its reference before the old one loses its own: releasing first could
  // destroy an object that alone keeps the new one alive. Equal pointers need no change of count.
  if (o._Obj != _Obj) {
    if (o._Obj) o._Obj->AddRef();
    if (_Obj) _Obj->Release();
    _Obj = o._Obj;
  }
  return *this;
}

QORBaseUnknown* QORBaseUnknown_var::CastTo(QORBaseUnknown* object, const IID& iid) {
  if (!object) return nullptr;
  void* out = nullptr;
  // The base QueryInterface adds a reference on success, and it passes to the caller with the
  // pointer. The cast from void* below is right only if a QORBaseUnknown pointer was stored.
  if (object->QueryInterface(iid, &out) != S_OK) return nullptr;
  return static_cast<QORBaseUnknown*>(out);
}
