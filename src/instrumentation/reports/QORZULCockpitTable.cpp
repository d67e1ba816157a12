// The cockpit tables. The operation tables are still flat lists found by
// their texts.
#include "instrumentation/reports/QORZULCockpitTable.h"

#include <cstring>
#include <new>

#include "QORMathematics/QORZULError.h"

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

// --- cockpit entries

QORZULCockpit::QORZULCockpit(int kind, const QORPEVMeasureContext& context)
    : QORPEVreport_PCS(context), _Kind(static_cast<uint32_t>(kind)) {
  if (kind == 0 || (kind & 0x4))
    _HashKey = static_cast<uint32_t>(context._Key);
  else if (kind & 0x2)
    _HashKey = context._Type.ComputeHashKey();
  else
    _HashKey = context._ClassCode;
}

QORZULCockpit::~QORZULCockpit() {
  _Caller = _Callee = nullptr;
  _Check = 0;
}

bool QORZULCockpit::operator==(const QORZULCockpit& o) const {
  if (this == &o) return true;
  if (_HashKey != o._HashKey) return false;
  if (_Check != kAlive || o._Check != kAlive) QORZULnull();
  if (_Caller != o._Caller || _Callee != o._Callee) return false;
  const QORPEVMeasureContext &a = _Context, &b = o._Context;
  auto same = [](const QORUnicodeString& x, const QORUnicodeString& y) { return x.Compare(y) == 2; };
  if (_Kind == 0) return a._Key == b._Key && a._ClassCode == b._ClassCode && same(a._Name, b._Name) && same(a._Type, b._Type);
  if (_Kind & 0x4) return same(a._Name, b._Name) && same(a._Type, b._Type);
  if (_Kind & 0x2) return same(a._Type, b._Type);
  return a._ClassCode == b._ClassCode;
}

// --- the table

QORZULCockpitTable::QORZULCockpitTable(int kind, int size) : _Kind(static_cast<uint32_t>(kind)) {
  _Hash.reserve(static_cast<size_t>(size < 1024 ? 1024 : size));
  _List.reserve(static_cast<size_t>(size > 0 ? size : 0));
}

QORZULCockpitTable::~QORZULCockpitTable() { ApplyDelete(); }

QORZULCockpit* QORZULCockpitTable::Locate(const QORZULCockpit& entry) const {
  auto range = _Hash.equal_range(entry.HashValue());
  for (auto it = range.first; it != range.second; ++it)
    if (*it->second == entry) return it->second;
  return nullptr;
}

int QORZULCockpitTable::Insert(QORZULCockpit& entry) {
  // Checked before anything changes, so a refused entry leaves no trace.
  uint32_t index = entry._Index == 0 ? _LastIndex + 1 : entry._Index;
  if (index != _List.size() + 1 || Locate(entry)) QORZULnull();
  entry._Index = index;
  if (index > _LastIndex) _LastIndex = index;
  _Hash.emplace(entry.HashValue(), &entry);
  _List.push_back(&entry);
  return 1;
}

int QORZULCockpitTable::Insert(const QORPEVreport_Measures& record) {
  QORZULCockpit probe(static_cast<int>(_Kind), record._Context);
  QORZULCockpit* e = Locate(probe);
  if (!e) {
    e = new (std::nothrow) QORZULCockpit(static_cast<int>(_Kind), record._Context);
    if (!e) return 1;
    e->_Context._DepthSum = e->_Context._DepthCount = e->_Context._MinimalHistory = 0;
    Insert(*e);
  }
  // The depth figures cover every record of the entry, not the last one.
  const uint64_t sum = e->_Context._DepthSum, count = e->_Context._DepthCount, history = e->_Context._MinimalHistory;
  e->AddMeasure(record);
  const QORPEVMeasureContext& c = record._Context;
  e->_Context._DepthSum = sum + c._DepthSum;
  e->_Context._DepthCount = count + c._DepthCount;
  e->_Context._MinimalHistory =
      history == 0 ? c._MinimalHistory : (c._MinimalHistory != 0 && c._MinimalHistory < history ? c._MinimalHistory : history);
  return 1;
}

QORZULCockpit* QORZULCockpitTable::GetByIndex(int i) const {
  if (i < 1 || i > GetNumberOfIndex() || !_List[static_cast<size_t>(i - 1)]) QORZULnull();
  return _List[static_cast<size_t>(i - 1)];
}

void QORZULCockpitTable::ApplyDelete() {
  for (size_t i = _List.size(); i-- > 0;) {
    if (!_List[i]) QORZULnull();
    delete _List[i];
  }
  _List.clear();
  _Hash.clear();
}

// --- orders

namespace {

bool IsPair(const QORZULCockpit* e) { return e->_Caller && e->_Callee; }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int SortQORZULCockpitByString(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  const bool pa = IsPair(a), pb = IsPair(b);
  if (pa != pb) return pa ? -1 : 1;
  if (!pa) {
    if (int t = Sign(a->_Context._Type.SortCompare(b->_Context._Type))) return t;
    return Sign(a->_Context._Name.SortCompare(b->_Context._Name));
  }
  if (a->_Callee == b->_Callee && a->_Caller == b->_Caller) return 0;
  if (int c = SortQORZULCockpitByString(a->_Callee, b->_Callee)) return c;
  return SortQORZULCockpitByString(a->_Caller, b->_Caller);
}

int SortQORZULCockpitByDepthAndString(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  const bool pa = IsPair(a), pb = IsPair(b);
  if (pa != pb) return pa ? -1 : 1;
  const QORPEVMeasureContext &x = a->_Context, &y = b->_Context;
  const int64_t sa = static_cast<int64_t>(x._DepthSum), sb = static_cast<int64_t>(y._DepthSum);
  const int64_t na = static_cast<int64_t>(x._DepthCount), nb = static_cast<int64_t>(y._DepthCount);
  if (sa != 0 && sb == 0) return 1;
  if (sa == 0 && sb != 0) return -1;
  if (sa != 0 && sb != 0) {
    // Compared in 128 bits: the products of large sums must not wrap.
    const __int128 l = static_cast<__int128>(sa) * nb, r = static_cast<__int128>(sb) * na;
    if (l > r) return 1;
    if (l < r) return -1;
  }
  if ((na == 0) != (nb == 0)) return na == 0 ? 1 : -1;
  if (x._MinimalHistory != 0 && y._MinimalHistory != 0 && x._MinimalHistory != y._MinimalHistory)
    return x._MinimalHistory < y._MinimalHistory ? -1 : 1;
  return SortQORZULCockpitByString(a, b);
}

int SortQORZULCockpitByRatioLucid(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  const QORPEVMeasureValue &x = a->_Sum._Exclusive, &y = b->_Sum._Exclusive;
  if (x._Elapsed > y._Elapsed) return -1;
  if (x._Elapsed < y._Elapsed) return 1;
  if (x._CPU > y._CPU) return -1;
  if (x._CPU < y._CPU) return 1;
  return SortQORZULCockpitByDepthAndString(a, b);
}
