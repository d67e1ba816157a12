// Least body until pages are carved: page cells come from the C heap, so there
// is no allocator to find or release.
#include "kernel/memory/QORZULPageAllocator.h"

void QORZULPageAllocator::DeleteAllObjects(QORZULemoryPOOL& pool) { (void)pool; }
void QORZULPageAllocator::ResetAllObjects(QORZULemoryPOOL& pool) { (void)pool; }
void QORZULPageAllocator::ReleaseAll(QORZULemoryPOOL& pool) { (void)pool; }

namespace qor::memory {
int CheckPageAddress(const void* address, const QORZULNewMetaBloc& cls) {
  (void)cls;
  return *static_cast<const uint32_t*>(address) == 0xFACADE17u ? 5 : 0;
}
}  // namespace qor::memory
