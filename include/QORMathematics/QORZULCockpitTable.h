// Cockpit tables of the measurement: the modeller operations counted by the
// gathering, the operations seen per level for one object type, and the
// cockpit entries that fold measures and object counts per kind of
// operation or per caller-callee pair. Each table is a hash table plus the
// list of its entries in insertion order, so an entry's index (from 1) and
// every report built from it stay the same from run to run.
#ifndef QORMathematics_QORZULCockpitTable_h
#define QORMathematics_QORZULCockpitTable_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMeasureValue.h"
#include "QORMathematics/QORSysSimpleHashTable.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORZULItfName;

// A modeller operation and the number of its runs.
class QOR_API QORZULCockOperation {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  explicit QORZULCockOperation(const QORUnicodeString& name);
  // Named domain "." operation when both are given, else empty.
  QORZULCockOperation(const char* operation, const char* domain);
  QORZULCockOperation(const QORZULCockOperation&) = delete;
  QORZULCockOperation& operator=(const QORZULCockOperation&) = delete;
  bool operator==(const QORZULCockOperation& o) const;
  uint32_t HashValue() const { return _HashKey; }

  uint32_t _Index = 0;
  QORUnicodeString _Name;
  uint64_t _RunCount = 0;
  uint64_t _Reserved[2] = {};
  uint32_t _HashKey;
};

// An operation seen at one level for one object type.
class QOR_API QORZULCockOperationContext {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  // A null operation raises the null-pointer error.
  QORZULCockOperationContext(uint32_t level, QORZULCockOperation* operation);
  QORZULCockOperationContext(const QORZULCockOperationContext&) = delete;
  QORZULCockOperationContext& operator=(const QORZULCockOperationContext&) = delete;
  bool operator==(const QORZULCockOperationContext& o) const;
  uint32_t HashValue() const { return _Operation->HashValue() + _Level; }

  uint32_t _Level;
  uint32_t _Index = 0;
  uint64_t _LastRunCount = 0;
  uint64_t _Runs = 0;
  QORZULCockOperation* _Operation;
};

// One kind of measured operation, or a caller-callee pair of them: the
// series of its measures and its counters.
class QOR_API QORZULCockpit : public QORPEVreport_PCS {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  static constexpr uint32_t kAlive = 64023;
  QORZULCockpit(int kind, const QORPEVMeasureContext& context);
  // A pair entry; both must be given.
  QORZULCockpit(QORZULCockpit* caller, QORZULCockpit* callee);
  QORZULCockpit(const char* operation, const char* domain, QORZULItfName* name);
  ~QORZULCockpit();
  QORZULCockpit(const QORZULCockpit&) = delete;
  QORZULCockpit& operator=(const QORZULCockpit&) = delete;
  // Comparing a destroyed entry raises the null-pointer error.
  bool operator==(const QORZULCockpit& other) const;
  uint32_t HashValue() const { return _HashKey; }
  bool IsPair() const { return _Caller && _Callee; }

  int64_t _LeanWorkingSetDelta = 0;
  uint64_t _Created = 0, _Deleted = 0, _Lean = 0, _Locked = 0, _OtherCreated = 0, _OtherDeleted = 0;
  uint64_t _Calls = 0, _Callers = 0, _DepthSum = 0;
  QORZULCockpit* _Caller = nullptr;
  QORZULCockpit* _Callee = nullptr;
  uint32_t _Index = 0;
  uint32_t _HashKey = 0;
  uint32_t _Kind = 0;
  uint32_t _Check = kAlive;
};

// The three tables share one pattern. A table owns its entries.
template <class TEntry, class List>
class QORZULCockTable : public QORSysSimpleHashTable {
 public:
  QORZULCockTable(int buckets, int capacity);
  ~QORZULCockTable() override;
  QORZULCockTable(const QORZULCockTable&) = delete;
  QORZULCockTable& operator=(const QORZULCockTable&) = delete;

  // The table takes the entry: its index must be 0 (it gets the next one) or
  // the next one, and no equal entry may be there; otherwise the null-pointer
  // error, with the table unchanged.
  int Insert(TEntry& entry);
  // The stored entry equal to the given one, or null.
  TEntry* Locate(const TEntry& entry) const;
  // 1 to GetNumberOfIndex(); outside, the null-pointer error.
  TEntry* GetByIndex(int i) const;
  int GetNumberOfIndex() const { return Size(); }
  // Frees every entry, the last first, and empties the table.
  void ApplyDelete();
  // The entries in index order.
  const List& GetList() const { return _List; }

 protected:
  List _List;
  uint32_t _LastIndex = 0;
};

extern template class QOR_API QORZULCockTable<QORZULCockOperation, QORListPtrQORZULCockOperation>;
extern template class QOR_API QORZULCockTable<QORZULCockOperationContext, QORListPtrQORZULCockOperationContext>;
extern template class QOR_API QORZULCockTable<QORZULCockpit, QORListPtrQORZULCockpit>;

class QOR_API QORZULCockOperationTable : public QORZULCockTable<QORZULCockOperation, QORListPtrQORZULCockOperation> {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  explicit QORZULCockOperationTable(int size = 4096);
};

class QOR_API QORZULCockOperationContextTable
    : public QORZULCockTable<QORZULCockOperationContext, QORListPtrQORZULCockOperationContext> {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  explicit QORZULCockOperationContextTable(int size = 4096);
};

class QOR_API QORZULCockpitTable : public QORZULCockTable<QORZULCockpit, QORListPtrQORZULCockpit> {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  // At least 1024 buckets.
  QORZULCockpitTable(int kind, int size);
  using QORZULCockTable::Insert;
  // Folds a record of a closed level into its entry (made when missing); the
  // caller keeps the record.
  int Insert(const QORPEVreport_Measures& record);
  // The entry equal to the given one, inserted when missing (the table takes
  // it); otherwise the given one is deleted. Never null.
  QORZULCockpit* FindOrInsert(QORZULCockpit* made);
  uint32_t GetKind() const { return _Kind; }

 private:
  uint32_t _Kind;
};

// Orders for the reports: -1, 0 or 1; a null entry raises the null-pointer
// error. Each is a strict weak order; the lists sort stably, so entries that
// compare 0 keep their index order.
QOR_API int SortQORZULCockOperationByString(const QORZULCockOperation* a, const QORZULCockOperation* b);
QOR_API int SortQORZULCockOperationContextByString(const QORZULCockOperationContext* a, const QORZULCockOperationContext* b);
QOR_API int SortQORZULCockpitByString(const QORZULCockpit* a, const QORZULCockpit* b);
QOR_API int SortQORZULCockpitByDepthAndString(const QORZULCockpit* a, const QORZULCockpit* b);
QOR_API int SortQORZULCockpitByMeanDepth(const QORZULCockpit* a, const QORZULCockpit* b);
QOR_API int SortQORZULCockpitByRatioLucid(const QORZULCockpit* a, const QORZULCockpit* b);

#endif
