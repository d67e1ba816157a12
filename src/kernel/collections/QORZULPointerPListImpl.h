// Bodies of the pointer-list template; each list class's source file
// includes this and instantiates its class.
#ifndef QOR_kernel_collections_QORZULPointerPListImpl_h
#define QOR_kernel_collections_QORZULPointerPListImpl_h

#include <algorithm>
#include <vector>

#include "kernel/collections/QORZULDenseArray.h"

#include "QORMathematics/QORZULPointerPList.h"

// The failed condition is passed as text, and the source position comes from Src, so each list
// class reports its own.
template <class T, class Src>
void QORZULPointerPList<T, Src>::Fatal(const char* expression) {
  QORFatalErrorSimple(expression, Src::Source(), Src::kSourceLine);
}

// Moves the list between the array inside the object and the heap. A capacity of _SBSize or less
// means the inner array. _Size is not changed, so a caller that goes below it must lower it first.
template <class T, class Src>
void QORZULPointerPList<T, Src>::Reserve(int capacity) {
  T** fresh = capacity > _SBSize ? new T*[static_cast<size_t>(capacity)] : _SB;
  if (fresh != _Storage) std::copy(_Storage, _Storage + std::min(_Size, capacity), fresh);
  // The old heap array is freed only after its values are copied, and the inner array never, since
  // it is part of the object.
  if (_Storage != _SB && fresh != _Storage) delete[] _Storage;
  _Storage = fresh;
  _Capacity = capacity > _SBSize ? capacity : _SBSize;
}

template <class T, class Src>
QORZULPointerPList<T, Src>::QORZULPointerPList(int capacity) : _Size(0), _Capacity(_SBSize), _Storage(_SB) {
  if (capacity > _SBSize) Reserve(capacity);
}

template <class T, class Src>
QORZULPointerPList<T, Src>::QORZULPointerPList(T* const* array, int count)
    : _Size(0), _Capacity(_SBSize), _Storage(_SB) {
  // A null array or a count of zero or less gives an empty list.
  if (array && count > 0)
    qor::collections::AssignFrom(_Storage, _Size, _Capacity, array, count, [this](int c) { Reserve(c); });
}

template <class T, class Src>
QORZULPointerPList<T, Src>::QORZULPointerPList(const QORZULPointerPList& o)
    : QORZULPointerPList(o._Storage, o._Size) {}

template <class T, class Src>
QORZULPointerPList<T, Src>& QORZULPointerPList<T, Src>::operator=(const QORZULPointerPList& o) {
  if (this != &o)
    qor::collections::AssignFrom(_Storage, _Size, _Capacity, o._Storage, o._Size, [this](int c) { Reserve(c); });
  return *this;
}

// Frees the array only; the objects pointed to are not deleted.
template <class T, class Src>
QORZULPointerPList<T, Src>::~QORZULPointerPList() {
  if (_Storage != _SB) delete[] _Storage;
}

// Equal means the same pointers in the same order; the objects themselves are not compared.
template <class T, class Src>
int QORZULPointerPList<T, Src>::operator==(const QORZULPointerPList& o) const {
  return this == &o || (_Size == o._Size && std::equal(_Storage, _Storage + _Size, o._Storage));
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::Append(T* p) {
  // Making room can replace _Storage, so the slot is addressed only afterwards.
  qor::collections::RoomForOne(_Size, _Capacity, _SBSize, [this](int c) { Reserve(c); });
  _Storage[_Size++] = p;
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::Append(const QORZULPointerPList& o) {
  // o may be this array: its first values stay in place.
  qor::collections::AppendFrom(_Storage, _Size, _Capacity, o._Storage, o._Size, [this](int c) { Reserve(c); });
}

// Positions count from 1: 1 inserts at the front and _Size + 1 appends. Room is made first because
// OpenAt is given no means to grow the array.
template <class T, class Src>
void QORZULPointerPList<T, Src>::InsertAt(int pos, T* p) {
  if (pos < 1 || pos > _Size + 1) Fatal("iPos >= 1 && iPos <= _Size+1");
  qor::collections::RoomForOne(_Size, _Capacity, _SBSize, [this](int c) { Reserve(c); });
  qor::collections::OpenAt(_Storage, _Size, pos, p);
}

// A start below 1 searches from the beginning. The result is a position from 1, which leaves 0
// free to mean not found.
template <class T, class Src>
int QORZULPointerPList<T, Src>::Locate(T* p, int start) const {
  return qor::collections::FindFrom(_Storage, _Size, p, start < 1 ? 1 : start);
}

template <class T, class Src>
int QORZULPointerPList<T, Src>::NbOccur(T* p) const {
  return static_cast<int>(std::count(_Storage, _Storage + _Size, p));
}

// Removes the first occurrence only and returns the position it had, or 0 if there was none.
template <class T, class Src>
int QORZULPointerPList<T, Src>::RemoveValue(T* p) {
  const int pos = Locate(p);
  if (pos) RemovePosition(pos);
  return pos;
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::RemovePosition(int pos) {
  if (pos <= 0 || pos > _Size) Fatal("iPos > 0 && iPos <= _Size");
  qor::collections::EraseAt(_Storage, _Size, pos);
}

template <class T, class Src>
int QORZULPointerPList<T, Src>::Remove(const QORZULPointerPList& o) {
  // With the list as its own argument, erasing would shrink the very values being read, so it is
  // emptied in one go. The count is saved first because RemoveAll sets it to 0.
  if (&o == this) {
    const int n = _Size;
    RemoveAll(QORCollec::ReleaseAllocation);
    return n;
  }
  return qor::collections::EraseEach(_Storage, _Size, o._Storage, o._Size);
}

template <class T, class Src>
int QORZULPointerPList<T, Src>::RemoveNulls() {
  return qor::collections::EraseZeros(_Storage, _Size);
}

template <class T, class Src>
int QORZULPointerPList<T, Src>::RemoveDuplicates(QORZULPointerPList* removed) {
  const std::vector<T*> dropped = qor::collections::EraseRepeats(_Storage, _Size);
  // The dropped pointers are handed over if the caller wants them; with null they are only
  // counted.
  if (removed)
    for (T* p : dropped) removed->Append(p);
  return static_cast<int>(dropped.size());
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::RemoveAll(QORCollec::MemoryHandling how) {
  // With the size at 0 first, the Reserve below has nothing to copy. Without ReleaseAllocation the
  // array is kept for refilling.
  _Size = 0;
  if (how == QORCollec::ReleaseAllocation) Reserve(_SBSize);
}

// Growing fills the new places with null: Size(5) on three items adds nulls at positions 4 and 5.
// Shrinking only lowers the count and keeps the capacity.
template <class T, class Src>
void QORZULPointerPList<T, Src>::Size(int n) {
  if (n < 0) Fatal("iSize >= 0");
  if (n > _Capacity) Reserve(n);
  if (n > _Size) std::fill(_Storage + _Size, _Storage + n, nullptr);
  _Size = n;
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::Swap(int pos1, int pos2) {
  if (pos1 <= 0 || pos1 > _Size || pos2 <= 0 || pos2 > _Size)
    Fatal("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size");
  std::swap(_Storage[pos1 - 1], _Storage[pos2 - 1]);
}

// Elements that compare equal keep their order. The compare function gets the list's pointers
// themselves, not their addresses as with qsort, and a negative result puts the first one ahead.
// Without a function the list is left as it is.
template <class T, class Src>
void QORZULPointerPList<T, Src>::QuickSort(CompareFunction compare) {
  if (!compare || _Size < 2) return;
  // The host's list sort, typed: a merge sort that stays inside the array
  // whatever the compare function answers.
  std::stable_sort(_Storage, _Storage + _Size, [compare](T* a, T* b) { return compare(a, b) < 0; });
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::FillArray(T** array, int max) const {
  qor::collections::CopyOut(_Storage, _Size, array, max);
}

template <class T, class Src>
int QORZULPointerPList<T, Src>::Compare(const QORZULPointerPList& a, const QORZULPointerPList& b,
                                        CompareFunction compare) {
  // Length decides first, whatever the contents: a list of two comes before a list of three.
  if (a._Size != b._Size) return a._Size < b._Size ? -1 : 1;
  // Without a compare function, lists of equal length count as equal, even if they hold different
  // pointers.
  if (!compare) return 0;
  for (int i = 0; i < a._Size; ++i)
    if (int c = compare(a._Storage[i], b._Storage[i])) return c;
  return 0;
}

template <class T, class Src>
void QORZULPointerPList<T, Src>::Intersection(const QORZULPointerPList& a, const QORZULPointerPList& b,
                                              QORZULPointerPList& out) {
  // Results are appended, so whatever out already holds stays in front of them.
  for (T* p : qor::collections::Common(a._Storage, a._Size, b._Storage, b._Size, &a == &b)) out.Append(p);
}

#endif
