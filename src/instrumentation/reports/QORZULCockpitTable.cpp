// Least bodies until the cockpit tables land: operations are found by their
// texts in a flat list, and a folded record is only counted.
#include "instrumentation/reports/QORZULCockpitTable.h"

#include <cstring>

QORZULCockOperation::QORZULCockOperation(const char* operation, const char* domain)
    : _Operation(operation), _Domain(domain) {}

QORZULCockOperationTable::QORZULCockOperationTable(int) {}

QORZULCockOperationTable::~QORZULCockOperationTable() {
  for (QORZULCockOperation* e : _Entries) delete e;
}

QORZULCockOperation* QORZULCockOperationTable::Locate(const char* operation, const char* domain) const {
  for (QORZULCockOperation* e : _Entries)
    if (!std::strcmp(e->_Operation, operation) && !std::strcmp(e->_Domain, domain)) return e;
  return nullptr;
}

int QORZULCockOperationTable::Insert(QORZULCockOperation* entry) {
  if (!entry || Locate(entry->_Operation, entry->_Domain)) return 0;
  _Entries.push_back(entry);
  return 1;
}

QORZULCockpitTable::QORZULCockpitTable(int depthCode, int) : _DepthCode(depthCode) {}
QORZULCockpitTable::~QORZULCockpitTable() = default;

int QORZULCockpitTable::Insert(const QORPEVreport_Measures&) {
  ++_NbInserted;
  return 1;
}
