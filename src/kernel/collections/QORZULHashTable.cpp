// The kernel's chained hash set and its two inline sizes.
#include "QORMathematics/QORZULHashTable.h"

#include "QORMathematics/QORSysSimpleHashTable.h"
#include "QORMathematics/QORZULError.h"

// Construction and copy construction each take a fresh tag, the first being 1; assignment leaves
// the tag alone. Relaxed order is enough, since only the number itself matters.
std::atomic<uint32_t> QORZULHashTableBase::_Tag_Counter{0};
void* QORZULHashTableDump[50];

// Finds the first value from m up that no prime up to 19 divides, unless it is that prime. 62
// becomes 67. The result need not be prime: 529, which is 23 * 23, passes. Negative input counts
// as 0, which is returned as it is.
int QORZULHashTableBase::UpToNiceModulo(int m) {
  static constexpr int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19};
  for (int v = m < 0 ? 0 : m;; ++v) {
    bool nice = true;
    for (int p : kPrimes)
      if (p < v && v % p == 0) {
        nice = false;
        break;
      }
    if (nice) return v;
  }
}

unsigned int QORZULHashTableBase::HashKeyFunction(void* item) { return QORSimpleHashIt(item); }
int QORZULHashTableBase::CompareFunction(void* a, void* b) { return a == b ? 0 : 1; }

QORZULHashTableBase::QORZULHashTableBase(int defaultN, void* inlineBlock, int requested,
                                         QORZULHashKeyFunction hash, QORZULHashCompareFunction compare) {
  _Core.Init(defaultN, inlineBlock, requested, hash, compare, HashKeyFunction, CompareFunction);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableBase::QORZULHashTableBase(const QORZULHashTableBase& o, void* inlineBlock)
    : QORZULVirtual(o) {
  _Core.CopyFrom(o._Core, inlineBlock);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void QORZULHashTableBase::AssignFrom(const QORZULHashTableBase& o, void* inlineBlock) {
  if (this != &o) _Core.AssignFrom(o._Core, inlineBlock);
}

QORZULHashTableBase::~QORZULHashTableBase() { _Core.Release(); }

// Doubles the buckets, then rounds up: 31 goes through 62 to 67, and 67 through 134 to 137.
void QORZULHashTableBase::ReAllocate() {
  _Core.Grow(static_cast<uint32_t>(UpToNiceModulo(static_cast<int>(2u * static_cast<uint32_t>(_Core._N)))));
}

int QORZULHashTableBase::Insert(void* item) {
  if (!item) return 0;
  // Growth must come before BucketOf, because the bucket depends on the current count. A full
  // table therefore grows even when the item turns out to be a duplicate.
  if (_Core._Free == 0) ReAllocate();
  const uint32_t h = _Core.BucketOf(item);
  if (_Core.Find(item, h)) return 0;
  _Core.Link(item, h);
  return 1;
}

// Returns the address of the slot inside the entry, not the item. It goes stale as soon as the
// table grows or an entry is removed.
void** QORZULHashTableBase::Locate(void* item) const {
  if (!item || _Core._Size == 0) return nullptr;
  Entry* e = _Core.Find(item, _Core.BucketOf(item));
  return e ? &e->key : nullptr;
}

int QORZULHashTableBase::LocateReturnPos(void* item) const {
  if (!item || _Core._Size == 0) return -1;
  Entry* e = _Core.Find(item, _Core.BucketOf(item));
  return e ? _Core.PosOf(e) : -1;
}

// Searches by hash value instead of by item. Hashes 5 and 36 share bucket 5 of 31, hence the test
// of the full hash. Of several items with the same hash, the first in the chain is returned.
void* QORZULHashTableBase::KeyLocate(unsigned int key) const {
  if (_Core._N == 0) return nullptr;
  for (Entry* e = _Core.Heads()[key % static_cast<uint32_t>(_Core._N)]; e; e = e->next)
    if (_Core._Hash(e->key) == key) return e->key;
  return nullptr;
}

int QORZULHashTableBase::Remove(void* item) { return RemoveReturnPos(item) >= 0 ? 1 : 0; }

// Returns the position the item had. Unless it was the last one, the former last item now sits
// there, so a caller keeping a parallel array must make the same move.
int QORZULHashTableBase::RemoveReturnPos(void* item) {
  if (!item || _Core._Size == 0) return -1;
  const uint32_t h = _Core.BucketOf(item);
  Entry* e = _Core.Find(item, h);
  if (!e) return -1;
  const int pos = _Core.PosOf(e);
  _Core.RemoveEntry(e, h);
  return pos;
}

void QORZULHashTableBase::RemoveAll() { _Core.Clear(); }

void* QORZULHashTableBase::Get(int pos) const {
  const Entry* e = _Core.At(pos);
  return e ? e->key : nullptr;
}

void* QORZULHashTableBase::Next(int&, int& pos) const {
  void* item = Get(pos);
  // The position advances only on a hit, so calls after the end keep returning null.
  if (item) ++pos;
  return item;
}

// Null starts the walk. Every step looks the item up again to find its position, and an item that
// is not in the table ends the walk.
void* QORZULHashTableBase::Next(void* item) const {
  if (!item) return Get(0);
  const int pos = LocateReturnPos(item);
  return pos < 0 ? nullptr : Get(pos + 1);
}

QORZULHashTable::~QORZULHashTable() = default;
QORZULHashTableTiny::~QORZULHashTableTiny() = default;

// All 50 slots are rewritten on each call, with null outside the table, so the result lasts only
// until the next call. Positions are 64-bit because start + i could overflow an int.
void** QORZULHashTableDumpElem(const QORZULHashTableBase* table, int start) {
  for (int i = 0; i < 50; ++i) {
    const int64_t pos = static_cast<int64_t>(start) + i;
    QORZULHashTableDump[i] =
        table && pos >= 0 && pos < table->Size() ? table->Get(static_cast<int>(pos)) : nullptr;
  }
  return QORZULHashTableDump;
}
