// A class's own operator new and delete, on its cell class: made once under
// a thread-safe one-time initialisation, in the named pool.
#include "kernel/memory/QORZULPooledNew.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "QORMathematics/QORZULNewMetaBloc.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

void* PooledNew(PooledClass& cls, std::size_t bytes) {
  std::call_once(cls.once, [&cls] {
    QORZULemoryPOOL* pool = PoolByName(cls.poolName);
    if (!pool) return;  // no pools (before load, after unload): the C heap
    cls.cell = qorzulinit(cls.cellSize, std::max<std::size_t>(8, cls.alignment), cls.objectsPerBlock,
                          cls.className, pool);
  });
  auto* meta = static_cast<QORZULNewMetaBloc*>(cls.cell);
  if (!meta || !PoolsAlive()) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) RaiseNoMoreMemory(bytes, kSrcZULNew, 0);
    return p;
  }
  // A derived class without its own operator new asks another size: the
  // null-pointer error.
  return qorzulnew(meta, bytes);
}

void PooledDelete(PooledClass& cls, void* p) noexcept {
  if (!p) return;
  auto* meta = static_cast<QORZULNewMetaBloc*>(cls.cell);
  if (!meta) {
    std::free(p);
    return;
  }
  // After unload the cell class went with its pool: the process is ending.
  if (PoolsAlive()) qorzuldel(meta, p);
}

}  // namespace qor::memory
