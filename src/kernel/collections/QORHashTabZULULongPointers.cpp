/*
 * Supplies the hash and compare functions for records identified by their _Key, and a table class
 * that forwards construction and assignment to its _Table member. A null record raises an error.
 */
#include "QORMathematics/QORHashTabZULULongPointers.h"

#include "QORMathematics/QORZULError.h"

namespace {
const ZULULongPointers& Record(void* p) {
  if (!p) QORZULnull();
  return *static_cast<const ZULULongPointers*>(p);
}
}  // namespace

// Only the low 32 bits of _Key are hashed; keys that differ above them collide, and the comparison
// of whole keys separates them.
uint32_t HashKeyZULULongPointers(void* record) { return static_cast<uint32_t>(Record(record)._Key); }
int CompareZULULongPointers(void* a, void* b) { return Record(a)._Key == Record(b)._Key ? 0 : 1; }

QORHashTabZULULongPointers::QORHashTabZULULongPointers(QORSysSimpleHashTable::HashFunction hash,
                                                       QORHashTable::CompareFunction compare, int size)
    : _Table(hash, compare, size) {}
QORHashTabZULULongPointers::QORHashTabZULULongPointers(QORSysSimpleHashTable::HashFunction hash,
                                                       QORHashTable::CompareFunction compare, int size, void* extra)
    : _Table(hash, compare, size, extra) {}

QORHashTabZULULongPointers& QORHashTabZULULongPointers::operator=(const QORHashTabZULULongPointers& o) {
  if (this != &o) _Table = o._Table;
  return *this;
}

QORHashTabZULULongPointers::~QORHashTabZULULongPointers() = default;
