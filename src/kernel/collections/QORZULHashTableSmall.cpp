// The flat-then-hashed table and the table with two words per key.
#include "QORMathematics/QORZULHashTableSmall.h"

#include <algorithm>
#include <cstring>

#include "QORMathematics/QORZULHashTable.h"

std::atomic<uint32_t> QORZULHashTableSmall::_Tag_Counter{0};
std::atomic<uint32_t> QORZULHashTableWithDoubleAssoc::_Tag_Counter{0};

namespace {
// Up to this many items are kept as a plain array in the object and searched one by one, without
// hashing.
constexpr int kFlat = 4;
// Lower bound for the first hashed size. Doubling 4 would give only 11 buckets, and the table
// would soon have to be rebuilt again.
constexpr int kMinHashed = 101;

uint32_t Doubled(int32_t n) {
  return static_cast<uint32_t>(QORZULHashTableBase::UpToNiceModulo(static_cast<int>(2u * static_cast<uint32_t>(n))));
}
}  // namespace

QORZULHashTableSmall::QORZULHashTableSmall(int size, QORZULHashKeyFunction hash, QORZULHashCompareFunction compare) {
  _Core.Init(kFlat, _InlineArea, size, hash, compare, QORZULHashTableBase::HashKeyFunction,
             QORZULHashTableBase::CompareFunction);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableSmall::QORZULHashTableSmall(const QORZULHashTableSmall& o) : QORZULVirtual(o) {
  // CopyFrom releases whatever block it finds, so a new object must first show that it has none.
  _Core._Block = nullptr;
  CopyFrom(o);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableSmall& QORZULHashTableSmall::operator=(const QORZULHashTableSmall& o) {
  if (this != &o) CopyFrom(o);
  return *this;
}

void QORZULHashTableSmall::CopyFrom(const QORZULHashTableSmall& o) {
  if (o.IsFlat()) {
    // The flat array is not a block of buckets: copy its words.
    if (_Core._Block) _Core.Release();
    // Takes over the counts and functions, but also the source's block pointers, which the next
    // line turns to our own area.
    _Core = o._Core;
    _Core._Block = _Core._InlineBlock = _InlineArea;
    std::copy(o._InlineArea, o._InlineArea + kFlat, _InlineArea);
    return;
  }
  // The source is hashed here, so its block is copied to the heap and our old storage, flat or
  // not, is given up.
  _Core.AssignFrom(o._Core, _InlineArea);
}

QORZULHashTableSmall::~QORZULHashTableSmall() { _Core.Release(); }

// A hashed table just grows. A flat one changes form: its words are set aside, a block is
// allocated and the items are linked in their old order, which keeps their positions.
void QORZULHashTableSmall::ReAllocate() {
  const uint32_t n = std::max<uint32_t>(Doubled(_Core._N), kMinHashed);
  if (!IsFlat()) {
    _Core.Grow(n);
    return;
  }
  void* items[kFlat];
  const int count = _Core._Size;
  std::copy(Flat(), Flat() + count, items);
  Entry* block = QORZULHashBlock<Entry>::NewBlock(n);
  _Core._Block = block;
  _Core._N = static_cast<int32_t>(n);
  _Core.Clear();
  for (int i = 0; i < count; ++i) _Core.Link(items[i], _Core.BucketOf(items[i]));
}

// No search for an equal item is made: inserting the same item twice stores it twice, and both
// calls return 1. Only null is refused.
int QORZULHashTableSmall::Insert(void* item) {
  if (!item) return 0;
  if (_Core._Free == 0) ReAllocate();
  if (IsFlat()) {
    Flat()[_Core._Size++] = item;
    --_Core._Free;
    return 1;
  }
  _Core.Link(item, _Core.BucketOf(item));
  return 1;
}

// The flat form returns the lowest matching position; the hashed form returns the first match in
// the chain, which matters when equal items are stored.
int QORZULHashTableSmall::LocateReturnPos(void* item) const {
  if (!item || _Core._Size == 0) return -1;
  if (IsFlat()) {
    for (int i = 0; i < _Core._Size; ++i)
      if (_Core._Compare(Flat()[i], item) == 0) return i;
    return -1;
  }
  Entry* e = _Core.Find(item, _Core.BucketOf(item));
  return e ? _Core.PosOf(e) : -1;
}

int QORZULHashTableSmall::RemoveReturnPos(void* item) {
  const int pos = LocateReturnPos(item);
  if (pos < 0) return -1;
  if (IsFlat()) {
    // The last item fills the hole, as RemoveEntry does for the hashed form, so positions change
    // in the same way in both.
    Flat()[pos] = Flat()[_Core._Size - 1];
    --_Core._Size;
    ++_Core._Free;
    return pos;
  }
  // The bucket is taken from the caller's item, not the stored one, so a custom hash must give
  // equal values for items that compare equal.
  _Core.RemoveEntry(_Core.Entries() + pos, _Core.BucketOf(item));
  return pos;
}

void* QORZULHashTableSmall::operator[](int pos) const {
  if (pos < 0 || pos >= _Core._Size) return nullptr;
  return IsFlat() ? Flat()[pos] : _Core.Entries()[pos].key;
}

// ---- two words per key

QORZULHashTableWithDoubleAssoc::QORZULHashTableWithDoubleAssoc(int size, QORZULHashKeyFunction hash,
                                                               QORZULHashCompareFunction compare) {
  _Core.Init(31, &_InlineArea, size, hash, compare, QORZULHashTableBase::HashKeyFunction,
             QORZULHashTableBase::CompareFunction);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableWithDoubleAssoc::QORZULHashTableWithDoubleAssoc(const QORZULHashTableWithDoubleAssoc& o)
    : QORZULVirtual(o) {
  _Core.CopyFrom(o._Core, &_InlineArea);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableWithDoubleAssoc& QORZULHashTableWithDoubleAssoc::operator=(const QORZULHashTableWithDoubleAssoc& o) {
  if (this != &o) _Core.AssignFrom(o._Core, &_InlineArea);
  return *this;
}

QORZULHashTableWithDoubleAssoc::~QORZULHashTableWithDoubleAssoc() { _Core.Release(); }

void QORZULHashTableWithDoubleAssoc::ReAllocate() { _Core.Grow(Doubled(_Core._N)); }

// Uniqueness covers the pair of key and assoc1. After (k, 1, x), inserting (k, 2, y) adds a second
// entry, but (k, 1, z) returns 0 and leaves x in place.
int QORZULHashTableWithDoubleAssoc::Insert(void* key, void* assoc1, void* assoc2) {
  if (!key) return 0;
  if (_Core._Free == 0) ReAllocate();
  const uint32_t h = _Core.BucketOf(key);
  for (Entry* e = _Core.Heads()[h]; e; e = e->next)
    if (e->assoc1 == assoc1 && _Core._Compare(e->key, key) == 0) return 0;
  Entry* e = _Core.Link(key, h);
  e->assoc1 = assoc1;
  e->assoc2 = assoc2;
  return 1;
}

// Both key and assoc1 must match. On a miss *assoc2 keeps its old value, so the return value has
// to be checked; a null assoc2 asks only whether the pair exists.
int QORZULHashTableWithDoubleAssoc::LocateItemAssoc1ReturnBoolean(void* key, void* assoc1, void** assoc2) const {
  if (!key || _Core._Size == 0) return 0;
  for (Entry* e = _Core.Heads()[_Core.BucketOf(key)]; e; e = e->next)
    if (e->assoc1 == assoc1 && _Core._Compare(e->key, key) == 0) {
      if (assoc2) *assoc2 = e->assoc2;
      return 1;
    }
  return 0;
}

// The cursor is the address of the current entry; null starts the walk, and null comes back at the
// end. The order follows buckets and chains, not positions. Inserting or removing between calls
// can free or move the entry the cursor points at.
void QORZULHashTableWithDoubleAssoc::Next(void*& cursor, void*& key, void*& assoc1, void*& assoc2) const {
  Entry* e = static_cast<Entry*>(cursor);
  Entry* found = nullptr;
  if (e && e->next) {
    found = e->next;
  } else if (_Core._Size > 0) {
    // At the end of a chain the search resumes one bucket further: a cursor in bucket 4 continues
    // from bucket 5 and skips empty ones.
    for (int32_t b = e ? static_cast<int32_t>(_Core.BucketOf(e->key)) + 1 : 0; b < _Core._N && !found; ++b)
      found = _Core.Heads()[b];
  }
  cursor = found;
  key = found ? found->key : nullptr;
  assoc1 = found ? found->assoc1 : nullptr;
  assoc2 = found ? found->assoc2 : nullptr;
}
