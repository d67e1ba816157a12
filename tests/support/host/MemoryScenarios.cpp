// Raw allocation behaviour fixed once per process: pools disabled, and the
// private heap destroyed with the last outstanding block.
#include <cstdio>
#include <cstring>
#include <new>

#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

// Exit 0 when every check holds, else the number of the failed check.
QOR_HOST_SCENARIO(memory_pools_disabled) {
  void* p = QORZULemBook(100, 'x');
  if (!p) return 1;
  std::memset(p, 1, 100);
  QORZULemClear(p, 'x');  // a plain C-heap block: no header word
  QORZULNewMetaBloc* cls = qorzulinit(24, 8, 5, "Disabled", qorzulPoolTEMP);
  void* c = qorzulnew(cls, 24);
  if (!c) return 2;
  qorzuldel(cls, c);
  // A failed allocation is raised, not returned as null.
  try {
    void* huge = QORZULemBook(size_t(1) << 62, 'm');
    std::printf("returned %p\n", huge);
    return 3;
  } catch (const QORError::ThrowSmartPtr& e) {
    if (!QORZULIsANoMoreMemoryError(e.Get())) return 5;
  }
  uint64_t outstanding = 1;
  QORPEVMEMStats_GetQORZULemBook(&outstanding, nullptr, nullptr, nullptr, nullptr);
  return outstanding == 0 ? 0 : 4;
}

QOR_HOST_SCENARIO(memory_heap_destroyed_last) {
  const int32_t before = QORCX_HeapDestroy;
  void* a = QORZULemBook(64, 'h');
  void* b = QORZULemBook(64, 'h');
  QORZULemClear(a, 'h');
  if (QORCX_HeapDestroy != before) return 1;  // b still outstanding
  QORZULemClear(b, 'h');
  if (QORCX_HeapDestroy != before + 1) return 2;
  // A later booking makes a new heap.
  void* c = QORZULemBook(64, 'h');
  QORZULemClear(c, 'h');
  return QORCX_HeapDestroy == before + 2 ? 0 : 3;
}
