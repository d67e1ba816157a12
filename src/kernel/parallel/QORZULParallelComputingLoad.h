// Load sequence: the mutex of the parallel-computing policy; the parser of
// the simulated processor count.
#ifndef QOR_kernel_parallel_QORZULParallelComputingLoad_h
#define QOR_kernel_parallel_QORZULParallelComputingLoad_h

#include <cstdint>

namespace qor::kernel {
// A positive decimal, at most QORZULParallelComputing::MaxSimulatedProcessors;
// 0 for anything else.
uint32_t ParseSimulatedProcessors(const char* text);
void BuildParallelPolicyMutex();
void DestroyParallelPolicyMutex();
}  // namespace qor::kernel

#endif
