/*
 * Implements an ordered collection of plain values on a vector, with positions that run from 1 to
 * Size() while the vector counts from 0. Indexing and editing by position report a bad position
 * through QORFatalErrorSimple, whereas Locate and RemoveValue return 0 for a value not found.
 * Append and InsertAt refuse growth beyond the range of int, since sizes and positions are ints.
 * The template bodies are instantiated at the end for three element types, and QORListQSort sorts
 * a bare pointer array in the same stable way.
 */
#include "QORMathematics/QORRawColl.h"

#include <algorithm>
#include <limits>
#include <new>

#include "QORMathematics/QORError.h"

namespace {

template <class T>
bool IsNull(T v) {
  // T() is the null pointer, 0 or 0.0, depending on the instantiation.
  return v == T();
}

}  // namespace

template <class T>
QORRawCollBase<T>::QORRawCollBase(int capacity) {
  // Only memory is reserved; the collection still starts empty.
  if (capacity > 0) _Data.reserve(static_cast<std::size_t>(capacity));
}

template <class T>
QORRawCollBase<T>::QORRawCollBase(const T* array, int count) {
  if (array && count > 0) _Data.assign(array, array + count);
}

template <class T>
QORRawCollBase<T>& QORRawCollBase<T>::operator=(const QORRawCollBase& other) {
  if (this != &other) _Data = other._Data;
  return *this;
}

template <class T>
QORRawCollBase<T>::~QORRawCollBase() = default;

template <class T>
int QORRawCollBase<T>::operator==(const QORRawCollBase& other) const {
  return this == &other || _Data == other._Data;
}

template <class T>
void QORRawCollBase<T>::CheckPos(int pos, const char* expression) const {
  if (pos < 1 || pos > Size()) QORFatalErrorSimple(expression, "QORRawColl", __LINE__);
}

template <class T>
T& QORRawCollBase<T>::operator[](int pos) {
  CheckPos(pos, "iPos > 0 && iPos <= _Size");
  return _Data[static_cast<std::size_t>(pos - 1)];
}

template <class T>
T QORRawCollBase<T>::operator[](int pos) const {
  CheckPos(pos, "iPos > 0 && iPos <= _Size");
  return _Data[static_cast<std::size_t>(pos - 1)];
}

template <class T>
void QORRawCollBase<T>::Size(int n, T filler) {
  // A negative n empties the collection. Growth adds copies of filler at the end, and shrinking
  // drops the tail.
  _Data.resize(n > 0 ? static_cast<std::size_t>(n) : 0, filler);
}

template <class T>
void QORRawCollBase<T>::Append(T value) {
  // Sizes and positions are 32-bit.
  if (_Data.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::bad_alloc();
  _Data.push_back(value);
}

template <class T>
void QORRawCollBase<T>::Append(const QORRawCollBase& other) {
  if (_Data.size() + other._Data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::bad_alloc();
  if (&other == this) {
    // vector::insert must not be given iterators into the vector it grows, so a collection
    // appended to itself is copied first.
    std::vector<T> copy(_Data);
    _Data.insert(_Data.end(), copy.begin(), copy.end());
  } else {
    _Data.insert(_Data.end(), other._Data.begin(), other._Data.end());
  }
}

template <class T>
void QORRawCollBase<T>::InsertAt(int pos, T value) {
  if (pos < 1 || pos > Size() + 1)
    QORFatalErrorSimple("iPos >= 1 && iPos <= _Size+1", "QORRawColl", __LINE__);
  if (_Data.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::bad_alloc();
  _Data.insert(_Data.begin() + (pos - 1), value);
}

template <class T>
int QORRawCollBase<T>::Locate(T value, int start) const {
  for (int i = start < 1 ? 1 : start; i <= Size(); ++i)
    if (_Data[static_cast<std::size_t>(i - 1)] == value) return i;
  return 0;
}

template <class T>
int QORRawCollBase<T>::NbOccur(T value) const {
  return static_cast<int>(std::count(_Data.begin(), _Data.end(), value));
}

template <class T>
int QORRawCollBase<T>::RemoveValue(T value) {
  int pos = Locate(value);
  if (pos) _Data.erase(_Data.begin() + (pos - 1));
  return pos;
}

template <class T>
void QORRawCollBase<T>::RemovePosition(int pos) {
  CheckPos(pos, "iPos > 0 && iPos <= _Size");
  _Data.erase(_Data.begin() + (pos - 1));
}

template <class T>
void QORRawCollBase<T>::RemovePosition(int pos, int count) {
  if (count <= 0) return;
  // Written with a subtraction because pos + count could overflow an int. With Size() 5 and pos 4,
  // a count of 2 passes and 3 fails.
  if (pos < 1 || count > Size() - pos + 1)
    QORFatalErrorSimple("iPos > 0 && iPos + iCount - 1 <= _Size", "QORRawColl", __LINE__);
  _Data.erase(_Data.begin() + (pos - 1), _Data.begin() + (pos - 1 + count));
}

template <class T>
int QORRawCollBase<T>::Remove(const QORRawCollBase& other) {
  // Removing a collection from itself would erase from the vector being looped over, so it is
  // emptied at once instead.
  if (&other == this) {
    int n = Size();
    RemoveAll(QORCollec::ReleaseAllocation);
    return n;
  }
  int removed = 0;
  // Each value in other takes away one occurrence, the first: {1, 1, 2} less {1} leaves {1, 2} and
  // returns 1.
  for (T v : other._Data)
    if (RemoveValue(v)) ++removed;
  return removed;
}

template <class T>
int QORRawCollBase<T>::RemoveNulls() {
  auto end = std::remove_if(_Data.begin(), _Data.end(), IsNull<T>);
  int removed = static_cast<int>(_Data.end() - end);
  _Data.erase(end, _Data.end());
  return removed;
}

template <class T>
int QORRawCollBase<T>::RemoveDuplicates(QORRawCollBase* removed) {
  std::vector<T> kept, dropped;
  kept.reserve(_Data.size());
  // First occurrences stay, in their order: {3, 5, 3} keeps {3, 5} and drops {3}, so 1 is
  // returned. Searching kept for each value makes the time grow with the square of the size.
  for (T v : _Data) {
    if (std::find(kept.begin(), kept.end(), v) == kept.end())
      kept.push_back(v);
    else
      dropped.push_back(v);
  }
  _Data.swap(kept);
  // When removed is this collection itself, appending would bring the duplicates back.
  if (removed && removed != this)
    for (T v : dropped) removed->Append(v);
  return static_cast<int>(dropped.size());
}

template <class T>
void QORRawCollBase<T>::RemoveAll(QORCollec::MemoryHandling how) {
  _Data.clear();
  if (how == QORCollec::ReleaseAllocation) _Data.shrink_to_fit();
}

template <class T>
void QORRawCollBase<T>::Swap(int pos1, int pos2) {
  if (pos1 < 1 || pos1 > Size() || pos2 < 1 || pos2 > Size())
    QORFatalErrorSimple("iPos1 > 0 && iPos1 <= _Size && iPos2 > 0 && iPos2 <= _Size", "QORRawColl",
                       __LINE__);
  std::swap(_Data[static_cast<std::size_t>(pos1 - 1)], _Data[static_cast<std::size_t>(pos2 - 1)]);
}

template <class T>
void QORRawCollBase<T>::QuickSort(CompareFunction compare) {
  // Equal values keep their order. std::less also gives pointers a total order, which < does not
  // promise.
  if (compare)
    std::stable_sort(_Data.begin(), _Data.end(), [compare](T a, T b) { return compare(a, b) < 0; });
  else
    std::stable_sort(_Data.begin(), _Data.end(), [](T a, T b) { return std::less<T>()(a, b); });
}

template <class T>
void QORRawCollBase<T>::FillArray(T* array, int max) const {
  if (!array || max <= 0) return;
  std::copy_n(_Data.begin(), std::min<std::size_t>(static_cast<std::size_t>(max), _Data.size()), array);
}

template <class T>
int QORRawCollBase<T>::Compare(const QORRawCollBase& a, const QORRawCollBase& b,
                               CompareFunction compare) {
  // Size decides before content: {9} comes before {1, 2}. Only for equal sizes does the first
  // differing pair give the result.
  if (a.Size() != b.Size()) return a.Size() < b.Size() ? -1 : 1;
  for (std::size_t i = 0; i < a._Data.size(); ++i) {
    int c = compare ? compare(a._Data[i], b._Data[i])
                    : (std::less<T>()(a._Data[i], b._Data[i]) ? -1 : std::less<T>()(b._Data[i], a._Data[i]));
    if (c) return c;
  }
  return 0;
}

template <class T>
void QORRawCollBase<T>::Intersection(const QORRawCollBase& a, const QORRawCollBase& b,
                                     QORRawCollBase& out) {
  std::vector<T> found;
  // Results are gathered first so that out may be a or b. Duplicates in a are kept: {1, 1, 2} and
  // {1} give {1, 1}, appended to what out already holds.
  for (T v : a._Data)
    if (&a == &b || b.Locate(v)) found.push_back(v);
  for (T v : found) out.Append(v);
}

// A further element type needs its own line here, because the template bodies are in this source
// file and not in the header.
template class QORRawCollBase<void*>;
template class QORRawCollBase<int>;
template class QORRawCollBase<double>;

namespace kob::internal {

void QORListQSort(void** storage, int count, int (*compare)(void*, void*)) {
  if (!storage || count < 2 || !compare) return;
  std::stable_sort(storage, storage + count, [compare](void* a, void* b) { return compare(a, b) < 0; });
}

}  // namespace kob::internal
