// A named, reference-counted owner of temporary blocks of the pool "TEMP":
// blocks are taken one by one and all given back at once by Reset or by the
// manager's destruction. Derived managers may replace the allocation.
#ifndef QORMathematics_QORZULMemoryManager_h
#define QORMathematics_QORZULMemoryManager_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathRefCounted.h"
#include "QORMathematics/QORZULPooledNew.h"

class QOR_API QORZULMemoryManager : public QORMathRefCounted {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORZULMemoryManager();
  // At most 23 characters of the name are kept; null leaves it empty.
  explicit QORZULMemoryManager(const char* name);
  // Two managers must never own the same blocks: a copy keeps the name and
  // starts empty.
  QORZULMemoryManager(const QORZULMemoryManager& other);
  QORZULMemoryManager& operator=(const QORZULMemoryManager&) = delete;
  ~QORZULMemoryManager() override;

  // An 8-byte aligned area of at least size bytes, valid until Reset.
  virtual void* AllocateWithSizeInBytes(size_t size);
  // Gives every block back; the manager stays usable.
  void Reset();
  const char* GiveName() const { return _Name; }
  void SetName(const char* name);
  // The manager's own size plus the bytes of its blocks.
  uint64_t GetBytesHeld() const { return _BytesHeld; }

 private:
  struct Block {
    Block* next;
    uint64_t words;  // the whole block, header included
  };
  Block* _Head;
  uint64_t _BytesHeld;
  char _Name[24];
};

// Placement form: the area comes from the manager (derived ones included).
QOR_API void* operator new(size_t size, QORZULMemoryManager& manager);
QOR_API void* operator new[](size_t size, QORZULMemoryManager& manager);
// Called only when a constructor throws; the manager keeps the area.
QOR_API void operator delete(void* area, QORZULMemoryManager& manager) noexcept;
QOR_API void operator delete[](void* area, QORZULMemoryManager& manager) noexcept;

#endif
