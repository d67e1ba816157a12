// The string library's simple hash table of untyped elements, and the
// system-services table QORHashTable built on it. Elements are kept densely in
// insertion order (a removal moves the last element into the hole), so Get
// and the iterators visit them in a fixed order. Neither owns its elements.
#ifndef QORMathematics_QORSysSimpleHashTable_h
#define QORMathematics_QORSysSimpleHashTable_h

#include <cstdint>
#include <vector>

#include "QORMathematics/QORBase.h"

// 32-bit hash of an address (the same from run to run for the same address).
QOR_API uint32_t QORSimpleHashIt(const void* p);

class QOR_API QORSysSimpleHashTable {
 public:
  typedef uint32_t (*HashFunction)(void* element);
  // Non-zero when the two elements are equal.
  typedef int (*EqualFunction)(void* a, void* b);

  // size: the expected number of elements. A null hash hashes the address; a
  // null equality compares addresses.
  QORSysSimpleHashTable(int size, HashFunction hash, EqualFunction equal);
  virtual ~QORSysSimpleHashTable() = default;

  // 1 when inserted, 0 when an equal element is there already (or for null).
  int Insert(void* element);
  // The stored element equal to the given one, or null.
  void* Locate(void* element) const;
  // The stored element removed, or null when none is equal.
  void* Remove(void* element);
  void RemoveAll();
  int Size() const { return static_cast<int>(_Entries.size()); }
  // Element at index 1 .. Size(), in insertion order (see above); null
  // outside.
  void* Get(int index) const;

 protected:
  // For QORHashTable, whose comparison answers 0 for equal elements.
  QORSysSimpleHashTable(int size, HashFunction hash, EqualFunction compare, bool zeroMeansEqual);
  int Find(void* element, uint32_t h) const;
  // Hash and bucket of the element at 0-based index.
  uint32_t HashAt(int index) const;
  uint32_t BucketOf(int index) const;

 private:
  struct Entry {
    void* element;
    uint32_t hash;
    int32_t next;  // index of the next entry of the chain, -1 at its end
  };
  bool Equal(void* a, void* b) const;
  void Rehash(std::size_t buckets);
  void Unlink(int index);

  HashFunction _Hash;
  EqualFunction _Equal;
  bool _ZeroMeansEqual;
  std::vector<int32_t> _Heads;
  std::vector<Entry> _Entries;
};

class QORHashTable;

// Walks a QORHashTable in its element order.
class QOR_API QORHashCodeIter {
 public:
  explicit QORHashCodeIter(const QORHashTable& table) : _Table(&table) {}
  // The next element, null at the end.
  void* Next();
  void Reset() { _Index = 0; }

 private:
  friend class QORHashTable;
  const QORHashTable* _Table;
  int _Index = 0;
};

class QOR_API QORHashTable : public QORSysSimpleHashTable {
 public:
  // Returns 0 when the two elements are equal.
  typedef int (*CompareFunction)(void* a, void* b);

  QORHashTable(HashFunction hash, CompareFunction compare, int size);
  QORHashTable(HashFunction hash, CompareFunction compare, int size, void* extra);

  // Same size, and every element of one has an equal one in the other.
  bool operator==(const QORHashTable& other) const;
  bool operator!=(const QORHashTable& other) const { return !(*this == other); }
  // The element the iterator gave last (null before its first Next).
  void* operator[](const QORHashCodeIter& it) const;
  QORHashCodeIter CreateIterator() const { return QORHashCodeIter(*this); }

  // First element whose hash is key, or null.
  void* KeyLocate(int key) const;
  // Iteration by position: start with position 0; each call gives the element
  // there (and its bucket) and advances; null at the end.
  void* Next(int& bucket, int& position) const;
  // The element after the given one (the first for null), null at the end.
  void* Next(void* element) const;
  void* GetExtra() const { return _Extra; }

 private:
  friend class QORHashCodeIter;
  void* _Extra = nullptr;
};

#endif
