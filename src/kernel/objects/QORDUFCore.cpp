/*
 * Implements reference-counted atoms, each an identifying head with optional data and a host
 * object, and the hashed sets that hold them. A set takes one count on each atom it stores and
 * gives it back when the atom is replaced or the set dies, so several sets can share an atom.
 * CreateDifferential builds on this: it looks up the atoms of one set in another and records the
 * outcome as an intent, cloning an atom when its intent has to change.
 */
#include "QORMathematics/QORDUFCore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {
constexpr const char* kAtomSource = R"(Mathematics\QORZULKernel.m\src\QORDUFCoreAtomQORBaseUnknown)";
constexpr const char* kDataSource = R"(Mathematics\QORZULKernel.m\src\QORDUFCoreData)";

[[noreturn]] void RaiseNoMoreMemory(uint64_t bytes, const char* source, int line) {
  QORZULThrowFunction(QORZULNoMoreMemoryError(bytes), nullptr, 0)->Throw(source, line);
}

// Destructors must not throw: a broken counter there stops the process.
void CheckCounterAtDestruction(uint32_t counter, const char* source, int line) {
  if (counter != 0) QORFatalErrorSimple("_Counter == 0", source, line);
}

// Atoms and sets go when their counter was 0 or 1; they are destroyed with
// the counter at 0.
template <class T>
void DecreaseOrDelete(T* object, uint32_t& counter) {
  // Testing for more than 1 keeps an unsigned 0 from wrapping: 2 drops to 1 and the object stays,
  // while 1 and 0 both delete it. The counter is zeroed first because the destructors stop the
  // process on any other value.
  if (counter > 1) {
    --counter;
    return;
  }
  counter = 0;
  delete object;
}

QORBaseUnknown* ImplOf(QORBaseUnknown* o) {
  QORBaseUnknown* impl = o->GetImpl(0);
  if (!impl) QORZULnull();
  return impl;
}
}  // namespace

// ---- head and data

uint32_t QORDUFCoreHead::HashKey() const {
  // The key is the id alone, so heads of kind 1 that differ only in _SubId collide and are told
  // apart by Compare. The atom constructor calls this, so the kind is checked as soon as an atom
  // is built.
  if (_Kind != 1 && _Kind != 3) QORZULnull();
  return _Id;
}

QORDUFCoreData::~QORDUFCoreData() = default;

QORDUFCoreDataByCopy::QORDUFCoreDataByCopy(uint64_t size, const void* bytes) {
  if (!size) return;
  // The size is the caller's: a size no block can hold is out of memory,
  // never an exception of the standard library.
  if (size > static_cast<uint64_t>(PTRDIFF_MAX)) RaiseNoMoreMemory(size, kDataSource, 60);
  // The nothrow form returns null on failure, which lets the next line raise the kernel's own
  // error instead of std::bad_alloc.
  _Bytes = static_cast<unsigned char*>(::operator new(static_cast<std::size_t>(size), std::nothrow));
  if (!_Bytes) RaiseNoMoreMemory(size, kDataSource, 60);
  _Size = size;
  // A null source with a non-zero size asks for a zero-filled block.
  if (bytes)
    std::memcpy(_Bytes, bytes, static_cast<std::size_t>(size));
  else
    std::memset(_Bytes, 0, static_cast<std::size_t>(size));
}

QORDUFCoreDataByCopy::QORDUFCoreDataByCopy(const QORDUFCoreDataByCopy& o) : QORDUFCoreDataByCopy(o._Size, o._Bytes) {}

QORDUFCoreDataByCopy& QORDUFCoreDataByCopy::operator=(const QORDUFCoreDataByCopy& o) {
  if (this == &o) return *this;
  // Copying before the swap leaves this object unchanged if memory runs out; the old block is
  // freed when the temporary dies.
  QORDUFCoreDataByCopy copy(o);
  std::swap(_Size, copy._Size);
  std::swap(_Bytes, copy._Bytes);
  return *this;
}

QORDUFCoreDataByCopy::~QORDUFCoreDataByCopy() { ::operator delete(_Bytes); }

// Hands out the internal block, not a copy, so the pointer lasts only until this object is
// assigned to or destroyed.
void QORDUFCoreDataByCopy::GetValue(uint64_t& size, const void*& bytes) const {
  size = _Size;
  bytes = _Bytes;
}

// Tells equal (0) from different (1) and gives no ordering. A null pointer or a zero size both
// count as empty: two empty values are equal, and 4 bytes against an empty value give 1.
int QORDUFCoreDataByCopy::CompareValue(const QORDUFCoreData* other) const {
  if (!other) QORZULnull();
  if (other == this) return 0;
  uint64_t size = 0;
  const void* bytes = nullptr;
  other->GetValue(size, bytes);
  const bool mine = _Bytes && _Size, theirs = bytes && size;
  if (!mine && !theirs) return 0;
  if (mine != theirs || size != _Size) return 1;
  return std::memcmp(_Bytes, bytes, static_cast<std::size_t>(size)) == 0 ? 0 : 1;
}

// ---- atoms

QORDUFCoreAtom::QORDUFCoreAtom(const QORDUFCoreHead& head) : _Head(head), _HashKey(head.HashKey()) {}

QORDUFCoreAtom::~QORDUFCoreAtom() {
  CheckCounterAtDestruction(_Counter, R"(Mathematics\QORZULKernel.m\src\QORDUFCoreAtom)", 40);
  delete _Data;
  _Data = nullptr;
}

QORDUFCoreAtom* QORDUFCoreAtom::Create(QORBaseUnknown* hostObject, const QORDUFCoreHead& head) {
  void* p = QORDUFCoreAtomQORBaseUnknown::operator new(sizeof(QORDUFCoreAtomQORBaseUnknown));
  if (!p) QORZULnull();
  try {
    return new (p) QORDUFCoreAtomQORBaseUnknown(hostObject, head);
  } catch (...) {
    // The block was obtained by hand, so it has to be returned by hand when the constructor
    // throws.
    QORDUFCoreAtomQORBaseUnknown::operator delete(p);
    throw;
  }
}

void QORDUFCoreAtom::DecreaseCounter() { DecreaseOrDelete(this, _Counter); }

// Takes ownership of the data. The early return matters: without it, setting the same pointer
// again would delete the block being kept.
void QORDUFCoreAtom::SetData(QORDUFCoreData* data) {
  if (data == _Data) return;
  delete _Data;
  _Data = data;
}

// Intent and data play no part, so atoms differing only in those count as the same set member. Ids
// 7/0 and 7/1 differ under kind 1 but match under kind 3, which ignores _SubId.
int QORDUFCoreAtom::Compare(const QORDUFCoreAtom* other) const {
  if (!other) QORZULnull();
  if (_HashKey != other->_HashKey || _Head._Kind != other->_Head._Kind) return 1;
  switch (_Head._Kind) {
    case 1: return _Head._Id == other->_Head._Id && _Head._SubId == other->_Head._SubId ? 0 : 1;
    case 3: return _Head._Id == other->_Head._Id ? 0 : 1;
    default: QORZULnull();
  }
}

int QORDUFCoreAtom::CompareData(const QORDUFCoreAtom* other) const {
  if (!other) QORZULnull();
  if (other == this) return 0;
  if (_Data && other->_Data) return _Data->CompareValue(other->_Data);
  return !_Data && !other->_Data ? 0 : 1;
}

// The intent is stored in the atom, which other sets may share, so a different status goes on a
// clone rather than on this atom. Clone passes on the head and the object, with a new reference,
// but not _Data.
QORDUFCoreAtom* QORDUFCoreAtom::ProvideWithStatus(uint8_t status) {
  if (_Head._Intent == status) return this;
  QORDUFCoreAtom* clone = Clone();
  if (clone) clone->_Head._Intent = status;
  return clone;
}

QORZUL_DEFINE_POOLED_NEW(QORDUFCoreAtomQORBaseUnknown, "TEMP")

QORDUFCoreAtomQORBaseUnknown::QORDUFCoreAtomQORBaseUnknown(QORBaseUnknown* hostObject, const QORDUFCoreHead& head)
    : QORDUFCoreAtom(head) {
  if (hostObject) {
    _Object = ImplOf(hostObject);
    _Object->AddRef();
  }
}

QORDUFCoreAtomQORBaseUnknown::~QORDUFCoreAtomQORBaseUnknown() { ReleaseObject(); }

QORDUFCoreAtom* QORDUFCoreAtomQORBaseUnknown::Clone() const {
  void* p = operator new(sizeof(QORDUFCoreAtomQORBaseUnknown));
  if (!p) RaiseNoMoreMemory(sizeof(QORDUFCoreAtomQORBaseUnknown), kAtomSource, 62);
  try {
    return new (p) QORDUFCoreAtomQORBaseUnknown(_Object, _Head);
  } catch (...) {
    operator delete(p);
    throw;
  }
}

void QORDUFCoreAtomQORBaseUnknown::SetObject(QORBaseUnknown* hostObject) {
  QORBaseUnknown* impl = hostObject ? hostObject->GetImpl(0) : nullptr;
  if (impl == _Object) return;
  // Taking the new reference before dropping the old one matters if the old object holds the last
  // reference to the new one.
  if (impl) impl->AddRef();
  if (_Object) _Object->Release();
  _Object = impl;
}

void QORDUFCoreAtomQORBaseUnknown::ReleaseObject() {
  if (QORBaseUnknown* o = _Object) {
    // The field is cleared first, so code reached through Release cannot find the old pointer
    // here.
    _Object = nullptr;
    o->Release();
  }
}

// ---- sets

namespace {
unsigned int HashKeyQORDUFCoreAtom(void* item) {
  if (!item) QORZULnull();
  return static_cast<QORDUFCoreAtom*>(item)->HashKey();
}
int CompareQORDUFCoreAtom(void* a, void* b) {
  if (!a || !b) QORZULnull();
  return static_cast<QORDUFCoreAtom*>(a)->Compare(static_cast<QORDUFCoreAtom*>(b));
}

// Deletes a set being built when an error leaves before it is handed out.
struct SetUnderConstruction {
  QORDUFCoreSet* set;
  ~SetUnderConstruction() { delete set; }
  // Hands the set to the caller; the destructor then deletes null, which does nothing.
  QORDUFCoreSet* Release() {
    QORDUFCoreSet* s = set;
    set = nullptr;
    return s;
  }
};
}  // namespace

QORDUFCoreSet::~QORDUFCoreSet() {
  CheckCounterAtDestruction(_Counter, R"(Mathematics\QORZULKernel.m\src\QORDUFCoreSet)", 40);
}

void QORDUFCoreSet::DecreaseCounter() { DecreaseOrDelete(this, _Counter); }

QORDUFCoreSet* QORDUFCoreSet::Create(uint64_t stamp) {
  void* p = QORDUFCoreSetAtoms::operator new(sizeof(QORDUFCoreSetAtoms));
  if (!p) QORZULnull();
  return new (p) QORDUFCoreSetAtoms(stamp);
}

// Copies the set but shares the atoms, whose counters Add raises. The mask selects intents by bit:
// 3 keeps 1 and 2 and drops 4 and 8.
QORDUFCoreSet* QORDUFCoreSet::Duplicate(const QORDUFCoreSet* set, int mode, uint8_t mask) {
  if (!set) QORZULnull();
  SetUnderConstruction r{Create(set->GetStamp())};
  QORDUFCoreSetIterator it;
  while (QORDUFCoreAtom* a = set->Next(it)) {
    if (!(a->GetINTENT() & mask)) continue;
    if (mode != 1) QORZULnull();
    r.set->Add(a);
  }
  return r.Release();
}

// Intent 2 marks atoms found only in the first set or whose data differ, 1 those unchanged, 8
// those found only in the second. For {A, B} against {B, C}, A gets 2 and C gets 8; B gets 1 or 2
// with checkData, otherwise 1 if keepUnchanged is set, and is left out if not.
QORDUFCoreSet* QORDUFCoreSet::CreateDifferential(uint64_t stamp, const QORDUFCoreSet* first,
                                                 const QORDUFCoreSet* second, unsigned char checkData,
                                                 unsigned char keepUnchanged) {
  if (!first && !second) return nullptr;
  SetUnderConstruction r{Create(stamp)};
  auto put = [&r](QORDUFCoreAtom* a, uint8_t status) {
    QORDUFCoreAtom* p = a->ProvideWithStatus(status);
    if (!p) QORZULnull();
    r.set->Add(p);
  };
  QORDUFCoreSetIterator it;
  if (first) {
    while (QORDUFCoreAtom* a = first->Next(it)) {
      QORDUFCoreAtom* b = second ? second->Locate(a) : nullptr;
      if (!b)
        put(a, 2);
      else if (checkData)
        put(a, a->CompareData(b) != 0 ? 2 : 1);
      else if (keepUnchanged)
        put(a, 1);
    }
  }
  if (second) {
    QORDUFCoreSetIterator it2;
    while (QORDUFCoreAtom* b = second->Next(it2))
      if (!first || !first->Locate(b)) put(b, 8);
  }
  return r.Release();
}

QORZUL_DEFINE_POOLED_NEW(QORDUFCoreAtoms, "TEMP")

QORDUFCoreAtoms::QORDUFCoreAtoms() : QORZULHashTable(0, &HashKeyQORDUFCoreAtom, &CompareQORDUFCoreAtom) {}

// Gives back the count Add took for each atom, which deletes those with no other holder, then
// empties the table of pointers that may now be dead.
QORDUFCoreAtoms::~QORDUFCoreAtoms() {
  const int n = Size();
  for (int i = 0; i < n; ++i) static_cast<QORDUFCoreAtom*>(Get(i))->DecreaseCounter();
  RemoveAll();
}

QORZUL_DEFINE_POOLED_NEW(QORDUFCoreSetAtoms, "TEMP")

QORDUFCoreSetAtoms::~QORDUFCoreSetAtoms() { delete _Atoms; }

QORDUFCoreAtom* QORDUFCoreSetAtoms::Add(QORDUFCoreAtom* atom) {
  if (!atom) QORZULnull();
  if (!_Atoms) {
    void* p = QORDUFCoreAtoms::operator new(sizeof(QORDUFCoreAtoms));
    if (!p) QORZULnull();
    _Atoms = new (p) QORDUFCoreAtoms;
  }
  // The newest atom wins: an equal one already stored is replaced, while adding the very same atom
  // again takes no second count. The old atom leaves the table before its count drops, since that
  // may delete it.
  if (void** found = _Atoms->Locate(atom)) {
    auto* old = static_cast<QORDUFCoreAtom*>(*found);
    if (old == atom) return atom;
    _Atoms->Remove(old);
    old->DecreaseCounter();
  }
  _Atoms->Insert(atom);
  atom->IncreaseCounter();
  return atom;
}

QORDUFCoreAtom* QORDUFCoreSetAtoms::Next(QORDUFCoreSetIterator& it) const {
  if (!_Atoms) return nullptr;
  return static_cast<QORDUFCoreAtom*>(_Atoms->Next(it._Bucket, it._Position));
}

// Returns the set's own atom, which can differ from the one passed in by intent, data or object.
QORDUFCoreAtom* QORDUFCoreSetAtoms::Locate(const QORDUFCoreAtom* atom) const {
  if (!_Atoms || !atom) return nullptr;
  void** found = _Atoms->Locate(const_cast<QORDUFCoreAtom*>(atom));
  return found ? static_cast<QORDUFCoreAtom*>(*found) : nullptr;
}

// Any pointer may be null, and an empty set reports zeros. Intents other than 1, 2, 4 and 8 enter
// only the total: intents 1, 1, 8 and 0 give a total of 4, with 2 under intent1 and 1 under
// intent8.
void QORDUFCoreSetAtoms::Statistics(uint32_t* total, uint32_t* intent1, uint32_t* intent2, uint32_t* intent4,
                                    uint32_t* intent8) const {
  uint32_t* counts[] = {total, intent1, intent2, intent4, intent8};
  for (uint32_t* c : counts)
    if (c) *c = 0;
  if (!_Atoms) return;
  if (total) *total = static_cast<uint32_t>(_Atoms->Size());
  if (!intent1 && !intent2 && !intent4 && !intent8) return;
  for (int i = 0; i < _Atoms->Size(); ++i) {
    switch (static_cast<QORDUFCoreAtom*>(_Atoms->Get(i))->GetINTENT()) {
      case 1: if (intent1) ++*intent1; break;
      case 2: if (intent2) ++*intent2; break;
      case 4: if (intent4) ++*intent4; break;
      case 8: if (intent8) ++*intent8; break;
      default: break;
    }
  }
}

QORDUFCoreObjective::QORDUFCoreObjective(uint8_t objective) : _Objective(objective), _CurrentMaxVersion(999) {
  // Objective 2 is the one value refused here.
  if (objective == 2) QORZULnull();
}
