/*
 * Sorts, searches and merges fixed-stride records, keyed on chosen offsets within each record.
 * Records either move as a whole or stay put while integers naming them are permuted, held in a
 * slot of the records or in a separate array; such a number minus base gives the row. Single-key
 * sorts read _CurCrit, while the multi-key sorts step it through _KeyOffsets and then put it back
 * to the first key. Searches and merges compare on _KeyOffsets and need input already ascending on
 * them, so a sort comes first.
 */
#include "QORMathematics/QORMathSortedArray.h"

#include <cstring>

#include "QORMathematics/QORZULemory.h"
#include "sets/sorted/QORSortCore.h"

using namespace qor::sorted;

namespace {

constexpr char kProvider = 'x';

// Equality on every key but the last is taken within the element type's
// tolerance: the searched value lowered just below itself.
inline double Lowered(double t) {
  // The factor has to move t downwards for either sign: a positive t shrinks, a negative one grows
  // in magnitude. For t = 0 the product stays 0 and only the final subtraction takes it below.
  const double sign = t > 0 ? 1.0 : (t < 0 ? -1.0 : 0.0);
  return t * (1.0 - 1e-15 * sign) - 1e-38;
}
inline float Lowered(float t) {
  // The step is about two float epsilons, since 1e-15 would round away in single precision and
  // leave t unchanged.
  const float sign = t > 0 ? 1.0f : (t < 0 ? -1.0f : 0.0f);
  return t * (1.0f - 2.4e-7f * sign) - 1e-38f;
}
// 64-bit so that the search for INT_MIN does not overflow.
inline int64_t Lowered(int64_t t) { return t - 1; }

template <class T>
struct Compare {
  using V = T;
  using I = double;
};
template <>
struct Compare<float> {
  using V = float;
  using I = float;
};
// Interpolating in double keeps the product of position span and value difference from
// overflowing, and a 32-bit int is exact in double.
template <>
struct Compare<int> {
  using V = int64_t;
  using I = double;
};

// recordOf(p) gives the record of the entry at position p.
template <class T, class RecordOf>
int MultiKeySearch(int n, int keyCount, const int* keys, const T* keyRecord, int hint, RecordOf recordOf) {
  // The result is the last position whose keys, compared in order, are at or below those of
  // keyRecord, or -1 when there is none.
  if (n <= 0) return -1;
  if (keyCount < 1) return n - 1;
  using V = typename Compare<T>::V;
  using I = typename Compare<T>::I;
  // Positions prev + 1 to hi match keyRecord on the keys handled so far. With first keys 1, 2, 2,
  // 3 and second keys 5, 1, 4, 0, a search for (2, 3) first finds r = 2 and r2 = 0, then looks
  // only at positions 1 to 2 and returns 1.
  int prev = -1, hi = n - 1;
  for (int k = 0; k < keyCount; ++k) {
    const int off = keys[k];
    const V t = static_cast<V>(keyRecord[off]);
    const int lo = prev + 1;
    auto value = [&](int p) { return recordOf(p)[off]; };
    const int r = PositionSearch<I, V>(value, lo, hi, t, hint);
    if (r < 0 || k == keyCount - 1) return r;
    // Entries equal to t lie after r2 and up to r. If both searches agree there is no equal entry,
    // and the remaining keys cannot change the position.
    const int r2 = PositionSearch<I, V>(value, lo, r, Lowered(t), hint);
    if (r2 == r) return r;
    prev = r2, hi = r;
  }
  return hi;
}

// Slots are addressed in ints even in double records: with a stride of 3 doubles, neighbouring
// slots are 6 ints apart.
template <class T>
int RecordInts(int stride) {
  return static_cast<int>(sizeof(T) / sizeof(int)) * stride;
}

// Permutes only the numbers in the slots. They must be valid record numbers before the call,
// because the accessor follows them to find the keys.
template <class T, int S = 0>
void SlotSort(T* records, int n, int base, int stride, int crit, int slot) {
  NumberAccess<T, S> a{records, reinterpret_cast<int*>(records), RecordInts<T>(stride), slot, stride, crit, base};
  Sort(a, n);
}

// Work values keep the sign the field already has: the sign marks a record
// dropped by the tie rule.
inline void PutWork(int& field, int value) { field = field < 0 ? -value : value; }

// Merges two runs whose sorted numbers sit in slots 0 to firstCount - 1 and firstCount to total -
// 1, and returns how many records are kept. The index slots are still being read during the merge,
// so the new order is gathered in the work slot and copied over at the end. The work slot must
// therefore be apart from the index slot and the keys.
template <class T>
int SlotMerge(T* records, int firstCount, int secondCount, int tieKey, int base, int workSlot, int stride,
              int indexSlot, int keyCount, const int* keys) {
  if (firstCount < 1 || secondCount < 1) return 0;
  int* ints = reinterpret_cast<int*>(records);
  const int recInts = RecordInts<T>(stride);
  const int total = firstCount + secondCount;
  auto slotOf = [&](int p) -> int& { return ints[Off(p, recInts) + indexSlot]; };
  auto workOf = [&](int row) -> int& { return ints[Off(row, recInts) + workSlot]; };
  auto rowOf = [&](int number) { return records + Off(static_cast<int64_t>(number) - base, stride); };
  // The start value is nonzero because the dropped mark is a sign, which 0 could not carry.
  for (int p = 0; p < total; ++p) workOf(p) = 1;

  int out = 0;
  auto emit = [&](int number) {
    // A work field has two uses: up to out it holds the number placed at that position, plus 1;
    // beyond out it holds a link back to the position naming that row. Rows already inside the
    // output need no link, as only rows beyond it are moved later.
    PutWork(workOf(out), number + 1);
    if (number - base > out) PutWork(workOf(number - base), out + 1);
    ++out;
  };
  int a = 0, b = firstCount;
  while (a < firstCount && b < total) {
    const int ra = slotOf(a), rb = slotOf(b);
    const T* x = rowOf(ra);
    const T* y = rowOf(rb);
    int order = 0;
    for (int k = 0; k < keyCount && order == 0; ++k) {
      if (y[keys[k]] < x[keys[k]])
        order = 1;
      else if (x[keys[k]] < y[keys[k]])
        order = -1;
    }
    if (order > 0) {
      emit(rb), ++b;
    } else if (order < 0 || tieKey < 0) {
      emit(ra), ++a;
    } else {
      // A tie keeps one record, the one with the larger tieKey value; if those are equal too, the
      // first run's record stays.
      const bool keepSecond = y[tieKey] > x[tieKey];
      const int kept = keepSecond ? rb : ra, dropped = keepSecond ? ra : rb;
      emit(kept);
      int& w = workOf(dropped - base);
      w = -(w < 0 ? -w : w);
      ++a, ++b;
    }
  }
  while (a < firstCount) emit(slotOf(a++));
  while (b < total) emit(slotOf(b++));

  // Dropped rows inside the output are refilled with the kept rows beyond it.
  int next = out;
  // Example with base 0: rows 0 and 1 have keys 5 and 7, rows 2 and 3 have 5 and 6, and row 2 wins
  // the tie. Work is then -3, 4, 2, with row 3 linking back to position 1. Row 3 is copied into
  // row 0, position 1 now names row 0, and the slots end as 2, 0, 1, giving keys 5, 6, 7.
  for (int p = 0; p < out; ++p) {
    if (workOf(p) >= 0) continue;
    while (next < total && workOf(next) < 0) ++next;
    if (next >= total) break;
    // Read before the copy, which overwrites row p's work field with that of the moved row.
    const int forward = -workOf(p);
    const int referrer = workOf(next) - 1;
    std::memcpy(records + Off(p, stride), records + Off(next, stride), sizeof(T) * stride);
    workOf(p) = forward;
    PutWork(workOf(referrer), p + base + 1);  // the referrer may itself await a refill
    ++next;
  }
  for (int p = 0; p < out; ++p) {
    // Removes the mark and the added 1, and also renews index slots that the row copies overwrote.
    const int w = workOf(p);
    slotOf(p) = (w < 0 ? -w : w) - 1;
  }
  return out;
}

// Depth first over the keys: every run equal on the keys so far is sorted on
// the next one. sortRange(first, last) sorts positions [first, last] on the
// current criterion, keyAt(p) reads it.
template <class SortRange, class KeyAt>
void MultiKeySort(int n, int keyCount, const int* keys, int& crit, SortRange sortRange, KeyAt keyAt) {
  // Depth equals key level, so keyCount frames are enough.
  int* work = static_cast<int*>(QORZULemBook(sizeof(int) * 3 * static_cast<size_t>(keyCount), kProvider));
  // work[3k..3k+2]: range end, run cursor, key level.
  crit = keys[0];
  sortRange(0, n - 1);
  int depth = 0;
  work[0] = n - 1, work[1] = 0, work[2] = 0;
  while (depth >= 0) {
    int* f = work + 3 * depth;
    const int end = f[0], level = f[2];
    int& cursor = f[1];
    if (level + 1 >= keyCount || cursor > end) {
      --depth;
      continue;
    }
    // Set again on each pass, since a deeper frame may have changed it and keyAt reads through it.
    crit = keys[level];
    const int start = cursor;
    const int v = keyAt(start);
    int stop = start;
    while (stop + 1 <= end && keyAt(stop + 1) == v) ++stop;
    // The cursor moves on before a deeper frame is pushed, so the scan resumes after this run.
    // Sorting within the run cannot disturb this level, because its entries are equal on this key.
    cursor = stop + 1;
    if (stop > start) {
      crit = keys[level + 1];
      sortRange(start, stop);
      ++depth;
      int* g = work + 3 * depth;
      g[0] = stop, g[1] = start, g[2] = level + 1;
    }
  }
  QORZULemClear(work, kProvider);
  crit = keys[0];
}

}  // namespace

QORMathSortedArray::QORMathSortedArray() = default;

QORMathSortedArray::QORMathSortedArray(int mode, int stride, int keyCount, int* keyOffsets, int indexSlot)
    : _Mode(mode), _Stride(stride), _KeyCount(keyCount > 0 ? keyCount : 0), _IndexSlot(indexSlot) {
  // Either condition leaves zero keys: the multi-key sorts then return at once, and a search of n
  // > 0 entries returns n - 1.
  if (_KeyCount == 0 || !keyOffsets) {
    _KeyCount = 0;
    return;
  }
  // Up to 8 keys live in the object itself; a longer list gets its own block, which ReleaseKeys
  // gives back.
  _KeyOffsets = _KeyCount <= 8 ? _InlineKeys
                               : static_cast<int32_t*>(QORZULemBook(sizeof(int32_t) * static_cast<size_t>(_KeyCount), kProvider));
  std::memcpy(_KeyOffsets, keyOffsets, sizeof(int32_t) * static_cast<size_t>(_KeyCount));
  _CurCrit = _KeyOffsets[0];
}

// Overwrites _KeyOffsets without releasing it, so assignment calls ReleaseKeys first. The pointer
// is not copied, as it would refer to the other object's inline array or share its block.
void QORMathSortedArray::CopyKeys(const QORMathSortedArray& other) {
  _Mode = other._Mode, _Stride = other._Stride, _KeyCount = other._KeyCount;
  _CurCrit = other._CurCrit, _IndexSlot = other._IndexSlot;
  if (!other._KeyOffsets) {
    _KeyOffsets = nullptr;
    return;
  }
  _KeyOffsets = _KeyCount <= 8 ? _InlineKeys
                               : static_cast<int32_t*>(QORZULemBook(sizeof(int32_t) * static_cast<size_t>(_KeyCount), kProvider));
  std::memcpy(_KeyOffsets, other._KeyOffsets, sizeof(int32_t) * static_cast<size_t>(_KeyCount));
}

void QORMathSortedArray::ReleaseKeys() {
  if (_KeyOffsets && _KeyOffsets != _InlineKeys) QORZULemClear(_KeyOffsets, kProvider);
  _KeyOffsets = nullptr;
}

QORMathSortedArray::QORMathSortedArray(const QORMathSortedArray& other) { CopyKeys(other); }

QORMathSortedArray& QORMathSortedArray::operator=(const QORMathSortedArray& other) {
  // Self-assignment would otherwise release the keys before copying them.
  if (this == &other) return *this;
  ReleaseKeys();
  CopyKeys(other);
  return *this;
}

QORMathSortedArray::~QORMathSortedArray() { ReleaseKeys(); }

void QORMathSortedArray::QORMathDoubleSort(double* records, int n, int base) {
  // Strides 3 to 5 are the common box and point layouts: fixed-stride copies.
  switch (_Stride) {
    case 3: return SlotSort<double, 3>(records, n, base, _Stride, _CurCrit, _IndexSlot);
    case 4: return SlotSort<double, 4>(records, n, base, _Stride, _CurCrit, _IndexSlot);
    case 5: return SlotSort<double, 5>(records, n, base, _Stride, _CurCrit, _IndexSlot);
    default: return SlotSort<double>(records, n, base, _Stride, _CurCrit, _IndexSlot);
  }
}

// The caller supplies recordBuffer with room for one record of _Stride values.
void QORMathSortedArray::QORMathDoubleDirSort(double* records, int n, double* recordBuffer) {
  DirectAccess<double> a{records, _Stride, _CurCrit, recordBuffer};
  Sort(a, n);
}

// The records are only read; index must hold valid record numbers on entry and lists them in
// ascending key order on return.
void QORMathSortedArray::QORMathDoubleExtSort(double* records, int* index, int n, int base) {
  NumberAccess<double> a{records, index, 1, 0, _Stride, _CurCrit, base};
  Sort(a, n);
}

void QORMathSortedArray::QORMathFloatDirSort(float* records, int n, float* recordBuffer) {
  DirectAccess<float> a{records, _Stride, _CurCrit, recordBuffer};
  Sort(a, n);
}

void QORMathSortedArray::QORMathFloatExtSort(float* records, int* index, int n, int base) {
  if (_Stride == 3) {
    NumberAccess<float, 3> a{records, index, 1, 0, _Stride, _CurCrit, base};
    return Sort(a, n);
  }
  NumberAccess<float> a{records, index, 1, 0, _Stride, _CurCrit, base};
  Sort(a, n);
}

void QORMathSortedArray::QORMathIntDirSort(int* records, int n, int* recordBuffer) {
  DirectAccess<int> a{records, _Stride, _CurCrit, recordBuffer};
  Sort(a, n);
}

void QORMathSortedArray::QORMathIntSort(int* records, int n, int base) {
  SlotSort<int>(records, n, base, _Stride, _CurCrit, _IndexSlot);
}

void QORMathSortedArray::QORMathMultIntDirSort(int* records, int n) {
  if (n < 2 || _KeyCount < 1) return;
  int* buffer = static_cast<int*>(QORZULemBook(sizeof(int) * static_cast<size_t>(_Stride), kProvider));
  const int stride = _Stride;
  MultiKeySort(
      n, _KeyCount, _KeyOffsets, _CurCrit,
      [&](int first, int last) {
        // Built for each run so that it picks up the key MultiKeySort has just put in _CurCrit.
        DirectAccess<int> a{records + Off(first, stride), stride, _CurCrit, buffer};
        Sort(a, last - first + 1);
      },
      [&](int p) { return records[Off(p, stride) + _CurCrit]; });
  QORZULemClear(buffer, kProvider);
}

void QORMathSortedArray::QORMathMultIntSort(int* records, int n, int base) {
  if (n < 2 || _KeyCount < 1) return;
  const int stride = _Stride, slot = _IndexSlot;
  MultiKeySort(
      n, _KeyCount, _KeyOffsets, _CurCrit,
      [&](int first, int last) {
        // The entries start at the run because Sort counts from 0, while rec stays at the array
        // start because the stored numbers count from there.
        NumberAccess<int> a{records, records + Off(first, stride), stride, slot, stride, _CurCrit, base};
        Sort(a, last - first + 1);
      },
      [&](int p) {
        const int number = records[Off(p, stride) + slot];
        return records[Off(static_cast<int64_t>(number) - base, stride) + _CurCrit];
      });
}

int QORMathSortedArray::QORMathDoubleDirSearch(double* records, int n, double* keyRecord, int hint) {
  const int stride = _Stride;
  return MultiKeySearch<double>(n, _KeyCount, _KeyOffsets, keyRecord, hint,
                                [&](int p) { return records + Off(p, stride); });
}

// Returns a position in the sorted order, not a record number; the slot at that position names the
// record.
int QORMathSortedArray::QORMathDoubleSearch(double* records, int n, double* keyRecord, int base, int hint) {
  const int stride = _Stride, slot = _IndexSlot, recInts = 2 * stride;
  const int* ints = reinterpret_cast<const int*>(records);
  return MultiKeySearch<double>(n, _KeyCount, _KeyOffsets, keyRecord, hint, [&](int p) {
    return records + Off(static_cast<int64_t>(ints[Off(p, recInts) + slot]) - base, stride);
  });
}

int QORMathSortedArray::QORMathFloatDirSearch(float* records, int n, float* keyRecord, int hint) {
  const int stride = _Stride;
  return MultiKeySearch<float>(n, _KeyCount, _KeyOffsets, keyRecord, hint,
                               [&](int p) { return records + Off(p, stride); });
}

int QORMathSortedArray::QORMathFloatExtSearch(float* records, int* index, int n, float* keyRecord, int base,
                                              int hint) {
  const int stride = _Stride;
  return MultiKeySearch<float>(n, _KeyCount, _KeyOffsets, keyRecord, hint, [&](int p) {
    return records + Off(static_cast<int64_t>(index[p]) - base, stride);
  });
}

int QORMathSortedArray::QORMathIntDirSearch(int* records, int n, int* keyRecord, int hint) {
  const int stride = _Stride;
  return MultiKeySearch<int>(n, _KeyCount, _KeyOffsets, keyRecord, hint,
                             [&](int p) { return records + Off(p, stride); });
}

int QORMathSortedArray::QORMathIntSearch(int* records, int n, int* keyRecord, int base, int hint) {
  const int stride = _Stride, slot = _IndexSlot;
  return MultiKeySearch<int>(n, _KeyCount, _KeyOffsets, keyRecord, hint, [&](int p) {
    return records + Off(static_cast<int64_t>(records[Off(p, stride) + slot]) - base, stride);
  });
}

// The work slot, like the index slot, counts ints within a record, and what it held before is
// lost.
int QORMathSortedArray::QORMathDoubleMerge(double* records, int firstCount, int secondCount, int tieKey, int base,
                                           int workSlot) {
  return SlotMerge(records, firstCount, secondCount, tieKey, base, workSlot, _Stride, _IndexSlot, _KeyCount,
                   _KeyOffsets);
}

int QORMathSortedArray::QORMathIntMerge(int* records, int firstCount, int secondCount, int tieKey, int base,
                                        int workSlot) {
  return SlotMerge(records, firstCount, secondCount, tieKey, base, workSlot, _Stride, _IndexSlot, _KeyCount,
                   _KeyOffsets);
}

// Writes the merged records to out and returns their number. out needs room for firstCount +
// secondCount records and must not overlap the inputs. Keys 1, 3 merged with 3, 4 give three
// records when a tie key is set, and four when tieKey is negative.
int QORMathSortedArray::QORMathIntDirMerge(int* first, int* second, int* out, int firstCount, int secondCount,
                                           int tieKey) {
  if (firstCount < 1 || secondCount < 1) return 0;
  const int stride = _Stride;
  const size_t bytes = sizeof(int) * static_cast<size_t>(stride);
  int a = 0, b = 0, o = 0;
  auto put = [&](const int* r) { std::memcpy(out + Off(o++, stride), r, bytes); };
  while (a < firstCount && b < secondCount) {
    const int* x = first + Off(a, stride);
    const int* y = second + Off(b, stride);
    int order = 0;
    for (int k = 0; k < _KeyCount && order == 0; ++k) {
      const int off = _KeyOffsets[k];
      order = y[off] < x[off] ? 1 : (x[off] < y[off] ? -1 : 0);
    }
    if (order > 0) {
      put(y), ++b;
    } else if (order < 0 || tieKey < 0) {
      put(x), ++a;
    } else {
      put(y[tieKey] > x[tieKey] ? y : x);
      // Both cursors advance, which is what leaves the losing record out.
      ++a, ++b;
    }
  }
  while (a < firstCount) put(first + Off(a++, stride));
  while (b < secondCount) put(second + Off(b++, stride));
  return o;
}
