// The shared storage of the kernel's hash tables, for the three entry layouts.
#include "QORMathematics/QORZULHashBlock.h"

#include <cstring>

#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULemory.h"

namespace {
// Past this a doubling would overflow the 32-bit counts.
constexpr uint32_t kMaxBuckets = 1u << 30;
}  // namespace

// Heads and entries share one allocation: n pointers come first, then n entries, so a table has as
// many entry slots as buckets. Zero buckets give a null block. The bytes must be cleared or copied
// over before use.
template <class E>
E* QORZULHashBlock<E>::NewBlock(uint32_t n) {
  if (n == 0) return nullptr;
  if (n >= kMaxBuckets) QORZULnull();
  void* b = QORZULemBook(static_cast<size_t>(n) * (sizeof(E*) + sizeof(E)), 'x');
  if (!b) QORZULnull();
  return static_cast<E*>(b);
}

template <class E>
void QORZULHashBlock<E>::Init(int32_t defaultN, void* inlineBlock, int requested, QORZULHashKeyFunction hash,
                              QORZULHashCompareFunction compare, QORZULHashKeyFunction defaultHash,
                              QORZULHashCompareFunction defaultCompare) {
  _Hash = hash ? hash : defaultHash;
  _Compare = compare ? compare : defaultCompare;
  // True when the compare function in use is the default one, whether it was passed in or filled
  // in for null.
  _ByAddress = _Compare == defaultCompare;
  _InlineBlock = inlineBlock;
  _Block = nullptr;
  _N = 0;
  _Size = _Free = 0;
  _NextFree = nullptr;
  if (!inlineBlock) QORZULnull();
  // Only a request above the inline count goes to the heap. With 31 inline buckets, a request for
  // 31 stays inline, while 32 is rounded up to 37.
  if (requested > defaultN) {
    _N = QORZULHashTableBase::UpToNiceModulo(requested);
    _Block = NewBlock(static_cast<uint32_t>(_N));
  } else {
    _N = defaultN;
    _Block = inlineBlock;
  }
  Clear();
}

// Overwrites the fields without releasing a block already held, so callers release it first or
// start from an empty object.
template <class E>
void QORZULHashBlock<E>::CopyFrom(const QORZULHashBlock& o, void* inlineBlock) {
  _Hash = o._Hash;
  _Compare = o._Compare;
  _ByAddress = o._ByAddress;
  _InlineBlock = inlineBlock;
  _N = o._N;
  _Size = o._Size;
  _Free = o._Free;
  _Block = o.OnInline() ? inlineBlock : NewBlock(static_cast<uint32_t>(o._N));
  std::memcpy(_Block, o._Block, static_cast<size_t>(_N) * (sizeof(E*) + sizeof(E)));
  // Every link points into the source's entries: move it to ours.
  E* from = o.Entries();
  E* to = Entries();
  // A link keeps its index and changes its base: a pointer to the source's entry 3 becomes one to
  // our entry 3.
  auto move = [from, to](E* p) { return p ? to + (p - from) : nullptr; };
  for (int32_t b = 0; b < _N; ++b) Heads()[b] = move(Heads()[b]);
  for (int32_t i = 0; i < _Size; ++i) to[i].next = move(to[i].next);
  _NextFree = to + _Size;
}

template <class E>
void QORZULHashBlock<E>::AssignFrom(const QORZULHashBlock& o, void* inlineBlock) {
  if (&o == this) return;
  if (o.OnInline()) {
    Release();
    CopyFrom(o, inlineBlock);
    return;
  }
  // The copy is built aside, so the old block is still intact if the allocation fails by throwing.
  // The closing assignment hands over the block pointer itself.
  QORZULHashBlock fresh;
  fresh.CopyFrom(o, inlineBlock);
  Release();
  *this = fresh;
}

template <class E>
void QORZULHashBlock<E>::Release() {
  if (_Block && !OnInline()) QORZULemClear(_Block, 'x');
  _Block = nullptr;
  _NextFree = nullptr;
  _N = _Size = _Free = 0;
}

// Entries stay dense: the last one moves into the hole, so its position changes. Removing position
// 1 of 4 brings the entry from position 3 to 1. h must be the bucket of e.
template <class E>
void QORZULHashBlock<E>::RemoveEntry(E* e, uint32_t h) {
  E** link = &Heads()[h];
  while (*link && *link != e) link = &(*link)->next;
  // Unlinking comes before the move, because last may be the entry whose next points at e, and its
  // corrected link is what gets copied.
  if (*link) *link = e->next;
  E* last = Entries() + (_Size - 1);
  if (e != last) {
    E** toLast = &Heads()[BucketOf(last->key)];
    while (*toLast && *toLast != last) toLast = &(*toLast)->next;
    if (*toLast) *toLast = e;
    *e = *last;
  }
  --_Size;
  ++_Free;
  --_NextFree;
}

template <class E>
void QORZULHashBlock<E>::Grow(uint32_t newN) {
  void* oldBlock = _Block;
  const bool wasInline = OnInline();
  E* old = Entries();
  const int32_t oldSize = _Size;
  _Block = NewBlock(newN);
  _N = static_cast<int32_t>(newN);
  Clear();
  for (int32_t i = 0; i < oldSize; ++i) {
    if (!old[i].key) continue;
    E* e = Link(old[i].key, BucketOf(old[i].key));
    // The whole entry is copied to bring its associated words along, but its old next points into
    // the old block, so the new link is put back.
    E* keepNext = e->next;
    *e = old[i];
    e->next = keepNext;
  }
  if (!wasInline && oldBlock) QORZULemClear(oldBlock, 'x');
}

// Zeroes the heads only. Old entry bytes remain, out of reach because no chain leads to them and
// _Size is 0. The block is kept for reuse.
template <class E>
void QORZULHashBlock<E>::Clear() {
  if (_Block) std::memset(_Block, 0, static_cast<size_t>(_N) * sizeof(E*));
  _Size = 0;
  _Free = _N;
  _NextFree = _Block ? Entries() : nullptr;
}

template struct QORZULHashBlock<QORZULHashEntry>;
template struct QORZULHashBlock<QORZULHashAssocEntry>;
template struct QORZULHashBlock<QORZULHashDoubleAssocEntry>;
