// Which error a call raised, for the allocator tests.
#ifndef QOR_tests_kernel_memory_MemoryTestSupport_h
#define QOR_tests_kernel_memory_MemoryTestSupport_h

#include <cstring>

#include "QORMathematics/QORError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace qormemtest {

template <class F>
bool RaisesNoMoreMemory(F&& f) {
  try {
    f();
  } catch (const QORError::ThrowSmartPtr& e) {
    return QORZULIsANoMoreMemoryError(e.Get());
  }
  // Reached only when f returned normally; an exception of another type is not caught and passes
  // to the caller.
  return false;
}

template <class F>
bool RaisesNullPointer(F&& f) {
  try {
    f();
  } catch (const QORError::ThrowSmartPtr& e) {
    const char* id = e->GetMsgId();
    // The id may be null, which strcmp must not get; an error with another id gives false, just as
    // no error does.
    return id && std::strcmp(id, "MathIntNullPointer_ERR_100") == 0;
  }
  return false;
}

}  // namespace qormemtest

#endif
