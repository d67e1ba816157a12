// Load-time steps of the memory pools: the cell class of classes and the six
// global pools at load, their destruction at unload.
#ifndef QOR_kernel_memory_QORZULemoryLoad_h
#define QOR_kernel_memory_QORZULemoryLoad_h

namespace qor::memory {

void LoadCellClassOfClasses();
void LoadPools();
void UnloadPools();

}  // namespace qor::memory

#endif
