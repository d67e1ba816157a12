// The out-of-memory error: a QORMathInError "MathInNoMoreMemory_ERR_106" of
// catalog "QORMathematics" whose storage is set aside in advance, so that it
// can be built when memory is exhausted. Made by QORZULNoMoreMemoryError only.
#ifndef QORMathematics_QORMathInNoMoreMemory_h
#define QORMathematics_QORMathInNoMoreMemory_h

#include <cstddef>
#include <cstdint>
#include <string>

#include "QORMathematics/QORMathError.h"

class QOR_API QORMathInNoMoreMemory : public QORMathInError {
  QOR_DECLARE_META_OBJECT()

 public:
  ~QORMathInNoMoreMemory() override;

  // Storage comes from the preallocated area, never from the heap.
  static void* operator new(size_t, void* slot) noexcept { return slot; }
  static void operator delete(void* object, void* slot) noexcept;
  static void operator delete(void* object) noexcept;

  // Slots carved and objects on the free list (for the tests).
  static uint16_t CarvedSlots();
  static uint16_t FreeSlots();

  // Kept in the object itself: raising the error allocates nothing.
  const char* GetMsgId() const override;
  const char* GetSourceFileName() const override;
  void SetSourceFileName(const char* file) override;
  std::string GetNLSSource() const override;

 private:
  char _File[256];
  bool _HasFile = false;

  QORMathInNoMoreMemory();
  QORMathInNoMoreMemory(const QORMathInNoMoreMemory&) = delete;
  QORMathInNoMoreMemory& operator=(const QORMathInNoMoreMemory&) = delete;
  friend QORError* QORZULNoMoreMemoryError(uint64_t bytes);
  friend QORError* QORZULReserveNoMoreMemoryError();
};

// A new out-of-memory error for a byte count, or null when no storage is
// left for one; the caller raises it through QORZULThrowFunction.
QOR_API QORError* QORZULNoMoreMemoryError(uint64_t bytes);
// True when the error is the out-of-memory error; false for null.
QOR_API bool QORZULIsANoMoreMemoryError(QORError* error);

#endif
