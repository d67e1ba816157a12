// An atomic reference count changed by any amount at a time; the object
// deletes itself through its virtual destructor when the count reaches 0.
#ifndef QORMathematics_QORMathRefCounted_h
#define QORMathematics_QORMathRefCounted_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORMathRefCounted {
 public:
  // Count 1; the count is never copied.
  QORMathRefCounted() noexcept : _RefCount(1) {}
  QORMathRefCounted(const QORMathRefCounted&) noexcept : _RefCount(1) {}
  virtual ~QORMathRefCounted();

  void AddRef(int n = 1) const { _RefCount.fetch_add(static_cast<uint32_t>(n), std::memory_order_seq_cst); }
  // Destroys the object when the count before the call equals n.
  void Release(int n = 1) const {
    if (_RefCount.fetch_sub(static_cast<uint32_t>(n), std::memory_order_acq_rel) == static_cast<uint32_t>(n))
      delete this;
  }
  uint32_t GetRefCount() const { return _RefCount.load(std::memory_order_acquire); }

 protected:
  QORMathRefCounted& operator=(const QORMathRefCounted&) noexcept { return *this; }

 private:
  mutable std::atomic<uint32_t> _RefCount;
};

#endif
