/*
 * Sorts float records on several keys and fills a table that maps each grid cell to the position
 * where its records start. PrepareGrid turns the cell counts into radices, PackLevel sorts and
 * splits the range key by key, and FillGaps completes the table for empty cells.
 * QORMathFloatDirPackSearch then converts a record to its packed cell number, so a pack sort has
 * to come first. The cells and table arrays stay the caller's and are kept by pointer, so they
 * must outlive their use here. Helpers for applying permutations in place and for rounding a float
 * follow.
 */
#include "QORMathematics/QORMathPackedArray.h"

#include <cmath>
#include <cstring>

#include "QORMathematics/QORZULemory.h"
#include "sets/sorted/QORSortCore.h"

using qor::sorted::Off;

namespace {

constexpr char kProvider = 'x';

template <class T>
T* Book(int count) {
  return static_cast<T*>(QORZULemBook(sizeof(T) * static_cast<size_t>(count), kProvider));
}

}  // namespace

QORMathPackedArray::QORMathPackedArray() = default;

QORMathPackedArray::QORMathPackedArray(int mode, int stride, int keyCount, int* keyOffsets, int indexSlot,
                                       void* origins, void* steps)
    : QORMathSortedArray(mode, stride, keyCount, keyOffsets, indexSlot) {
  Configure(origins, steps);
}

void QORMathPackedArray::Configure(const void* origins, const void* steps) {
  if (_KeyCount < 1) return;
  // Bit 0 of _Mode selects double or float input. The storage is booked as doubles, so either
  // width fits.
  const size_t bytes = static_cast<size_t>(_KeyCount) * ((_Mode & 1) ? sizeof(double) : sizeof(float));
  // Up to eight keys use the arrays inside the object. Release tests the same limit, so the two
  // must change together.
  if (_KeyCount <= 8) {
    _Origins = _InlineOrigins, _Steps = _InlineSteps, _Radices = _InlineRadices;
  } else {
    _Origins = Book<double>(_KeyCount), _Steps = Book<double>(_KeyCount), _Radices = Book<int32_t>(_KeyCount);
  }
  // Radices stay zero until PrepareGrid sets them.
  std::memset(_Radices, 0, sizeof(int32_t) * static_cast<size_t>(_KeyCount));
  if (origins) std::memcpy(_Origins, origins, bytes);
  if (steps) std::memcpy(_Steps, steps, bytes);
}

void QORMathPackedArray::Release() {
  // _KeyCount tells whether the arrays were booked, so it must still have the value that Configure
  // saw.
  if (_KeyCount > 8) {
    QORZULemClear(_Origins, kProvider), QORZULemClear(_Steps, kProvider), QORZULemClear(_Radices, kProvider);
  }
  _Origins = _Steps = nullptr;
  _Radices = _Cells = _Table = nullptr;
}

QORMathPackedArray::QORMathPackedArray(const QORMathPackedArray& other) : QORMathSortedArray(other) {
  Configure(other._Origins, other._Steps);
  if (_Radices && other._Radices)
    std::memcpy(_Radices, other._Radices, sizeof(int32_t) * static_cast<size_t>(_KeyCount));
  // Origins, steps and radices are the copy's own, but the cells and table arrays are shared with
  // other.
  _Cells = other._Cells, _Table = other._Table, _Total = other._Total;
}

QORMathPackedArray& QORMathPackedArray::operator=(const QORMathPackedArray& other) {
  if (this == &other) return *this;
  // Release has to precede the base assignment, which may change _KeyCount and with it the choice
  // between inline and booked arrays.
  Release();
  QORMathSortedArray::operator=(other);
  Configure(other._Origins, other._Steps);
  if (_Radices && other._Radices)
    std::memcpy(_Radices, other._Radices, sizeof(int32_t) * static_cast<size_t>(_KeyCount));
  _Cells = other._Cells, _Table = other._Table, _Total = other._Total;
  return *this;
}

QORMathPackedArray::~QORMathPackedArray() { Release(); }

bool QORMathPackedArray::PrepareGrid(int* cells, int* table) {
  if (_KeyCount < 1 || !cells || !table || !_Radices) return false;
  // The first pass just checks, so a refused grid leaves the previous radices and total in place.
  // The 64-bit product is tested at each key, before it can overflow.
  int64_t radix = 1;
  for (int k = _KeyCount - 1; k >= 0; --k) {
    if (cells[k] < 1) return false;
    if (k < _KeyCount - 1) radix *= cells[k + 1];
    if (radix * cells[k] > INT32_MAX) return false;
  }
  radix = 1;
  for (int k = _KeyCount - 1; k >= 0; --k) {
    // The last key varies fastest: cell counts 4, 3, 5 give radices 15, 5, 1 and a total of 60.
    _Radices[k] = static_cast<int32_t>(radix);
    radix *= cells[k];
  }
  _Total = static_cast<int32_t>(radix);
  _Cells = cells, _Table = table;
  // -1 marks a cell in which no run has started; FillGaps relies on it.
  for (int c = 0; c < _Total; ++c) table[c] = -1;
  return true;
}

// Boundaries o + s, o + 2s, ... accumulated in single precision, at most
// cells - 1 of them: an infinite value, a null step or one below the float
// spacing still ends in the last cell.
int QORMathPackedArray::CellOf(int k, float v) const {
  const float s = StepF(k);
  float b = OriginF(k) + s;
  int c = 0;
  // With origin 0, step 1 and 4 cells, 2.5 passes the boundaries 1 and 2 and lands in cell 2,
  // while 9 stops in cell 3. A NaN or a value below the origin stays in cell 0.
  const int last = _Cells[k] - 1;
  while (c < last && b <= v) b += s, ++c;
  return c;
}

template <class Access>
void QORMathPackedArray::PackLevel(Access& access, float* records, int first, int end, int key, int prefix) {
  // Sorts the range on one key, cuts it into runs that share a cell, and recurses into each longer
  // run for the next key. With origin 0 and step 1, keys 0.2, 0.7, 1.4, 3.1 form runs in cells 0,
  // 1 and 3.
  const int off = _KeyOffsets[key];
  _CurCrit = off;
  access.SortRange(first, end);
  const float s = StepF(key);
  // The boundary is carried from run to run, as the sorted keys rise. It is accumulated just as in
  // CellOf, so both place a value in the same cell.
  float boundary = OriginF(key) + s;
  int cell = 0;
  const int last = _Cells[key] - 1;
  int pos = first;
  while (pos < end) {
    const float v = access.Value(pos, off);
    while (cell < last && boundary <= v) boundary += s, ++cell;
    int runEnd;
    // The last cell has no upper boundary and takes the rest of the range.
    if (cell == last) {
      runEnd = end;
    } else if (end - pos < 8) {
      runEnd = pos;
      while (runEnd < end && access.Value(runEnd, off) < boundary) ++runEnd;
    } else {
      // One key at offset `off` for the galloping search, restored after.
      const int savedCount = _KeyCount, savedFirst = _KeyOffsets[0];
      _KeyCount = 1, _KeyOffsets[0] = off;
      int q = pos + access.SearchFrom(pos, end - pos, off, boundary);
      _KeyCount = savedCount, _KeyOffsets[0] = savedFirst;
      while (q >= pos && access.Value(q, off) >= boundary) --q;
      // A key equal to the boundary belongs to the next cell, so the search result is first walked
      // back past such keys.
      runEnd = q + 1;
    }
    if (runEnd <= pos) runEnd = pos + 1;  // a NaN key forms a run of its own
    // With radices 15, 5, 1, cell 2 of the first key and cell 1 of the second give the prefix 35.
    const int cellPrefix = prefix + cell * _Radices[key];
    if (runEnd - pos >= 2 && key < _KeyCount - 1) {
      PackLevel(access, records, pos, runEnd, key + 1, cellPrefix);
      // The recursion leaves _CurCrit at a deeper key, so it is set back for this level.
      _CurCrit = off;
    } else {
      // A single record needs no further sorting, so its remaining cells are computed directly. On
      // the last key the loop adds nothing.
      int packed = cellPrefix;
      for (int k = key + 1; k < _KeyCount; ++k) packed += CellOf(k, access.Value(pos, _KeyOffsets[k])) * _Radices[k];
      _Table[packed] = pos;
    }
    pos = runEnd;
  }
}

namespace {

struct DirectPack {
  QORMathSortedArray* self;
  float* records;
  int stride;
  float* buffer;
  float Value(int p, int off) const { return records[Off(p, stride) + off]; }
  void SortRange(int first, int end) { self->QORMathFloatDirSort(records + Off(first, stride), end - first, buffer); }
  int SearchFrom(int pos, int count, int off, float boundary) {
    // Only the key at off is written into the probe record; this suffices because PackLevel has
    // reduced the key list to that one offset.
    buffer[off] = boundary;
    return self->QORMathFloatDirSearch(records + Off(pos, stride), count, buffer, 1);
  }
};

struct IndexPack {
  QORMathSortedArray* self;
  float* records;
  int* index;
  int stride;
  float* buffer;
  // Positions count entries of index here, so the table built through this accessor must be read
  // through index as well.
  float Value(int p, int off) const { return records[Off(index[p], stride) + off]; }
  void SortRange(int first, int end) { self->QORMathFloatExtSort(records, index + first, end - first, 0); }
  int SearchFrom(int pos, int count, int off, float boundary) {
    buffer[off] = boundary;
    return self->QORMathFloatExtSearch(records, index + pos, count, buffer, 0, 1);
  }
};

// table[c] becomes the first position whose packed cell is >= c.
void FillGaps(int* table, int total, int n) {
  // Filling from the top down means the right neighbour is already final. With n at 5, the table
  // 0, -1, 3, -1 becomes 0, 3, 3, 5: cell 0 holds positions 0 to 2, cell 2 holds 3 and 4, and the
  // others are empty.
  if (table[total - 1] == -1) table[total - 1] = n;
  for (int c = total - 2; c >= 0; --c)
    if (table[c] == -1) table[c] = table[c + 1];
}

}  // namespace

void QORMathPackedArray::QORMathFloatDirPackSort(float* records, int n, int* cells, int* table) {
  // With fewer than two records the call returns before the grid is prepared, so table is not
  // written.
  if (n < 2 || !records || !PrepareGrid(cells, table)) return;
  float* buffer = Book<float>(_Stride);
  DirectPack access{this, records, _Stride, buffer};
  PackLevel(access, records, 0, n, 0, 0);
  FillGaps(table, _Total, n);
  QORZULemClear(buffer, kProvider);
  _CurCrit = _KeyOffsets[0];
}

void QORMathPackedArray::QORMathFloatExtPackSort(float* records, int n, int* index, int* cells, int* table) {
  if (n < 2 || !records || !index || !PrepareGrid(cells, table)) return;
  // The caller's index content is discarded, and sorting starts from the identity.
  for (int i = 0; i < n; ++i) index[i] = i;
  float* buffer = Book<float>(_Stride);
  IndexPack access{this, records, index, _Stride, buffer};
  PackLevel(access, records, 0, n, 0, 0);
  FillGaps(table, _Total, n);
  QORZULemClear(buffer, kProvider);
  _CurCrit = _KeyOffsets[0];
}

int QORMathPackedArray::QORMathFloatDirPackSearch(float* record) {
  // The result is a cell number to look up in the table, not a position. Without a grid it is 0,
  // the same as the first cell.
  if (_KeyCount < 1 || !_Cells || !record) return 0;
  int64_t packed = 0;
  for (int k = 0; k < _KeyCount; ++k) {
    const float v = record[_KeyOffsets[k]];
    const double q = static_cast<double>((v - OriginF(k)) / StepF(k));
    const int last = _Cells[k] - 1;
    int64_t c = 0;
    // With origin 0 and step 0.5, 1.3 gives q = 2.6 and cell 2. Values below the origin fall to 0
    // and large ones are capped before the cast, which could not hold them.
    if (q > 0) c = q >= last ? last : static_cast<int64_t>(q);
    // On or just above a boundary by the division (or a null step): count the
    // boundaries as the sorts accumulate them.
    if (std::isnan(q) || q * 1.2e-7 >= std::fabs(static_cast<double>(c) - q)) c = v < OriginF(k) ? 0 : CellOf(k, v);
    packed += c * _Radices[k];
  }
  return static_cast<int>(packed);
}

namespace {

// Cycles are followed from the highest start down; visited entries are
// complemented, and a cycle also ends at an entry already visited or out of
// range, so a bad permutation cannot make the walk run on.
template <class Save, class Copy, class Restore>
void ApplyPermutation(int n, int* perm, Save save, Copy copy, Restore restore) {
  // Position p receives the old item perm[p]: with 2, 0, 1 the items a, b, c become c, a, b. One
  // saved item per cycle is enough, since each copy fills the place vacated before it.
  if (n <= 0 || !perm) return;
  for (int s = n - 1; s >= 0; --s) {
    if (perm[s] < 0) continue;
    if (perm[s] == s) {
      // The complement is negative for 0 as well, where a plain minus sign would leave no mark.
      perm[s] = ~s;
      continue;
    }
    save(s);
    int cur = s;
    for (;;) {
      const int next = perm[cur];
      perm[cur] = ~next;
      if (next == s || next < 0 || next >= n || perm[next] < 0) {
        restore(cur);
        break;
      }
      copy(next, cur);
      cur = next;
    }
  }
  // Removes the marks, so the caller can apply the same permutation to another array.
  for (int p = 0; p < n; ++p)
    if (perm[p] < 0) perm[p] = ~perm[p];
}

}  // namespace

void QORMathPackedArray::QORMathBitExtIndApply(unsigned int* bits, int n, int* permutation) {
  if (!bits) return;
  // Position 37 is bit 5 of word 1.
  auto get = [bits](int p) { return (bits[p >> 5] >> (p & 31)) & 1u; };
  auto put = [bits](int p, unsigned v) {
    const unsigned mask = 1u << (p & 31);
    bits[p >> 5] = v ? (bits[p >> 5] | mask) : (bits[p >> 5] & ~mask);
  };
  unsigned saved = 0;
  ApplyPermutation(
      n, permutation, [&](int p) { saved = get(p); }, [&](int from, int to) { put(to, get(from)); },
      [&](int p) { put(p, saved); });
}

void QORMathPackedArray::QORMathFloatExtIndApply(float* records, int n, int* permutation, float* recordBuffer) {
  if (!records || !recordBuffer) return;
  const int stride = _Stride;
  // recordBuffer must hold one full record of _Stride floats, as it keeps the item lifted out of
  // the current cycle.
  const size_t bytes = sizeof(float) * static_cast<size_t>(stride);
  ApplyPermutation(
      n, permutation, [&](int p) { std::memcpy(recordBuffer, records + Off(p, stride), bytes); },
      [&](int from, int to) { std::memcpy(records + Off(to, stride), records + Off(from, stride), bytes); },
      [&](int p) { std::memcpy(records + Off(p, stride), recordBuffer, bytes); });
}

float QORMathRoundingFloat(float* value, float* scale, int* mode) {
  // The sign is dropped; the result divided by *scale approximates the magnitude. For 340 the
  // scale is 0.01 and the mantissa 3.4, so mode 0 returns 3 and mode 1 returns 5, standing for 300
  // and 500. A mode outside 0 to 3 counts as 0.
  float m = std::fabs(*value);
  const int md = (*mode >= 0 && *mode <= 3) ? *mode : 0;
  if (!std::isfinite(m)) {
    *scale = 1.0f;
    return m;
  }
  *scale = 1e10f;
  // Zero cannot be scaled into the range 1 to 10, so it leaves here with the scale of 1e10.
  if (m == 0.0f) return md == 0 ? 0.0f : 1.0f;
  *scale = 1.0f;
  const float f = m < 10.0f ? 10.0f : 0.1f;
  while (m < 1.0f || m >= 10.0f) {
    m *= f, *scale *= f;
    if (m == 0.0f || !std::isfinite(m)) break;  // scale ran out of range
  }
  if (md == 0) return std::floor(m);
  static const float kSeries1[] = {1.0f, 2.0f, 5.0f};
  static const float kSeries2[] = {1.0f};
  static const float kSeries3[] = {1.0f, 1.25f, 1.6f, 2.0f, 2.5f, 3.2f, 4.0f, 5.0f, 6.25f, 8.0f};
  const float* series = md == 1 ? kSeries1 : (md == 2 ? kSeries2 : kSeries3);
  const int count = md == 1 ? 3 : (md == 2 ? 1 : 10);
  // Above the last entry the answer moves to the next decade: 70 in mode 1 has mantissa 7, so it
  // returns 1 with the scale cut from 0.1 to 0.01, standing for 100.
  if (m > series[count - 1]) {
    *scale *= 0.1f;
    return 1.0f;
  }
  float result = series[count - 1];
  // Walks down to the smallest entry not below m: 3.4 in mode 3 gives 4.
  for (int i = count - 1; i >= 0 && series[i] >= m; --i) result = series[i];
  return result;
}
