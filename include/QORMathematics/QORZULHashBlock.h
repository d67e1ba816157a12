// The storage every hash table of the kernel shares: one block holding n
// bucket heads followed by n dense entries in insertion order. An entry's
// first word is its key and its last word the next entry of its chain; a
// chain lists its entries in the order they were linked. A table never holds
// more entries than buckets; removing an entry moves the last one into the
// hole, so positions hold only until the next removal.
#ifndef QORMathematics_QORZULHashBlock_h
#define QORMathematics_QORZULHashBlock_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

// Hash of an item (or key), and comparison of two items: 0 when equal.
typedef unsigned int (*QORZULHashKeyFunction)(void* item);
typedef int (*QORZULHashCompareFunction)(void* a, void* b);

struct QORZULHashEntry {
  void* key;
  QORZULHashEntry* next;
};
struct QORZULHashAssocEntry {
  void* key;
  void* assoc;
  QORZULHashAssocEntry* next;
};
struct QORZULHashDoubleAssocEntry {
  void* key;
  void* assoc1;
  void* assoc2;
  QORZULHashDoubleAssocEntry* next;
};

// A block of N buckets kept inside a table object.
template <class E, int N>
struct QORZULHashInline {
  E* heads[static_cast<size_t>(N)];
  E entries[static_cast<size_t>(N)];
};

template <class E>
struct QORZULHashBlock {
  QORZULHashKeyFunction _Hash;
  QORZULHashCompareFunction _Compare;
  int32_t _N;
  void* _Block;
  E* _NextFree;
  void* _InlineBlock;  // freed only when the block is not this one
  int32_t _Free;
  int32_t _Size;
  bool _ByAddress;  // the compare is the default one: compared inline

  E** Heads() const { return static_cast<E**>(_Block); }
  E* Entries() const { return reinterpret_cast<E*>(static_cast<E**>(_Block) + _N); }
  E* At(int pos) const { return pos >= 0 && pos < _Size ? Entries() + pos : nullptr; }
  int PosOf(const E* e) const { return static_cast<int>(e - Entries()); }
  uint32_t BucketOf(void* key) const { return _Hash(key) % static_cast<uint32_t>(_N); }
  bool OnInline() const { return _Block == _InlineBlock; }

  // Null functions take the defaults. A requested size above the default
  // count gets UpToNiceModulo of it on the heap, else the inline block.
  void Init(int32_t defaultN, void* inlineBlock, int requested, QORZULHashKeyFunction hash,
            QORZULHashCompareFunction compare, QORZULHashKeyFunction defaultHash,
            QORZULHashCompareFunction defaultCompare);
  // The same buckets, chains and entries as `o`, in a block of its own.
  void CopyFrom(const QORZULHashBlock& o, void* inlineBlock);
  // Assignment of a copy: when a new block cannot be had, this one stays.
  void AssignFrom(const QORZULHashBlock& o, void* inlineBlock);
  void Release();
  // First entry of the chain of h whose key compares equal, or null.
  E* Find(void* key, uint32_t h) const {
    E* e = Heads()[h];
    if (_ByAddress) {
      while (e && e->key != key) e = e->next;
      return e;
    }
    while (e && _Compare(e->key, key) != 0) e = e->next;
    return e;
  }
  // Takes the next free entry, links it at the end of chain h and stores key;
  // the caller fills the other words.
  E* Link(void* key, uint32_t h) {
    E** link = &Heads()[h];
    while (*link) link = &(*link)->next;
    E* e = _NextFree;
    *e = E{};
    e->key = key;
    *link = e;
    ++_Size;
    --_Free;
    ++_NextFree;
    return e;
  }
  // Unlinks e from chain h; the last entry moves into its hole.
  void RemoveEntry(E* e, uint32_t h);
  // Relinks every entry with a non-null key, in entry order, on newN buckets.
  void Grow(uint32_t newN);
  void Clear();
  static E* NewBlock(uint32_t n);
};

#endif
