// The kernel's chained hash set of untyped pointers. Items are kept densely
// in insertion order, so a table is also an array indexed 0 .. Size() - 1;
// a removal moves the last item into the hole. The owner gives the hash and
// the comparison (0 when equal); the defaults work on addresses. A table
// never owns its items and is used by one thread at a time.
#ifndef QORMathematics_QORZULHashTable_h
#define QORMathematics_QORZULHashTable_h

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULHashBlock.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORZULHashTableBase : public QORZULVirtual {
 public:
  typedef QORZULHashEntry Entry;

  // Steps through the entries in position order and yields their items.
  class GenericIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = void*;
    using difference_type = std::ptrdiff_t;
    using pointer = void* const*;
    using reference = void*;

    explicit GenericIterator(const Entry* e) : _E(e) {}
    void* operator*() const { return _E->key; }
    GenericIterator& operator++() {
      ++_E;
      return *this;
    }
    bool operator==(const GenericIterator& o) const { return _E == o._E; }
    bool operator!=(const GenericIterator& o) const { return _E != o._E; }

   private:
    const Entry* _E;
  };

  ~QORZULHashTableBase() override;

  // 1 when added; 0 for null or an item that compares equal to a stored one.
  int Insert(void* item);
  // The entry holding the equal item (its first word is that item), or null.
  void** Locate(void* item) const;
  // Position of the equal item, -1 when absent or null.
  int LocateReturnPos(void* item) const;
  // First item of the chain of key % n whose hash is key.
  void* KeyLocate(unsigned int key) const;
  int Remove(void* item);
  // The position the item had, -1 when absent or null.
  int RemoveReturnPos(void* item);
  void RemoveAll();
  int Size() const { return _Core._Size; }
  // Item at a 0-based position, null outside.
  void* operator[](int pos) const { return Get(pos); }
  void* Get(int pos) const;
  // The item at pos, then pos + 1; null past the end. bucket is not used.
  void* Next(int& bucket, int& pos) const;
  // The item after the equal one (the first for null); null at the end.
  void* Next(void* item) const;
  GenericIterator begin() const { return GenericIterator(_Core.Entries()); }
  GenericIterator end() const { return GenericIterator(_Core.Entries() + _Core._Size); }
  void PrintStats() const {}

  int GetBucketCount() const { return _Core._N; }
  bool IsOnInlineBlock() const { return _Core.OnInline(); }
  unsigned int GetTag() const { return _Tag; }

  // From m (0 when negative), the first value that no prime from 2 to 19
  // below it divides.
  static int UpToNiceModulo(int m);
  static unsigned int HashKeyFunction(void* item);
  static int CompareFunction(void* a, void* b);

  static std::atomic<uint32_t> _Tag_Counter;

 protected:
  QORZULHashTableBase(int defaultN, void* inlineBlock, int requested, QORZULHashKeyFunction hash,
                      QORZULHashCompareFunction compare);
  // A copy in a block of its own (the inline block when the source uses its own).
  QORZULHashTableBase(const QORZULHashTableBase& o, void* inlineBlock);
  void AssignFrom(const QORZULHashTableBase& o, void* inlineBlock);
  void ReAllocate();

  QORZULHashBlock<Entry> _Core;
  uint32_t _Tag;
};

// A table whose first N buckets live inside the object.
template <int N>
class QORZULHashTableOn : public QORZULHashTableBase {
 public:
  QORZULHashTableOn(int size, QORZULHashKeyFunction hash, QORZULHashCompareFunction compare)
      : QORZULHashTableBase(N, &_InlineArea, size, hash, compare) {}
  QORZULHashTableOn(const QORZULHashTableOn& o) : QORZULHashTableBase(o, &_InlineArea) {}
  QORZULHashTableOn& operator=(const QORZULHashTableOn& o) {
    AssignFrom(o, &_InlineArea);
    return *this;
  }

 private:
  QORZULHashInline<Entry, N> _InlineArea;
};

class QOR_API QORZULHashTable : public QORZULHashTableOn<31> {
 public:
  explicit QORZULHashTable(int size = 0, QORZULHashKeyFunction hash = nullptr,
                           QORZULHashCompareFunction compare = nullptr)
      : QORZULHashTableOn(size, hash, compare) {}
  ~QORZULHashTable() override;
};

class QOR_API QORZULHashTableTiny : public QORZULHashTableOn<3> {
 public:
  explicit QORZULHashTableTiny(int size = 0, QORZULHashKeyFunction hash = nullptr,
                               QORZULHashCompareFunction compare = nullptr)
      : QORZULHashTableOn(size, hash, compare) {}
  ~QORZULHashTableTiny() override;
};

// Hash of a tag (the tag itself) and comparison of two tags, for the owners
// of a QORZULTagHashTable. Tags travel in the item word.
QOR_API unsigned int HashKeyTag(void* tag);
QOR_API int CompareTag(void* a, void* b);

// A set of 32-bit tags; the tag 0 cannot be stored.
class QOR_API QORZULTagHashTable : public QORZULHashTable {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORZULTagHashTable(QORZULHashKeyFunction hash = nullptr, QORZULHashCompareFunction compare = nullptr,
                              int size = 0);
  ~QORZULTagHashTable() override;

  int Insert(uint32_t tag) { return QORZULHashTable::Insert(Word(tag)); }
  int Remove(uint32_t tag) { return QORZULHashTable::Remove(Word(tag)); }
  uint32_t KeyLocate(unsigned int key) const { return Tag(QORZULHashTable::KeyLocate(key)); }
  void** Locate(uint32_t tag) const { return QORZULHashTable::Locate(Word(tag)); }
  uint32_t Get(int pos) const { return Tag(QORZULHashTable::Get(pos)); }

 private:
  static void* Word(uint32_t tag) { return reinterpret_cast<void*>(static_cast<uintptr_t>(tag)); }
  static uint32_t Tag(void* w) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)); }
};

// For a debugger: the items at positions start .. start + 49 (null outside).
QOR_EXTERN_C void** QORZULHashTableDumpElem(const QORZULHashTableBase* table, int start);
QOR_API extern void* QORZULHashTableDump[50];

#endif
