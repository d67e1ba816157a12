/*
 * Keeps counted records for host objects, addresses and values in one process-wide hash table, and
 * hands out keys that hold them. FindOrCreate fills a probe, and the table either finds its equal
 * or takes a copy. The table holds a reference of its own, so records outlive their keys until
 * EndOfLifeCycle. A stream service from another library makes and ends the extensions of a record.
 */
#include "QORMathematics/QORDUFHistory.h"

#include <atomic>
#include <new>

#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORSysSimpleHashTable.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "kernel/objects/QORDUFHistoryFile.h"
#include "platform/hostsys/QORGetFunctionAddress.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"

uint64_t QORDUFHistory::Management::_Mask = 0;

QORZUL_DEFINE_POOLED_NEW_N(QORDUFHistoryKey, "D666", 100)

namespace {

constexpr const char* kKeySource = R"(Mathematics\QORZULKernel.m\src\QORDUFHistory)";

// Kind 16 names a host object or an address with a value; kinds 32 and 64
// name a value, whatever working object it has now.
int SameRecord(void* a, void* b) {
  auto* x = static_cast<QORDUFHistoryKey*>(a);
  auto* y = static_cast<QORDUFHistoryKey*>(b);
  if (x->_Kind != y->_Kind || x->_Value != y->_Value) return 0;
  if (x->_Kind != 16) return 1;
  return x->_HostObject == y->_HostObject && x->_Address == y->_Address ? 1 : 0;
}
uint32_t RecordHash(void* r) { return static_cast<uint32_t>(static_cast<QORDUFHistoryKey*>(r)->_Hash); }

QORSysSimpleHashTable*& Records() {
  static QORSysSimpleHashTable* table = nullptr;
  return table;
}

int32_t Low(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t High(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v >> 32)); }
// Drops the low three bits, which are zero in addresses aligned to 8: 0x1000 gives 512 and 0x1008
// gives 513. Only the low 32 bits count, so SameRecord has to tell colliding objects apart.
int64_t AddressHash(const void* p) { return Low(reinterpret_cast<uintptr_t>(p)) >> 3; }

// One reference less; at 0 the record lets go of its host object and goes
// back to its allocator.
void Drop(QORDUFHistoryKey* r) {
  if (--r->_UseCount > 0) return;
  if (QORBaseUnknown* h = r->_HostObject) {
    r->_HostObject = nullptr;
    h->Release();
  }
  delete r;
}

// The probe stays the caller's and is copied only on a miss. A new record leaves here with a count
// of 2: one for the table and one that assign adds for the key. A record that was found keeps the
// address and host object it had.
void FindOrCreateRecord(const QORDUFHistoryKey& probe, QORDUFHistory::Key& key, void (*assign)(QORDUFHistory::Key&, QORDUFHistoryKey*)) {
  QORSysSimpleHashTable*& table = Records();
  if (!table) table = new (std::nothrow) QORSysSimpleHashTable(64, &RecordHash, &SameRecord);
  if (!table) QORZULnull();
  auto* r = static_cast<QORDUFHistoryKey*>(table->Locate(const_cast<QORDUFHistoryKey*>(&probe)));
  if (!r) {
    r = new QORDUFHistoryKey(probe);
    r->_UseCount = 1;  // the table's
    if (r->_HostObject) r->_HostObject->AddRef();
    // The table's reference has no holder until Insert succeeds, so on failure Drop gives back the
    // host object and deletes the record before the error is raised.
    if (!table->Insert(r)) {
      Drop(r);
      QORZULnull();
    }
  }
  assign(key, r);
}

}  // namespace

// ---- management

void QORDUFHistory::Management::EndOfLifeCycle() {
  QORSysSimpleHashTable*& table = Records();
  if (!table) return;
  // Get counts from 1. Each record loses the table's reference only: one that a key still holds
  // lives on until that key lets go.
  for (int i = table->Size(); i >= 1; --i) {
    auto* r = static_cast<QORDUFHistoryKey*>(table->Get(i));
    if (r->_UseCount < 1) QORZULnull();
    Drop(r);
  }
  table->RemoveAll();
  delete table;
  table = nullptr;
}

int QORDUFHistory::Management::GetRecordCount() {
  QORSysSimpleHashTable* table = Records();
  return table ? table->Size() : 0;
}

// ---- keys

QORDUFHistory::Key::Key(QORDUFHistoryKey* record) noexcept : _Record(record) {
  if (_Record) ++_Record->_UseCount;
}

QORDUFHistory::Key::Key(const Key& o) noexcept : Key(o._Record) {}

QORDUFHistory::Key::~Key() {
  if (!_Record) return;
  // A destructor must not throw: a broken count stops the process.
  if (_Record->_UseCount < 1) QORFatalErrorSimple("_UseCount >= 1", kKeySource, 1);
  Drop(_Record);
}

void QORDUFHistory::Key::Assign(QORDUFHistoryKey* record) {
  if (record == _Record) return;
  // The new record is counted before the old one is dropped, and _Record is null meanwhile, so a
  // Release set off by Drop cannot reach the old record through this key.
  if (record) ++record->_UseCount;
  if (QORDUFHistoryKey* old = _Record) {
    _Record = nullptr;
    if (old->_UseCount < 1) QORZULnull();
    Drop(old);
  }
  _Record = record;
}

QORDUFHistory::Key& QORDUFHistory::Key::operator=(const Key& o) {
  Assign(o._Record);
  return *this;
}

void QORDUFHistory::Key::FindOrCreate(QORBaseUnknown* hostObject, Key& key) {
  if (!hostObject) QORZULnull();
  QORDUFHistoryKey probe;
  probe._Kind = 16;
  probe._HostObject = hostObject;
  probe._Hash = AddressHash(hostObject);
  FindOrCreateRecord(probe, key, [](Key& k, QORDUFHistoryKey* r) { k.Assign(r); });
}

void QORDUFHistory::Key::FindOrCreate(void* address, uint64_t kind, uint64_t value, Key& key) {
  QORDUFHistoryKey probe;
  probe._Kind = kind;
  probe._Value = value;
  probe._Address = address;
  switch (kind) {
    case 16:
      if (!address) QORZULnull();
      probe._Hash = AddressHash(address) ^ High(value) ^ Low(value);
      break;
    case 64:
      // The address is a host object: the record holds it too.
      probe._HostObject = static_cast<QORBaseUnknown*>(address);
      [[fallthrough]];
    case 32:
      if (!value) QORZULnull();
      // Folds both halves of the value: 0x0000000500000003 gives 5 ^ 3 = 6. The address stays out
      // because SameRecord ignores it for these kinds, and equal records must have equal hashes.
      probe._Hash = High(value) ^ Low(value);
      break;
    default: QORZULnull();
  }
  FindOrCreateRecord(probe, key, [](Key& k, QORDUFHistoryKey* r) { k.Assign(r); });
}

// A record holds one extension: once it is set, name is not looked at again. A missing one is
// asked of the stream service and then read back from the record, so without a service attribute
// stays null.
void QORDUFHistory::Key::FindOrCreate(const QORUnicodeString& name, QORechAttribute*& attribute) {
  attribute = nullptr;
  if (!_Record) return;
  if (!_Record->_Extension)
    if (QORDUF_STREAM* services = QORDUF_STREAM::GetServices()) services->ManageExtension(1, name, _Record);
  attribute = _Record->_Extension;
}

void QORDUFHistory::Key::EndOfExtensions() {
  if (!_Record || !_Record->_Extension) return;
  if (QORDUF_STREAM* services = QORDUF_STREAM::GetServices()) services->ManageExtension(-1, QORUnicodeString(), _Record);
  _Record->_Extension = nullptr;
}

// The value stays, so a later FindOrCreate with the same kind and value still finds this record. A
// record of kind 16 is identified by its address or host object, so clearing that is refused with
// an error.
void QORDUFHistory::Key::EndOfWorkingObject() {
  if (!_Record) return;
  switch (_Record->_Kind) {
    case 32: _Record->_Address = nullptr; break;
    case 64:
      if (QORBaseUnknown* h = _Record->_HostObject) {
        _Record->_HostObject = nullptr;
        h->Release();
      }
      break;
    default: QORZULnull();
  }
}

// ---- stream service

QORDUF_STREAM* QORDUF_STREAM::ForwardServices() {
  typedef QORDUF_STREAM* (*Creator)(int);
  QORFunctionHandle* h = QORGetFunctionAddress("QORGeometricObjects", "QORPEVMeasure_CREATOR", nullptr, -1, 1, 0);
  QORDUF_STREAM* services = h && h->address ? reinterpret_cast<Creator>(h->address)(0) : nullptr;
  qor::kernel::Upward().installStreamHook();
  return services;
}

QORDUF_STREAM* QORDUF_STREAM::GetServices() {
  qor::kernel::Upward().makeMeasurement();
  // Looked up once for the process: a null result is kept too, so a service that was not found is
  // not looked for again.
  static QORDUF_STREAM* const services = ForwardServices();
  return services;
}

QORDUF_STREAM* QORDUF_STREAM::IsActive(unsigned char alsoUnderTest) {
  QORDUF_STREAM* services = GetServices();
  if (!services) return nullptr;
  if (services->IsStreamingActive()) return services;
  if (alsoUnderTest && qor::kernel::Upward().historyJournals()) return services;
  return nullptr;
}

void QORDUF_STREAM::FillFile(const QORechSetOfChar& buffer) {
  QORUnicodeString name;
  if (!qor::kernel::Upward().historyFileName(name)) return;
  qor::kernel::AppendHistoryFile(name.ConvertToChar(), buffer);
}

namespace qor::kernel {

bool AppendHistoryFile(const char* path, const QORechSetOfChar& buffer) {
  // The first write of the process recreates the file; later ones append.
  static std::atomic<bool> written{false};
  int file = 0;
  // The name is built from outside text: never written through a link.
  const char* mode = written.load(std::memory_order_relaxed) ? "a" : "w+";
  if (qor::hostsys::OpenReportFile(path, mode, &file) != S_OK || file <= 0) return false;
  // Set only after a successful open, so a failed first attempt leaves the next one to recreate
  // the file.
  written.store(true, std::memory_order_relaxed);
  buffer.Write(file);
  QORFClose(file);
  return true;
}

}  // namespace qor::kernel
