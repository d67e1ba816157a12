// Load sequence: the mutex of the parallel-computing policy.
#ifndef QOR_kernel_parallel_QORZULParallelComputingLoad_h
#define QOR_kernel_parallel_QORZULParallelComputingLoad_h

namespace qor::kernel {
void BuildParallelPolicyMutex();
void DestroyParallelPolicyMutex();
}  // namespace qor::kernel

#endif
