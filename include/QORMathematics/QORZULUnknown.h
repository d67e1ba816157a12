// An atomic reference count for objects shared between modules.
#ifndef QORMathematics_QORZULUnknown_h
#define QORMathematics_QORZULUnknown_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORZULUnknown {
 public:
  // Count 1; a copy starts its own count at 1.
  QORZULUnknown() noexcept : _Counter(1) {}
  QORZULUnknown(const QORZULUnknown&) noexcept : _Counter(1) {}
  QORZULUnknown& operator=(const QORZULUnknown&) noexcept { return *this; }

  // The caller is not used. Returns the new count.
  virtual int AddRef(void* caller = nullptr);
  // Destroys the object through its virtual destructor when the count was 1.
  virtual int Release(void* caller = nullptr);
  virtual ~QORZULUnknown();

  int GetCounter() const { return _Counter.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> _Counter;
};

#endif
