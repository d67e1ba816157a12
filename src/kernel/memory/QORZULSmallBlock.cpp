// Cells of the page and block strategies.
#include "kernel/memory/QORZULSmallBlock.h"

#include <cstdlib>

#include "QORMathematics/QORPEVMEM.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULemoryLinks.h"

namespace qor::memory {

// Least body until the page allocator carves pages: one C-heap block per cell.
void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot) {
  (void)rec;
  (void)slot;
  size_t align = (size_t)cls._AlignWords * 8;
  size_t bytes = (size_t)cls._CellWords * 8;
  void* p = align <= 16 ? std::malloc(bytes) : std::aligned_alloc(align, bytes);
  if (!p) RaiseNoMoreMemory(bytes, kSrcPageAllocator, 240);
  return p;
}

void PageCellDel(QORZULNewMetaBloc& cls, void* cell, uint32_t slot) {
  (void)cls;
  (void)slot;
  std::free(cell);
}

void* BlockCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec) {
  if (void* cell = rec._Carve) {
    const uint32_t pad = SessionFlag(kFlagGuardWords) ? (uint32_t)cls._AlignWords : 0;
    char* first = static_cast<char*>(rec._Current) + 8 * pad;
    rec._Carve = cell == first ? nullptr : static_cast<char*>(cell) - 8 * (size_t)cls._CellWords;
    return cell;
  }
  if (void* cell = rec._Partial) {
    rec._Partial = static_cast<void**>(cell)[1];
    return cell;
  }
  return QORPEVMEM::allocate(cls);
}

void BlockCellDel(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, void* cell) {
  (void)cls;
  static_cast<void**>(cell)[1] = rec._Partial;
  rec._Partial = cell;
}

}  // namespace qor::memory
