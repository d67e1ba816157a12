// Threads as the math thread pool sees them (Windows threads, priorities and
// the OpenMP queries mapped to pthreads, nice values and dlsym).
#ifndef QOR_platform_os_QOROsThreads_h
#define QOR_platform_os_QOROsThreads_h

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::os {

// The calling thread's handle; handles compare with SameThread.
uintptr_t CurrentThread();
bool SameThread(uintptr_t a, uintptr_t b);
// The kernel's id of the calling thread.
int32_t CurrentThreadId();
int CurrentNice();
// Best effort: a raise needs the right to; failures are ignored.
void SetNice(int32_t threadId, int nice);
void YieldProcessor();

// Thread creation, replaceable by tests to make it fail.
using CreateThreadFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern CreateThreadFn g_createThread;
// Starts entry(arg) on a new thread with the given stack size (0: the default).
bool StartThread(uintptr_t* handle, size_t stack, void* (*entry)(void*), void* arg);
void JoinThread(uintptr_t handle);

// The first processor of each core among cpus (Linux numbers the siblings of
// a core far apart, c and c + N).
std::vector<int> FirstProcessorPerCore(const std::vector<int>& cpus);

// The OpenMP runtime when the process has one; otherwise "not in parallel", thread 0.
bool OmpInParallel();
int OmpThreadNum();

}  // namespace qor::os

#endif
