// Hash maps with one associated word per key.
#include "QORMathematics/QORZULHashTableWithAssoc.h"

#include "QORMathematics/QORZULHashTable.h"
#include "kernel/memory/QORZULPooledNew.h"

std::atomic<uint32_t> QORZULHashTableWithAssoc::_Tag_Counter{0};
void* QORZULHashTableWithAssocElDump[50];
void* QORZULHashTableWithAssocAsDump[50];

QORZULHashTableWithAssoc::QORZULHashTableWithAssoc(int size, QORZULHashKeyFunction hash,
                                                   QORZULHashCompareFunction compare) {
  _Core.Init(31, &_InlineArea, size, hash, compare, QORZULHashTableBase::HashKeyFunction,
             QORZULHashTableBase::CompareFunction);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Keys and associated words are copied as plain pointers, so both tables refer to the same objects
// afterwards. The copy gets its own tag.
QORZULHashTableWithAssoc::QORZULHashTableWithAssoc(const QORZULHashTableWithAssoc& o) : QORZULVirtual(o) {
  _Core.CopyFrom(o._Core, &_InlineArea);
  _Tag = _Tag_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

QORZULHashTableWithAssoc& QORZULHashTableWithAssoc::operator=(const QORZULHashTableWithAssoc& o) {
  if (this != &o) _Core.AssignFrom(o._Core, &_InlineArea);
  return *this;
}

QORZULHashTableWithAssoc::~QORZULHashTableWithAssoc() { _Core.Release(); }

void QORZULHashTableWithAssoc::ReAllocate() {
  _Core.Grow(static_cast<uint32_t>(
      QORZULHashTableBase::UpToNiceModulo(static_cast<int>(2u * static_cast<uint32_t>(_Core._N)))));
}

QORZULHashTableWithAssoc::Entry* QORZULHashTableWithAssoc::Find(void* key) const {
  // An empty table answers without calling the hash function.
  if (!key || _Core._Size == 0) return nullptr;
  return _Core.Find(key, _Core.BucketOf(key));
}

// Expects a key that is not null and not yet present, since neither is checked here; a repeated
// key would end up in the chain twice. The returned entry is good until the next growth or
// removal.
QORZULHashTableWithAssoc::Entry* QORZULHashTableWithAssoc::Add(void* key, void* assoc) {
  if (_Core._Free == 0) ReAllocate();
  Entry* e = _Core.Link(key, _Core.BucketOf(key));
  e->assoc = assoc;
  return e;
}

// A key already present keeps its associated word and the call returns 0; SetAssoc is the way to
// change it.
int QORZULHashTableWithAssoc::Insert(void* key, void* assoc) {
  if (!key || Find(key)) return 0;
  Add(key, assoc);
  return 1;
}

// Returns the position for a new key and for one already there, so the result does not tell which
// happened. An existing entry keeps its word.
int QORZULHashTableWithAssoc::InsertReturnPos(void* key, void* assoc) {
  if (!key) return -1;
  if (Entry* e = Find(key)) return _Core.PosOf(e);
  return _Core.PosOf(Add(key, assoc));
}

// Null means either a missing key or a stored null word; LocateItem tells the two apart by its
// position.
void* QORZULHashTableWithAssoc::LocateAssoc(void* key) const {
  Entry* e = Find(key);
  return e ? e->assoc : nullptr;
}

int QORZULHashTableWithAssoc::LocateItem(void* key, void** assoc) const {
  Entry* e = Find(key);
  if (!e) return -1;
  if (assoc) *assoc = e->assoc;
  return _Core.PosOf(e);
}

// Takes a hash value instead of a key and returns the first entry in the chain whose full hash
// matches. The outputs are left alone when the result is -1.
int QORZULHashTableWithAssoc::KeyLocateItem(unsigned int key, void** storedKey, void** assoc) const {
  if (_Core._N == 0) return -1;
  for (Entry* e = _Core.Heads()[key % static_cast<uint32_t>(_Core._N)]; e; e = e->next)
    if (_Core._Hash(e->key) == key) {
      if (storedKey) *storedKey = e->key;
      if (assoc) *assoc = e->assoc;
      return _Core.PosOf(e);
    }
  return -1;
}

int QORZULHashTableWithAssoc::SetAssoc(void* key, void* assoc) {
  Entry* e = Find(key);
  if (!e) return 0;
  e->assoc = assoc;
  return 1;
}

void QORZULHashTableWithAssoc::SetAssoc(int pos, void* assoc) {
  if (Entry* e = _Core.At(pos)) e->assoc = assoc;
}

// Replaces the key at a position and keeps the position and the associated word. A null key or a
// bad position changes nothing.
void QORZULHashTableWithAssoc::SetItem(int pos, void* key) {
  Entry* e = _Core.At(pos);
  if (!e || !key) return;
  Entry* same = Find(key);
  // The new key equals the old one, so it belongs in the same chain and only the pointer is
  // exchanged.
  if (same == e) {
    e->key = key;
    return;
  }
  // Another entry already holds an equal key. Going on would put the key in the table twice, so
  // the call leaves everything as it was.
  if (same) return;
  // Relink in the new key's chain so that it stays reachable by key.
  const uint32_t from = _Core.BucketOf(e->key);
  Entry** link = &_Core.Heads()[from];
  while (*link && *link != e) link = &(*link)->next;
  // The entry leaves its old chain before the key changes, because that chain can only be found
  // through the old key.
  if (*link) *link = e->next;
  e->key = key;
  // The entry is about to become the tail of a chain; its old next would drag part of the former
  // chain along.
  e->next = nullptr;
  link = &_Core.Heads()[_Core.BucketOf(key)];
  while (*link) link = &(*link)->next;
  *link = e;
}

void* QORZULHashTableWithAssoc::GetItem(int pos) const {
  Entry* e = _Core.At(pos);
  return e ? e->key : nullptr;
}

void* QORZULHashTableWithAssoc::GetAssoc(int pos) const {
  Entry* e = _Core.At(pos);
  return e ? e->assoc : nullptr;
}

void* QORZULHashTableWithAssoc::GetItemAndAssoc(int pos, void** assoc) const {
  Entry* e = _Core.At(pos);
  if (e && assoc) *assoc = e->assoc;
  return e ? e->key : nullptr;
}

int QORZULHashTableWithAssoc::Remove(void* key, void*& assoc) {
  if (!key || _Core._Size == 0) return 0;
  const uint32_t h = _Core.BucketOf(key);
  Entry* e = _Core.Find(key, h);
  if (!e) return 0;
  // The word must be read first: RemoveEntry may overwrite this entry with the last one.
  assoc = e->assoc;
  _Core.RemoveEntry(e, h);
  return 1;
}

int QORZULHashTableWithAssoc::Remove(void* key) {
  void* ignored = nullptr;
  return Remove(key, ignored);
}

void QORZULHashTableWithAssoc::RemoveAll() { _Core.Clear(); }

// Fills two arrays in step, so slot i of both describes position start + i. Only the key array is
// returned; the words are read from QORZULHashTableWithAssocAsDump.
void** QORZULHashTableWithAssocDumpElem(const QORZULHashTableWithAssoc* table, int start) {
  for (int i = 0; i < 50; ++i) {
    const int64_t pos = static_cast<int64_t>(start) + i;
    const bool in = table && pos >= 0 && pos < table->Size();
    QORZULHashTableWithAssocElDump[i] = in ? table->GetItem(static_cast<int>(pos)) : nullptr;
    QORZULHashTableWithAssocAsDump[i] = in ? table->GetAssoc(static_cast<int>(pos)) : nullptr;
  }
  return QORZULHashTableWithAssocElDump;
}

// ---- counters

int QORZULHashTableWithCounter::InsertReturnPos(void* key, uintptr_t initialCount) {
  if (!key) return -1;
  if (_Core._Free == 0) ReAllocate();
  // A known key has its count raised by one and initialCount is ignored. Inserting a key three
  // times with an initial count of 1 leaves 3.
  if (Entry* e = Find(key)) {
    e->assoc = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(e->assoc) + 1);
    return _Core.PosOf(e);
  }
  return _Core.PosOf(Add(key, reinterpret_cast<void*>(initialCount)));
}

int QORZULHashTableWithCounter::Insert(void* key, uintptr_t initialCount) {
  if (!key) return 0;
  // The position does not show whether the key was new, so the sizes before and after are
  // compared.
  const int before = Size();
  InsertReturnPos(key, initialCount);
  return Size() > before ? 1 : 0;
}

QORZUL_DEFINE_POOLED_NEW_N(QORZULCountHashTable, "TEMP", 3)

QORZULCountHashTable::QORZULCountHashTable(int size) : QORZULHashTableWithCounter(size) {}
QORZULCountHashTable::~QORZULCountHashTable() = default;

// The count is stored in the pointer-sized word and cut to 32 bits here. A position outside the
// table gives 0.
uint32_t QORZULCountHashTable::GetCount(int pos) const {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetAssoc(pos)));
}

// A missing key reads as 0, the same as an entry whose stored count is 0.
uint32_t QORZULCountHashTable::GetCount(void* key) const {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(LocateAssoc(key)));
}

QORZUL_DEFINE_POOLED_NEW_N(QORMapVoidToVoid, "TEMP", 10)

QORMapVoidToVoid::QORMapVoidToVoid(int size) : QORZULHashTableWithAssoc(size) {}
QORMapVoidToVoid::~QORMapVoidToVoid() = default;
