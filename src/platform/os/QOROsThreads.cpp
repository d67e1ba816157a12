/*
 * Maps thread identity, nice values, start and join onto pthreads and Linux calls, with thread
 * handles carried as integers. StartThread goes through a replaceable function pointer. Core
 * selection reads the processor topology from sysfs, and the OpenMP queries share a pair of
 * function pointers looked up once, on first use.
 */
#include "platform/os/QOROsThreads.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <utility>

namespace qor::os {

CreateThreadFn g_createThread = &pthread_create;

uintptr_t CurrentThread() { return uintptr_t(pthread_self()); }
bool SameThread(uintptr_t a, uintptr_t b) { return pthread_equal(pthread_t(a), pthread_t(b)) != 0; }
int32_t CurrentThreadId() { return int32_t(syscall(SYS_gettid)); }

int CurrentNice() {
  // -1 is a valid nice value as well as the error return, so errno is cleared first and alone
  // tells a failure, which reads as 0.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(CurrentThreadId()));
  return errno != 0 ? 0 : nice;
}

void SetNice(int32_t threadId, int nice) {
  if (threadId > 0) (void)setpriority(PRIO_PROCESS, id_t(threadId), nice);
}

void YieldProcessor() { sched_yield(); }

bool StartThread(uintptr_t* handle, size_t stack, void* (*entry)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack != 0) pthread_attr_setstacksize(&attr, stack);
  pthread_t t;
  const int rc = g_createThread(&t, &attr, entry, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  *handle = uintptr_t(t);
  return true;
}

void JoinThread(uintptr_t handle) { pthread_join(pthread_t(handle), nullptr); }

namespace {

bool ReadInt(const char* pattern, int cpu, int& value) {
  char path[128];
  std::snprintf(path, sizeof path, pattern, cpu);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  const bool ok = std::fscanf(f, "%d", &value) == 1;
  std::fclose(f);
  return ok;
}

struct OmpQueries {
  int (*inParallel)() = nullptr;
  int (*threadNum)() = nullptr;
};

// Looking the names up at run time avoids linking to an OpenMP runtime. The answer is cached, so a
// runtime loaded after the first call goes unnoticed.
const OmpQueries& Omp() {
  static const OmpQueries q = [] {
    OmpQueries r;
    r.inParallel = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_in_parallel"));
    r.threadNum = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_thread_num"));
    return r;
  }();
  return q;
}

}  // namespace

// Input order decides which sibling stands for a core: with cpus 0, 1, 4, 5 in one package and
// core ids 0, 1, 0, 1, the result is 0, 1.
std::vector<int> FirstProcessorPerCore(const std::vector<int>& cpus) {
  std::vector<int> cores;
  std::set<std::pair<int, int>> seen;
  for (int cpu : cpus) {
    int package = 0, core = cpu;
    if (!ReadInt("/sys/devices/system/cpu/cpu%d/topology/physical_package_id", cpu, package) ||
        !ReadInt("/sys/devices/system/cpu/cpu%d/topology/core_id", cpu, core)) {
      package = -1, core = cpu;
    }
    if (seen.insert({package, core}).second) cores.push_back(cpu);
  }
  return cores;
}

bool OmpInParallel() { return Omp().inParallel != nullptr && Omp().inParallel() != 0; }
int OmpThreadNum() { return Omp().threadNum != nullptr ? Omp().threadNum() : 0; }

}  // namespace qor::os
