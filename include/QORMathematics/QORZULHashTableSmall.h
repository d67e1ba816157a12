// Two tables of the kernel's hash family with their own decisions:
// QORZULHashTableSmall keeps up to 4 items in a plain array and hashes only
// beyond (at least 101 buckets), without a duplicate check; and
// QORZULHashTableWithDoubleAssoc stores a key with two words, a key being
// allowed once per distinct first word, walked bucket by bucket.
#ifndef QORMathematics_QORZULHashTableSmall_h
#define QORMathematics_QORZULHashTableSmall_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULHashBlock.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORZULHashTableSmall : public QORZULVirtual {
 public:
  typedef QORZULHashEntry Entry;

  explicit QORZULHashTableSmall(int size = 0, QORZULHashKeyFunction hash = nullptr,
                                QORZULHashCompareFunction compare = nullptr);
  QORZULHashTableSmall(const QORZULHashTableSmall& o);
  QORZULHashTableSmall& operator=(const QORZULHashTableSmall& o);
  ~QORZULHashTableSmall() override;

  // 1 unless the item is null; an item already present is added again.
  int Insert(void* item);
  int LocateReturnPos(void* item) const;
  int RemoveReturnPos(void* item);
  void* operator[](int pos) const;
  int Size() const { return _Core._Size; }

  bool IsFlat() const { return _Core.OnInline(); }
  int GetBucketCount() const { return _Core._N; }
  unsigned int GetTag() const { return _Tag; }

  static std::atomic<uint32_t> _Tag_Counter;

 protected:
  void ReAllocate();
  void CopyFrom(const QORZULHashTableSmall& o);
  void** Flat() const { return static_cast<void**>(_Core._Block); }

  QORZULHashBlock<Entry> _Core;
  void* _InlineArea[4];
  uint32_t _Tag;
};

class QOR_API QORZULHashTableWithDoubleAssoc : public QORZULVirtual {
 public:
  typedef QORZULHashDoubleAssocEntry Entry;

  explicit QORZULHashTableWithDoubleAssoc(int size = 0, QORZULHashKeyFunction hash = nullptr,
                                          QORZULHashCompareFunction compare = nullptr);
  QORZULHashTableWithDoubleAssoc(const QORZULHashTableWithDoubleAssoc& o);
  QORZULHashTableWithDoubleAssoc& operator=(const QORZULHashTableWithDoubleAssoc& o);
  ~QORZULHashTableWithDoubleAssoc() override;

  // 0 for a null key or an equal key stored with the same first word.
  int Insert(void* key, void* assoc1, void* assoc2);
  // 1 when the key is stored with that first word; stores the second.
  int LocateItemAssoc1ReturnBoolean(void* key, void* assoc1, void** assoc2 = nullptr) const;
  // Bucket-order walk: start with a null cursor; at the end the cursor and
  // the three values are null.
  void Next(void*& cursor, void*& key, void*& assoc1, void*& assoc2) const;
  int Size() const { return _Core._Size; }
  int GetBucketCount() const { return _Core._N; }

  static std::atomic<uint32_t> _Tag_Counter;

 protected:
  void ReAllocate();

  QORZULHashBlock<Entry> _Core;
  QORZULHashInline<Entry, 31> _InlineArea;
  uint32_t _Tag;
};

#endif
