// The system's raw collections: growable arrays of untyped pointers
// (QORRawCollPV), ints (QORRawCollint) and doubles (QORRawColldouble).
// Positions run from 1 to Size(); a position outside that range stops the
// process with a message naming the broken condition. The collections hold
// values and never own what a pointer points to.
#ifndef QORMathematics_QORRawColl_h
#define QORMathematics_QORRawColl_h

#include <cstdint>
#include <vector>

#include "QORMathematics/QORBase.h"

struct QOR_API QORCollec {
  // What RemoveAll does with the storage.
  enum MemoryHandling { KeepAllocation = 0, ReleaseAllocation = 1 };
};

template <class T>
class QORRawCollBase {
 public:
  // Compares two elements: negative, 0 or positive.
  typedef int (*CompareFunction)(T a, T b);

  explicit QORRawCollBase(int capacity = 0);
  QORRawCollBase(const T* array, int count);
  QORRawCollBase(const QORRawCollBase& other) = default;
  QORRawCollBase& operator=(const QORRawCollBase& other);
  virtual ~QORRawCollBase();

  // The same size and the same values in the same order.
  int operator==(const QORRawCollBase& other) const;
  int operator!=(const QORRawCollBase& other) const { return !(*this == other); }

  T& operator[](int pos);
  T operator[](int pos) const;

  int Size() const { return static_cast<int>(_Data.size()); }
  // Grows (new positions take `filler`) or cuts to n; n < 0 counts as 0.
  void Size(int n, T filler = T());

  void Append(T value);
  void Append(const QORRawCollBase& other);
  // pos from 1 to Size() + 1.
  void InsertAt(int pos, T value);

  // Position of the first occurrence at or after start (a start below 1
  // counts as 1); 0 when absent.
  int Locate(T value, int start = 1) const;
  int NbOccur(T value) const;

  // The former position of the first occurrence, removed; 0 when absent.
  int RemoveValue(T value);
  void RemovePosition(int pos);
  // Removes count elements from pos; the range must lie inside the list.
  void RemovePosition(int pos, int count);
  // RemoveValue of each value of other (all of this list when other is
  // this list); the number removed.
  int Remove(const QORRawCollBase& other);
  // Removes the zero values (null pointers); the number removed.
  int RemoveNulls();
  // Keeps the first occurrence of each value; the later ones are removed and
  // appended to `removed` when given. The number removed.
  int RemoveDuplicates(QORRawCollBase* removed = nullptr);
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);

  void Swap(int pos1, int pos2);
  // Sorts by the function (ascending values when null); equal elements keep
  // their order.
  void QuickSort(CompareFunction compare = nullptr);
  // Copies the first min(max, Size()) values.
  void FillArray(T* array, int max) const;

  // -1 / 1 when a has fewer / more elements, else the first non-zero result
  // of compare on the pairs, else 0.
  static int Compare(const QORRawCollBase& a, const QORRawCollBase& b, CompareFunction compare);
  // Appends to out every value of a (in order, repeats included) found in b.
  static void Intersection(const QORRawCollBase& a, const QORRawCollBase& b, QORRawCollBase& out);

  // The storage, for callers that hand it to a C interface; null when empty.
  T* GetArray() { return _Data.empty() ? nullptr : _Data.data(); }
  const T* GetArray() const { return _Data.empty() ? nullptr : _Data.data(); }

 private:
  void CheckPos(int pos, const char* expression) const;
  std::vector<T> _Data;
};

extern template class QOR_API QORRawCollBase<void*>;
extern template class QOR_API QORRawCollBase<int>;
extern template class QOR_API QORRawCollBase<double>;

class QOR_API QORRawCollPV : public QORRawCollBase<void*> {
 public:
  using QORRawCollBase<void*>::QORRawCollBase;
};

class QOR_API QORRawCollint : public QORRawCollBase<int> {
 public:
  using QORRawCollBase<int>::QORRawCollBase;
};

class QOR_API QORRawColldouble : public QORRawCollBase<double> {
 public:
  using QORRawCollBase<double>::QORRawCollBase;
};

namespace kob::internal {
// Sorts count pointers with compare (negative, 0 or positive); stable.
QOR_API void QORListQSort(void** storage, int count, int (*compare)(void*, void*));
}  // namespace kob::internal

#endif
