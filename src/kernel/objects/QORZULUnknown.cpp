#include "QORMathematics/QORZULUnknown.h"

#include "QORMathematics/QORMathRefCounted.h"

int QORZULUnknown::AddRef(void*) { return _Counter.fetch_add(1, std::memory_order_relaxed) + 1; }

int QORZULUnknown::Release(void*) {
  int32_t before = _Counter.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 1) {
    delete this;
    return 0;
  }
  return before - 1;
}

QORZULUnknown::~QORZULUnknown() { _Counter.store(0, std::memory_order_relaxed); }

// Out of line, so the table and type information live in the library.
QORMathRefCounted::~QORMathRefCounted() = default;
