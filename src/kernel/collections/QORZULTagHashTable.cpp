/*
 * Builds a pooled hash table on a general one, with helpers that key on a pointer's value.
 */
#include "QORMathematics/QORZULHashTable.h"
#include "kernel/memory/QORZULPooledNew.h"

unsigned int HashKeyTag(void* tag) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(tag)); }
// Returns 0 on a match, else 1, so it gives no order.
int CompareTag(void* a, void* b) { return HashKeyTag(a) == HashKeyTag(b) ? 0 : 1; }

QORZUL_DEFINE_POOLED_NEW_N(QORZULTagHashTable, "TEMP", 10)

QORZULTagHashTable::QORZULTagHashTable(QORZULHashKeyFunction hash, QORZULHashCompareFunction compare, int size)
    : QORZULHashTable(size, hash, compare) {}
QORZULTagHashTable::~QORZULTagHashTable() = default;
