// Cockpit tables of the measurement: the operations counted by the gathering
// and the tables that fold the records of closed levels into one entry per
// kind of operation.
#ifndef QOR_instrumentation_reports_QORZULCockpitTable_h
#define QOR_instrumentation_reports_QORZULCockpitTable_h

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "QORMathematics/QORPEVMeasureValue.h"

// An operation (operation and domain texts) and the number of its runs.
class QORZULCockOperation {
 public:
  QORZULCockOperation(const char* operation, const char* domain);
  const char* _Operation;
  const char* _Domain;
  uint64_t _RunCount = 0;
};

class QORZULCockOperationTable {
 public:
  explicit QORZULCockOperationTable(int buckets = 4096);
  ~QORZULCockOperationTable();
  QORZULCockOperationTable(const QORZULCockOperationTable&) = delete;
  QORZULCockOperationTable& operator=(const QORZULCockOperationTable&) = delete;
  // The entry with the same texts, or null.
  QORZULCockOperation* Locate(const char* operation, const char* domain) const;
  // 1 when inserted; the table owns its entries.
  int Insert(QORZULCockOperation* entry);
  int GetNumberOfIndex() const { return static_cast<int>(_Entries.size()); }

 private:
  std::vector<QORZULCockOperation*> _Entries;
};

// One kind of measured operation: the series of its measures and counters.
class QORZULCockpit : public QORPEVreport_PCS {
 public:
  static constexpr uint32_t kAlive = 64023;
  QORZULCockpit(int kind, const QORPEVMeasureContext& context);
  ~QORZULCockpit();
  QORZULCockpit(const QORZULCockpit&) = delete;
  QORZULCockpit& operator=(const QORZULCockpit&) = delete;
  bool operator==(const QORZULCockpit& other) const;
  uint32_t HashValue() const { return _HashKey; }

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

class QORZULCockpitTable {
 public:
  QORZULCockpitTable(int kind, int size);
  virtual ~QORZULCockpitTable();
  QORZULCockpitTable(const QORZULCockpitTable&) = delete;
  QORZULCockpitTable& operator=(const QORZULCockpitTable&) = delete;
  // Folds a record of a closed level into its entry; the caller keeps it.
  int Insert(const QORPEVreport_Measures& record);
  // The table takes the entry; its index must come next.
  int Insert(QORZULCockpit& entry);
  QORZULCockpit* Locate(const QORZULCockpit& entry) const;
  // 1 to GetNumberOfIndex().
  QORZULCockpit* GetByIndex(int i) const;
  int GetNumberOfIndex() const { return static_cast<int>(_List.size()); }
  void ApplyDelete();

 private:
  std::unordered_multimap<uint32_t, QORZULCockpit*> _Hash;
  std::vector<QORZULCockpit*> _List;
  uint32_t _Kind;
  uint32_t _LastIndex = 0;
};

// Orders for the reports: -1, 0 or 1.
int SortQORZULCockpitByString(const QORZULCockpit* a, const QORZULCockpit* b);
int SortQORZULCockpitByDepthAndString(const QORZULCockpit* a, const QORZULCockpit* b);
int SortQORZULCockpitByRatioLucid(const QORZULCockpit* a, const QORZULCockpit* b);

#endif
