/*
 * Implements a growable array of plain integers on top of the QORZULem block functions. The first
 * _Count places of a block of _Capacity are in use; GrowTo enlarges the block and keeps its
 * contents, while Reserve replaces it and drops them. The cursor counts from 1, with 0 meaning
 * before the first element, so Next must succeed before the current element is read or written.
 * Several operations exist in two forms, one returning E_FAIL and one raising an error for the
 * same bad index or cursor.
 */
#include "QORMathematics/QORMathValueSet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathSetOfLongs.h"
#include "QORMathematics/QORMathSetOfQORULONGPTRs.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {

constexpr char kProvider = 'x';
constexpr int64_t kMaxCount = INT32_MAX;

// Has no general definition, so using Raise or GrowTo with another element type fails to compile
// until its names are added.
template <class T>
struct SetNames;
template <>
struct SetNames<int32_t> {
  static constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathSetOfLongs";
  static constexpr const char* kInsert = "QORMathSetOfLongs::InsertElement";
};
template <>
struct SetNames<QORULONGPTR> {
  static constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathSetOfQORULONGPTRs";
  static constexpr const char* kInsert = "QORMathSetOfQORULONGPTRs::InsertElement";
};

template <class T>
[[noreturn]] void Raise(uint32_t code, int line, const char* first, const char* second) {
  QORMathInputError* error = new QORMathInputError(code);
  const char* params[2] = {first, second};
  error->SetParameters(2, params);
  QORZULThrowFunction(error, nullptr, 0)->Throw(SetNames<T>::kSource, line);
}

// A set cannot hold more than INT32_MAX elements: a larger request is
// reported as exhausted memory rather than wrapping the 32-bit count.
[[noreturn]] void RaiseTooLarge(size_t bytes, const char* source, int line) {
  QORZULThrowFunction(QORZULNoMoreMemoryError(bytes), nullptr, 0)->Throw(source, line);
}

// Returns raw memory without running constructors, which suits plain integers only; the memcpy and
// memmove calls below rely on the same property.
template <class T>
T* Book(int64_t n) {
  return static_cast<T*>(QORZULemBook(static_cast<size_t>(n) * sizeof(T), kProvider));
}

}  // namespace

template <class T>
QORMathValueSet<T>::QORMathValueSet(int n) {
  // Reserves room without adding elements: _Capacity changes and _Count does not.
  if (n > 0) _Storage = Book<T>(n), _Capacity = n;
}

template <class T>
QORMathValueSet<T>::QORMathValueSet(int n, const T* values) {
  if (n <= 0 || !values) return;
  _Storage = Book<T>(n);
  std::memcpy(_Storage, values, static_cast<size_t>(n) * sizeof(T));
  _Count = _Capacity = n;
}

template <class T>
QORMathValueSet<T>::QORMathValueSet(const QORMathValueSet& other) : _Count(other._Count), _Cursor(other._Cursor) {
  if (other._Count < 1) return;  // no storage, however the source was reserved
  // The copy keeps the source's spare room, but only the used elements are copied, since the rest
  // was never written.
  _Storage = Book<T>(other._Capacity);
  _Capacity = other._Capacity;
  std::memcpy(_Storage, other._Storage, static_cast<size_t>(_Count) * sizeof(T));
}

template <class T>
QORMathValueSet<T>& QORMathValueSet<T>::operator=(const QORMathValueSet& other) {
  if (this == &other) return *this;
  // If this block is kept, its capacity is at least other's and so at least other's count.
  // Otherwise the new block fits the count exactly: a source with 3 elements in room for 8 gives a
  // capacity of 3.
  if (_Capacity < other._Capacity) {
    // Take the new block before giving back the old one.
    T* fresh = Book<T>(other._Count);
    QORZULemClear(_Storage, kProvider);
    _Storage = fresh;
    _Capacity = other._Count;
  }
  _Count = other._Count;
  _Cursor = other._Cursor;
  // An empty set may have a null block, which memcpy must not receive even for zero bytes.
  if (_Count) std::memcpy(_Storage, other._Storage, static_cast<size_t>(_Count) * sizeof(T));
  return *this;
}

template <class T>
QORMathValueSet<T>::~QORMathValueSet() {
  QORZULemClear(_Storage, kProvider);
}

// The old elements are not carried over and _Count is not touched, so the caller must set the
// count itself, as Set does.
template <class T>
void QORMathValueSet<T>::Reserve(int n) {
  T* fresh = Book<T>(n);
  QORZULemClear(_Storage, kProvider);
  _Storage = fresh;
  _Capacity = n;
}

template <class T>
void QORMathValueSet<T>::GrowTo(int64_t capacity) {
  // The capacity arrives as 64 bits so that doubling cannot wrap before this test: 1073741824
  // doubled is 2147483648, one above the limit, and is refused.
  if (capacity > kMaxCount) RaiseTooLarge(static_cast<size_t>(capacity) * sizeof(T), SetNames<T>::kSource, __LINE__);
  const size_t bytes = static_cast<size_t>(capacity) * sizeof(T);
  if (_Storage)
    _Storage = static_cast<T*>(QORZULemExtend(static_cast<size_t>(_Capacity) * sizeof(T), _Storage, bytes, kProvider));
  else
    _Storage = static_cast<T*>(QORZULemBook(bytes, kProvider));
  _Capacity = static_cast<int32_t>(capacity);
}

template <class T>
T QORMathValueSet<T>::GetElement(int i) const {
  if (i < 0 || i >= _Count) Raise<T>(0x20007, __LINE__, "Wrong Index", "GetElement");
  return _Storage[i];
}

template <class T>
HRESULT QORMathValueSet<T>::GetElement(int i, T& out) const {
  if (i < 0 || i >= _Count) return E_FAIL;
  out = _Storage[i];
  return S_OK;
}

template <class T>
void QORMathValueSet<T>::SetElement(T v, int i) {
  // A bad index is ignored here without a sign to the caller; SetOneElement reports it.
  if (i >= 0 && i < _Count) _Storage[i] = v;
}

template <class T>
HRESULT QORMathValueSet<T>::SetOneElement(T v, int i) {
  if (i < 0 || i >= _Count) return E_FAIL;
  _Storage[i] = v;
  return S_OK;
}

template <class T>
int QORMathValueSet<T>::Find(T v, int* index) const {
  // Scans from the start, so the first of several equal values is found. When there is none, index
  // is left unwritten.
  for (int i = 0; i < _Count; ++i)
    if (_Storage[i] == v) {
      if (index) *index = i;
      return 1;
    }
  return 0;
}

// The caller owns the returned array and must release it with delete[]. An empty set gives null.
template <class T>
T* QORMathValueSet<T>::GetElements() const {
  if (_Count < 1) return nullptr;
  T* copy = new T[_Count];
  std::memcpy(copy, _Storage, static_cast<size_t>(_Count) * sizeof(T));
  return copy;
}

template <class T>
void QORMathValueSet<T>::AddElement(T v) {
  // Doubling gives capacities 1, 2, 4, 8 and so on, so a long run of additions moves the elements
  // only rarely. The 1 is needed because twice 0 would not grow.
  if (_Count == _Capacity) GrowTo(_Capacity ? 2 * static_cast<int64_t>(_Capacity) : 1);
  _Storage[_Count++] = v;
}

template <class T>
void QORMathValueSet<T>::AddSet(const QORMathValueSet& other) {
  AddSet(other, 0);
}

template <class T>
void QORMathValueSet<T>::AddSet(const QORMathValueSet& other, unsigned char skipFirst) {
  const int first = skipFirst ? 1 : 0;
  const int added = other._Count - first;
  // Covers an empty source, and a source of one element whose first is skipped.
  if (added <= 0) return;
  const T* source = other._Storage + first;
  const int64_t total = static_cast<int64_t>(_Count) + added;
  if (total > _Capacity) {
    // The source may be this set: copy from a block that growing cannot move.
    if (&other == this) {
      // The recursion stops after one step, because the copy is a different object from this set.
      QORMathValueSet copy(*this);
      AddSet(copy, skipFirst);
      return;
    }
    GrowTo(total);
  }
  // When a set is added to itself and the room suffices, the read range ends where the write range
  // starts.
  std::memmove(_Storage + _Count, source, static_cast<size_t>(added) * sizeof(T));
  _Count = static_cast<int32_t>(total);
}

template <class T>
HRESULT QORMathValueSet<T>::InsertNewElement(T v, int i) {
  // An index equal to _Count is valid and means append.
  if (i < 0 || i > _Count) return E_FAIL;
  if (i == _Count) {
    AddElement(v);
    return S_OK;
  }
  // i is below _Count here, so the set is not empty and doubling its capacity does grow it.
  if (_Count == _Capacity) GrowTo(2 * static_cast<int64_t>(_Capacity));
  // The ranges overlap, so memmove is required. Inserting 15 at index 1 of 10, 20, 30 first shifts
  // 20 and 30, then gives 10, 15, 20, 30.
  std::memmove(_Storage + i + 1, _Storage + i, static_cast<size_t>(_Count - i) * sizeof(T));
  _Storage[i] = v;
  ++_Count;
  return S_OK;
}

template <class T>
void QORMathValueSet<T>::InsertElement(T v, int i) {
  if (InsertNewElement(v, i) != S_OK)
    Raise<T>(0x20009, __LINE__, SetNames<T>::kInsert, "with an index between 0 and the set number of points");
}

template <class T>
void QORMathValueSet<T>::SwapElements(int i, int j) {
  if (i < 0 || i >= _Count || j < 0 || j >= _Count) return;
  std::swap(_Storage[i], _Storage[j]);
}

template <class T>
void QORMathValueSet<T>::Sort() {
  // Equal plain integers cannot be told apart, so any sort gives the result
  // of the selection sort.
  if (_Count > 1) std::sort(_Storage, _Storage + _Count);
}

// The cursor keeps its position, so it may stand on a different value afterwards; the same holds
// for Sort.
template <class T>
void QORMathValueSet<T>::AutoInvert() {
  if (_Count > 1) std::reverse(_Storage, _Storage + _Count);
}

// With two elements, successive calls return 1, 1, 0 and then 0 again, while the cursor goes 1, 2,
// 3 and stays at 3.
template <class T>
int QORMathValueSet<T>::Next() {
  // Stops one past the end so that the cursor operations can refuse it.
  if (_Cursor <= _Count) ++_Cursor;
  return _Cursor <= _Count ? 1 : 0;
}

template <class T>
HRESULT QORMathValueSet<T>::GetCurrentElement(T& out) const {
  if (!HasCurrent()) return E_FAIL;
  out = _Storage[_Cursor - 1];
  return S_OK;
}

template <class T>
HRESULT QORMathValueSet<T>::SetCurrentElement(T v) {
  if (!HasCurrent()) return E_FAIL;
  _Storage[_Cursor - 1] = v;
  return S_OK;
}

template <class T>
T QORMathValueSet<T>::GetElement() const {
  if (!HasCurrent()) Raise<T>(0x20008, __LINE__, "Next", "GetElement");
  return _Storage[_Cursor - 1];
}

template <class T>
void QORMathValueSet<T>::SetElement(T v) {
  if (!HasCurrent()) Raise<T>(0x20008, __LINE__, "Next", "SetElement");
  _Storage[_Cursor - 1] = v;
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here.
template class QORMathValueSet<int32_t>;
template class QORMathValueSet<QORULONGPTR>;

HRESULT QORMathSetOfLongs::Set(int n) {
  if (n < 1) return E_FAIL;
  // Reserve drops the old elements, so count and cursor are cleared right after it.
  Reserve(n);
  _Count = 0, _Cursor = 0;
  return S_OK;
}

HRESULT QORMathSetOfLongs::Set(int n, const int* values) {
  // The cursor is rewound even when the arguments are then refused; the elements stay as they were
  // in that case.
  _Cursor = 0;
  if (n < 1 || !values) return E_FAIL;
  // The values may lie in the storage being replaced.
  int* fresh = Book<int>(n);
  std::memcpy(fresh, values, static_cast<size_t>(n) * sizeof(int));
  QORZULemClear(_Storage, kProvider);
  _Storage = fresh;
  _Count = _Capacity = n;
  return S_OK;
}
