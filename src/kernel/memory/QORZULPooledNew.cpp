// Least body until the small-block allocator serves cell classes: the C heap.
#include "kernel/memory/QORZULPooledNew.h"

#include <cstdlib>
#include <new>

namespace qor::memory {

void* PooledNew(PooledClass& cls, std::size_t bytes) {
  (void)cls;
  if (bytes == 0) bytes = 1;
  void* p = std::malloc(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

void PooledDelete(PooledClass& cls, void* p) noexcept {
  (void)cls;
  std::free(p);
}

}  // namespace qor::memory
