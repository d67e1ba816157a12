// Hash maps keyed by null-terminated names: QORZULHashNames owns a copy of
// each name and maps it to a 64-bit id; QORZULHashDico keeps the caller's
// pointer (which must outlive the table) and maps it to a word.
#ifndef QORMathematics_QORZULHashNames_h
#define QORMathematics_QORZULHashNames_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULHashTableWithAssoc.h"

// Sum of the name's bytes as signed 8-bit values; 0 when two names are
// equal, else 1. A null name raises the null-pointer error.
QOR_API unsigned int HashKeyQORZULHashNames(void* name);
QOR_API int CompareQORZULHashNames(void* a, void* b);

class QOR_API QORZULHashNames : public QORZULHashTableWithAssoc {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  // 0 means 1024 (1031 buckets).
  explicit QORZULHashNames(int size = 0);
  QORZULHashNames(const QORZULHashNames& o);
  QORZULHashNames& operator=(const QORZULHashNames& o);
  ~QORZULHashNames() override;

  // 1 when the name was added (as a copy), 0 when it was present.
  int Insert(const char* name, uint64_t id);
  // The stored copy, or null; id is 0 when absent.
  const char* Locate(const char* name, uint64_t& id) const;
  const char* GetName(int pos) const { return static_cast<const char*>(GetItem(pos)); }
  uint64_t GetId(int pos) const { return reinterpret_cast<uintptr_t>(GetAssoc(pos)); }

 private:
  void CopyNames();
  void FreeNames();
};

// The host string hash of the name, and byte order (-1, 0, 1). A null name
// raises the null-pointer error.
QOR_API unsigned int HashKeyQORZULHashDico(void* name);
QOR_API int CompareQORZULHashDico(void* a, void* b);

class QOR_API QORZULHashDico : public QORZULHashTableWithAssoc {
 public:
  explicit QORZULHashDico(int size = 0);
  ~QORZULHashDico() override;
  int Insert(const char* name, void* value) {
    return QORZULHashTableWithAssoc::Insert(const_cast<char*>(name), value);
  }
  void* Locate(const char* name) const { return LocateAssoc(const_cast<char*>(name)); }
  const char* GetName(int pos) const { return static_cast<const char*>(GetItem(pos)); }
};

#endif
