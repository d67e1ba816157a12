// End-of-run drain of the thread-local blocks, for the small-block allocator.
#ifndef QOR_kernel_memory_QORZULThreadLocalInternal_h
#define QOR_kernel_memory_QORZULThreadLocalInternal_h

namespace qor::memory {
void EndOfParallelRunThreadLocal();
}

#endif
