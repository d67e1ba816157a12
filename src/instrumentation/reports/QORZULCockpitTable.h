// Cockpit tables of the measurement: the operations counted by the gathering
// and the tables that fold the records of closed levels.
#ifndef QOR_instrumentation_reports_QORZULCockpitTable_h
#define QOR_instrumentation_reports_QORZULCockpitTable_h

#include <cstdint>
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

class QORZULCockpitTable {
 public:
  QORZULCockpitTable(int depthCode, int buckets);
  virtual ~QORZULCockpitTable();
  // Folds a record of a closed level into the table; the caller keeps it.
  int Insert(const QORPEVreport_Measures& record);
  int GetNumberOfIndex() const { return _NbInserted; }

 private:
  int _DepthCode;
  int _NbInserted = 0;
};

#endif
