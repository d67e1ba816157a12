/*
 * Stores element pointers in a dense array of entries, chained by index from an array of bucket
 * heads, so that lookups use the hash while iteration just counts. Insert, Locate and Remove share
 * Find, and each entry keeps its hash, so growth never calls the hash function again. Get counts
 * positions from 1, while the internal indexes start at 0. Removal fills the hole with the last
 * entry, so positions can change after it.
 */
#include "QORMathematics/QORSysSimpleHashTable.h"

#include <limits>
#include <new>

uint32_t QORSimpleHashIt(const void* p) {
  // Every bit of the address reaches the low bits (aligned addresses differ
  // only above their low zero bits).
  uint64_t v = reinterpret_cast<uintptr_t>(p);
  v ^= v >> 30;
  v *= 0xBF58476D1CE4E5B9ull;
  v ^= v >> 27;
  v *= 0x94D049BB133111EBull;
  return static_cast<uint32_t>(v ^ (v >> 31));
}

namespace {
uint32_t AddressHash(void* p) { return QORSimpleHashIt(p); }
}  // namespace

QORSysSimpleHashTable::QORSysSimpleHashTable(int size, HashFunction hash, EqualFunction equal)
    : QORSysSimpleHashTable(size, hash, equal, false) {}

QORSysSimpleHashTable::QORSysSimpleHashTable(int size, HashFunction hash, EqualFunction compare,
                                             bool zeroMeansEqual)
    : _Hash(hash ? hash : AddressHash), _Equal(compare), _ZeroMeansEqual(zeroMeansEqual) {
  std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 1;
  if (n > (1u << 24)) n = 1u << 24;  // more comes by growth, not by a caller's guess
  // Setting the low bit makes the bucket count odd, 16 becoming 17, and growth to twice the count
  // plus one keeps it odd.
  Rehash(n | 1);
}

// Without a comparison function, elements match by address. Otherwise the flag tells whether a
// zero result means equal, as with strcmp, or different.
bool QORSysSimpleHashTable::Equal(void* a, void* b) const {
  if (!_Equal) return a == b;
  int r = _Equal(a, b);
  return _ZeroMeansEqual ? r == 0 : r != 0;
}

// Only the chains are rebuilt; entries stay where they are, so positions survive growth.
void QORSysSimpleHashTable::Rehash(std::size_t buckets) {
  _Heads.assign(buckets, -1);
  for (std::size_t i = 0; i < _Entries.size(); ++i) {
    int32_t& head = _Heads[_Entries[i].hash % buckets];
    _Entries[i].next = head;
    head = static_cast<int32_t>(i);
  }
}

// The full hash is tested before Equal, which spares calls for mere bucket neighbours. Elements
// that compare equal must therefore hash alike, or they are not found.
int QORSysSimpleHashTable::Find(void* element, uint32_t h) const {
  for (int32_t i = _Heads[h % _Heads.size()]; i >= 0; i = _Entries[static_cast<std::size_t>(i)].next) {
    const Entry& e = _Entries[static_cast<std::size_t>(i)];
    if (e.hash == h && Equal(e.element, element)) return i;
  }
  return -1;
}

uint32_t QORSysSimpleHashTable::HashAt(int index) const {
  return _Entries[static_cast<std::size_t>(index)].hash;
}

uint32_t QORSysSimpleHashTable::BucketOf(int index) const {
  return _Entries[static_cast<std::size_t>(index)].hash % static_cast<uint32_t>(_Heads.size());
}

// Returns 1 when the element is added, and 0 for null or when an equal element is present, which
// then stays in place.
int QORSysSimpleHashTable::Insert(void* element) {
  if (!element) return 0;
  uint32_t h = _Hash(element);
  if (Find(element, h) >= 0) return 0;
  if (_Entries.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    throw std::bad_alloc();
  _Entries.push_back({element, h, -1});
  // With 17 buckets the 18th entry triggers a rehash to 35. That links the new entry too, so
  // linking it again here would corrupt its chain.
  if (_Entries.size() > _Heads.size()) {
    Rehash(2 * _Heads.size() + 1);
  } else {
    int32_t& head = _Heads[h % _Heads.size()];
    _Entries.back().next = head;
    head = static_cast<int32_t>(_Entries.size() - 1);
  }
  return 1;
}

void* QORSysSimpleHashTable::Locate(void* element) const {
  if (!element) return nullptr;
  int i = Find(element, _Hash(element));
  return i < 0 ? nullptr : _Entries[static_cast<std::size_t>(i)].element;
}

// Follows the address of each link, so that a bucket head and a link inside a chain are rewritten
// the same way. The index must be in its chain.
void QORSysSimpleHashTable::Unlink(int index) {
  const Entry& e = _Entries[static_cast<std::size_t>(index)];
  int32_t* link = &_Heads[e.hash % _Heads.size()];
  while (*link != index) link = &_Entries[static_cast<std::size_t>(*link)].next;
  *link = e.next;
}

void* QORSysSimpleHashTable::Remove(void* element) {
  if (!element) return nullptr;
  int i = Find(element, _Hash(element));
  if (i < 0) return nullptr;
  void* found = _Entries[static_cast<std::size_t>(i)].element;
  // Must come before the move below overwrites this entry, because its hash and next are needed to
  // take it out of its chain.
  Unlink(i);
  int last = static_cast<int>(_Entries.size()) - 1;
  if (i != last) {
    // The last entry moves into the hole; whatever linked to it now links here.
    Unlink(last);
    Entry moved = _Entries[static_cast<std::size_t>(last)];
    int32_t& head = _Heads[moved.hash % _Heads.size()];
    moved.next = head;
    head = i;
    _Entries[static_cast<std::size_t>(i)] = moved;
  }
  _Entries.pop_back();
  return found;
}

void QORSysSimpleHashTable::RemoveAll() {
  _Entries.clear();
  _Heads.assign(_Heads.size(), -1);
}

void* QORSysSimpleHashTable::Get(int index) const {
  if (index < 1 || index > Size()) return nullptr;
  return _Entries[static_cast<std::size_t>(index - 1)].element;
}

QORHashTable::QORHashTable(HashFunction hash, CompareFunction compare, int size)
    : QORSysSimpleHashTable(size, hash, compare, true) {}

QORHashTable::QORHashTable(HashFunction hash, CompareFunction compare, int size, void* extra)
    : QORSysSimpleHashTable(size, hash, compare, true), _Extra(extra) {}

// One direction is enough: sizes match and Insert admits no duplicates. The lookup uses the other
// table's hash and comparison.
bool QORHashTable::operator==(const QORHashTable& other) const {
  if (this == &other) return true;
  if (Size() != other.Size()) return false;
  for (int i = 1; i <= Size(); ++i)
    if (!other.Locate(Get(i))) return false;
  return true;
}

void* QORHashTable::operator[](const QORHashCodeIter& it) const {
  return it._Table == this ? Get(it._Index) : nullptr;
}

// The key is matched against the stored full hashes in position order, not through the buckets, so
// the first of several elements sharing a hash is returned.
void* QORHashTable::KeyLocate(int key) const {
  for (int i = 0; i < Size(); ++i)
    if (HashAt(i) == static_cast<uint32_t>(key)) return Get(i + 1);
  return nullptr;
}

// Start with position 0; it advances by one on each hit. The bucket is only an output and does not
// steer the walk.
void* QORHashTable::Next(int& bucket, int& position) const {
  if (position < 0 || position >= Size()) return nullptr;
  bucket = static_cast<int>(BucketOf(position));
  return Get(++position);
}

// Null starts the walk. The element is found by address with a scan from the front, so a full walk
// costs quadratic time.
void* QORHashTable::Next(void* element) const {
  if (!element) return Get(1);
  for (int i = 1; i <= Size(); ++i)
    if (Get(i) == element) return Get(i + 1);
  return nullptr;
}

void* QORHashCodeIter::Next() {
  if (_Index >= _Table->Size()) return nullptr;
  return _Table->Get(++_Index);
}
