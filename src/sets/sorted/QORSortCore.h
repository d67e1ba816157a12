// The quicksort, the position search and the record accessors shared by the
// sorted and packed arrays. Private to sets/sorted.
#ifndef QORMathematics_src_sets_sorted_QORSortCore_h
#define QORMathematics_src_sets_sorted_QORSortCore_h

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor::sorted {

inline size_t Off(int64_t row, int stride) { return static_cast<size_t>(row) * static_cast<size_t>(stride); }

inline void CopyRecord(void* to, const void* from, size_t bytes) { std::memcpy(to, from, bytes); }

// Records move as a whole; the buffer holds the one taken out. S > 0 fixes
// the stride at compile time.
template <class T, int S = 0>
struct DirectAccess {
  T* rec;
  int stride;
  int crit;
  T* buffer;
  int Stride() const { return S > 0 ? S : stride; }
  T Key(int p) const { return rec[Off(p, Stride()) + crit]; }
  void Save(int p) { CopyRecord(buffer, rec + Off(p, Stride()), sizeof(T) * Stride()); }
  void Restore(int p) { CopyRecord(rec + Off(p, Stride()), buffer, sizeof(T) * Stride()); }
  void Move(int from, int to) { CopyRecord(rec + Off(to, Stride()), rec + Off(from, Stride()), sizeof(T) * Stride()); }
};

// Entries are ints holding record numbers: in a slot of each record, or in a
// separate array (recInts = 1, slot = 0).
template <class T, int S = 0>
struct NumberAccess {
  const T* rec;
  int* entries;
  int recInts;
  int slot;
  int stride;
  int crit;
  int base;
  int saved = 0;
  int Stride() const { return S > 0 ? S : stride; }
  int& Entry(int p) const { return entries[Off(p, recInts) + slot]; }
  T Key(int p) const { return rec[Off(static_cast<int64_t>(Entry(p)) - base, Stride()) + crit]; }
  void Save(int p) { saved = Entry(p); }
  void Restore(int p) { Entry(p) = saved; }
  void Move(int from, int to) { Entry(to) = Entry(from); }
};

template <class A>
void InsertionPass(A& a, int lo, int hi) {
  for (int k = lo + 1; k <= hi; ++k) {
    auto kv = a.Key(k);
    if (!(a.Key(k - 1) > kv)) continue;
    a.Save(k);
    int j = k;
    while (j > lo && a.Key(j - 1) > kv) a.Move(j - 1, j), --j;
    a.Restore(j);
  }
}

// Hole-moving partition of [lo, hi] around the entry at p; returns its final
// position.
template <class A>
int Partition(A& a, int lo, int hi, int p) {
  auto kx = a.Key(p);
  int i = lo;
  while (i < p && a.Key(i) <= kx) ++i;
  int j = hi;
  while (j > p && a.Key(j) >= kx) --j;
  if (i == p && j == p) return p;
  a.Save(p);
  if (i < p) a.Move(i, p);
  while (i != j) {
    if (a.Key(j) <= kx) {
      a.Move(j, i);
      ++i;
      while (i < j && !(a.Key(i) >= kx)) ++i;
      if (i == j) break;
      a.Move(i, j);
    }
    --j;
  }
  a.Restore(i);
  return i;
}

// Ranges of at most 14 entries are sorted by insertion; the pivot alternates
// between the middle and the middle +/- span/4, counted over the whole call.
template <class A>
void Sort(A& a, int n) {
  if (n <= 1) return;
  struct Range {
    int first, last;
  };
  Range pending[32];
  int top = 0;
  int lo = 0, hi = n - 1;
  int partitions = 0;
  for (;;) {
    const int span = hi - lo;
    if (span < 14) {
      InsertionPass(a, lo, hi);
      if (top == 0) return;
      --top;
      lo = pending[top].first, hi = pending[top].last;
      continue;
    }
    const int mid = lo + span / 2;
    ++partitions;
    int p = mid;
    if ((partitions & 1) == 0) p = ((partitions / 2) & 1) ? mid + span / 4 : mid - span / 4;
    const int x = Partition(a, lo, hi, p);
    // Smaller part first keeps the pending stack within log2(n) ranges.
    if (x - lo < hi - x) {
      if (hi - x >= 2) pending[top++] = {x + 1, hi};
      hi = x - 1;
    } else {
      if (x - lo >= 2) pending[top++] = {lo, x - 1};
      lo = x + 1;
    }
  }
}

// Last position in [lo, hi] whose value is <= t (values ascending), lo - 1
// when none. V is the comparison type, I the interpolation type.
template <class I, class V, class Val>
int PositionSearch(const Val& value, int lo, int hi, V t, int hint) {
  if (hi < lo || static_cast<V>(value(lo)) > t) return lo - 1;
  auto v = [&](int p) { return static_cast<V>(value(p)); };
  int s;
  if (hint == 0) {
    s = hi;
    for (int probes = 0; probes < 2 && hi > lo + 64 && v(lo) < v(hi); ++probes) {
      const I vlo = static_cast<I>(value(lo)), vhi = static_cast<I>(value(hi));
      const I pos = static_cast<I>(lo) + static_cast<I>(hi - lo) * (static_cast<I>(t) - vlo) / (vhi - vlo);
      if (!(pos >= static_cast<I>(lo)) || pos >= static_cast<I>(hi)) break;
      const int probe = static_cast<int>(pos);
      if (v(probe) > t)
        hi = probe;
      else
        lo = probe;
      s = probe;
    }
  } else {
    s = hint == 1 ? lo : hi;
  }
  const bool up = v(s) <= t;
  const int bound = up ? hi : lo;
  const uint32_t d = static_cast<uint32_t>(up ? bound - s : s - bound);
  int64_t step = 1;
  if (d > 31) step = int64_t{1} << ((std::bit_width(d) + 1) / 2);
  int next;
  for (;;) {
    int64_t n = up ? s + step : s - step;
    if (up && n >= bound) {
      next = bound;
      break;
    }
    if (!up && n < bound) {
      next = bound;
      break;
    }
    next = static_cast<int>(n);
    if (up ? v(next) > t : v(next) <= t) break;
    s = next;
    step *= 2;
  }
  if (up)
    lo = s, hi = next;
  else
    lo = next, hi = s;
  int mid = lo + (hi - lo) / 2;
  while (!(v(mid) <= t && lo + 1 >= hi)) {
    const int oldLo = lo, oldHi = hi;
    // Conditional moves rather than a branch the data decides.
    const bool above = v(mid) > t;
    hi = above ? mid : hi;
    lo = above ? lo : mid;
    // Never taken on ordered values; a NaN (searched or stored) would
    // otherwise stall the bisection.
    if (lo == oldLo && hi == oldHi) break;
    mid = lo + (hi - lo) / 2;
  }
  return v(hi) <= t ? hi : mid;
}

}  // namespace qor::sorted

#endif
