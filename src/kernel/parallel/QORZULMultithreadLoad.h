// Load sequence: the task runner's scheduler is released at unload.
#ifndef QOR_kernel_parallel_QORZULMultithreadLoad_h
#define QOR_kernel_parallel_QORZULMultithreadLoad_h

namespace zul::multithread {
// Joins the worker threads; later runs are sequential.
void ReleaseScheduler();
}  // namespace zul::multithread

#endif
