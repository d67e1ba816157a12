// Raw collections of unsigned values. Values are ordered as unsigned
// numbers: a signed reading of their difference is not an ordering for
// values half the range apart, and sorting needs one.
#include "QORMathematics/QORRawCollQORULONGPTR.h"

#include <algorithm>
#include <vector>

#include "kernel/collections/QORZULDenseArray.h"

#include "QORMathematics/QORError.h"

// Callers go on to use the position they have just checked, so they rely on this not returning.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Fatal(const char* expression) {
  QORFatalErrorSimple(expression, Src::File(), Src::kLine);
}

// Moves the values into a new zeroed block of exactly this capacity, or to no block for 0. _Size
// is not changed, so a caller that shrinks must lower it first. The old block is freed only after
// the new one exists, so a failed allocation leaves the array as it was.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Reserve(int capacity) {
  V* fresh = capacity > 0 ? new V[static_cast<size_t>(capacity)]() : nullptr;
  if (fresh && _Storage) std::copy(_Storage, _Storage + std::min(_Size, capacity), fresh);
  delete[] _Storage;
  _Storage = fresh;
  _Capacity = capacity;
}

template <class V, class Src>
QORRawCollUnsigned<V, Src>::QORRawCollUnsigned(int capacity) : _Size(0), _Capacity(0), _Storage(nullptr) {
  if (capacity > 0) Reserve(capacity);
}

template <class V, class Src>
QORRawCollUnsigned<V, Src>::QORRawCollUnsigned(const V* array, int count)
    : _Size(0), _Capacity(0), _Storage(nullptr) {
  if (array && count > 0)
    qor::collections::AssignFrom(_Storage, _Size, _Capacity, array, count, [this](int c) { Reserve(c); });
}

template <class V, class Src>
QORRawCollUnsigned<V, Src>::QORRawCollUnsigned(const QORRawCollUnsigned& o)
    : QORRawCollUnsigned(o._Storage, o._Size) {}

template <class V, class Src>
QORRawCollUnsigned<V, Src>& QORRawCollUnsigned<V, Src>::operator=(const QORRawCollUnsigned& o) {
  // Values that fit reuse the present block. The guard keeps std::copy from being given the same
  // range as source and target.
  if (this != &o)
    qor::collections::AssignFrom(_Storage, _Size, _Capacity, o._Storage, o._Size, [this](int c) { Reserve(c); });
  return *this;
}

template <class V, class Src>
QORRawCollUnsigned<V, Src>::~QORRawCollUnsigned() {
  delete[] _Storage;
}

template <class V, class Src>
int QORRawCollUnsigned<V, Src>::operator==(const QORRawCollUnsigned& o) const {
  return this == &o || (_Size == o._Size && std::equal(_Storage, _Storage + _Size, o._Storage));
}

// The capacity grows 1, 2, 4, 8 and so on. The value is passed by copy, so it outlives a move of
// the storage it may have come from.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Append(V value) {
  qor::collections::RoomForOne(_Size, _Capacity, 1, [this](int c) { Reserve(c); });
  _Storage[_Size++] = value;
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Append(const QORRawCollUnsigned& o) {
  // o may be this array: its first values stay in place.
  qor::collections::AppendFrom(_Storage, _Size, _Capacity, o._Storage, o._Size, [this](int c) { Reserve(c); });
}

// Position _Size + 1 appends; inserting 9 at 2 into 4, 5 gives 4, 9, 5.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::InsertAt(int pos, V value) {
  if (pos < 1 || pos > _Size + 1) Fatal("iPos >= 1 && iPos <= _Size+1");
  qor::collections::RoomForOne(_Size, _Capacity, 1, [this](int c) { Reserve(c); });
  qor::collections::OpenAt(_Storage, _Size, pos, value);
}

// A start beyond the last value is allowed and gives 0, the answer for not found.
template <class V, class Src>
int QORRawCollUnsigned<V, Src>::Locate(V value, int start) const {
  if (start < 1) Fatal("iPos > 0");
  return qor::collections::FindFrom(_Storage, _Size, value, start);
}

template <class V, class Src>
int QORRawCollUnsigned<V, Src>::NbOccur(V value) const {
  return static_cast<int>(std::count(_Storage, _Storage + _Size, value));
}

template <class V, class Src>
int QORRawCollUnsigned<V, Src>::RemoveValue(V value) {
  const int pos = Locate(value);
  if (pos) RemovePosition(pos);
  return pos;
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::RemovePosition(int pos) {
  if (pos <= 0 || pos > _Size) Fatal("iPos > 0 && iPos <= _Size");
  qor::collections::EraseAt(_Storage, _Size, pos);
}

// Each value of o removes at most one equal value: 5, 5, 7 without 5 leaves 5, 7 and returns 1.
template <class V, class Src>
int QORRawCollUnsigned<V, Src>::Remove(const QORRawCollUnsigned& o) {
  // EraseEach would shift the very values it reads: 1, 2, 3 removed from itself would leave 2.
  if (&o == this) {
    const int n = _Size;
    RemoveAll(QORCollec::ReleaseAllocation);
    return n;
  }
  return qor::collections::EraseEach(_Storage, _Size, o._Storage, o._Size);
}

template <class V, class Src>
int QORRawCollUnsigned<V, Src>::RemoveNulls() {
  return qor::collections::EraseZeros(_Storage, _Size);
}

// 3, 5, 3, 3 becomes 3, 5 and returns 2. The dropped values are added to what removed already
// holds.
template <class V, class Src>
int QORRawCollUnsigned<V, Src>::RemoveDuplicates(QORRawCollUnsigned* removed) {
  const std::vector<V> dropped = qor::collections::EraseRepeats(_Storage, _Size);
  if (removed)
    for (V v : dropped) removed->Append(v);
  return static_cast<int>(dropped.size());
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::RemoveAll(QORCollec::MemoryHandling how) {
  // The size goes to 0 first, so that Reserve has nothing to copy.
  _Size = 0;
  if (how == QORCollec::ReleaseAllocation) Reserve(0);
}

// Growth within the capacity does not clear: 1, 2, 3 cut to size 1 and set back to 3 shows 2 and 3
// again. Storage newly added by Reserve holds zeros.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Size(int n) {
  if (n < 0) Fatal("iSize >= 0");
  if (n > _Size && n > _Capacity) Reserve(n);
  _Size = n;
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Size(int n, V fill) {
  if (n < 0) Fatal("iSize >= 0");
  if (n <= _Size) {
    _Size = n;
    return;
  }
  if (n > _Capacity) Reserve(n);
  std::fill(_Storage + _Size, _Storage + n, fill);
  _Size = n;
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Swap(int pos1, int pos2) {
  if (pos1 <= 0 || pos1 > _Size || pos2 <= 0 || pos2 > _Size)
    Fatal("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size");
  std::swap(_Storage[pos1 - 1], _Storage[pos2 - 1]);
}

template <class V, class Src>
void QORRawCollUnsigned<V, Src>::QuickSort() {
  // The host offers no sort check here, so the storage is sorted in place.
  std::sort(_Storage, _Storage + _Size);
}

// At most max values are written; when the array here is shorter, the rest of the target stays
// untouched.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::FillArray(V* array, int max) const {
  qor::collections::CopyOut(_Storage, _Size, array, max);
}

// The shorter array comes first whatever it holds, so 9 is before 1, 2; values decide only between
// equal sizes.
template <class V, class Src>
int QORRawCollUnsigned<V, Src>::Compare(const QORRawCollUnsigned& a, const QORRawCollUnsigned& b) {
  if (&a == &b) return 0;
  if (a._Size != b._Size) return a._Size < b._Size ? -1 : 1;
  for (int i = 0; i < a._Size; ++i)
    if (a._Storage[i] != b._Storage[i]) return a._Storage[i] < b._Storage[i] ? -1 : 1;
  return 0;
}

// The common values are collected before the first Append, so out may be a or b. They are added to
// its contents, with repeats as in a: 2, 2, 3 with 2 adds 2, 2.
template <class V, class Src>
void QORRawCollUnsigned<V, Src>::Intersection(const QORRawCollUnsigned& a, const QORRawCollUnsigned& b,
                                              QORRawCollUnsigned& out) {
  for (V v : qor::collections::Common(a._Storage, a._Size, b._Storage, b._Size, &a == &b)) out.Append(v);
}

// The member bodies are defined in this source file, so another value type needs its own
// instantiation here.
template class QORRawCollUnsigned<uint64_t, QORRawCollULONGPTRSource>;
template class QORRawCollUnsigned<uint32_t, QORRawCollULONG32Source>;

// The caller receives a zeroed block to release with delete[], or null for a count of 0 or less;
// the pointer held before is overwritten, not freed.
void QORRawCollQORULONG32::GetStorage(int count, uint32_t*& storage) {
  storage = count > 0 ? new uint32_t[static_cast<size_t>(count)]() : nullptr;
}
