// Seams for the allocator tests: what the session start-up and the task runner
// set in a real process.
#ifndef QOR_kernel_memory_QORZULemoryTesting_h
#define QOR_kernel_memory_QORZULemoryTesting_h

#include <cstdint>

namespace qor::memory::testing {

// Returns the previous flags.
uint32_t SetSessionFlags(uint32_t flags);
void SetSessionStrategy(int32_t strategy);
void SetParallelActive(bool on);
void SetThreadIndex(uint32_t index);
// The record's static offset, 0 for the roads of a library opened late;
// returns the previous one. Only while no other thread allocates.
intptr_t SetStaticOffset(intptr_t off);

}  // namespace qor::memory::testing

#endif
