/*
 * Attaches interfaces to objects from outside: a process-wide hash table leads from an object to
 * its first interface, and further ones hang on that as a doubly linked chain. A linked interface
 * holds a reference on the one before it, so a chain normally comes apart from the tail. A query
 * looks for a live interface first and builds one from the class's meta classes when none fits.
 * BuildGenericInterfaceMetaClasses must run before the two generic interfaces can be found.
 */
#include "QORMathematics/QORZULVirtualItf.h"

#include <cstring>
#include <new>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORSysSimpleHashTable.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "kernel/objects/QORZULItfRegistration.h"

const IID IID_QORIZULVirtual = {0x6A93AF38, 0x19B2, 0x42FE, {0x9B, 0xE5, 0x5D, 0xF3, 0x4C, 0xD7, 0xDF, 0x16}};
const IID IID_QORIPGMVirtual = {0xA36E0145, 0x3623, 0x4141, {0xB7, 0x41, 0x5A, 0x54, 0x19, 0xE6, 0xE7, 0x86}};

QORSysSimpleHashTable* QORZULItfInternalData::_pItfHTab = nullptr;
// The object being looked up while a table search or removal runs; it tells the hash and compare
// functions which argument is an object and not a stored interface.
const void* QORZULItfInternalData::_pHObjCriteria = nullptr;

namespace {

constexpr const char* kSource = R"(Mathematics\QORZULKernel.m\src\QORZULItfInternalData)";
const IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool SameIID(const IID& a, const IID& b) { return &a == &b || std::memcmp(&a, &b, sizeof(IID)) == 0; }

// Under the memory checker the table keeps its entries hidden (bit 63
// flipped), so that it does not keep the interfaces reachable.
constexpr uintptr_t kHideBit = uintptr_t{1} << 63;
// Flipping the same bit twice gives the address back, so FromStored applies the same operation:
// 0x1000 is kept as 0x8000000000001000 and read as 0x1000 again. Whatever enters the table has to
// pass through here.
void* Stored(QORZULVirtualItf* itf) {
  auto v = reinterpret_cast<uintptr_t>(itf);
  return reinterpret_cast<void*>(QORZULManageMemory::NoReplayPurify() ? v : v ^ kHideBit);
}
QORZULVirtualItf* FromStored(void* e) {
  auto v = reinterpret_cast<uintptr_t>(e);
  return reinterpret_cast<QORZULVirtualItf*>(QORZULManageMemory::NoReplayPurify() ? v : v ^ kHideBit);
}

// Restores the object looked up when the lookup ends, also on a throw.
class CriteriaScope {
 public:
  // The old value is saved before the body overwrites the slot, so a lookup nested in another one
  // gives the outer lookup its object back.
  CriteriaScope(const void*& slot, const void* object) : _Slot(slot), _Saved(slot) { slot = object; }
  ~CriteriaScope() { _Slot = _Saved; }

 private:
  const void*& _Slot;
  const void* _Saved;
};

}  // namespace

// The table holds interfaces but is searched with an object: an argument
// equal to the object being looked up is that object, any other one is a
// stored interface whose object is read through its internal data.
struct QORZULItfTable {
  static const void* HObjOrCriteria(void* arg) {
    // This test has to come first, because an object must not be read as an interface. Searching
    // for object O hashes O itself; an interface stored for O is hashed by its handled object,
    // again O, so both land on the same entry.
    if (arg == QORZULItfInternalData::_pHObjCriteria) return arg;
    return FromStored(arg)->GetInternalData().GetHandledObject();
  }
  static uint32_t Hash(void* arg) {
    if (!arg) {
      QORSysCheckFailureSimple("ipObj1 != NULL", kSource, 326);
      return 0;
    }
    return QORSimpleHashIt(HObjOrCriteria(arg));
  }
  static int Equal(void* a, void* b) {
    if (!a || !b) {
      QORSysCheckFailureSimple("ipObj1 != NULL && ipObj2 != NULL", kSource, 337);
      return a == b;
    }
    return HObjOrCriteria(a) == HObjOrCriteria(b) ? 1 : 0;
  }
  static QORSysSimpleHashTable& Table() {
    QORSysSimpleHashTable*& t = QORZULItfInternalData::_pItfHTab;
    // Made when first needed. The non-throwing new gives null when storage runs out, which the
    // next line turns into a fatal error.
    if (!t) t = new (std::nothrow) QORSysSimpleHashTable(10, &Hash, &Equal);
    if (!t) QORFatalErrorSimple("_pItfHTab != NULL", kSource, 87);
    return *t;
  }
  // The table's entry for the object, as an interface, or null.
  static QORZULVirtualItf* Locate(const QORZULVirtual* object) {
    if (!QORZULItfInternalData::_pItfHTab) return nullptr;
    // Without the criterion the hash function would take the object for a stored interface and
    // read internal data that is not there.
    CriteriaScope scope(QORZULItfInternalData::_pHObjCriteria, object);
    void* e = QORZULItfInternalData::_pItfHTab->Locate(const_cast<QORZULVirtual*>(object));
    return e ? FromStored(e) : nullptr;
  }
};

// ---- QORZULVirtualItf, QORZULItfInternalData

QORZULVirtualItf::~QORZULVirtualItf() = default;

QORZULItfInternalData::~QORZULItfInternalData() {
  _pHObj = nullptr;
  _pHObjMetaClass = nullptr;
  _DeleteHObjAtEnd = 0;
  _pPreviousItf = nullptr;
  _pNextItf = nullptr;
}

// Usable between Initialize and Remove; Remove clears the pointer. The hash function comes through
// here too, so an interface must leave the table while its object is still set.
QORZULVirtual* QORZULItfInternalData::GetHandledObject() const {
  if (!_pHObj) QORZULnull();
  return _pHObj;
}

const QORZULVirtualMetaClass* QORZULItfInternalData::GetHandledObjectMetaClass() const {
  if (!_pHObjMetaClass) QORZULnull();
  return _pHObjMetaClass;
}

void QORZULItfInternalData::SetNextItf(QORZULVirtualItf* p) {
  // A link that already has a successor is reported, yet the new one is stored all the same.
  // Passing null to cut the chain is not reported.
  if (p && _pNextItf) QORSysCheckFailureSimple("ipNextItf == NULL || _pNextItf == NULL", kSource, 282);
  _pNextItf = p;
}

int QORZULItfInternalData::GetTableSize() { return _pItfHTab ? _pItfHTab->Size() : 0; }
// The word is the raw entry, so it may have its top bit flipped; it is not a usable interface
// pointer as it stands.
void* QORZULItfInternalData::GetTableWord(int index) { return _pItfHTab ? _pItfHTab->Get(index) : nullptr; }

void QORZULItfInternalData::Initialize(QORZULVirtualItf* itf, QORZULVirtual& object,
                                       QORZULItfDestrBehavior behaviour) {
  // Set before the insertion below, because the table hashes the interface by its handled object.
  _pHObj = &object;
  _pHObjMetaClass = object.GetMetaClass();
  // With behaviour 1 the interfaces own the object: the last one to go hands it over for deletion.
  _DeleteHObjAtEnd = behaviour == 1 ? 1 : 0;
  _pPreviousItf = _pNextItf = nullptr;
  QORSysSimpleHashTable& table = QORZULItfTable::Table();
  // Insert fails when an entry for the same object is present, so success means that this
  // interface is the root of a new chain.
  if (table.Insert(Stored(itf))) return;
  // The object has a first interface already: this one goes at the tail.
  QORZULVirtualItf* last = GetFirstItf(&object);
  // GetFirstItf dropped a stale entry (a dead object's chain at this
  // address): the new interface is the root after all.
  if (!last && table.Insert(Stored(itf))) return;
  if (!last) QORFatalErrorSimple("pLastItf != NULL", kSource, 100);
  while (QORZULVirtualItf* n = last->GetInternalData()._pNextItf) last = n;
  // The linked form overwrites the fields set above and clears the delete flag: whether the object
  // dies with its interfaces stays as the root has it.
  Initialize(itf, *last);
}

void QORZULItfInternalData::Initialize(QORZULVirtualItf* itf, QORZULVirtualItf& previous) {
  QORZULItfInternalData& p = previous.GetInternalData();
  _pHObj = p.GetHandledObject();
  _pHObjMetaClass = p.GetHandledObjectMetaClass();
  _DeleteHObjAtEnd = 0;
  _pPreviousItf = &previous;
  _pNextItf = nullptr;
  p.SetNextItf(itf);
  // Keeps the earlier link alive as long as this one. With root A and link B, A stands at 2; when
  // the client releases A it stays at 1, and the end of B then releases it for good.
  previous.AddRef();
}

// Returns the root of the object's chain without adding a reference, or null. It may also change
// the table, since a stale entry is removed on the way.
QORZULVirtualItf* QORZULItfInternalData::GetFirstItf(const QORZULVirtual* object) {
  QORZULVirtualItf* first = QORZULItfTable::Locate(object);
  if (!first) return nullptr;
  if (first->GetInternalData().GetHandledObjectMetaClass() != object->GetMetaClass()) {
    // The address now holds another kind of object: the entry is stale.
    CriteriaScope scope(_pHObjCriteria, object);
    // Removal hashes its argument as a search does, so it needs the criterion set again; the one
    // in Locate has ended by now.
    _pItfHTab->Remove(const_cast<QORZULVirtual*>(object));
    return nullptr;
  }
  return first;
}

// Searches from the object's class towards the root. Within one class an exact identifier wins
// over an interface that merely has it among its parents, but a derived interface on a nearer
// class wins over an exact one on a parent class.
const QORZULItfMetaClass* QORZULItfInternalData::GetItfMetaClass(const QORZULVirtualMetaClass* cls, const IID& iid) {
  for (; cls; cls = cls->GetParentClassMetaClass()) {
    for (const QORZULItfMetaClass* m = cls->GetFirstItfMetaClass(); m; m = m->GetNextItem())
      if (SameIID(m->GetIID(), iid)) return m;
    // Starts at the parent, as the interface's own identifier was tested in the loop above.
    for (const QORZULItfMetaClass* m = cls->GetFirstItfMetaClass(); m; m = m->GetNextItem())
      if (QORZULItfMetaClass::IsIIDOrParentItfIID(m->GetParentItfMetaClass(), iid)) return m;
  }
  return nullptr;
}

namespace {
// The interfaces before itf (nearest first), then those after it; the first
// one the test accepts.
template <class Test>
QORZULVirtualItf* SearchChain(QORZULVirtualItf* itf, Test test) {
  // The starting interface itself is not tested; OwnerQueryInterface has dealt with it before.
  for (QORZULVirtualItf* p = itf->GetInternalData().GetPreviousItf(); p; p = p->GetInternalData().GetPreviousItf())
    if (test(p)) return p;
  for (QORZULVirtualItf* p = itf->GetInternalData().GetNextItf(); p; p = p->GetInternalData().GetNextItf())
    if (test(p)) return p;
  return nullptr;
}
}  // namespace

HRESULT QORZULItfInternalData::OwnerQueryInterface(QORZULVirtualItf* itf, const IID& iid, QORZULVirtualItf** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (itf->GetItfMetaClass()->IsIIDOrParentItfIID(iid)) {
    *out = itf;
    // The reference handed to the caller, who must release it; the other hits below do the same.
    itf->AddRef();
    return S_OK;
  }
  // After Remove there is no object and no chain left to search, so the interface answers for its
  // own identifiers alone.
  if (!_pHObj) return E_NOINTERFACE;
  // COM identity: asking for IUnknown from any interface of an object must give the same pointer,
  // so the answer is the root of the chain and not the interface asked.
  if (SameIID(iid, kIID_IUnknown)) {
    QORZULVirtualItf* first = itf;
    while (first && first->GetInternalData()._pPreviousItf) first = first->GetInternalData()._pPreviousItf;
    if (!first) QORFatalErrorSimple("pFirstItf != NULL", kSource, 225);
    *out = first;
    first->AddRef();
    return S_OK;
  }
  // The whole chain is searched for the exact identifier before a derived interface is accepted,
  // so a distant exact match wins over a near derived one.
  QORZULVirtualItf* hit = SearchChain(itf, [&](QORZULVirtualItf* p) { return SameIID(p->GetItfMetaClass()->GetIID(), iid); });
  if (!hit)
    hit = SearchChain(itf, [&](QORZULVirtualItf* p) {
      return QORZULItfMetaClass::IsIIDOrParentItfIID(p->GetItfMetaClass()->GetParentItfMetaClass(), iid) != 0;
    });
  if (hit) {
    *out = hit;
    hit->AddRef();
    return S_OK;
  }
  // Nothing alive fits, so a new interface is made and hung at the tail; SetNextItf expects the
  // link it extends to have no successor.
  QORZULVirtualItf* last = itf;
  while (QORZULVirtualItf* n = last->GetInternalData()._pNextItf) last = n;
  const QORZULItfMetaClass* meta = GetItfMetaClass(_pHObj->GetMetaClass(), iid);
  if (!meta) return E_NOINTERFACE;
  *out = meta->MakeLinkedItf(*last);
  // No AddRef here: a generic implementation starts with a count of 1, which is the caller's. Null
  // means that no interface was made, for instance for want of storage.
  return *out ? S_OK : E_FAIL;
}

// Takes the interface out of its chain and the table. The object is returned and not deleted here,
// so that the caller deletes it once the links are gone; null means that it lives on.
void QORZULItfInternalData::Remove(QORZULVirtualItf* itf, QORZULVirtual*& objectToDelete) {
  objectToDelete = nullptr;
  if (_pPreviousItf) {
    QORZULItfInternalData& prev = _pPreviousItf->GetInternalData();
    if (_DeleteHObjAtEnd) {
      QORSysCheckFailureSimple("! _DeleteHObjAtEnd", kSource, 154);
      prev.SetDeleteHObjAtEnd(1);
      _DeleteHObjAtEnd = 0;
    }
    if (_pNextItf) {
      QORSysCheckFailureSimple("_pNextItf == NULL", kSource, 160);
      // No Release on this path: the reference held on the previous interface passes to the next
      // one, whose own Remove gives it back.
      prev.SetNextItf(_pNextItf);
      _pNextItf->GetInternalData().SetPreviousItf(_pPreviousItf);
    } else {
      // Unlinked before the Release, which may destroy the previous interface; its own Remove must
      // not find this one as a successor. In a chain A, B, C the end of C can thus release B, and
      // that of B release A.
      prev.SetNextItf(nullptr);
      _pPreviousItf->Release();
    }
  } else if (_pHObj) {
    // Only this interface's own entry goes: after a stale removal the
    // address may be another object's.
    if (QORZULItfTable::Locate(_pHObj) == itf) {
      CriteriaScope scope(_pHObjCriteria, _pHObj);
      _pItfHTab->Remove(_pHObj);
    }
    // The root goes before its followers: the next interface becomes the root and takes over the
    // table entry. The old entry had to be removed first, or the insertion would find the object
    // present.
    if (_pNextItf) {
      QORZULItfInternalData& next = _pNextItf->GetInternalData();
      next.SetPreviousItf(nullptr);
      QORZULItfTable::Table().Insert(Stored(_pNextItf));
      // The duty to delete the object moves along, so that it falls to the last interface of the
      // chain.
      if (_DeleteHObjAtEnd) {
        next.SetDeleteHObjAtEnd(1);
        _DeleteHObjAtEnd = 0;
      }
    }
  }
  // Still set only when no neighbour has taken the duty over, that is, when this was the last
  // interface.
  if (_DeleteHObjAtEnd) objectToDelete = _pHObj;
  _pHObj = nullptr;
  _pPreviousItf = nullptr;
  _pNextItf = nullptr;
}

// ---- QORZULItfProtectedServices

QORZULVirtual* QORZULItfProtectedServices::GetHandledObject(QORZULVirtualItf* itf) {
  return itf ? itf->GetInternalData().GetHandledObject() : nullptr;
}

// Gives an interface of the object with a reference for the caller, or null. The behaviour counts
// only when the first interface is made; with a chain present it is ignored.
QORZULVirtualItf* QORZULItfProtectedServices::QueryInterface(QORZULVirtual* object, const IID& iid,
                                                             QORZULItfDestrBehavior behaviour) {
  if (!object) return nullptr;
  QORZULVirtualItf* first = QORZULItfInternalData::GetFirstItf(object);
  if (!first) {
    const QORZULItfMetaClass* meta = QORZULItfInternalData::GetItfMetaClass(object->GetMetaClass(), iid);
    return meta ? meta->MakeRootItf(*object, behaviour) : nullptr;
  }
  QORZULVirtualItf* out = nullptr;
  first->QueryInterface(iid, &out);
  return out;
}

// ---- the two generic implementations

namespace {
// Storage from the root's operator new; null when there is none. A throwing
// constructor gives its storage back.
template <class Build>
QORZULVirtualItf* MakeItf(std::size_t bytes, Build build) {
  void* p = QORZULVirtualItf::operator new(bytes);
  if (!p) return nullptr;
  try {
    return build(p);
  } catch (...) {
    // Placement new does not free the storage when the constructor throws, so it is given back by
    // hand before the exception goes on.
    QORZULVirtualItf::operator delete(p);
    throw;
  }
}
}  // namespace

// Body shared by the generic implementations. The count starts at 1 for the maker, and Release at
// 1 deletes without counting down. The destructor unlinks the interface before it deletes the
// object, so the object's own destructor no longer finds this interface in the table; Remove
// leaves null when the object is to live, and deleting null does nothing.
#define QORZUL_DEFINE_GENERIC_ITF_IMPL(Impl)                                                              \
  QORZULItfMetaClass* Impl::_ItfMetaClass = nullptr;                                                      \
  Impl::Impl(QORZULVirtual& object, QORZULItfDestrBehavior behaviour) : _Ref(1) {                         \
    _Data.Initialize(this, object, behaviour);                                                            \
  }                                                                                                       \
  Impl::Impl(QORZULVirtualItf& previous) : _Ref(1) { _Data.Initialize(this, previous); }                  \
  Impl::~Impl() {                                                                                         \
    QORZULVirtual* object = nullptr;                                                                      \
    _Data.Remove(this, object);                                                                           \
    delete object;                                                                                        \
  }                                                                                                       \
  HRESULT Impl::QueryInterface(const IID& iid, QORZULVirtualItf** out) {                                  \
    return _Data.OwnerQueryInterface(this, iid, out);                                                     \
  }                                                                                                       \
  uint32_t Impl::AddRef() { return ++_Ref; }                                                              \
  uint32_t Impl::Release() {                                                                              \
    if (_Ref == 1) {                                                                                      \
      delete this;                                                                                        \
      return 0;                                                                                           \
    }                                                                                                     \
    return --_Ref;                                                                                        \
  }                                                                                                       \
  QORZULVirtualItf* Impl::MakeRootItf(QORZULVirtual& object, QORZULItfDestrBehavior behaviour) {          \
    return MakeItf(sizeof(Impl), [&](void* p) { return new (p) Impl(object, behaviour); });               \
  }                                                                                                       \
  QORZULVirtualItf* Impl::MakeLinkedItf(QORZULVirtualItf& previous) {                                    \
    return MakeItf(sizeof(Impl), [&](void* p) { return new (p) Impl(previous); });                        \
  }

QORZUL_DEFINE_GENERIC_ITF_IMPL(QORIZULVirtualImpl)
QORZUL_DEFINE_GENERIC_ITF_IMPL(QORIPGMVirtualImpl)

// ---- load

namespace qor::kernel {

// Puts both interfaces on the root's list, where GetItfMetaClass finds them for classes whose
// parents lead to the root. A second call changes nothing, because the pointers are set by then;
// building one twice would link it into the list again.
void BuildGenericInterfaceMetaClasses() {
  // Kept to the end of the process: a query during unload still finds whole
  // meta classes on the root's list.
  alignas(QORZULItfMetaClass) static unsigned char zul[sizeof(QORZULItfMetaClass)];
  alignas(QORZULItfMetaClass) static unsigned char pgm[sizeof(QORZULItfMetaClass)];
  QORZULVirtualMetaClass& root = *QORZULVirtual::QORZULVirtual_MetaClass();
  if (!QORIZULVirtualImpl::_ItfMetaClass)
    QORIZULVirtualImpl::_ItfMetaClass = new (zul) QORZULItfMetaClass(
        IID_QORIZULVirtual, nullptr, root, &QORIZULVirtualImpl::MakeRootItf, &QORIZULVirtualImpl::MakeLinkedItf);
  if (!QORIPGMVirtualImpl::_ItfMetaClass)
    QORIPGMVirtualImpl::_ItfMetaClass = new (pgm) QORZULItfMetaClass(
        IID_QORIPGMVirtual, nullptr, root, &QORIPGMVirtualImpl::MakeRootItf, &QORIPGMVirtualImpl::MakeLinkedItf);
}

}  // namespace qor::kernel
