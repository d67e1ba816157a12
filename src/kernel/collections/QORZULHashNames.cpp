// Name-keyed hash maps.
#include "QORMathematics/QORZULHashNames.h"

#include <cstdlib>
#include <cstring>

#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {

const char* Name(void* p) {
  if (!p) QORZULnull();
  return static_cast<const char*>(p);
}

// The copy comes from malloc, so whoever owns it must release it with std::free.
char* CopyName(const char* name) {
  const size_t n = std::strlen(name) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (!copy)
    QORZULThrowFunction(QORZULNoMoreMemoryError(n), nullptr, 0)
        ->Throw(R"(Mathematics\QORZULKernel.m\src\QORZULHashNames)", 62);
  std::memcpy(copy, name, n);
  return copy;
}

}  // namespace

// Adds up the bytes, so order does not count: "ab" and "ba" both give 195. The signed cast makes
// the result the same on platforms with signed or unsigned char; byte 0xE9 adds -23, modulo 2^32.
unsigned int HashKeyQORZULHashNames(void* name) {
  unsigned int sum = 0;
  for (const char* c = Name(name); *c; ++c) sum += static_cast<unsigned int>(static_cast<signed char>(*c));
  return sum;
}

int CompareQORZULHashNames(void* a, void* b) { return std::strcmp(Name(a), Name(b)) == 0 ? 0 : 1; }

QORZUL_DEFINE_POOLED_NEW_N(QORZULHashNames, "TEMP", 1)

QORZULHashNames::QORZULHashNames(int size)
    : QORZULHashTableWithAssoc(size ? size : 1024, HashKeyQORZULHashNames, CompareQORZULHashNames) {}

// The base copies pointers only. Without CopyNames both tables would free the same names.
QORZULHashNames::QORZULHashNames(const QORZULHashNames& o) : QORZULHashTableWithAssoc(o) { CopyNames(); }

QORZULHashNames& QORZULHashNames::operator=(const QORZULHashNames& o) {
  if (this == &o) return *this;
  // The old names have to go while the entries still point at them; the base assignment overwrites
  // those pointers.
  FreeNames();
  QORZULHashTableWithAssoc::operator=(o);
  CopyNames();
  return *this;
}

QORZULHashNames::~QORZULHashNames() { FreeNames(); }

// Swaps each borrowed key for an owned copy in place. No rehash is needed, since hash and compare
// read the characters and not the address.
void QORZULHashNames::CopyNames() {
  // Until every copy is made the entries still point at the source's names.
  for (int i = 0; i < _Core._Size; ++i) {
    Entry& e = _Core.Entries()[i];
    try {
      e.key = CopyName(static_cast<const char*>(e.key));
    } catch (...) {
      // From i on, the names still belong to the source. They are dropped here so that FreeNames
      // cannot free them: a failure at i = 3 of 5 leaves three owned names.
      for (int j = i; j < _Core._Size; ++j) _Core.Entries()[j].key = nullptr;
      _Core._Size = i;
      throw;
    }
  }
}

void QORZULHashNames::FreeNames() {
  for (int i = 0; i < _Core._Size; ++i) std::free(_Core.Entries()[i].key);
  RemoveAll();
}

// The copy is made before the duplicate check, so a refused name has to be freed here. On success
// the table owns it.
int QORZULHashNames::Insert(const char* name, uint64_t id) {
  if (!name) QORZULnull();
  char* copy = CopyName(name);
  if (QORZULHashTableWithAssoc::Insert(copy, reinterpret_cast<void*>(static_cast<uintptr_t>(id)))) return 1;
  std::free(copy);
  return 0;
}

const char* QORZULHashNames::Locate(const char* name, uint64_t& id) const {
  // A missing name gives id 0, but 0 can also be a stored id, so callers should test the returned
  // pointer.
  id = 0;
  if (!name) QORZULnull();
  void* word = nullptr;
  const int pos = LocateItem(const_cast<char*>(name), &word);
  if (pos < 0) return nullptr;
  id = reinterpret_cast<uintptr_t>(word);
  return GetName(pos);
}

// ---- dictionary

unsigned int HashKeyQORZULHashDico(void* name) { return QORUnicodeString(Name(name)).ComputeHashKey(); }

// Compares unsigned bytes up to the terminator: "ab" against "abc" gives -1. The hash table needs
// only the zero for equal names.
int CompareQORZULHashDico(void* a, void* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(Name(a));
  const auto* y = reinterpret_cast<const unsigned char*>(Name(b));
  for (;; ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
    if (!*x) return 0;
  }
}

QORZULHashDico::QORZULHashDico(int size)
    : QORZULHashTableWithAssoc(size, HashKeyQORZULHashDico, CompareQORZULHashDico) {}
// Nothing is freed for the keys here, unlike in QORZULHashNames.
QORZULHashDico::~QORZULHashDico() = default;
