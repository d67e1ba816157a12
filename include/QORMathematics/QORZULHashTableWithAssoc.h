// Hash maps of the kernel: a key with one associated word per entry, on the
// storage rules of QORZULHashTable (dense entries in insertion order, chains
// in link order, growth to UpToNiceModulo of twice the buckets, removal by
// moving the last entry into the hole). None owns its keys or words.
#ifndef QORMathematics_QORZULHashTableWithAssoc_h
#define QORMathematics_QORZULHashTableWithAssoc_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULHashBlock.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORZULHashTableWithAssoc : public QORZULVirtual {
 public:
  typedef QORZULHashAssocEntry Entry;

  explicit QORZULHashTableWithAssoc(int size = 0, QORZULHashKeyFunction hash = nullptr,
                                    QORZULHashCompareFunction compare = nullptr);
  QORZULHashTableWithAssoc(const QORZULHashTableWithAssoc& o);
  QORZULHashTableWithAssoc& operator=(const QORZULHashTableWithAssoc& o);
  ~QORZULHashTableWithAssoc() override;

  // 1 when added; 0 for a null key or a present one (nothing changes).
  int Insert(void* key, void* assoc);
  // Position of the present equal key (its word kept) or of the new entry;
  // -1 for a null key.
  int InsertReturnPos(void* key, void* assoc);
  void* LocateAssoc(void* key) const;
  // Position of the equal key, -1 when absent or null; stores the word.
  int LocateItem(void* key, void** assoc = nullptr) const;
  // Position of the first entry of bucket key % n whose key hashes to key.
  int KeyLocateItem(unsigned int key, void** storedKey = nullptr, void** assoc = nullptr) const;
  // 1 when the key is present (its word replaced), else 0.
  int SetAssoc(void* key, void* assoc);
  void SetAssoc(int pos, void* assoc);
  // Replaces the key at pos, keeping its position; refused for a null key
  // or one already present elsewhere.
  void SetItem(int pos, void* key);
  void* GetItem(int pos) const;
  void* GetAssoc(int pos) const;
  void* GetItemAndAssoc(int pos, void** assoc = nullptr) const;
  // 1 when removed; the removed entry's word goes to assoc.
  int Remove(void* key, void*& assoc);
  int Remove(void* key);
  void RemoveAll();
  int Size() const { return _Core._Size; }

  int GetBucketCount() const { return _Core._N; }
  bool IsOnInlineBlock() const { return _Core.OnInline(); }
  unsigned int GetTag() const { return _Tag; }

  static std::atomic<uint32_t> _Tag_Counter;

 protected:
  void ReAllocate();
  Entry* Find(void* key) const;
  // Grows when full, then links a new entry.
  Entry* Add(void* key, void* assoc);

  QORZULHashBlock<Entry> _Core;
  QORZULHashInline<Entry, 31> _InlineArea;
  uint32_t _Tag;
};

// A count per key: inserting a present key adds 1 to its count.
class QOR_API QORZULHashTableWithCounter : public QORZULHashTableWithAssoc {
 public:
  using QORZULHashTableWithAssoc::QORZULHashTableWithAssoc;
  // 1 when added with the initial count, 0 when present (count + 1).
  int Insert(void* key, uintptr_t initialCount);
  // The position of the present or new entry, -1 for a null key.
  int InsertReturnPos(void* key, uintptr_t initialCount);
};

// Counting set of pointers (address hash and identity).
class QOR_API QORZULCountHashTable : public QORZULHashTableWithCounter {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORZULCountHashTable(int size = 0);
  ~QORZULCountHashTable() override;
  // The key's position; its count is the number of times it was inserted.
  int Insert(void* key) { return InsertReturnPos(key, 1); }
  uint32_t GetCount(int pos) const;
  uint32_t GetCount(void* key) const;
  void* Get(int pos) const { return GetItem(pos); }
};

// Pointer-to-pointer map.
class QOR_API QORMapVoidToVoid : public QORZULHashTableWithAssoc {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORMapVoidToVoid(int size = 0);
  ~QORMapVoidToVoid() override;
  void* GetPtr1(int pos) const { return GetItem(pos); }
  void* GetPtr2(int pos) const { return GetAssoc(pos); }
  void* LocatePtr1(void* key) const { return LocateAssoc(key); }
  int Locate(void* key, void** value = nullptr) const { return LocateItem(key, value); }
  void SetPtr1(int pos, void* key) { SetItem(pos, key); }
};

// For a debugger: keys and words at positions start .. start + 49.
QOR_EXTERN_C void** QORZULHashTableWithAssocDumpElem(const QORZULHashTableWithAssoc* table, int start);
QOR_API extern void* QORZULHashTableWithAssocElDump[50];
QOR_API extern void* QORZULHashTableWithAssocAsDump[50];

#endif
