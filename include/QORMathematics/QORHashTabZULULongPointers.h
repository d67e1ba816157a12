// A hash table of records keyed by their first word (an unsigned 64-bit
// value), over the system's QORHashTable.
#ifndef QORMathematics_QORHashTabZULULongPointers_h
#define QORMathematics_QORHashTabZULULongPointers_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORSysSimpleHashTable.h"

// Puts a typed face on the untyped system hash table: calls forward to the single _Table member,
// and the void pointers it returns go through Rec. The hash and compare functions given at
// construction decide which records match; the two declared here suit records that begin with
// their key.
struct ZULULongPointers {
  uint64_t _Key;
};

// The low 32 bits of the key; 0 when two records have the same key. A null
// record raises the null-pointer error.
QOR_API uint32_t HashKeyZULULongPointers(void* record);
// Needed beside the hash because different keys can share one: 5 and 0x100000005 both hash to 5,
// and only a non-zero result here keeps them apart.
QOR_API int CompareZULULongPointers(void* a, void* b);

class QOR_API QORHashTabZULULongPointers {
 public:
  QORHashTabZULULongPointers(QORSysSimpleHashTable::HashFunction hash, QORHashTable::CompareFunction compare,
                             int size);
  QORHashTabZULULongPointers(QORSysSimpleHashTable::HashFunction hash, QORHashTable::CompareFunction compare,
                             int size, void* extra);
  QORHashTabZULULongPointers(const QORHashTabZULULongPointers& o) = default;
  // Spelled out because the declared copy operations and destructor would otherwise suppress the
  // implicit moves.
  QORHashTabZULULongPointers(QORHashTabZULULongPointers&& o) = default;
  QORHashTabZULULongPointers& operator=(const QORHashTabZULULongPointers& o);
  QORHashTabZULULongPointers& operator=(QORHashTabZULULongPointers&& o) = default;
  virtual ~QORHashTabZULULongPointers();

  bool operator==(const QORHashTabZULULongPointers& o) const { return _Table == o._Table; }
  bool operator!=(const QORHashTabZULULongPointers& o) const { return _Table != o._Table; }
  ZULULongPointers* operator[](const QORHashCodeIter& it) const { return Rec(_Table[it]); }
  QORHashCodeIter CreateIterator() const { return _Table.CreateIterator(); }

  int Insert(ZULULongPointers* record) { return _Table.Insert(record); }
  ZULULongPointers* KeyLocate(int key) const { return Rec(_Table.KeyLocate(key)); }
  ZULULongPointers* Locate(ZULULongPointers* record) const { return Rec(_Table.Locate(record)); }
  ZULULongPointers* Next(int& bucket, int& pos) const { return Rec(_Table.Next(bucket, pos)); }
  ZULULongPointers* Next(ZULULongPointers* record) const { return Rec(_Table.Next(record)); }
  ZULULongPointers* Remove(ZULULongPointers* record) { return Rec(_Table.Remove(record)); }
  void RemoveAll() { _Table.RemoveAll(); }
  int Size() const { return _Table.Size(); }

 private:
  // An unchecked cast: it holds only because Insert accepts nothing but ZULULongPointers pointers.
  // Null stays null, so a null from the table reaches the caller unchanged.
  static ZULULongPointers* Rec(void* p) { return static_cast<ZULULongPointers*>(p); }
  QORHashTable _Table;
};

#endif
