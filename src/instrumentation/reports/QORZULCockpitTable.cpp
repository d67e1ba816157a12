// The cockpit tables and their orders.
#include "QORMathematics/QORZULCockpitTable.h"

#include <cmath>
#include <new>
#include <string>

#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"

// Gathers measurements under a key and defines the orders in which the entries can be listed. A
// table pairs a hash table, for finding an equal entry, with a list that owns the entries and
// numbers them from 1. QORZULCockpitTable::Insert looks up a record's context with a probe entry,
// adds a new entry if none is equal, and then adds the measures to it. The bits of _Kind choose
// both the hash key and the fields compared, so the two choices must change together. The sort
// functions call one another to break ties, down to the texts.
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockOperation, "D666", 100)
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockOperationContext, "D666", 100)
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockOperationTable, "D666", 100)
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockOperationContextTable, "D666", 100)
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockpit, "G7XP", 100)
QORZUL_DEFINE_POOLED_NEW_N(QORZULCockpitTable, "G7XP", 100)

namespace {

// Compare reports equal texts as 2, so its result must not be used as a plain truth value.
bool Same(const QORUnicodeString& a, const QORUnicodeString& b) { return a.Compare(b) == 2; }

// The domain comes first: operation "Run" in domain "Main" gives "Main.Run". If either is null the
// name is empty.
QORUnicodeString OperationName(const char* operation, const char* domain) {
  if (!operation || !domain) return QORUnicodeString();
  return QORUnicodeString(std::string(domain) + "." + operation);
}

template <class TEntry>
uint32_t HashOf(void* e) {
  return static_cast<TEntry*>(e)->HashValue();
}

template <class TEntry>
int EqualOf(void* a, void* b) {
  return *static_cast<TEntry*>(a) == *static_cast<TEntry*>(b) ? 1 : 0;
}

}  // namespace

// --- operations

QORZULCockOperation::QORZULCockOperation(const QORUnicodeString& name) : _Name(name), _HashKey(name.ComputeHashKey()) {}

QORZULCockOperation::QORZULCockOperation(const char* operation, const char* domain)
    : QORZULCockOperation(OperationName(operation, domain)) {}

bool QORZULCockOperation::operator==(const QORZULCockOperation& o) const {
  return this == &o || (_HashKey == o._HashKey && Same(_Name, o._Name));
}

QORZULCockOperationContext::QORZULCockOperationContext(uint32_t level, QORZULCockOperation* operation)
    : _Level(level), _Operation(operation) {
  // Comparing contexts dereferences the operation, so null is refused here.
  if (!operation) QORZULnull();
}

bool QORZULCockOperationContext::operator==(const QORZULCockOperationContext& o) const {
  return this == &o || (_Level == o._Level && *_Operation == *o._Operation);
}

// --- cockpit entries

QORZULCockpit::QORZULCockpit(int kind, const QORPEVMeasureContext& context)
    : QORPEVreport_PCS(context), _Kind(static_cast<uint32_t>(kind)) {
  // The bits are tested in this order, so kind 6 has bit 0x4 and hashes by _Key. Only the low 32
  // bits of _Key are used.
  if (kind == 0 || (kind & 0x4))
    _HashKey = static_cast<uint32_t>(context._Key);
  else if (kind & 0x2)
    _HashKey = context._Type.ComputeHashKey();
  else
    _HashKey = context._ClassCode;
}

QORZULCockpit::QORZULCockpit(QORZULCockpit* caller, QORZULCockpit* callee) : _Caller(caller), _Callee(callee) {
  if (!caller || !callee) QORZULnull();
  // The sum is the same in both directions: keys 5 and 7 give 12 for either caller. Equality then
  // tells the directions apart.
  _HashKey = caller->_HashKey + callee->_HashKey;
}

QORZULCockpit::QORZULCockpit(const char* operation, const char* domain, QORZULItfName* name)
    : QORPEVreport_PCS(operation, domain, name) {
  _HashKey = static_cast<uint32_t>(_Context._Key);
}

QORZULCockpit::~QORZULCockpit() {
  _Caller = _Callee = nullptr;
  _Check = 0;
  _LeanWorkingSetDelta = 0;
  _Created = _Deleted = _Lean = _Locked = _OtherCreated = _OtherDeleted = 0;
}

bool QORZULCockpit::operator==(const QORZULCockpit& o) const {
  if (this == &o) return true;
  if (_HashKey != o._HashKey) return false;
  if (_Check != kAlive || o._Check != kAlive) QORZULnull();
  // Callers and callees are compared by address, so two pairs are equal only if they were built
  // from the same entry objects.
  if (_Caller != o._Caller || _Callee != o._Callee) return false;
  const QORPEVMeasureContext &a = _Context, &b = o._Context;
  if (_Kind == 0)
    return a._Key == b._Key && a._ClassCode == b._ClassCode && Same(a._Name, b._Name) && Same(a._Type, b._Type);
  if (_Kind & 0x4) return Same(a._Name, b._Name) && Same(a._Type, b._Type);
  if (_Kind & 0x2) return Same(a._Type, b._Type);
  return a._ClassCode == b._ClassCode;
}

// --- the tables

template <class TEntry, class List>
QORZULCockTable<TEntry, List>::QORZULCockTable(int buckets, int capacity)
    : QORSysSimpleHashTable(buckets, &HashOf<TEntry>, &EqualOf<TEntry>), _List(capacity > 0 ? capacity : 0) {}

// The table owns its entries: they must come from new and must not be deleted elsewhere once
// inserted.
template <class TEntry, class List>
QORZULCockTable<TEntry, List>::~QORZULCockTable() {
  ApplyDelete();
}

template <class TEntry, class List>
int QORZULCockTable<TEntry, List>::Insert(TEntry& entry) {
  // Everything is checked before the table changes, so a refused entry
  // leaves neither a list slot nor a hash entry behind.
  const uint32_t index = entry._Index == 0 ? _LastIndex + 1 : entry._Index;
  // Index 0 asks for the next free number. A preset index is accepted only if it is the next
  // position: with 3 entries, only 4. This keeps an entry's _Index equal to its place in _List.
  if (index != static_cast<uint32_t>(_List.Size()) + 1) QORZULnull();
  if (QORSysSimpleHashTable::Insert(&entry) != 1) QORZULnull();
  entry._Index = index;
  if (index > _LastIndex) _LastIndex = index;
  _List.Append(&entry);
  return 1;
}

template <class TEntry, class List>
TEntry* QORZULCockTable<TEntry, List>::Locate(const TEntry& entry) const {
  return static_cast<TEntry*>(QORSysSimpleHashTable::Locate(const_cast<TEntry*>(&entry)));
}

template <class TEntry, class List>
TEntry* QORZULCockTable<TEntry, List>::GetByIndex(int i) const {
  // Valid positions run from 1 to the list size; anything else raises instead of returning null.
  if (i < 1 || i > _List.Size() || !_List[i]) QORZULnull();
  return _List[i];
}

template <class TEntry, class List>
void QORZULCockTable<TEntry, List>::ApplyDelete() {
  // The hash table is emptied first: a raise on a broken slot must not leave
  // it pointing at entries already freed.
  QORSysSimpleHashTable::RemoveAll();
  for (int i = _List.Size(); i >= 1; --i) {
    TEntry* e = _List[i];
    // The list is shortened before the entry is deleted, so it does not hold a pointer to a freed
    // entry.
    _List.Size(i - 1);
    if (!e) {
      _List.RemoveAll();
      _LastIndex = 0;
      QORZULnull();
    }
    delete e;
  }
  _List.RemoveAll();
  _LastIndex = 0;
}

// The member templates are defined in this source file, so a table for another entry type needs
// its own instantiation here.
template class QORZULCockTable<QORZULCockOperation, QORListPtrQORZULCockOperation>;
template class QORZULCockTable<QORZULCockOperationContext, QORListPtrQORZULCockOperationContext>;
template class QORZULCockTable<QORZULCockpit, QORListPtrQORZULCockpit>;

QORZULCockOperationTable::QORZULCockOperationTable(int size) : QORZULCockTable(size, size) {}

QORZULCockOperationContextTable::QORZULCockOperationContextTable(int size) : QORZULCockTable(size, size) {}

// There are at least 1024 buckets, but the list capacity stays as asked: size 100 gives 1024
// buckets and room for 100 entries.
QORZULCockpitTable::QORZULCockpitTable(int kind, int size)
    : QORZULCockTable(size < 1024 ? 1024 : size, size), _Kind(static_cast<uint32_t>(kind)) {}

int QORZULCockpitTable::Insert(const QORPEVreport_Measures& record) {
  QORZULCockpit probe(static_cast<int>(_Kind), record._Context);
  QORZULCockpit* e = Locate(probe);
  if (!e) {
    // A failed allocation leaves the record out.
    try {
      e = new QORZULCockpit(static_cast<int>(_Kind), record._Context);
    } catch (...) {
      return 1;
    }
    // Cleared so that the first record's depth figures, which are added below like those of later
    // records, count once.
    e->_Context._DepthSum = e->_Context._DepthCount = e->_Context._MinimalHistory = 0;
    Insert(*e);
  }
  // The depth figures cover every record of the entry, not only the last.
  const uint64_t sum = e->_Context._DepthSum, count = e->_Context._DepthCount, history = e->_Context._MinimalHistory;
  e->AddMeasure(record);
  const QORPEVMeasureContext& c = record._Context;
  e->_Context._DepthSum = sum + c._DepthSum;
  e->_Context._DepthCount = count + c._DepthCount;
  // Keeps the smallest history that is not zero, as zero means unknown: 0 then 7 gives 7, 7 then 0
  // stays 7, and 7 then 3 gives 3.
  e->_Context._MinimalHistory =
      history == 0 ? c._MinimalHistory : (c._MinimalHistory != 0 && c._MinimalHistory < history ? c._MinimalHistory : history);
  return 1;
}

// Takes over the entry passed in. It is deleted if an equal one exists or if the insertion raises,
// so the caller must go on with the returned pointer only.
QORZULCockpit* QORZULCockpitTable::FindOrInsert(QORZULCockpit* made) {
  if (!made) QORZULnull();
  if (QORZULCockpit* found = Locate(*made)) {
    delete made;
    return found;
  }
  try {
    Insert(*made);
  } catch (...) {
    delete made;
    throw;
  }
  return made;
}

// --- orders

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Ascending ratio s/n without division, exact in 128 bits. A zero numerator
// comes first; a non-zero one over a zero count comes after every finite
// ratio; two of those are equal.
int RatioOrder(uint64_t sa, uint64_t na, uint64_t sb, uint64_t nb) {
  if (sa != 0 && sb == 0) return 1;
  if (sa == 0 && sb != 0) return -1;
  if (sa != 0) {
    // Multiplying crosswise avoids rounding: for 1/3 and 2/5 it compares 5 with 6, so 1/3 comes
    // first. The products of two 64-bit values need the wider type.
    const unsigned __int128 l = static_cast<unsigned __int128>(sa) * nb, r = static_cast<unsigned __int128>(sb) * na;
    if (l > r) return 1;
    if (l < r) return -1;
  }
  // The counts can differ in being zero here only if both numerators are zero; 0/0 then comes
  // after 0/5.
  if ((na == 0) != (nb == 0)) return na == 0 ? 1 : -1;
  return 0;
}

// Descending order of doubles; a NaN comes after every number and equals
// another NaN, so the order stays strict and weak.
int Descending(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

}  // namespace

int SortQORZULCockOperationByString(const QORZULCockOperation* a, const QORZULCockOperation* b) {
  if (!a || !b) QORZULnull();
  return Sign(a->_Name.SortCompare(b->_Name));
}

int SortQORZULCockOperationContextByString(const QORZULCockOperationContext* a, const QORZULCockOperationContext* b) {
  if (!a || !b) QORZULnull();
  // Lower levels come first; the operation's name decides only within one level.
  if (a->_Level != b->_Level) return a->_Level < b->_Level ? -1 : 1;
  return SortQORZULCockOperationByString(a->_Operation, b->_Operation);
}

int SortQORZULCockpitByString(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  const bool pa = a->IsPair(), pb = b->IsPair();
  // Pairs come before single entries. Two pairs are ordered by callee and then by caller, each
  // compared by this same function.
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
  const bool pa = a->IsPair(), pb = b->IsPair();
  if (pa != pb) return pa ? -1 : 1;
  const QORPEVMeasureContext &x = a->_Context, &y = b->_Context;
  if (int r = RatioOrder(x._DepthSum, x._DepthCount, y._DepthSum, y._DepthCount)) return r;
  // A known minimal history comes before an unknown one; otherwise the
  // order would not be transitive once names decide.
  const uint64_t ha = x._MinimalHistory, hb = y._MinimalHistory;
  if ((ha == 0) != (hb == 0)) return ha == 0 ? 1 : -1;
  if (ha != hb) return ha < hb ? -1 : 1;
  return SortQORZULCockpitByString(a, b);
}

int SortQORZULCockpitByMeanDepth(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  const bool pa = a->IsPair(), pb = b->IsPair();
  if (pa != pb) return pa ? -1 : 1;
  // Uses the entry's own depth sum per call, not the depth figures of its context as the order
  // above does.
  if (int r = RatioOrder(a->_DepthSum, a->_Calls, b->_DepthSum, b->_Calls)) return r;
  return SortQORZULCockpitByString(a, b);
}

int SortQORZULCockpitByRatioLucid(const QORZULCockpit* a, const QORZULCockpit* b) {
  if (!a || !b) QORZULnull();
  // Largest exclusive elapsed time first, then largest exclusive CPU time; the depth order settles
  // what is still equal.
  if (int e = Descending(a->_Sum._Exclusive._Elapsed, b->_Sum._Exclusive._Elapsed)) return e;
  if (int c = Descending(a->_Sum._Exclusive._CPU, b->_Sum._Exclusive._CPU)) return c;
  return SortQORZULCockpitByDepthAndString(a, b);
}
