// Definition side of QORZUL_DECLARE_POOLED_NEW: one cell class per class,
// made on first use.
#ifndef QOR_kernel_memory_QORZULPooledNew_h
#define QOR_kernel_memory_QORZULPooledNew_h

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "QORMathematics/QORZULPooledNew.h"

class QORZULNewMetaBloc;

namespace qor::memory {

// What a class's operator new needs to reach its cell class. `cell` is the
// cell class, made once by the first allocation.
struct PooledClass {
  const char* className;
  std::size_t cellSize;
  std::size_t alignment;
  const char* poolName;  // "TEMP", "PERM", ...
  void* cell;
  int32_t objectsPerBlock = 5;
  std::once_flag once{};
};

void* PooledNew(PooledClass& cls, std::size_t bytes);
void PooledDelete(PooledClass& cls, void* p) noexcept;

}  // namespace qor::memory

// In the class's source file, at namespace scope; N objects per block (used
// by the block strategy).
#define QORZUL_DEFINE_POOLED_NEW_N(Class, PoolName, N)                                   \
  static constinit ::qor::memory::PooledClass qorzul_pooled_##Class{                     \
      #Class, sizeof(Class), alignof(Class), PoolName, nullptr, N};                      \
  void* Class::operator new(std::size_t bytes) {                                         \
    return ::qor::memory::PooledNew(qorzul_pooled_##Class, bytes);                       \
  }                                                                                      \
  void Class::operator delete(void* p) noexcept { ::qor::memory::PooledDelete(qorzul_pooled_##Class, p); }

#define QORZUL_DEFINE_POOLED_NEW(Class, PoolName) QORZUL_DEFINE_POOLED_NEW_N(Class, PoolName, 5)

#endif
