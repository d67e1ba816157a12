// The algorithms the kernel's 1-based arrays share (raw collections and
// pointer lists): they work on storage and size, checked by the caller.
#ifndef QOR_kernel_collections_QORZULDenseArray_h
#define QOR_kernel_collections_QORZULDenseArray_h

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace qor::collections {

// How the arrays grow: reserve(capacity) gives them room for that many
// values and keeps the ones they hold. A count past the range of an int
// fails as an allocation would.

// Room for one more value: the capacity doubles, or becomes first when the
// array has none.
template <class Reserve>
void RoomForOne(int size, int capacity, int first, Reserve reserve) {
  if (size < capacity) return;
  if (capacity > INT_MAX / 2) throw std::bad_alloc();
  reserve(capacity ? 2 * capacity : first);
}

// Room for n more values: exactly the room they need.
template <class Reserve>
void RoomFor(int size, int n, int capacity, Reserve reserve) {
  if (static_cast<int64_t>(size) + n > INT_MAX) throw std::bad_alloc();
  if (size + n > capacity) reserve(size + n);
}

// The n values of from in place of the array's own (storage is re-read after
// a reserve that moves it).
template <class T, class Reserve>
void AssignFrom(T* const& storage, int& size, int capacity, const T* from, int n, Reserve reserve) {
  if (n > capacity) {
    size = 0;
    reserve(n);
  }
  std::copy(from, from + n, storage);
  size = n;
}

// Appends the first n values of from, which may be the array itself.
template <class T, class Reserve>
void AppendFrom(T* const& storage, int& size, int capacity, T* const& from, int n, Reserve reserve) {
  RoomFor(size, n, capacity, reserve);
  std::copy(from, from + n, storage + size);
  size += n;
}

// First position (1-based) at or after start holding v, 0 when none.
template <class T>
int FindFrom(const T* s, int size, T v, int start) {
  for (int i = start; i <= size; ++i)
    if (s[i - 1] == v) return i;
  return 0;
}

template <class T>
void EraseAt(T* s, int& size, int pos) {
  std::copy(s + pos, s + size, s + pos - 1);
  --size;
}

// Room for one more value is there.
template <class T>
void OpenAt(T* s, int& size, int pos, T v) {
  std::copy_backward(s + pos - 1, s + size, s + size + 1);
  s[pos - 1] = v;
  ++size;
}

// Removes the first occurrence of each value of other; the count removed.
template <class T>
int EraseEach(T* s, int& size, const T* other, int n) {
  int removed = 0;
  for (int i = 0; i < n; ++i)
    if (int pos = FindFrom(s, size, other[i], 1)) {
      EraseAt(s, size, pos);
      ++removed;
    }
  return removed;
}

template <class T>
int EraseZeros(T* s, int& size) {
  T* end = std::remove(s, s + size, T());
  const int removed = static_cast<int>(s + size - end);
  size -= removed;
  return removed;
}

// Keeps the first occurrence of each value; the later ones, in the order found.
template <class T>
std::vector<T> EraseRepeats(T* s, int& size) {
  std::vector<T> dropped;
  for (int i = 1; i <= size; ++i)
    for (int j = i + 1; j <= size;) {
      if (s[j - 1] == s[i - 1]) {
        dropped.push_back(s[j - 1]);
        EraseAt(s, size, j);
      } else {
        ++j;
      }
    }
  return dropped;
}

// The values of a (in order, repeats included) found in b; all of a when
// both are the same array.
template <class T>
std::vector<T> Common(const T* a, int na, const T* b, int nb, bool same) {
  std::vector<T> found;
  for (int i = 0; i < na; ++i)
    if (same || FindFrom(b, nb, a[i], 1)) found.push_back(a[i]);
  return found;
}

template <class T>
void CopyOut(const T* s, int size, T* out, int max) {
  if (out && max > 0) std::copy(s, s + std::min(max, size), out);
}

}  // namespace qor::collections

#endif
