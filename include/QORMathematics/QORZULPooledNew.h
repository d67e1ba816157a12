// Gives a class with many instances its own operator new and delete, served
// by the class's cell class of the small-block allocator.
#ifndef QORMathematics_QORZULPooledNew_h
#define QORMathematics_QORZULPooledNew_h

#include <cstddef>

#include "QORMathematics/QORBase.h"

// In the class body.
#define QORZUL_DECLARE_POOLED_NEW()                                          \
 public:                                                                     \
  static void* operator new(std::size_t bytes);                              \
  static void operator delete(void* p) noexcept;                             \
  static void* operator new(std::size_t, void* where) noexcept { return where; } \
  static void operator delete(void*, void*) noexcept {}

#endif
