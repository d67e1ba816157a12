// Drains of the thread-local blocks, for the small-block allocator.
#ifndef QOR_kernel_memory_QORZULThreadLocalInternal_h
#define QOR_kernel_memory_QORZULThreadLocalInternal_h

#include <cstdint>

namespace qor::memory {
// The workers' pending records and the caller's, once every worker has ended.
void EndOfParallelRunThreadLocal(uint32_t caller);
// The slot's own pending records, by its thread.
void DrainPendingThreadLocalOf(uint32_t slot);
void ForgetPendingThreadLocalRecords(const void* lo, const void* hi);
}

#endif
