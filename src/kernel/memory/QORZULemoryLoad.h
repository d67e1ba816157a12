// Load-time steps of the memory pools: the cell class of classes and the six
// global pools at load, their destruction at unload; the memory-garbage
// node's clean-up.
#ifndef QOR_kernel_memory_QORZULemoryLoad_h
#define QOR_kernel_memory_QORZULemoryLoad_h

namespace qor::memory {

void LoadCellClassOfClasses();
void LoadPools();
void UnloadPools();
// The name record of the product's end node of the memory-garbage events,
// released at unload before the pools go.
void ClearGarbageNodes();

}  // namespace qor::memory

#endif
