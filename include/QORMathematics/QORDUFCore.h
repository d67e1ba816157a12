// The object-model core: states of host objects as sets of atoms, so that
// two states can be compared. An atom names one object (a 32-bit identifier
// with an optional 16-bit sub-identifier), carries a status byte (its intent)
// and optional opaque data, and refers to the host object itself. A set holds
// atoms keyed by their identifiers; a differential set built from two sets
// marks each atom as in both (1), in the first only or changed (2), or in the
// second only (8). Atoms and sets live by plain use counters: one thread at
// a time.
#ifndef QORMathematics_QORDUFCore_h
#define QORMathematics_QORDUFCore_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULPooledNew.h"

class QOR_API QORDUFCoreHead {
 public:
  // kind 1: identifier and sub-identifier; 3: identifier only.
  QORDUFCoreHead() noexcept = default;
  QORDUFCoreHead(uint32_t id, uint16_t subId, uint8_t kind, uint8_t intent) noexcept
      : _Id(id), _SubId(subId), _Kind(kind), _Intent(intent) {}
  // The identifier; another kind than 1 or 3 raises the null-pointer error.
  uint32_t HashKey() const;

  uint32_t _Id = 0;
  uint16_t _SubId = 0;
  uint8_t _Kind = 0;
  uint8_t _Intent = 0;
};

// Opaque data of an atom.
class QOR_API QORDUFCoreData {
 public:
  virtual ~QORDUFCoreData();
  // 0 for the same value.
  virtual int CompareValue(const QORDUFCoreData* other) const = 0;
  virtual void GetValue(uint64_t& size, const void*& bytes) const = 0;
};

// Data held as a copy of the caller's bytes.
class QOR_API QORDUFCoreDataByCopy : public QORDUFCoreData {
 public:
  // Null bytes give size zeros; no memory for size bytes raises the
  // out-of-memory error.
  QORDUFCoreDataByCopy(uint64_t size, const void* bytes);
  QORDUFCoreDataByCopy(const QORDUFCoreDataByCopy& o);
  QORDUFCoreDataByCopy& operator=(const QORDUFCoreDataByCopy& o);
  ~QORDUFCoreDataByCopy() override;
  int CompareValue(const QORDUFCoreData* other) const override;
  void GetValue(uint64_t& size, const void*& bytes) const override;

 private:
  uint64_t _Size = 0;
  unsigned char* _Bytes = nullptr;
};

class QOR_API QORDUFCoreAtom {
 public:
  // A new atom of the head on the host object's implementation (one
  // reference held); a null host object gives an atom without one.
  static QORDUFCoreAtom* Create(QORBaseUnknown* hostObject, const QORDUFCoreHead& head);

  // Same head (intent included), no data, counter 0, same host object.
  virtual QORDUFCoreAtom* Clone() const = 0;
  virtual QORBaseUnknown* GetObject() const = 0;
  virtual void SetObject(QORBaseUnknown* hostObject) = 0;
  virtual void ReleaseObject() = 0;
  // The counter must be 0.
  virtual ~QORDUFCoreAtom();

  void IncreaseCounter() { ++_Counter; }
  // Destroys the atom when the counter was 0 or 1.
  void DecreaseCounter();
  uint32_t GetCounter() const { return _Counter; }

  void GetHead(QORDUFCoreHead& head) const { head = _Head; }
  uint8_t GetINTENT() const { return _Head._Intent; }
  uint32_t HashKey() const { return _HashKey; }
  QORDUFCoreData* GetData() const { return _Data; }
  // Takes the data over; the former data are destroyed.
  void SetData(QORDUFCoreData* data);

  // 0 for the same key.
  int Compare(const QORDUFCoreAtom* other) const;
  // 0 for the same data.
  int CompareData(const QORDUFCoreAtom* other) const;
  // This atom when its intent is status, else a clone with that intent.
  QORDUFCoreAtom* ProvideWithStatus(uint8_t status);

 protected:
  explicit QORDUFCoreAtom(const QORDUFCoreHead& head);
  QORDUFCoreHead _Head;
  uint32_t _HashKey;
  QORDUFCoreData* _Data = nullptr;
  uint32_t _Counter = 0;
};

class QOR_API QORDUFCoreAtomQORBaseUnknown : public QORDUFCoreAtom {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORDUFCoreAtomQORBaseUnknown(QORBaseUnknown* hostObject, const QORDUFCoreHead& head);
  QORDUFCoreAtom* Clone() const override;
  QORBaseUnknown* GetObject() const override { return _Object; }
  void SetObject(QORBaseUnknown* hostObject) override;
  void ReleaseObject() override;
  ~QORDUFCoreAtomQORBaseUnknown() override;

 private:
  QORBaseUnknown* _Object = nullptr;
};

// Position of a walk through a set.
struct QOR_API QORDUFCoreSetIterator {
  QORDUFCoreSetIterator() noexcept = default;
  ~QORDUFCoreSetIterator() { _Bucket = _Position = 0; }
  int32_t _Bucket = 0;
  int32_t _Position = 0;
};

class QOR_API QORDUFCoreSet {
 public:
  // A new empty set.
  static QORDUFCoreSet* Create(uint64_t stamp);
  // A new set of the same stamp sharing every atom whose intent has a bit of
  // mask. mode must be 1.
  static QORDUFCoreSet* Duplicate(const QORDUFCoreSet* set, int mode, uint8_t mask);
  // The differential of two sets (either may be null; both null give null).
  static QORDUFCoreSet* CreateDifferential(uint64_t stamp, const QORDUFCoreSet* first, const QORDUFCoreSet* second,
                                           unsigned char checkData, unsigned char keepUnchanged);

  // The atom kept (an equal one is replaced).
  virtual QORDUFCoreAtom* Add(QORDUFCoreAtom* atom) = 0;
  // The next atom of the walk, null at the end.
  virtual QORDUFCoreAtom* Next(QORDUFCoreSetIterator& it) const = 0;
  // The equal atom of the set, or null.
  virtual QORDUFCoreAtom* Locate(const QORDUFCoreAtom* atom) const = 0;
  // Total number of atoms, and per intent 1, 2, 4, 8 where asked.
  virtual void Statistics(uint32_t* total, uint32_t* intent1 = nullptr, uint32_t* intent2 = nullptr,
                          uint32_t* intent4 = nullptr, uint32_t* intent8 = nullptr) const = 0;
  // The counter must be 0.
  virtual ~QORDUFCoreSet();

  void IncreaseCounter() { ++_Counter; }
  // Destroys the set when the counter was 0 or 1.
  void DecreaseCounter();
  uint32_t GetCounter() const { return _Counter; }
  uint64_t GetStamp() const { return _Stamp; }

 protected:
  explicit QORDUFCoreSet(uint64_t stamp) : _Stamp(stamp) {}
  uint32_t _Counter = 0;
  uint64_t _Stamp;
};

// The atoms of a set, by key; destroying it lets go of every atom.
class QOR_API QORDUFCoreAtoms : public QORZULHashTable {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORDUFCoreAtoms();
  ~QORDUFCoreAtoms() override;
};

class QOR_API QORDUFCoreSetAtoms : public QORDUFCoreSet {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORDUFCoreSetAtoms(uint64_t stamp) : QORDUFCoreSet(stamp) {}
  ~QORDUFCoreSetAtoms() override;
  QORDUFCoreAtom* Add(QORDUFCoreAtom* atom) override;
  QORDUFCoreAtom* Next(QORDUFCoreSetIterator& it) const override;
  QORDUFCoreAtom* Locate(const QORDUFCoreAtom* atom) const override;
  void Statistics(uint32_t* total, uint32_t* intent1 = nullptr, uint32_t* intent2 = nullptr,
                  uint32_t* intent4 = nullptr, uint32_t* intent8 = nullptr) const override;

 private:
  QORDUFCoreAtoms* _Atoms = nullptr;
};

class QOR_API QORDUFCoreObjective {
 public:
  // Maximum version 999; the objective 2 is refused.
  explicit QORDUFCoreObjective(uint8_t objective);
  QORDUFCoreObjective(uint8_t objective, int32_t version) : _Objective(objective), _CurrentMaxVersion(version) {}
  uint8_t GetObjective() const { return _Objective; }
  int32_t GetCurrentMaxVersion() const { return _CurrentMaxVersion; }
  void SetCurrentMaxVersion(int32_t version) { _CurrentMaxVersion = version; }

 private:
  uint8_t _Objective;
  int32_t _CurrentMaxVersion;
};

#endif
